/*
 * Keeps a listener's callbacks in one list, so a test can check their values, their order across
 * both kinds and their thread. The per-kind lists are filtered from it on each call. The list has
 * no lock, so callbacks and reads must not overlap.
 */
#pragma once

#include "MessageLoop.h"
#include "kvl/processor/ProcessorSpecListener.h"

#include <array>
#include <vector>

namespace processor_test
{
/** Records every callback of a processor spec listener, in arrival order, with the thread it
    arrived on. */
class SpecRecorder : public kvl::ProcessorSpecListener
{
public:
    using ChannelCounts = std::array<int, 4>;

    struct Event
    {
        // Tells which payload counts: sampleRate if true, channelCounts if false; the other one is
        // zero.
        bool isSampleRate;
        double sampleRate;
        ChannelCounts channelCounts;
        bool onMessageThread;
    };

    using kvl::ProcessorSpecListener::ProcessorSpecListener;

    void sampleRateChanged (double newSampleRate) override
    {
        events.push_back ({ true, newSampleRate, {}, isMessageThread() });
    }

    void channelCountsChanged (int totalIn, int totalOut, int mainIn, int mainOut) override
    {
        // The array keeps the argument order: a call with (4, 2, 2, 1) gives channelCounts[2] == 2
        // for mainIn.
        events.push_back ({ false, 0.0, { totalIn, totalOut, mainIn, mainOut }, isMessageThread() });
    }

    // Repeats stay: 44100, 48000, 44100 gives three entries.
    std::vector<double> sampleRates() const
    {
        std::vector<double> result;

        for (const auto& e : events)
            if (e.isSampleRate)
                result.push_back (e.sampleRate);

        return result;
    }

    std::vector<ChannelCounts> channelCounts() const
    {
        std::vector<ChannelCounts> result;

        for (const auto& e : events)
            if (! e.isSampleRate)
                result.push_back (e.channelCounts);

        return result;
    }

    // Also true when nothing was recorded, so check separately that events arrived.
    bool allOnMessageThread() const
    {
        for (const auto& e : events)
            if (! e.onMessageThread)
                return false;

        return true;
    }

    std::vector<Event> events;

private:
    static bool isMessageThread()
    {
        return juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
};

/** Delivers the change messages that are pending for the message thread. */
inline void deliverPendingMessages()
{
    testing_support::runMessageLoop (30);
}
} // namespace processor_test
