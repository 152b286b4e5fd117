#include "SettingsTestSupport.h"
#include "TestHttpServer.h"

#include "kvl/gui/VersionChecker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using kvl::GlobalPropertiesFile;
using kvl::VersionChecker;
using namespace kvl::test;

namespace
{
using Clock = std::chrono::steady_clock;

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

const juce::StringArray checkTimeKeys { "LatestVersionCheckYear", "LatestVersionCheckMonth", "LatestVersionCheckDay",
                                        "LatestVersionCheckHours", "LatestVersionCheckMinutes" };

// The settings of a check scheduled at the given local time.
juce::PropertySet storedCheckTime (juce::Time time)
{
    juce::PropertySet settings;
    VersionChecker::storeCheckTime (settings, time);
    return settings;
}

// The names of this process's threads, as the system shows them.
juce::StringArray threadNames()
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
        names.add (entry.getFile().getChildFile ("comm").loadFileAsString().trim());

    return names;
}

// The version followed by count components ".0": the same version, as long as one likes.
juce::String zeroComponentsAfter (const juce::String& version, int count)
{
    std::string text (version.toStdString());

    for (int i = 0; i < count; ++i)
        text += ".0";

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::chrono::milliseconds millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start);
}
} // namespace

TEST (VersionChecker, TheDueTestComparesToTheMinuteAgainstSixHours)
{
    const juce::Time stored (2026, 2, 10, 10, 15, 0, 0, true);
    const auto sixHours = juce::RelativeTime::hours (6.0);
    const auto oneMs = juce::RelativeTime::milliseconds (1);

    struct Case
    {
        const char* name;
        juce::Time storedTime;
        juce::Time now;
        bool due;
    };

    const Case cases[] = {
        { "six hours later", stored, stored + sixHours, false },
        { "one ms before six hours", stored, stored + sixHours - oneMs, false },
        { "one ms after six hours", stored, stored + sixHours + oneMs, true },
        { "seconds of the stored time are not kept", stored + juce::RelativeTime::seconds (40), stored + sixHours + oneMs, true },
        { "an hour in the future", stored, stored - juce::RelativeTime::hours (1.0), false },
        { "in the future, six hours after it", stored, stored + sixHours, false },
        { "in the future, one ms after six hours after it", stored, stored + sixHours + oneMs, true },
        { "a day ahead (moved across time zones)", stored, stored - juce::RelativeTime::days (1.0), false },
        { "eight days ahead: implausible", stored, stored - juce::RelativeTime::days (8.0), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VersionChecker::isCheckDue (storedCheckTime (c.storedTime), c.now), c.due) << c.name;

    EXPECT_TRUE (VersionChecker::isCheckDue (juce::PropertySet(), stored)) << "nothing stored: 1970";
}

// A stored field that is no plain number in its range makes the time unreadable, and a check
// is due, where the same time with good fields is not.
TEST (VersionChecker, AnUnreadableStoredTimeMakesACheckDue)
{
    const juce::Time stored (2026, 2, 10, 10, 15, 0, 0, true);
    const auto now = stored + juce::RelativeTime::hours (1.0);

    const std::pair<const char*, const char*> badFields[] = {
        { "LatestVersionCheckYear", "-2147483648" }, { "LatestVersionCheckYear", "2147483648" },
        { "LatestVersionCheckYear", "99999999999" }, { "LatestVersionCheckYear", "1969" },
        { "LatestVersionCheckYear", "10000" },       { "LatestVersionCheckYear", " 2026" },
        { "LatestVersionCheckYear", "2026.5" },      { "LatestVersionCheckYear", "" },
        { "LatestVersionCheckMonth", "12" },         { "LatestVersionCheckMonth", "-1" },
        { "LatestVersionCheckMonth", "4294967298" }, { "LatestVersionCheckDay", "0" },
        { "LatestVersionCheckDay", "32" },           { "LatestVersionCheckHours", "24" },
        { "LatestVersionCheckHours", "nan" },        { "LatestVersionCheckMinutes", "60" },
        { "LatestVersionCheckMinutes", "-2147483648" },
    };

    ASSERT_FALSE (VersionChecker::isCheckDue (storedCheckTime (stored), now));

    for (const auto& [key, text] : badFields)
    {
        auto settings = storedCheckTime (stored);
        settings.setValue (key, text);
        EXPECT_TRUE (VersionChecker::isCheckDue (settings, now)) << key << " = \"" << text << "\"";
    }
}

TEST (VersionChecker, NewerVersionsCompareNumerically)
{
    struct Case
    {
        const char* current;
        const char* candidate;
        bool newer;
    };

    const Case cases[] = {
        { "1.0.1", "1.0.2", true },
        { "1.0.1", "1.0.1", false },
        { "1.0.1", "1.0.0", false },
        { "1.0.1", "1.1", true },
        { "1.0.1", "2", true },
        { "1.0.1", "1.0.10", true },
        { "1.0.9", "1.0.10", true },
        { "1.0.10", "1.0.9", false },
        { "1.0.1", "1.0.1.0", false },
        { "1.0.1", "1.0.1.0.1", true },
        { "1.0.1", ".", false },
        { "1.0.1", "1.0.01", false },
        { "1.0.1", "1..1", false },
        { "1.0.1", "1.0.2147483648", true },
        { "1.0.1", "1.0.18446744073709551617", true },
        { "1.0.99999999999999999999", "1.0.100000000000000000000", true },
        { "1.0.100000000000000000000", "1.0.99999999999999999999", false },
        { "4294967297.0", "1.0", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VersionChecker::isNewerVersion (c.current, c.candidate), c.newer) << c.current << " < " << c.candidate;

    // Any bytes at all, without reading past the end: "\xff" announces three more bytes.
    const auto truncated = juce::String::fromUTF8 ("1.0.1\xff");
    EXPECT_NE (VersionChecker::isNewerVersion ("1.0.1", truncated), VersionChecker::isNewerVersion (truncated, "1.0.1"));

    // Long texts are compared in one pass (a settings file may hold anything).
    const auto longZeros = zeroComponentsAfter ("1.0.1", 500000);
    EXPECT_TRUE (VersionChecker::isNewerVersion ("1.0.1", longZeros + ".1"));
    EXPECT_FALSE (VersionChecker::isNewerVersion ("1.0.1", longZeros));
    EXPECT_FALSE (VersionChecker::isNewerVersion (longZeros + ".1", "1.0.1"));
}

class VersionCheckerWithSettings : public ::testing::Test
{
protected:
    // The requests go to the loopback server directly, whatever proxy the environment names.
    const ScopedEnvironmentVariable noProxy { "no_proxy", "*" };
    const ScopedEnvironmentVariable noProxyUpperCase { "NO_PROXY", "*" };
    TemporaryHome home;
    std::shared_ptr<GlobalPropertiesFile::SharedInternal> settings = GlobalPropertiesFile::getShared();
    ChangeCounter changes;
};

// The first checker of a first start finds a check due and stores the time at once, before
// any request; a checker built afterwards finds none due.
TEST_F (VersionCheckerWithSettings, AFirstStartIsDueAndStoresTheTimeBeforeAnyRequest)
{
    TestHttpServer server ({ 200, "1.0.2" });
    const auto before = juce::Time::getCurrentTime();
    auto checker = std::make_unique<VersionChecker> (server.getUpdateUrl());
    const auto after = juce::Time::getCurrentTime();

    const auto& properties = settings->propertiesFile;
    const auto storedMatches = [&] (juce::Time t)
    {
        return properties.getIntValue ("LatestVersionCheckYear") == t.getYear()
               && properties.getIntValue ("LatestVersionCheckMonth") == t.getMonth()
               && properties.getIntValue ("LatestVersionCheckDay") == t.getDayOfMonth()
               && properties.getIntValue ("LatestVersionCheckHours") == t.getHours()
               && properties.getIntValue ("LatestVersionCheckMinutes") == t.getMinutes();
    };

    EXPECT_TRUE (storedMatches (before) || storedMatches (after));
    EXPECT_EQ (server.getRequestCount(), 0);
    EXPECT_FALSE (checker->isUpdateAvailable());
    EXPECT_EQ (checker->getLatestVersionString(), "1.0.1");
    EXPECT_FALSE (VersionChecker::isCheckDue (properties, juce::Time::getCurrentTime()));

    checker.reset();
    VersionChecker second (server.getUpdateUrl());
    second.startIfPending();
    pumpMessages (700);
    EXPECT_EQ (server.getRequestCount(), 0) << "a second check within six hours";
}

// The check starts 500 ms after the first startIfPending, once, on its own thread; its
// listeners hear of the update.
TEST_F (VersionCheckerWithSettings, ADueCheckRunsOnceHalfASecondAfterTheFirstStart)
{
    TestHttpServer server ({ 200, "1.0.2" });
    VersionChecker checker (server.getUpdateUrl());
    checker.addChangeListener (&changes);
    EXPECT_EQ (checker.getThreadName(), "Version Checker");

    const auto start = Clock::now();
    checker.startIfPending();
    checker.startIfPending();

    // Only the lower bound is the checker's: the request comes no sooner than half a second
    // on. The waits end as soon as what they wait for happens; their limit only ends a wait
    // for something that never comes, far beyond any stall of a loaded machine.
    while (server.getRequestCount() == 0 && millisecondsSince (start).count() < 10000)
        pumpMessages (2);

    const auto delay = millisecondsSince (start);
    ASSERT_EQ (server.getRequestCount(), 1);
    EXPECT_GE (delay.count(), 490);
    EXPECT_EQ (server.getLastRequestLine(), "GET /latestversions/drellin HTTP/1.1");

    while (changes.count == 0 && millisecondsSince (start).count() < 10000)
        pumpMessages (2);

    EXPECT_EQ (changes.count, 1);
    EXPECT_TRUE (checker.isUpdateAvailable());
    EXPECT_EQ (checker.getLatestVersionString(), "1.0.2");

    checker.startIfPending();
    pumpMessages (600);
    EXPECT_EQ (server.getRequestCount(), 1);
    checker.removeChangeListener (&changes);
}

// The reply cases, against a real server on the loopback interface: what the checker shows,
// whether its listeners are told, and what it stores when it goes.
TEST_F (VersionCheckerWithSettings, RepliesFromTheServer)
{
    struct Case
    {
        const char* name;
        std::optional<juce::String> stored; // "LatestCheckedVersion" before
        std::optional<TestHttpServer::Reply> reply; // none: the connection is refused
        bool available;
        juce::String shown;
    };

    const std::string atTheLimit = "2." + std::string (VersionChecker::maxReplyBytes - 2, '0');
    const auto longStored = zeroComponentsAfter ("1.0.1", 500000) + ".1";

    const Case cases[] = {
        { "newer", {}, TestHttpServer::Reply { 200, "1.0.2" }, true, "1.0.2" },
        { "the same", {}, TestHttpServer::Reply { 200, "1.0.1" }, false, "1.0.1" },
        { "older clears a stored update", "1.0.3", TestHttpServer::Reply { 200, "1.0.0" }, false, "1.0.1" },
        { "older than a stored update", "1.0.3", TestHttpServer::Reply { 200, "1.0.2" }, true, "1.0.2" },
        { "with a line end", {}, TestHttpServer::Reply { 200, "1.0.2\n" }, false, "1.0.1" },
        { "with a leading space", {}, TestHttpServer::Reply { 200, " 1.0.2" }, false, "1.0.1" },
        { "numeric, not textual", {}, TestHttpServer::Reply { 200, "1.0.10" }, true, "1.0.10" },
        { "a single dot", {}, TestHttpServer::Reply { 200, "." }, false, "1.0.1" },
        { "a component of twenty digits", {}, TestHttpServer::Reply { 200, "1.0.18446744073709551617" }, true,
          "1.0.18446744073709551617" },
        { "at the length limit", {}, TestHttpServer::Reply { 200, atTheLimit }, true, atTheLimit },
        { "over the length limit", {}, TestHttpServer::Reply { 200, atTheLimit + "0" }, false, "1.0.1" },
        { "a megabyte", {}, TestHttpServer::Reply { 200, std::string (1 << 20, '9') }, false, "1.0.1" },
        { "digits that are not UTF-8", {}, TestHttpServer::Reply { 200, "\xb2.0" }, false, "1.0.1" },
        { "a truncated UTF-8 sequence", {}, TestHttpServer::Reply { 200, "1.0.2\xff" }, false, "1.0.1" },
        { "an error status", {}, TestHttpServer::Reply { 404, "404" }, false, "1.0.1" },
        { "an error status with a stored update", "1.0.3", TestHttpServer::Reply { 500, "2.0" }, true, "1.0.3" },
        { "no reply body", {}, TestHttpServer::Reply { 204, "" }, false, "1.0.1" },
        { "refused", {}, std::nullopt, false, "1.0.1" },
        { "refused with a stored update", "1.0.3", std::nullopt, true, "1.0.3" },
        { "a malformed stored version", "1.0.3\n", std::nullopt, false, "1.0.1" },
        { "a stored version over the length limit", atTheLimit + "0", std::nullopt, false, "1.0.1" },
        { "a stored version that is not UTF-8", juce::String::fromUTF8 ("\xb2.0"), std::nullopt, false, "1.0.1" },
        { "a stored version of a million characters", longStored, std::nullopt, false, "1.0.1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settings->propertiesFile.clear();

        if (c.stored)
            settings->propertiesFile.setValue ("LatestCheckedVersion", *c.stored);

        std::optional<TestHttpServer> server;
        juce::URL url ("http://127.0.0.1:" + juce::String (TestHttpServer::unusedPort()) + "/latestversions/drellin");

        if (c.reply)
            url = server.emplace (*c.reply).getUpdateUrl();

        changes.count = 0;
        auto checker = std::make_unique<VersionChecker> (url);
        checker->addChangeListener (&changes);

        // Each reply is complete (or the connection refused) at once: the check ends with it
        // and does not wait out the request's time-out, ten seconds. Half of it leaves room
        // for any stall of a loaded machine and still tells the two apart.
        const auto start = Clock::now();
        checker->run();
        EXPECT_LT (millisecondsSince (start).count(), VersionChecker::defaultRequestTimeoutMs / 2);
        pumpMessages (20);

        EXPECT_EQ (server ? server->getRequestCount() : 1, 1);

        const auto info = checker->getUpdateInfo();
        EXPECT_EQ (info.updateAvailable, c.available);
        EXPECT_EQ (info.latestVersion, c.shown);
        EXPECT_EQ (checker->isUpdateAvailable(), c.available);
        EXPECT_EQ (checker->getLatestVersionString(), c.shown);
        EXPECT_EQ (changes.count, c.available ? 1 : 0);

        checker->removeChangeListener (&changes);
        checker.reset();
        EXPECT_EQ (settings->propertiesFile.getValue ("LatestCheckedVersion"), c.shown) << "stored at shutdown";
    }
}

// A reader never sees the flag of one version with another version.
TEST_F (VersionCheckerWithSettings, TheFlagAndTheVersionAreReadTogether)
{
    VersionChecker checker (juce::URL ("http://127.0.0.1:9/latestversions/drellin"));
    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        while (! done.load())
            for (const auto* version : { "1.0.2", "1.0.0", "1.0.3" })
                checker.setLatestVersion (version);
    });

    int mismatches = 0;

    for (const auto end = Clock::now() + std::chrono::milliseconds (100); Clock::now() < end;)
    {
        const auto info = checker.getUpdateInfo();

        if (info.updateAvailable != (info.latestVersion == "1.0.2" || info.latestVersion == "1.0.3")
            || (! info.updateAvailable && info.latestVersion != "1.0.1"))
            ++mismatches;
    }

    done = true;
    writer.join();
    EXPECT_EQ (mismatches, 0);
}

// A server that takes the request and then holds the connection: destroying the checker
// cancels the request and waits for its thread within a short bound, and stores the result.
TEST_F (VersionCheckerWithSettings, DestroyingTheCheckerDuringAStalledRequestIsPromptAndSafe)
{
    struct Case
    {
        const char* name;
        TestHttpServer::Reply reply;
    };

    const Case cases[] = {
        { "no reply at all", { 200, "1.0.2", true, false } },
        { "headers, then no body", { 200, "1.0.2", false, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestHttpServer server (c.reply);
        settings->propertiesFile.clear();
        changes.count = 0;

        auto checker = std::make_unique<VersionChecker> (server.getUpdateUrl());
        checker->addChangeListener (&changes);
        checker->startThread (juce::Thread::Priority::background);
        ASSERT_TRUE (server.waitForRequests (1, 10000));
        juce::Thread::sleep (50);
        EXPECT_TRUE (threadNames().contains ("Version Checker"));

        const auto start = Clock::now();
        checker.reset();
        const auto destruction = millisecondsSince (start);

        // The cancelled request returns from its wait on the connection within about a second;
        // two more seconds leave room for the thread to be scheduled on a loaded machine. A
        // cancel that missed the request would wait out its ten-second time-out.
        EXPECT_LT (destruction.count(), 1000 + 2000);

        // The framework's threads are detached: the system thread ends just after it has
        // reported its end (on a loaded machine, once it is scheduled again).
        const auto ended = Clock::now();

        while (threadNames().contains ("Version Checker") && millisecondsSince (ended).count() < 10000)
            juce::Thread::sleep (5);

        EXPECT_FALSE (threadNames().contains ("Version Checker"));
        EXPECT_EQ (settings->propertiesFile.getValue ("LatestCheckedVersion"), "1.0.1");
        pumpMessages (20);
        EXPECT_EQ (changes.count, 0);
    }
}

// The framework's shutdown deletes the checker while its request stalls: the process ends
// normally (a thread killed at shutdown would abort it).
TEST_F (VersionCheckerWithSettings, TheFrameworkShutsDownCleanlyDuringAStalledRequest)
{
    TestHttpServer server ({ 200, "1.0.2", true, false });
    const auto requestSeen = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getNonexistentChildFile ("drellin-request-seen", "");
    const ScopedEnvironmentVariable urlVariable ("DRELLIN_TEST_UPDATE_URL", server.getUpdateUrl().toString (false));
    const ScopedEnvironmentVariable seenVariable ("DRELLIN_TEST_REQUEST_SEEN", requestSeen.getFullPathName());
    const auto child = startTestProcess ("VersionCheckerChildProcess.DISABLED_LeaveAStalledCheckToShutdown");
    ASSERT_NE (child, nullptr);

    // The child shuts down once its request has reached the server, however long that takes.
    const bool requested = server.waitForRequests (1, 30000);
    requestSeen.create();
    const bool finished = child->waitForProcessToFinish (30000);
    requestSeen.deleteFile();
    ASSERT_TRUE (requested);
    ASSERT_TRUE (finished);
    const auto output = child->readAllProcessOutput();
    EXPECT_EQ (child->getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

TEST (VersionCheckerChildProcess, DISABLED_LeaveAStalledCheckToShutdown)
{
    const juce::URL url (juce::SystemStats::getEnvironmentVariable ("DRELLIN_TEST_UPDATE_URL", {}));
    const juce::File requestSeen (juce::SystemStats::getEnvironmentVariable ("DRELLIN_TEST_REQUEST_SEEN", {}));
    auto* checker = new VersionChecker (url); // deleted when the framework shuts down
    checker->startThread (juce::Thread::Priority::background);

    for (int waited = 0; ! requestSeen.exists() && waited < 30000; waited += 5)
        juce::Thread::sleep (5);
}

TEST (VersionChecker, TheProcessWideCheckerAsksTheBuildsServerOnLoopbackInTests)
{
    const auto url = VersionChecker::getUpdateUrl();
    EXPECT_TRUE (url.toString (false).endsWith ("/latestversions/drellin"));
    EXPECT_TRUE (url.getDomain().startsWith ("127.")) << "a test build must ask a loopback server, not "
                                                      << url.toString (false);

    TemporaryHome home;
    auto* checker = VersionChecker::getInstance();
    ASSERT_NE (checker, nullptr);
    EXPECT_EQ (VersionChecker::getInstance(), checker);
    delete checker;

    auto* next = VersionChecker::getInstance();
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (VersionChecker::getInstance(), next);
    delete next;
}
