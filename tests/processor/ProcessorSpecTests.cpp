// The processor spec: what a preparation publishes, and which change messages reach a
// listener on the message thread.

#include "SpecRecorder.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace
{
using namespace processor_test;

using ChannelCounts = SpecRecorder::ChannelCounts;
using Buses = TestProcessor::Buses;

// The counts come in the order total in, total out, main-bus in, main-bus out. Exact comparison of
// the rate is right here, because the spec should hand back the very number given to
// prepareToPlay.
void expectSpec (const kvl::ProcessorSpec& spec, double sampleRate, ChannelCounts counts)
{
    EXPECT_EQ (spec.getSampleRate(), sampleRate);
    EXPECT_EQ (spec.getTotalNumInputChannels(), counts[0]);
    EXPECT_EQ (spec.getTotalNumOutputChannels(), counts[1]);
    EXPECT_EQ (spec.getMainBusNumInputChannels(), counts[2]);
    EXPECT_EQ (spec.getMainBusNumOutputChannels(), counts[3]);
}

// Describes one input and one output bus, so it suits only a processor with exactly those. A
// failed ASSERT leaves just this helper and the calling test runs on. Callers prepare again
// afterwards to have the new counts published.
void setLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    ASSERT_TRUE (processor.setBusesLayout (layout));
}

// A rate of 0 therefore means "not prepared yet", and code that reads the spec early has to cope
// with it.
TEST (ProcessorSpec, HoldsZerosBeforeAnyPreparation)
{
    TestProcessor processor;
    expectSpec (processor.processorSpec, 0.0, { 0, 0, 0, 0 });
}

TEST (ProcessorSpec, FirstPreparationPublishesAndListenerHearsOnceOnTheMessageThread)
{
    TestProcessor processor;
    SpecRecorder recorder (processor.processorSpec);

    // Hosts prepare from a thread of their own.
    std::thread preparer ([&] { processor.prepareToPlay (48000.0, 512); });
    // Joining before any check makes the other thread's writes visible here and keeps the reads of
    // prepareCalls from racing with it.
    preparer.join();

    // The getters already give the new values although no message has been delivered: publishing
    // is immediate, only the notification is deferred.
    expectSpec (processor.processorSpec, 48000.0, { 2, 2, 2, 2 });
    ASSERT_EQ (processor.prepareCalls.size(), 1u);
    EXPECT_EQ (processor.prepareCalls[0].sampleRate, 48000.0);
    EXPECT_EQ (processor.prepareCalls[0].maximumBlockLength, 512);
    EXPECT_EQ (processor.prepareCalls[0].specSampleRate, 48000.0) << "the hook runs after the processor spec is published";
    EXPECT_EQ (processor.prepareCalls[0].specTotalOutputs, 2);
    EXPECT_EQ (processor.prepareCalls[0].specMainBusOutputs, 2);

    EXPECT_TRUE (recorder.events.empty()) << "change messages are delivered later, not during the preparation";

    deliverPendingMessages();

    // Four changed counts, one merged channel-count callback.
    EXPECT_EQ (recorder.sampleRates(), std::vector<double> ({ 48000.0 }));
    EXPECT_EQ (recorder.channelCounts(), std::vector<ChannelCounts> ({ { 2, 2, 2, 2 } }));
    EXPECT_TRUE (recorder.allOnMessageThread());
}

// Messages follow from changed values, not from calls to prepareToPlay. The hook has to run every
// time all the same, as a derived processor may depend on the block length, which the spec doesn't
// carry.
TEST (ProcessorSpec, RepeatedIdenticalPreparationSendsNothingButStillRunsTheHook)
{
    TestProcessor processor;
    SpecRecorder recorder (processor.processorSpec);

    processor.prepareToPlay (48000.0, 512);
    deliverPendingMessages();
    // The first preparation changes everything from zero, so its events are dropped to leave only
    // what the repeated ones cause.
    recorder.events.clear();

    processor.prepareToPlay (48000.0, 512);
    deliverPendingMessages();

    EXPECT_TRUE (recorder.events.empty());
    ASSERT_EQ (processor.prepareCalls.size(), 2u);
    EXPECT_EQ (processor.prepareCalls[1].sampleRate, 48000.0);
    EXPECT_EQ (processor.prepareCalls[1].maximumBlockLength, 512);

    // The block size is not published, so a new one alone sends nothing either.
    processor.prepareToPlay (48000.0, 64);
    deliverPendingMessages();

    EXPECT_TRUE (recorder.events.empty());
    ASSERT_EQ (processor.prepareCalls.size(), 3u);
    EXPECT_EQ (processor.prepareCalls[2].maximumBlockLength, 64);
}

