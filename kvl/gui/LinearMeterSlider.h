#pragma once

#include "kvl/gui/LinearBarMeter.h"
#include "kvl/gui/MySlider.h"

#include <array>
#include <cstddef>

namespace kvl
{
/** Where a meter goes inside a slider track: a bar t pixels thick (t + 1 when the track's
    cross size less t is odd) centred across the track, and e pixels longer than the track
    at both ends; t = 6 and e = 3 for tracks 24 pixels across or more, else a quarter and an
    eighth of the cross size. Integer arithmetic, divisions truncating. */
juce::Rectangle<int> meterBoundsForTrack (juce::Rectangle<int> track, bool horizontalSlider) noexcept;

/** A slider with bar meters drawn inside its track, behind it, so that the thumb rides over
    its own meter. The slider fills the component; only the first meter is laid out. The
    owner sets the slider's style, range and attachment and the meters' values directly. */
template <std::size_t numMeters>
class LinearMultiMeterSlider : public juce::Component
{
public:
    LinearMultiMeterSlider()
    {
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (slider);

        for (auto& m : meters)
        {
            m.setColour (LinearBarMeter::meterOutlineColourId, juce::Colours::transparentBlack);
            m.setCornerSize (3.0f);
            addAndMakeVisible (m);
            m.toBack();
            // Accessibility clients see the slider alone, which carries the name and value.
            m.setAccessible (false);
        }
    }

    ~LinearMultiMeterSlider() override = default;

    void resized() override
    {
        slider.setBounds (getLocalBounds());

        if constexpr (numMeters > 0)
        {
            const auto track = getLookAndFeel().getSliderLayout (slider).sliderBounds;
            meters[0].setBounds (meterBoundsForTrack (track, slider.isHorizontal()));
        }
    }

    MySlider slider;
    std::array<LinearBarMeter, numMeters> meters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearMultiMeterSlider)
};

/** A meter slider with one meter, named meter. */
class LinearMeterSlider : public LinearMultiMeterSlider<1>
{
public:
    LinearMeterSlider();
    ~LinearMeterSlider() override;

    LinearBarMeter& meter;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearMeterSlider)
};
} // namespace kvl
