#pragma once

#include "kvl/gui/GlobalPropertiesFile.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace kvl
{
/** The background update check: one per process, created by the first footer and deleted when
    the framework shuts down.

    When it is built it decides once whether a check is due (more than six hours since the
    last one was scheduled, to the minute) and, if so, stores the current local time at once.
    A due check runs once, on the thread "Version Checker", started 500 ms after the first
    `startIfPending`: one GET of "/latestversions/drellin" on the build's update server, whose
    reply must be a successful one carrying a bare version number. Listeners get a change
    message when the result is that an update is available. The newest version learned is
    stored in the settings when the checker goes, so later sessions show it too.

    A request still running when the checker is destroyed is cancelled, and the thread is
    waited for (never killed) before anything of the checker goes. */
class VersionChecker : public juce::DeletedAtShutdown,
                       public juce::Thread,
                       public juce::ChangeBroadcaster
{
public:
    /** Starts the check thread of its checker once, when its timer fires. */
    class DelayedStarter : public juce::Timer
    {
    public:
        explicit DelayedStarter (VersionChecker& checkerToStart);
        ~DelayedStarter() override;

        void timerCallback() override;

    private:
        VersionChecker& checker;
    };

    /** Whether an update is available and the version to show, taken together. */
    struct UpdateInfo
    {
        bool updateAvailable = false;
        juce::String latestVersion;
    };

    /** A checker that asks the given address (the process-wide one asks `getUpdateUrl`), with
        the given time-out for connecting and for a stalled transfer. */
    explicit VersionChecker (const juce::URL& updateUrl = getUpdateUrl(),
                             int requestTimeoutMs = defaultRequestTimeoutMs);
    ~VersionChecker() override;

    /** The process-wide checker, created by the first call (on the message thread). */
    static VersionChecker* getInstance();

    /** The build's update server with the path of the request. */
    static juce::URL getUpdateUrl();

    /** Starts the check 500 ms from now if one is due and nobody has started it yet. */
    void startIfPending();

    bool isUpdateAvailable() const;

    /** The newest known version when an update is available, otherwise the product's own. */
    juce::String getLatestVersionString() const;

    /** Both of the above from one consistent reading: use this where both are shown. */
    UpdateInfo getUpdateInfo() const;

    /** Takes a version text if it is a bare version number other than the product's own, of
        at most maxReplyBytes. */
    void setLatestVersion (const juce::String& text);

    /** Whether candidate names a later version than current: dot-separated decimal components
        compared from the left as numbers of any length, a missing or empty one counting 0. */
    static bool isNewerVersion (const juce::String& current, const juce::String& candidate);

    /** Whether a check is due at now by the check time stored in the settings. A stored time
        that cannot be read, or that lies implausibly far ahead, makes a check due. */
    static bool isCheckDue (const juce::PropertySet& settings, juce::Time now);

    /** Stores now, as local time to the minute, as the time of the last scheduled check. */
    static void storeCheckTime (juce::PropertySet& settings, juce::Time now);

    void run() override;

    static constexpr int defaultRequestTimeoutMs = 10000;

    /** Replies longer than this are not version numbers and are not read further. */
    static constexpr int maxReplyBytes = 64;

private:
    juce::String fetchReply();

    juce::ReadWriteLock latestVersionLock;
    juce::String latestVersion;
    std::atomic<bool> checkPending { false };
    std::atomic<bool> updateAvailable { false };
    std::shared_ptr<GlobalPropertiesFile::SharedInternal> settings;

    const juce::URL updateUrl;
    const int requestTimeoutMs;
    juce::CriticalSection requestLock;
    juce::WebInputStream* activeRequest = nullptr;

    DelayedStarter delayedStarter;

    JUCE_DECLARE_NON_COPYABLE (VersionChecker)
};
} // namespace kvl
