#pragma once

#include "kvl/gui/MySlider.h"

namespace kvl
{
// A value box: a dark rounded box filled by the slider's own editable value text, dragged
// vertically (450 pixels for the full range), with a ring when the host asks for a highlight.
class TextBoxSlider : public MySlider
{
public:
    TextBoxSlider();

    // Horizontal: dragged left to right; otherwise dragged vertically.
    void setHorizontal (bool horizontal);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // Called by the framework whenever the value box is rebuilt (look and feel, text box style
    // or colour changes): hides the box's outline while a host highlight replaces it.
    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextBoxSlider)
};
} // namespace kvl
