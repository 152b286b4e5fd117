// The processor base on a minimal product: per-block work (denormal guard, clearing of
// surplus outputs, the hooks), the bypass entry, programs and fixed answers, the parameter
// listening, and the audio thread's real-time rules.

#include "BlockTestSupport.h"
#include "RealtimeMonitor.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>

namespace
{
using namespace processor_test;

constexpr int blockSize = 97; // odd, so that no vector loop covers the whole block evenly

// Whether the current floating-point mode flushes denormals (inputs or results) to zero.
bool flushesDenormals()
{
    // Four times the smallest denormal, doubled to eight times, is still a denormal, so the
    // product is zero only when the current mode flushes inputs or results. The volatile variables
    // force the multiplication to happen at run time, under the mode in force at the call, instead
    // of being folded by the compiler.
    volatile float tiny = std::numeric_limits<float>::denorm_min() * 4.0f;
    volatile float doubled = tiny * 2.0f;
    return doubled == 0.0f;
}

// Works in place and takes no memory of its own, so it can also serve as the hook in the real-time
// test below, where an allocation would be counted against the processor.
void scaleEveryChannel (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), 0.5f, buffer.getNumSamples());
}

//==============================================================================
struct ClearingCase
{
    const char* name;
    int numInputs;
    int numOutputs;
    // The output channels that have no input behind them, as indices from numInputs up to
    // numOutputs - 1: two in and four out gives 2 and 3. Empty when there are at least as many
    // inputs as outputs.
    std::set<int> cleared;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as the type. Without it a failing case would be printed as raw bytes.
void PrintTo (const ClearingCase& c, std::ostream* os) { *os << c.name; }

class SurplusOutputClearing : public ::testing::TestWithParam<ClearingCase>
{
};

TEST_P (SurplusOutputClearing, FloatBlockIsClearedOverItsWholeLengthBeforeTheHook)
{
    const auto& c = GetParam();
    TestProcessor processor (TestProcessor::withChannels (c.numInputs, c.numOutputs));
    processor.prepareToPlay (48000.0, blockSize);

    // Inputs and outputs share one buffer, so it needs as many channels as the larger side: four
    // inputs and two outputs take four channels.
    const int numChannels = juce::jmax (c.numInputs, c.numOutputs);
    auto buffer = makeTestBlock<float> (numChannels, blockSize);
    // Taken before the call, because processBlock works on the buffer in place.
    const auto expected = withNonFiniteAsZero (buffer);
    juce::AudioBuffer<float> seenByHook;
    // The copy freezes the block as it is when the hook is entered. Looking at the buffer after
    // processBlock would not tell whether the clearing came before the hook or after it.
    processor.onProcess = [&] (juce::AudioBuffer<float>& b) { seenByHook = b; };

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // These two are assertions because the loop below indexes seenByHook, which has no channels at
    // all if the hook never ran.
    ASSERT_EQ (processor.numProcessCalls, 1);
    ASSERT_EQ (seenByHook.getNumChannels(), numChannels);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (c.cleared.count (channel) != 0)
            EXPECT_TRUE (channelIsSilent (seenByHook, channel)) << "channel " << channel;
        else
            EXPECT_TRUE (channelHasSameBits (seenByHook, expected, channel)) << "channel " << channel;
    }
}

TEST_P (SurplusOutputClearing, DoubleBlockPassesThroughUntouchedApartFromTheClearing)
{
    const auto& c = GetParam();
    TestProcessor processor (TestProcessor::withChannels (c.numInputs, c.numOutputs));
    processor.prepareToPlay (48000.0, blockSize);

    const int numChannels = juce::jmax (c.numInputs, c.numOutputs);
    auto buffer = makeTestBlock<double> (numChannels, blockSize);
    const auto expected = withNonFiniteAsZero (buffer);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (processor.numProcessCalls, 0) << "a double block must not reach the float hook";

    // With no hook in the path, the block is checked directly after the call: the surplus outputs
    // are silent, and the other channels keep their bits except where a non-finite sample became
    // zero.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (c.cleared.count (channel) != 0)
            EXPECT_TRUE (channelIsSilent (buffer, channel)) << "channel " << channel;
        else
            EXPECT_TRUE (channelHasSameBits (buffer, expected, channel)) << "channel " << channel;
    }
}

