#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace kvl
{
class ProcessorSpecListener;

/** The sample rate and channel counts of a processor's last preparation, published from
    the thread that prepares it to listeners on the message thread.

    Every value is stored with release order and loaded with acquire order. A setter that
    changes its value posts a change message: the sample rate on its own broadcaster, the
    four channel counts on one shared broadcaster (pending messages merge, so one
    preparation that changes several counts normally gives a single callback).
*/
class ProcessorSpec
{
public:
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_acquire); }
    int getTotalNumInputChannels() const noexcept { return totalNumInputChannels.load (std::memory_order_acquire); }
    int getTotalNumOutputChannels() const noexcept { return totalNumOutputChannels.load (std::memory_order_acquire); }
    int getMainBusNumInputChannels() const noexcept { return mainBusNumInputChannels.load (std::memory_order_acquire); }
    int getMainBusNumOutputChannels() const noexcept { return mainBusNumOutputChannels.load (std::memory_order_acquire); }

    void setSampleRate (double newSampleRate);
    void setTotalNumInputChannels (int numChannels);
    void setTotalNumOutputChannels (int numChannels);
    void setMainBusNumInputChannels (int numChannels);
    void setMainBusNumOutputChannels (int numChannels);

    /** Registers both of the listener's change listeners; message thread only. */
    void addListener (ProcessorSpecListener& listener);
    /** Unregisters both again; message thread only. */
    void removeListener (ProcessorSpecListener& listener);

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> totalNumInputChannels { 0 };
    std::atomic<int> totalNumOutputChannels { 0 };
    std::atomic<int> mainBusNumInputChannels { 0 };
    std::atomic<int> mainBusNumOutputChannels { 0 };

    juce::ChangeBroadcaster sampleRateBroadcaster;
    juce::ChangeBroadcaster channelCountBroadcaster;
};
} // namespace kvl
