#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kvl
{
/** Scale texts beside a slider, each at the position the slider gives for its value. The
    component must lie over the slider with the same origin and size. Positions follow the
    slider only when the marks are set again or this component is resized. */
class SliderMarks : public juce::Component
{
public:
    struct Mark
    {
        float value = 0.0f; // in the slider's units
        juce::String text;
        juce::Colour colour;
    };

    SliderMarks();
    ~SliderMarks() override;

    /** Texts in the right half, left-justified, when onRightSide; else in the left half,
        right-justified. fontHeight is also each text rectangle's height. */
    void setMarks (juce::Slider* sliderToFollow, std::vector<Mark> newMarks, bool onRightSide, int fontHeight);
    void updateMarkPositions();

    const std::vector<Mark>& getMarks() const noexcept { return marks; }
    const std::vector<juce::Rectangle<int>>& getMarkBounds() const noexcept { return markBounds; }
    juce::Justification getJustification() const noexcept { return juce::Justification (justification); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Slider* slider = nullptr;
    bool onRightSide = false;
    int justification = juce::Justification::centredRight;
    int fontHeight = 11;
    std::vector<Mark> marks;
    std::vector<juce::Rectangle<int>> markBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderMarks)
};
} // namespace kvl