// The two halves change one kind of value at a time: first the rate with the same stereo layout,
// then the layout at an unchanged 44100. A listener that does costly work on a channel change is
// thus not disturbed by a new rate, nor the other way round.
TEST (ProcessorSpec, EachBroadcasterSpeaksOnlyForItsOwnValues)
{
    TestProcessor processor;
    SpecRecorder recorder (processor.processorSpec);
    processor.prepareToPlay (48000.0, 512);
    deliverPendingMessages();
    recorder.events.clear();

    processor.prepareToPlay (44100.0, 512);
    deliverPendingMessages();

    EXPECT_EQ (recorder.sampleRates(), std::vector<double> ({ 44100.0 }));
    EXPECT_TRUE (recorder.channelCounts().empty());
    recorder.events.clear();

    setLayout (processor, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
    processor.prepareToPlay (44100.0, 512);
    deliverPendingMessages();

    EXPECT_TRUE (recorder.sampleRates().empty());
    EXPECT_EQ (recorder.channelCounts(), std::vector<ChannelCounts> ({ { 1, 1, 1, 1 } }));
    expectSpec (processor.processorSpec, 44100.0, { 1, 1, 1, 1 });
}

// Both preparations happen before the message loop runs. The first publishes 44100 and 2/2/2/2,
// the second 96000 and 1/2/1/2, and the listener hears one callback of each kind with the second
// set. It must not count on seeing every intermediate value.
TEST (ProcessorSpec, PendingMessagesMergeAndCarryTheValuesCurrentAtDelivery)
{
    TestProcessor processor;
    SpecRecorder recorder (processor.processorSpec);

    processor.prepareToPlay (44100.0, 512);
    setLayout (processor, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo());
    processor.prepareToPlay (96000.0, 256);

    deliverPendingMessages();

    EXPECT_EQ (recorder.sampleRates(), std::vector<double> ({ 96000.0 }));
    EXPECT_EQ (recorder.channelCounts(), std::vector<ChannelCounts> ({ { 1, 2, 1, 2 } }));
    EXPECT_EQ (processor.prepareCalls.size(), 2u);
}

struct LayoutCase
{
    // Also used as the suffix of the test's name, so it has to be unique within the suite and made
    // of letters, digits or underscores.
    const char* name;
    // A function rather than a value, so the bus properties are built when the case runs and not
    // while the suite is being registered.
    std::function<Buses()> buses;
    ChannelCounts expected; // total in, total out, main-bus in, main-bus out
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ProcessorSpecLayouts : public ::testing::TestWithParam<LayoutCase>
{
};

// Every layout has outputs, so the counts always differ from the initial zeros and one callback is
// due. "NoInputBus" changes only two of the four counts and still gives a single callback with all
// four.
TEST_P (ProcessorSpecLayouts, PublishesTotalAndMainBusCounts)
{
    const auto& c = GetParam();
    TestProcessor processor (c.buses());
    SpecRecorder recorder (processor.processorSpec);

    processor.prepareToPlay (48000.0, 128);
    expectSpec (processor.processorSpec, 48000.0, c.expected);

    deliverPendingMessages();
    EXPECT_EQ (recorder.channelCounts(), std::vector<ChannelCounts> ({ c.expected }));
}

// The last two cases tell totals from main-bus counts: a mono sidechain beside a stereo input
// gives 3 in total but 2 on the main bus, and a stereo Aux beside a stereo output gives 4 and 2.
// In the others the totals equal the main-bus counts.
INSTANTIATE_TEST_SUITE_P (
    Buses, ProcessorSpecLayouts,
    ::testing::Values (
        LayoutCase { "StereoInStereoOut", [] { return TestProcessor::withChannels (2, 2); }, { 2, 2, 2, 2 } },
        LayoutCase { "NoInputBus", [] { return TestProcessor::withChannels (0, 2); }, { 0, 2, 0, 2 } },
        LayoutCase { "MonoInStereoOut", [] { return TestProcessor::withChannels (1, 2); }, { 1, 2, 1, 2 } },
        LayoutCase { "TwoInFourOut", [] { return TestProcessor::withChannels (2, 4); }, { 2, 4, 2, 4 } },
        LayoutCase { "StereoMainWithMonoSidechain",
                     [] { return TestProcessor::withChannels (2, 2).withInput ("Sidechain", juce::AudioChannelSet::mono(), true); },
                     { 3, 2, 2, 2 } },
        LayoutCase { "TwoStereoOutputBuses",
                     [] { return TestProcessor::withChannels (2, 2).withOutput ("Aux", juce::AudioChannelSet::stereo(), true); },
                     { 2, 4, 2, 2 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ProcessorSpecListener, NotifyCurrentSpecBeforeAnyPreparationGivesZerosAtOnce)
{
    TestProcessor processor;
    SpecRecorder recorder (processor.processorSpec);

    // No messages are delivered in this test, so both events must come from inside this call. A
    // listener can use it to set itself up, but has to accept zeros.
    recorder.notifyCurrentSpec();

    ASSERT_EQ (recorder.events.size(), 2u);
    EXPECT_TRUE (recorder.events[0].isSampleRate);
    EXPECT_EQ (recorder.events[0].sampleRate, 0.0);
    EXPECT_FALSE (recorder.events[1].isSampleRate);
    EXPECT_EQ (recorder.events[1].channelCounts, (ChannelCounts { 0, 0, 0, 0 }));
}

TEST (ProcessorSpecListener, LateListenerHearsNothingUntilTheNextChangeButCanAskForCurrentValues)
{
    TestProcessor processor (TestProcessor::withChannels (1, 2));
    processor.prepareToPlay (48000.0, 512);

    // Registered after the preparation but before the message loop has run. Even so, the earlier
    // change must not reach it.
    SpecRecorder recorder (processor.processorSpec);
    deliverPendingMessages();
    EXPECT_TRUE (recorder.events.empty());

    recorder.notifyCurrentSpec();

    ASSERT_EQ (recorder.events.size(), 2u) << "delivered synchronously, sample rate first";
    EXPECT_TRUE (recorder.events[0].isSampleRate);
    EXPECT_EQ (recorder.events[0].sampleRate, 48000.0);
    EXPECT_FALSE (recorder.events[1].isSampleRate);
    EXPECT_EQ (recorder.events[1].channelCounts, (ChannelCounts { 1, 2, 1, 2 }));
    recorder.events.clear();

    processor.prepareToPlay (44100.0, 512);
    deliverPendingMessages();

    EXPECT_EQ (recorder.sampleRates(), std::vector<double> ({ 44100.0 }));
    EXPECT_TRUE (recorder.channelCounts().empty());
}

TEST (ProcessorSpecListener, DestroyedListenerIsNoLongerCalled)
{
    TestProcessor processor;
    // Held by pointer so that it can be destroyed in the middle of the test, while the other
    // recorder lives on.
    auto leaving = std::make_unique<SpecRecorder> (processor.processorSpec);
    SpecRecorder staying (processor.processorSpec);

    // One message pending at destruction, and one sent after it.
    processor.prepareToPlay (48000.0, 512);
    // Destroyed between sending and delivery, when the pending message could still lead to it.
    // Nothing is asserted about this recorder itself; a late call would go to a destroyed object.
    leaving.reset();
    deliverPendingMessages();

    processor.prepareToPlay (44100.0, 512);
    deliverPendingMessages();

    // The remaining listener must miss nothing when its neighbour leaves: it hears both rates. The
    // channel counts arrive once only, because the second preparation keeps 2/2/2/2.
    EXPECT_EQ (staying.sampleRates(), std::vector<double> ({ 48000.0, 44100.0 }));
    EXPECT_EQ (staying.channelCounts(), std::vector<ChannelCounts> ({ { 2, 2, 2, 2 } }));
}
} // namespace
