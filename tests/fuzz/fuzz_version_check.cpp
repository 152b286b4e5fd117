// Update-check replies and the check time stored in the settings: any reply body the update
// server might send, taken as the check takes it (never fetched: nothing here touches the
// network), and any texts in the stored check-time fields.
//
// The input is split at zero bytes: the first part is the reply, the next two are versions to
// compare, the last five are the stored check-time fields. A reply makes an update available
// only when it is a bare version number later than the product's own, and the version shown
// is then that reply. The version order is a strict order that agrees with comparing the
// components as numbers. The check time that the checker stores is read back as not due, and
// stored fields it cannot read make a check due.

#include "FuzzSupport.h"

#include "kvl/gui/VersionChecker.h"
#include "kvl/processor/ValueTreeStreamCheck.h"

#include "BuildIdentity.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace
{
using kvl::VersionChecker;

std::vector<juce::String> splitAtZeros (const uint8_t* data, size_t size)
{
    std::vector<juce::String> parts;
    size_t start = 0;

    for (size_t i = 0; i <= size; ++i)
    {
        if (i == size || data[i] == 0)
        {
            parts.push_back (juce::String::fromUTF8 (reinterpret_cast<const char*> (data + start), static_cast<int> (i - start)));
            start = i + 1;
        }
    }

    return parts;
}

// The order of two versions by an independent reading: components of decimal digits, compared
// as numbers (leading zeros dropped, then the longer number is the larger), missing ones 0.
int referenceOrder (const juce::String& a, const juce::String& b)
{
    auto componentsOf = [] (const juce::String& text)
    {
        juce::StringArray parts;
        parts.addTokens (text, ".", {});
        for (auto& part : parts)
            part = part.trimCharactersAtStart ("0");
        return parts;
    };

    const auto left = componentsOf (a), right = componentsOf (b);

    for (int i = 0; i < juce::jmax (left.size(), right.size()); ++i)
    {
        const auto x = left[i], y = right[i];

        if (x.length() != y.length())
            return x.length() < y.length() ? -1 : 1;

        if (const auto order = x.compare (y); order != 0)
            return order < 0 ? -1 : 1;
    }

    return 0;
}

// Digits and dots, byte for byte.
bool isVersionText (const juce::String& text)
{
    const std::string_view bytes (text.toRawUTF8());
    return ! bytes.empty() && bytes.find_first_not_of ("0123456789.") == std::string_view::npos;
}

void checkReply (VersionChecker& checker, const juce::String& reply)
{
    const juce::String current (kvl::build::versionString);
    const auto before = checker.getUpdateInfo();

    checker.setLatestVersion (reply);
    const auto after = checker.getUpdateInfo();

    fuzz::require (checker.isUpdateAvailable() == after.updateAvailable, "the flag reads the same both ways");
    fuzz::require (checker.getLatestVersionString() == after.latestVersion, "the version reads the same both ways");

    if (! isVersionText (reply) || reply == current)
    {
        fuzz::require (after.updateAvailable == before.updateAvailable && after.latestVersion == before.latestVersion,
                       "a reply that is no other version number changes nothing");
        return;
    }

    const bool newer = VersionChecker::isNewerVersion (current, reply);
    fuzz::require (after.updateAvailable == newer, "an update is available exactly for a later version");
    fuzz::require (after.latestVersion == (newer ? reply : current), "the version shown is the later one or the own");
}

void checkOrder (const juce::String& a, const juce::String& b)
{
    const bool aBeforeB = VersionChecker::isNewerVersion (a, b);
    const bool bBeforeA = VersionChecker::isNewerVersion (b, a);

    fuzz::require (! VersionChecker::isNewerVersion (a, a), "no version is newer than itself");
    fuzz::require (! (aBeforeB && bBeforeA), "the order is antisymmetric");

    if (isVersionText (a) && isVersionText (b))
    {
        const auto order = referenceOrder (a, b);
        fuzz::require (aBeforeB == (order < 0) && bBeforeA == (order > 0), "the order compares components as numbers");
    }
}

void checkStoredTime (const std::vector<juce::String>& parts)
{
    const char* const keys[] = { "LatestVersionCheckYear", "LatestVersionCheckMonth", "LatestVersionCheckDay",
                                 "LatestVersionCheckHours", "LatestVersionCheckMinutes" };
    const juce::Time now (2026, 5, 15, 12, 30, 0, 0, true);

    juce::PropertySet settings;
    bool allPlainNumbers = true;

    for (size_t i = 0; i < 5; ++i)
    {
        if (3 + i < parts.size())
        {
            const auto& text = parts[3 + i];

            // The settings object holds well-formed texts only (it does not take a file with
            // others), and a property set compares texts as the framework decodes them.
            if (! kvl::isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text.toRawUTF8()), std::strlen (text.toRawUTF8())))
                return;

            settings.setValue (keys[i], text);
            allPlainNumbers = allPlainNumbers && text.isNotEmpty() && text.containsOnly ("0123456789");
        }
    }

    const bool due = VersionChecker::isCheckDue (settings, now);
    fuzz::require (due || allPlainNumbers, "a stored time that is no plain number makes a check due");

    VersionChecker::storeCheckTime (settings, now);
    fuzz::require (! VersionChecker::isCheckDue (settings, now), "the time just stored is not due");
    fuzz::require (VersionChecker::isCheckDue (settings, now + juce::RelativeTime::hours (6.1)), "it is due after six hours");
}

// A checker of its own for the whole run, asking nobody: it is never started, and its address
// is a closed loopback port. It holds the settings of the temporary home.
VersionChecker& checker()
{
    static auto* instance = new VersionChecker (juce::URL ("http://127.0.0.1:9/latestversions/drellin"));
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    checker();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;

    const auto parts = splitAtZeros (data, size);

    // The reply as the check reads it: at most maxReplyBytes, taken as UTF-8.
    if (std::strlen (parts[0].toRawUTF8()) <= static_cast<size_t> (VersionChecker::maxReplyBytes))
        checkReply (checker(), parts[0]);

    checkOrder (parts[0], parts.size() > 1 ? parts[1] : juce::String());

    if (parts.size() > 2)
        checkOrder (parts[1], parts[2]);

    checkStoredTime (parts);
    return 0;
}
