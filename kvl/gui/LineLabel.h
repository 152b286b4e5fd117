#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
/** A centred label with a one-pixel horizontal line on each side of its text, in the text
    colour (half alpha when disabled). A line with no room left for it is not drawn. */
class LineLabel : public juce::Label
{
public:
    LineLabel();
    ~LineLabel() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LineLabel)
};
} // namespace kvl
