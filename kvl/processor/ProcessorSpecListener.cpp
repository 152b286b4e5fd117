/*
 * Two nested listeners turn change messages into virtual calls with values read from the spec at
 * delivery; notifyCurrentSpec makes the same calls without a message.
 */
#include "ProcessorSpecListener.h"

namespace kvl
{
ProcessorSpecListener::ProcessorSpecListener (ProcessorSpec& specToFollow)
    : spec (specToFollow)
{
    spec.addListener (*this);
}

ProcessorSpecListener::~ProcessorSpecListener()
{
    // Done in the body, while the nested listeners still exist.
    spec.removeListener (*this);
}

void ProcessorSpecListener::sampleRateChanged (double) {}

void ProcessorSpecListener::channelCountsChanged (int, int, int, int) {}

void ProcessorSpecListener::notifyCurrentSpec()
{
    sampleRateChanged (spec.getSampleRate());
    deliverChannelCounts();
}

void ProcessorSpecListener::deliverChannelCounts()
{
    // Loaded one after the other, in argument order.
    const int totalIn = spec.getTotalNumInputChannels();
    // A setter running between these loads can give a mix of old and new counts; its own message
    // then brings another call.
    const int totalOut = spec.getTotalNumOutputChannels();
    const int mainIn = spec.getMainBusNumInputChannels();
    const int mainOut = spec.getMainBusNumOutputChannels();
    channelCountsChanged (totalIn, totalOut, mainIn, mainOut);
}

void ProcessorSpecListener::SampleRateListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Going from 44100 to 48000 and back before delivery can give one call with 44100.
    owner.sampleRateChanged (owner.spec.getSampleRate());
}

void ProcessorSpecListener::NumChannelsListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    owner.deliverChannelCounts();
}
} // namespace kvl