// FourInTwoOut covers the opposite surplus: channels 2 and 3 are inputs without an output, and
// they must reach the hook unchanged. The lambda turns each name into part of the test's name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Layouts, SurplusOutputClearing,
    ::testing::Values (ClearingCase { "TwoInTwoOut", 2, 2, {} },
                       ClearingCase { "TwoInFourOut", 2, 4, { 2, 3 } },
                       ClearingCase { "OneInTwoOut", 1, 2, { 1 } },
                       ClearingCase { "NoInputTwoOut", 0, 2, { 0, 1 } },
                       ClearingCase { "FourInTwoOut", 4, 2, {} }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct BypassCase
{
    const char* name;
    int numInputs;
    int numOutputs;
};

void PrintTo (const BypassCase& c, std::ostream* os) { *os << c.name; }

class BypassedBlock : public ::testing::TestWithParam<BypassCase>
{
protected:
    // The parameter supplies the channel counts, so the processor is built here, afresh for each
    // test, and prepared before any block is sent.
    void SetUp() override
    {
        processor = std::make_unique<TestProcessor> (TestProcessor::withChannels (GetParam().numInputs, GetParam().numOutputs));
        processor->prepareToPlay (48000.0, blockSize);
        // Leaves a trace in any block it touches. Scaling alone would not show on NoInputTwoOut,
        // where every channel is cleared to zero first, so a constant is also added to one sample.
        // Channel 0 and sample 5 exist in every case, as each has two outputs and blocks of 97
        // samples.
        processor->onProcess = [] (juce::AudioBuffer<float>& b)
        {
            scaleEveryChannel (b);
            b.addSample (0, 5, 0.25f);
        };
    }

    int numChannels() const { return juce::jmax (GetParam().numInputs, GetParam().numOutputs); }

    std::unique_ptr<TestProcessor> processor;
    juce::MidiBuffer midi;
};

TEST_P (BypassedBlock, LeavesEveryChannelBitIdenticalApartFromNonFiniteSamplesWhileBypassIsOff)
{
    // The expectation covers the surplus outputs too: with bypass off this entry does not clear
    // them, unlike processBlock. For TwoInFourOut, channels 2 and 3 must come back with the
    // content they went in with.
    auto floatBlock = makeTestBlock<float> (numChannels(), blockSize);
    const auto floatExpected = withNonFiniteAsZero (floatBlock);
    processor->processBlockBypassed (floatBlock, midi);

    auto doubleBlock = makeTestBlock<double> (numChannels(), blockSize);
    const auto doubleExpected = withNonFiniteAsZero (doubleBlock);
    processor->processBlockBypassed (doubleBlock, midi);

    EXPECT_TRUE (hasSameBits (floatBlock, floatExpected));
    EXPECT_TRUE (hasSameBits (doubleBlock, doubleExpected));
    EXPECT_EQ (processor->numProcessCalls, 0);
}

TEST_P (BypassedBlock, BehavesExactlyLikeProcessBlockWhileBypassIsOn)
{
    processor->setParameter ("BYPASS", 1.0f);

    auto viaBypass = makeTestBlock<float> (numChannels(), blockSize);
    // Copied before the first call so that both entries start from the same samples.
    auto viaProcess = viaBypass;
    processor->processBlockBypassed (viaBypass, midi);
    processor->processBlock (viaProcess, midi);

    // One call from each entry: with the parameter on, the bypassed entry also runs the hook
    // rather than passing the audio through.
    EXPECT_EQ (processor->numProcessCalls, 2);
    EXPECT_TRUE (hasSameBits (viaBypass, viaProcess));

    auto doubleViaBypass = makeTestBlock<double> (numChannels(), blockSize);
    auto doubleViaProcess = doubleViaBypass;
    processor->processBlockBypassed (doubleViaBypass, midi);
    processor->processBlock (doubleViaProcess, midi);

    EXPECT_TRUE (hasSameBits (doubleViaBypass, doubleViaProcess));
    // Equality alone would hold if both entries skipped the clearing, so the surplus outputs are
    // checked for silence as well. The loop covers channels 2 and 3 for TwoInFourOut and does
    // nothing for TwoInTwoOut.
    for (int channel = GetParam().numInputs; channel < GetParam().numOutputs; ++channel)
        EXPECT_TRUE (channelIsSilent (doubleViaBypass, channel)) << "channel " << channel;
}

INSTANTIATE_TEST_SUITE_P (
    Layouts, BypassedBlock,
    ::testing::Values (BypassCase { "TwoInTwoOut", 2, 2 },
                       BypassCase { "TwoInFourOut", 2, 4 },
                       BypassCase { "NoInputTwoOut", 0, 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MyAudioProcessor, BypassEntryFollowsTheParameterBothWays)
{
    TestProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    juce::MidiBuffer midi;
    auto block = makeTestBlock<float> (2, blockSize);

    processor.setParameter ("BYPASS", 1.0f);
    processor.processBlockBypassed (block, midi);
    processor.setParameter ("BYPASS", 0.0f);
    processor.processBlockBypassed (block, midi);

    // Only the first call, made with the parameter on, reaches the hook. A count of 2 would mean
    // that the entry stayed in its first state after the parameter went back to off.
    EXPECT_EQ (processor.numProcessCalls, 1);
}

//==============================================================================
TEST (MyAudioProcessor, HookRunsWithDenormalsFlushedAndTheModeComesBackAfterwards)
{
    ASSERT_FALSE (flushesDenormals()) << "the test needs the default floating-point mode";

    TestProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    juce::MidiBuffer midi;
    auto block = makeTestBlock<float> (2, blockSize);

    bool flushedInHook = false;
    // The mode has to be sampled inside the hook, since it is back to normal by the time
    // processBlock returns.
    processor.onProcess = [&] (juce::AudioBuffer<float>&) { flushedInHook = flushesDenormals(); };
    processor.processBlock (block, midi);

    EXPECT_TRUE (flushedInHook);
    EXPECT_FALSE (flushesDenormals());

    // An exception leaves processBlock without reaching its last lines, so the mode survives this
    // only if it is restored during stack unwinding, as a scoped object does.
    processor.onProcess = [] (juce::AudioBuffer<float>&) { throw std::runtime_error ("hook failed"); };
    EXPECT_THROW (processor.processBlock (block, midi), std::runtime_error);
    EXPECT_FALSE (flushesDenormals()) << "the mode must come back when the hook throws";
}

//==============================================================================
TEST (MyAudioProcessor, HasOneProgramThatCannotBeChangedOrRenamed)
{
    TestProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Dummy Factory Preset");
    // An index beyond the single program gets the same name as index 0.
    EXPECT_EQ (processor.getProgramName (7), "Dummy Factory Preset");

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    processor.changeProgramName (0, "Mine");
    EXPECT_EQ (processor.getProgramName (0), "Dummy Factory Preset");
}

TEST (MyAudioProcessor, FixedHostAnswers)
{
    TestProcessor processor;

    EXPECT_EQ (processor.getName(), "Drellin");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    // Checked first because the comparison below would also pass if both sides were null.
    ASSERT_NE (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getBypassParameter(), processor.apvts.getParameter ("BYPASS"));
}

TEST (MyAudioProcessor, AcceptsEveryProposedLayout)
{
    TestProcessor processor;
    using Set = juce::AudioChannelSet;

    for (const auto& [in, out] : { std::pair { Set::mono(), Set::mono() },
                                   std::pair { Set::create5point1(), Set::create5point1() },
                                   std::pair { Set::disabled(), Set::stereo() },
                                   std::pair { Set::mono(), Set::stereo() } })
    {
        // JUCE turns down a layout whose bus counts differ from the processor's own before asking
        // the processor, so each layout has exactly one bus each way. A disabled set still counts
        // as a bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_TRUE (processor.checkBusesLayoutSupported (layout)) << in.getDescription() << " -> " << out.getDescription();
    }
}

//==============================================================================
TEST (MyAudioProcessor, ConstructionDeliversTheDefaultsInListOrder)
{
    TestProcessor processor;

    // Nothing else is called on the processor before this, so both recorded calls come from its
    // construction.
    ASSERT_EQ (processor.parameterCalls.size(), 2u);
    EXPECT_EQ (processor.parameterCalls[0].id, "GAIN");
    EXPECT_EQ (processor.parameterCalls[0].value, -6.0f);
    EXPECT_EQ (processor.parameterCalls[1].id, "BYPASS");
    EXPECT_EQ (processor.parameterCalls[1].value, 0.0f);
}

TEST (MyAudioProcessor, ListenToParametersReplacesTheListAndDeliversCurrentValuesBeforeReturning)
{
    TestProcessor processor;
    // Both values are moved off their defaults of -6 and 0, so that delivering defaults instead of
    // current values would fail. The calls caused by these changes are then dropped.
    processor.setParameter ("GAIN", 3.5f);
    processor.setParameter ("BYPASS", 1.0f);
    processor.parameterCalls.clear();

    // Compares the recorded calls in order, then empties the record so that the next step starts
    // from nothing. A failed size assertion returns from the lambda alone, before that clearing.
    auto expectCalls = [&] (std::vector<std::pair<const char*, float>> expected)
    {
        ASSERT_EQ (processor.parameterCalls.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (processor.parameterCalls[i].id, expected[i].first) << "call " << i;
            EXPECT_EQ (processor.parameterCalls[i].value, expected[i].second) << "call " << i;
        }

        processor.parameterCalls.clear();
    };

    // The reverse of the construction order, which shows that delivery follows the list passed in.
    processor.listenToParameters ({ "BYPASS", "GAIN" });
    expectCalls ({ { "BYPASS", 1.0f }, { "GAIN", 3.5f } });

    processor.notifyAllParameters();
    expectCalls ({ { "BYPASS", 1.0f }, { "GAIN", 3.5f } });

    // The shorter list must replace the earlier one, not add to it: BYPASS is delivered neither
    // now nor by the next notifyAllParameters.
    processor.listenToParameters ({ "GAIN" });
    expectCalls ({ { "GAIN", 3.5f } });

    processor.notifyAllParameters();
    expectCalls ({ { "GAIN", 3.5f } });
}

TEST (MyAudioProcessor, ChangeReachesParameterChangedOnceEvenWhenListenedToTwice)
{
    TestProcessor processor;
    // Both parameters are already listened to since construction. If the old registration were
    // kept beside the new one, the single change below would be recorded twice.
    processor.listenToParameters ({ "GAIN", "BYPASS" });
    processor.parameterCalls.clear();

    processor.setParameter ("GAIN", 12.0f);

    ASSERT_EQ (processor.parameterCalls.size(), 1u);
    EXPECT_EQ (processor.parameterCalls[0].id, "GAIN");
    EXPECT_EQ (processor.parameterCalls[0].value, 12.0f);
}

//==============================================================================
TEST (MyAudioProcessor, BlockEntriesNeitherAllocateNorLockAfterPreparation)
{
    // More outputs than inputs, so that the clearing of surplus channels is part of what is
    // measured.
    TestProcessor processor (TestProcessor::withChannels (2, 4));
    processor.prepareToPlay (48000.0, 512);
    processor.onProcess = scaleEveryChannel;

    // The blocks are created before any monitoring starts, because making them allocates.
    auto floatBlock = makeTestBlock<float> (4, 512);
    auto doubleBlock = makeTestBlock<double> (4, 512);
    juce::MidiBuffer midi;

    auto runAllEntries = [&]
    {
        for (int i = 0; i < 4; ++i)
        {
            processor.processBlock (floatBlock, midi);
            processor.processBlock (doubleBlock, midi);
            processor.processBlockBypassed (floatBlock, midi);
            processor.processBlockBypassed (doubleBlock, midi);
        }
    };

    for (const float bypass : { 0.0f, 1.0f })
    {
        // Set before the monitor exists, so that whatever a parameter change costs is not counted
        // against the block entries.
        processor.setParameter ("BYPASS", bypass);
        const int callsBefore = processor.numProcessCalls;

        testing_support::RealtimeMonitor monitor;
        runAllEntries();

        EXPECT_EQ (monitor.allocations(), 0u) << "bypass " << bypass;
        EXPECT_EQ (monitor.locks(), 0u) << "bypass " << bypass;
        // Keeps the zero counts from passing on entries that did nothing. With bypass off only the
        // float processBlock reaches the hook, four times per run; with bypass on the float
        // bypassed entry does too, making eight.
        EXPECT_GT (processor.numProcessCalls, callsBefore);
    }

    // The loop leaves BYPASS on, so this run takes the bypassed entries through their processing
    // path.
    EXPECT_TRUE (testing_support::runsWithoutSystemCalls (runAllEntries));
}
// The base's other two constructors: parameters alone (the framework's default buses), and
// parameters with a list of {inputs, outputs} channel configurations.
struct ConstructorProbe : kvl::MyAudioProcessor
{
    using kvl::MyAudioProcessor::MyAudioProcessor;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void parameterChanged (const juce::String&, float) override {}
    void prepare (double, int) override {}
    using kvl::MyAudioProcessor::process;
    // Overriding one overload would hide the base's others of the same name, which the
    // using-declaration above keeps visible.
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

TEST (MyAudioProcessor, EveryConstructorBuildsTheTreeAndTheBuses)
{
    const struct
    {
        // Held by pointer because a JUCE processor cannot be copied into the table.
        std::unique_ptr<ConstructorProbe> processor;
        int inputs;
        int outputs;
    } cases[] = {
        // The framework's default buses: one stereo input and output, enabled only by a host.
        { std::make_unique<ConstructorProbe> (TestProcessor::createLayout()), 0, 0 },
        { std::make_unique<ConstructorProbe> (TestProcessor::createLayout(), std::initializer_list<const short[2]> { { 1, 1 } }), 1, 1 },
        { std::make_unique<ConstructorProbe> (TestProcessor::createLayout(), TestProcessor::withChannels (2, 6)), 2, 6 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.processor->getTotalNumInputChannels(), c.inputs);
        EXPECT_EQ (c.processor->getTotalNumOutputChannels(), c.outputs);
        // Buses are counted whether enabled or not, so the first case has one each way although
        // its channel totals are 0.
        EXPECT_EQ (c.processor->getBusCount (true), 1);
        EXPECT_EQ (c.processor->getBusCount (false), 1);
        EXPECT_EQ (c.processor->apvts.state.getType().toString(), "Parameters");
        EXPECT_NE (c.processor->getBypassParameter(), nullptr);
        // The tree must point at the undo manager of its own processor, so the addresses are
        // compared.
        EXPECT_EQ (c.processor->apvts.undoManager, &c.processor->undoManager);
    }
}
} // namespace
