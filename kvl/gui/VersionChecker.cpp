#include "kvl/gui/VersionChecker.h"

#include "BuildIdentity.h"

#include <optional>
#include <string_view>

namespace kvl
{
namespace
{
const char* const currentVersion = build::versionString;
const char* const latestCheckedVersionKey = "LatestCheckedVersion";

// The process-wide checker, in the framework's singleton manner.
std::atomic<VersionChecker*> instance { nullptr };
juce::CriticalSection instanceCreationLock;

// The stored time of the last scheduled check: one key per field, its default when absent and
// the values that make sense for it.
struct CheckTimeField
{
    const char* key;
    int defaultValue, minimum, maximum;
};

constexpr CheckTimeField yearField { "LatestVersionCheckYear", 1970, 1970, 9999 };
constexpr CheckTimeField monthField { "LatestVersionCheckMonth", 0, 0, 11 };
constexpr CheckTimeField dayField { "LatestVersionCheckDay", 1, 1, 31 };
constexpr CheckTimeField hoursField { "LatestVersionCheckHours", 0, 0, 23 };
constexpr CheckTimeField minutesField { "LatestVersionCheckMinutes", 0, 0, 59 };

const auto checkInterval = juce::RelativeTime::hours (6.0);

// A stored time further ahead than this did not come from a clock that was merely set back or
// moved across time zones; trusting it would stop the checks until that time.
const auto plausibleFuture = juce::RelativeTime::days (7.0);

// Whether the text is not empty and each of its bytes is one of the allowed (ASCII) characters.
// Checked on the bytes: the framework reads a stray byte of a text that is not well-formed
// UTF-8 as an ASCII character ("\xb1" as "1"), so a character test would pass such texts.
bool consistsOf (const juce::String& text, std::string_view allowed)
{
    const std::string_view bytes (text.toRawUTF8());
    return ! bytes.empty() && bytes.find_first_not_of (allowed) == std::string_view::npos;
}

// The field's value: its default when the key is absent, nothing when the stored text is not
// a plain decimal number in the field's range.
std::optional<int> readField (const juce::PropertySet& settings, const CheckTimeField& field)
{
    if (! settings.containsKey (field.key))
        return field.defaultValue;

    const auto text = settings.getValue (field.key);

    if (! consistsOf (text, "0123456789") || text.getNumBytesAsUTF8() > 9)
        return std::nullopt;

    const auto value = text.getIntValue();

    if (value < field.minimum || value > field.maximum)
        return std::nullopt;

    return value;
}

// The next dot-separated component from p on, without leading zeros (empty for 0), and p
// moved past its dot. Works on the bytes, so that it walks the text once, however long, and
// stays inside it whatever it holds.
std::string_view nextComponent (const char*& p)
{
    while (*p == '0')
        ++p;

    const auto* start = p;

    while (*p != 0 && *p != '.')
        ++p;

    const std::string_view component (start, static_cast<size_t> (p - start));

    if (*p == '.')
        ++p;

    return component;
}

// Two components as numbers: the longer is the larger, texts of one length compare in order.
int compareComponents (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;

    return a.compare (b);
}
} // namespace

//==============================================================================
VersionChecker::DelayedStarter::DelayedStarter (VersionChecker& checkerToStart)
    : checker (checkerToStart)
{
}

VersionChecker::DelayedStarter::~DelayedStarter()
{
    stopTimer();
}

void VersionChecker::DelayedStarter::timerCallback()
{
    checker.startThread (juce::Thread::Priority::background);
    stopTimer();
}

//==============================================================================
VersionChecker::VersionChecker (const juce::URL& url, int timeoutMs)
    : juce::Thread ("Version Checker"),
      settings (GlobalPropertiesFile::getShared()),
      updateUrl (url),
      requestTimeoutMs (timeoutMs),
      delayedStarter (*this)
{
    const auto now = juce::Time::getCurrentTime();
    auto& properties = settings->propertiesFile;
    const auto due = isCheckDue (properties, now);

    checkPending = due;

    // Stored before any request, so that a check that fails still counts.
    if (due)
        storeCheckTime (properties, now);

    setLatestVersion (properties.getValue (latestCheckedVersionKey, currentVersion));
}

VersionChecker::~VersionChecker()
{
    // A running request is cancelled under the lock under which the thread registers it, so
    // the thread either sees the exit flag before it starts one or has its request cancelled.
    // A cancelled request returns from its next wait on the connection (within about a
    // second); the thread is then waited for. It is never killed, which would abort the host.
    signalThreadShouldExit();

    {
        const juce::ScopedLock lock (requestLock);

        if (activeRequest != nullptr)
            activeRequest->cancel();
    }

    waitForThreadToExit (-1);

    settings->propertiesFile.setValue (latestCheckedVersionKey, getLatestVersionString());

    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

VersionChecker* VersionChecker::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock lock (instanceCreationLock);

    if (auto* existing = instance.load())
        return existing;

    auto* created = new VersionChecker();
    instance.store (created);
    return created;
}

juce::URL VersionChecker::getUpdateUrl()
{
    juce::String address;
    address << build::updateServerScheme << "://" << build::updateServerHost;

    if (build::updateServerPort != 0)
        address << ":" << build::updateServerPort;

    return juce::URL (address + "/latestversions/drellin");
}

void VersionChecker::startIfPending()
{
    if (checkPending.exchange (false))
        delayedStarter.startTimer (500);
}

bool VersionChecker::isUpdateAvailable() const
{
    return updateAvailable.load();
}

juce::String VersionChecker::getLatestVersionString() const
{
    return getUpdateInfo().latestVersion;
}

// The flag and the version are written together under the write lock, so a reader never
// pairs the flag with another version than the one it was set for.
VersionChecker::UpdateInfo VersionChecker::getUpdateInfo() const
{
    const juce::ScopedReadLock lock (latestVersionLock);
    const auto available = updateAvailable.load();
    return { available, available ? latestVersion : juce::String (currentVersion) };
}

void VersionChecker::setLatestVersion (const juce::String& text)
{
    // No longer than a reply can be: the stored version comes from the settings file, which
    // may hold anything.
    if (! consistsOf (text, "0123456789.") || text.getNumBytesAsUTF8() > (size_t) maxReplyBytes || text == currentVersion)
        return;

    const auto newer = isNewerVersion (currentVersion, text);

    const juce::ScopedWriteLock lock (latestVersionLock);
    latestVersion = text;
    updateAvailable = newer;
}

bool VersionChecker::isNewerVersion (const juce::String& current, const juce::String& candidate)
{
    const char* currentPosition = current.toRawUTF8();
    const char* candidatePosition = candidate.toRawUTF8();

    while (*currentPosition != 0 || *candidatePosition != 0)
    {
        const auto order = compareComponents (nextComponent (currentPosition), nextComponent (candidatePosition));

        if (order != 0)
            return order < 0;
    }

    return false;
}

bool VersionChecker::isCheckDue (const juce::PropertySet& settings, juce::Time now)
{
    const auto year = readField (settings, yearField);
    const auto month = readField (settings, monthField);
    const auto day = readField (settings, dayField);
    const auto hours = readField (settings, hoursField);
    const auto minutes = readField (settings, minutesField);

    if (! (year && month && day && hours && minutes))
        return true;

    const juce::Time last (*year, *month, *day, *hours, *minutes, 0, 0, true);

    if (last > now + plausibleFuture)
        return true;

    return (last + checkInterval).toMilliseconds() < now.toMilliseconds();
}

void VersionChecker::storeCheckTime (juce::PropertySet& settings, juce::Time now)
{
    settings.setValue (yearField.key, now.getYear());
    settings.setValue (monthField.key, now.getMonth());
    settings.setValue (dayField.key, now.getDayOfMonth());
    settings.setValue (hoursField.key, now.getHours());
    settings.setValue (minutesField.key, now.getMinutes());
}

void VersionChecker::run()
{
    setLatestVersion (fetchReply());

    if (updateAvailable.load() && ! threadShouldExit())
        sendChangeMessage();
}

// One GET of the update address. Only a complete, successful (2xx) reply of at most
// maxReplyBytes counts; anything else gives an empty text.
juce::String VersionChecker::fetchReply()
{
    juce::WebInputStream request (updateUrl, false);
    request.withConnectionTimeout (requestTimeoutMs).withNumRedirectsToFollow (5);

    {
        const juce::ScopedLock lock (requestLock);

        if (threadShouldExit())
            return {};

        activeRequest = &request;
    }

    juce::String reply;

    if (request.connect (nullptr))
    {
        const auto status = request.getStatusCode();

        if (status >= 200 && status < 300)
        {
            char body[maxReplyBytes + 1];
            int length = 0;

            while (length <= maxReplyBytes)
            {
                const auto read = request.read (body + length, maxReplyBytes + 1 - length);

                if (read <= 0)
                    break;

                length += read;
            }

            const auto announced = request.getTotalLength();

            if (length <= maxReplyBytes && ! request.isError() && (announced < 0 || announced == length))
                reply = juce::String::fromUTF8 (body, length);
        }
    }

    {
        const juce::ScopedLock lock (requestLock);
        activeRequest = nullptr;
    }

    return reply;
}
} // namespace kvl
