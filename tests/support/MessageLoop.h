#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// One step of the framework's message loop (juce_events, on every platform): delivers one
// pending message, or with returnIfNoPendingMessages answers false at once when none is pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{
/** Runs the message loop for the given time, so that timers and asynchronous messages run, and
    then on until no message is pending: a loaded machine that holds the loop up for longer than
    the time still has every message delivered that was posted by then. */
inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);

    for (int delivered = 0; delivered < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++delivered)
    {
    }
}
} // namespace testing_support
