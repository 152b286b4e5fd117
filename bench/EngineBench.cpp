// Cost of the signal chain per stereo sample frame, at 48 kHz.
//
// Beside the whole chain and its stages this measures, on the same buffers and through the
// same block loop, the chain's own whole-sample delay, the framework's interpolating delay
// line set to the same delay (the yardstick the chain's cost is read against) and a plain
// copy of the buffers, so that the ratios can be read off one run. Each benchmark reports
// s_per_frame.

#include "plugin/DrellinAudioProcessor.h"
#include "plugin/engine/WholeSampleDelay.h"

#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int framesPerIteration = 48000; // one second of audio per iteration

// One second of a noisy, level-varying signal that keeps the compressor busy.
juce::AudioBuffer<float> makeProgramme()
{
    juce::AudioBuffer<float> programme (numChannels, framesPerIteration);
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int i = 0; i < framesPerIteration; ++i)
    {
        const float envelope = 0.05f + 0.9f * static_cast<float> ((i / 2400) % 2);
        for (int c = 0; c < numChannels; ++c)
            programme.setSample (c, i, envelope * noise (random));
    }

    return programme;
}

void reportFrames (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * framesPerIteration);
    // Printed in seconds with an SI prefix: "45n" is 45 ns per stereo frame.
    state.counters["s_per_frame"] = benchmark::Counter (
        static_cast<double> (state.iterations() * framesPerIteration),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs the programme through processBlock in blocks of state.range (0) frames; between
// iterations, outside the timed part, whatever betweenIterations does.
template <typename ProcessBlock>
void runBlocks (benchmark::State& state, juce::AudioBuffer<float>& programme, ProcessBlock&& processBlock,
                const std::function<void()>& betweenIterations = {})
{
    const int blockSize = static_cast<int> (state.range (0));
    juce::AudioBuffer<float> block (numChannels, blockSize);

    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= framesPerIteration; start += blockSize)
        {
            for (int c = 0; c < numChannels; ++c)
                block.copyFrom (c, 0, programme, c, start, blockSize);

            processBlock (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        if (betweenIterations)
        {
            state.PauseTiming();
            betweenIterations();
            state.ResumeTiming();
        }
    }

    reportFrames (state);
}

// The whole chain. Beside it, the same with the message loop running between iterations
// (outside the timed part), once without and once with an editor open on the processor, whose
// 30 Hz timer then reads the meters there: the audio thread's cost per frame must be the same
// in these two.
enum class Between { nothing, messageLoop, messageLoopWithEditor };

void runSignalChain (benchmark::State& state, Between between)
{
    auto programme = makeProgramme();
    DrellinAudioProcessor processor;
    processor.parameterChanged ("COMP", -24.0f);
    processor.parameterChanged ("HFSENS", 50.0f);
    processor.parameterChanged ("MIX", 80.0f);
    processor.prepareToPlay (sampleRate, static_cast<int> (state.range (0)));
    juce::MidiBuffer midi;
    std::unique_ptr<juce::AudioProcessorEditor> editor (between == Between::messageLoopWithEditor ? processor.createEditor()
                                                                                                  : nullptr);
    std::function<void()> betweenIterations;

    if (between != Between::nothing)
        betweenIterations = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); };

    runBlocks (state, programme, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); },
               betweenIterations);
}

void BM_SignalChain (benchmark::State& state) { runSignalChain (state, Between::nothing); }
void BM_SignalChainMessageLoop (benchmark::State& state) { runSignalChain (state, Between::messageLoop); }
void BM_SignalChainEditorOpen (benchmark::State& state) { runSignalChain (state, Between::messageLoopWithEditor); }

void BM_CompressorCore (benchmark::State& state)
{
    auto programme = makeProgramme();
    CompressorCore core;
    core.setComp (-24.0f);
    core.prepare ({ sampleRate, static_cast<juce::uint32> (state.range (0)), numChannels });
    juce::AudioBuffer<float> side (numChannels, static_cast<int> (state.range (0)));

    runBlocks (state, programme, [&] (juce::AudioBuffer<float>& block) {
        for (int c = 0; c < numChannels; ++c)
            side.copyFrom (c, 0, block, c, 0, block.getNumSamples());
        core.process (BlockView::of (block), BlockView::of (side));
    });
}

// As the chain runs it: the detector's recurrences inside the gain computer's loop. Less
// BM_CompressorCore (the same loop fed by a ready side signal), this is what the detector adds.
void BM_CompressorCoreWithDetector (benchmark::State& state)
{
    auto programme = makeProgramme();
    CompressorCore core;
    HfDetector detector;
    core.setComp (-24.0f);
    detector.setSensitivity (0.5f);
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (state.range (0)), numChannels };
    core.prepare (spec);
    detector.prepare (spec);

    runBlocks (state, programme, [&] (juce::AudioBuffer<float>& block) { core.process (BlockView::of (block), detector); });
}

// The gain stage alone: the lookahead delay applying a block of gains.
void BM_GainStage (benchmark::State& state)
{
    auto programme = makeProgramme();
    WholeSampleDelay delay;
    delay.prepare (numChannels, 69);
    std::vector<float> gains (static_cast<std::size_t> (state.range (0)), 0.5f);

    runBlocks (state, programme, [&] (juce::AudioBuffer<float>& block) {
        delay.processWithGains (BlockView::of (block), gains.data());
    });
}

void BM_HfDetector (benchmark::State& state)
{
    auto programme = makeProgramme();
    HfDetector detector;
    detector.setSensitivity (0.5f);
    detector.prepare ({ sampleRate, static_cast<juce::uint32> (state.range (0)), numChannels });
    juce::AudioBuffer<float> output (numChannels, static_cast<int> (state.range (0)));

    runBlocks (state, programme, [&] (juce::AudioBuffer<float>& block) {
        auto out = BlockView::of (output);
        detector.process (BlockView::of (block), out);
    });
}

void BM_OneDelayLine (benchmark::State& state)
{
    auto programme = makeProgramme();
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delay;
    delay.setMaximumDelayInSamples (69);
    delay.prepare ({ sampleRate, static_cast<juce::uint32> (state.range (0)), numChannels });
    delay.setDelay (69.0f);

    runBlocks (state, programme, [&] (juce::AudioBuffer<float>& block) {
        juce::dsp::AudioBlock<float> audio (block);
        delay.process (juce::dsp::ProcessContextReplacing<float> (audio));
    });
}

void BM_WholeSampleDelay (benchmark::State& state)
{
    auto programme = makeProgramme();
    WholeSampleDelay delay;
    delay.prepare (numChannels, 69);

    runBlocks (state, programme, [&] (juce::AudioBuffer<float>& block) { delay.process (BlockView::of (block)); });
}

void BM_PlainCopy (benchmark::State& state)
{
    auto programme = makeProgramme();
    juce::AudioBuffer<float> copy (numChannels, static_cast<int> (state.range (0)));

    runBlocks (state, programme, [&] (juce::AudioBuffer<float>& block) {
        for (int c = 0; c < numChannels; ++c)
            copy.copyFrom (c, 0, block, c, 0, block.getNumSamples());
    });
}
} // namespace

BENCHMARK (BM_SignalChain)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SignalChainMessageLoop)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SignalChainEditorOpen)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CompressorCore)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CompressorCoreWithDetector)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_GainStage)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_HfDetector)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OneDelayLine)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WholeSampleDelay)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PlainCopy)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
