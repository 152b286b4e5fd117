#pragma once

#include "ProcessorSpec.h"

namespace kvl
{
/** Follows a ProcessorSpec: its change messages arrive on the message thread as calls to
    sampleRateChanged and channelCountsChanged, which a derived class overrides.

    Build and destroy it on the message thread; the ProcessorSpec must outlive it.
*/
class ProcessorSpecListener
{
public:
    explicit ProcessorSpecListener (ProcessorSpec& specToFollow);
    virtual ~ProcessorSpecListener();

    virtual void sampleRateChanged (double newSampleRate);
    virtual void channelCountsChanged (int totalNumInputChannels,
                                       int totalNumOutputChannels,
                                       int mainBusNumInputChannels,
                                       int mainBusNumOutputChannels);

    /** Calls sampleRateChanged, then channelCountsChanged, synchronously with the current values. */
    void notifyCurrentSpec();

    ProcessorSpecListener (const ProcessorSpecListener&) = delete;
    ProcessorSpecListener& operator= (const ProcessorSpecListener&) = delete;

private:
    friend class ProcessorSpec;

    struct SampleRateListener : juce::ChangeListener
    {
        explicit SampleRateListener (ProcessorSpecListener& o) : owner (o) {}
        ~SampleRateListener() override = default;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        ProcessorSpecListener& owner;
    };

    struct NumChannelsListener : juce::ChangeListener
    {
        explicit NumChannelsListener (ProcessorSpecListener& o) : owner (o) {}
        ~NumChannelsListener() override = default;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        ProcessorSpecListener& owner;
    };

    void deliverChannelCounts();

    ProcessorSpec& spec;
    SampleRateListener sampleRateListener { *this };
    NumChannelsListener numChannelsListener { *this };
};
} // namespace kvl
