#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
/** A text button that draws its text through the look and feel and nothing else: no
    background and no outline. The owner sets the text, its colours and the click action. */
class TextOnlyButton : public juce::TextButton
{
public:
    TextOnlyButton();
    ~TextOnlyButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextOnlyButton)
};
} // namespace kvl
