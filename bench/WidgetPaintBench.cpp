// Cost of painting one meter slider of the product's size (72 x 265), the component the
// editor repaints 30 times a second per meter: a bar meter behind a slider with its shadowed
// thumb, through the kit's look and feel, at 1x and 2x scale. Well under a millisecond is
// the goal.

#include "kvl/gui/LinearMeterSlider.h"
#include "kvl/gui/MyLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
void paintMeterSlider (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    kvl::MyLookAndFeel lookAndFeel;
    kvl::LinearMeterSlider meterSlider;
    meterSlider.slider.setSliderStyle (juce::Slider::LinearVertical);
    meterSlider.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    meterSlider.slider.setRange (-36.0, 0.0);
    meterSlider.slider.setValue (-6.0);
    meterSlider.meter.setRange ({ -36.0f, 0.0f });
    meterSlider.meter.setReference (0.0f);
    meterSlider.setBounds (0, 0, 72, 265);

    juce::Image image (juce::Image::ARGB, juce::roundToInt (72 * scale), juce::roundToInt (265 * scale), true);
    float reduction = 0.0f;

    for (auto _ : state)
    {
        // A new meter value each frame, as the editor's timer sets it.
        reduction = reduction < -30.0f ? 0.0f : reduction - 0.7f;
        meterSlider.meter.setValue (reduction);

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        meterSlider.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (36, 100));
    }
}

BENCHMARK (paintMeterSlider)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);
} // namespace
