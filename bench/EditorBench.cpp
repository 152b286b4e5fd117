// The editor's side of the meters, and the audio thread with an editor open.
//
// BM_EditorMeterTick is one tick of the editor's 30 Hz timer as the message thread pays for
// it: two relaxed loads, both meters smoothed, and the repaint of the two meter sliders (the
// editor painted into an image, clipped to their areas, as the framework repaints a dirty
// region). BM_SignalChainEditorOpen is BM_SignalChain (EngineBench.cpp) with an editor open on
// the processor and its timer running between iterations (the message loop is pumped outside
// the timed part): the audio thread's cost per frame must be the same as without one.

#include "plugin/DrellinAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <random>

namespace
{
// The two meter sliders at the editor's fixed size.
const juce::Rectangle<int> compSliderArea { 30, 31, 72, 265 };
const juce::Rectangle<int> trimSliderArea { 138, 31, 72, 265 };

void BM_EditorMeterTick (benchmark::State& state)
{
    DrellinAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* timer = dynamic_cast<juce::Timer*> (editor.get());
    timer->stopTimer(); // ticked by hand below
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    std::minstd_rand random (5);
    std::uniform_real_distribution<float> level (-30.0f, -1.0f);

    for (auto _ : state)
    {
        // A new peak each tick, so that the smoothing always has work.
        processor.outputPeakDb.store (level (random), std::memory_order_relaxed);
        timer->timerCallback();

        for (auto area : { compSliderArea, trimSliderArea })
        {
            juce::Graphics g (image);
            g.reduceClipRegion (area);
            editor->paintEntireComponent (g, false);
        }

        benchmark::DoNotOptimize (image.getPixelAt (60, 60));
    }

    state.SetItemsProcessed (state.iterations());
}

void BM_SignalChainEditorOpen (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int frames = 48000;
    const int blockSize = static_cast<int> (state.range (0));

    juce::AudioBuffer<float> programme (2, frames);
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            programme.setSample (c, i, (0.05f + 0.9f * static_cast<float> ((i / 2400) % 2)) * noise (random));

    DrellinAudioProcessor processor;
    processor.parameterChanged ("COMP", -24.0f);
    processor.parameterChanged ("HFSENS", 50.0f);
    processor.parameterChanged ("MIX", 80.0f);
    processor.prepareToPlay (sampleRate, blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= frames; start += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, programme, c, start, blockSize);

            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        // The editor's timer reads the meters in between, as it would while audio runs.
        state.PauseTiming();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
        state.ResumeTiming();
    }

    state.SetItemsProcessed (state.iterations() * frames);
    state.counters["s_per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * frames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (BM_EditorMeterTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SignalChainEditorOpen)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
