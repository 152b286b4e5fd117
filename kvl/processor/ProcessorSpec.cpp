/*
 * Each setter stores its value in an atomic and posts a change message only if it differs from the
 * stored one. The message carries no value, so listeners read it back through the getters.
 */
#include "ProcessorSpec.h"

#include "ProcessorSpecListener.h"

namespace kvl
{
namespace
{
template <typename Value>
void publish (std::atomic<Value>& field, Value newValue, juce::ChangeBroadcaster& broadcaster)
{
    // Setting 48000 twice in a row posts one message; a NaN never equals itself, so it posts on
    // every call.
    if (field.load (std::memory_order_acquire) == newValue)
        return;

    // Stored before the message is posted, so a callback that reads the getter finds this value or
    // a newer one.
    field.store (newValue, std::memory_order_release);
    broadcaster.sendChangeMessage();
}
} // namespace

void ProcessorSpec::setSampleRate (double newSampleRate)
{
    publish (sampleRate, newSampleRate, sampleRateBroadcaster);
}

void ProcessorSpec::setTotalNumInputChannels (int numChannels)
{
    publish (totalNumInputChannels, numChannels, channelCountBroadcaster);
}

void ProcessorSpec::setTotalNumOutputChannels (int numChannels)
{
    publish (totalNumOutputChannels, numChannels, channelCountBroadcaster);
}

void ProcessorSpec::setMainBusNumInputChannels (int numChannels)
{
    publish (mainBusNumInputChannels, numChannels, channelCountBroadcaster);
}

void ProcessorSpec::setMainBusNumOutputChannels (int numChannels)
{
    publish (mainBusNumOutputChannels, numChannels, channelCountBroadcaster);
}

void ProcessorSpec::addListener (ProcessorSpecListener& listener)
{
    // Registering delivers nothing by itself; notifyCurrentSpec hands over values set earlier.
    sampleRateBroadcaster.addChangeListener (&listener.sampleRateListener);
    channelCountBroadcaster.addChangeListener (&listener.numChannelsListener);
}

void ProcessorSpec::removeListener (ProcessorSpecListener& listener)
{
    sampleRateBroadcaster.removeChangeListener (&listener.sampleRateListener);
    channelCountBroadcaster.removeChangeListener (&listener.numChannelsListener);
}
} // namespace kvl
