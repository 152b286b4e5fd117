// One tick of the editor's 30 Hz meter timer as the message thread pays for it: two relaxed
// loads, both meters smoothed, and the repaint of the two meter sliders (the editor painted
// into an image, clipped to their areas, as the framework repaints a dirty region). The audio
// thread with an editor open is BM_SignalChainEditorOpen in EngineBench.cpp.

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

} // namespace

BENCHMARK (BM_EditorMeterTick)->Unit (benchmark::kMicrosecond);
