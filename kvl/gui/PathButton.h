#pragma once

#include "kvl/gui/MyColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
/** A button that strokes a vector path, fitted into its bounds, over a background that the
    look and feel draws. The colours follow the toggle state (path and background identifiers
    of this class, outline identifiers of MyColourIds::Button); a pressed or hovered button
    lays the matching overlay over the path and strokes it 1.2 times thicker, and a disabled
    one draws the path at half alpha.

    The setters neither fit nor repaint: a new path is fitted at the next resize, so set it
    before the button is first laid out. */
class PathButton : public juce::Button, public MyColourIds::PathButton
{
public:
    explicit PathButton (const juce::String& buttonName);
    ~PathButton() override;

    void setPath (const juce::Path& newPath);
    void setPathFromSVG (const char* svgPathData);
    void setStrokeType (const juce::PathStrokeType& newStrokeType);

    const juce::Path& getPath() const noexcept { return path; }
    const juce::PathStrokeType& getStrokeType() const noexcept { return strokeType; }

    void resized() override;
    void colourChanged() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Path path;
    juce::PathStrokeType strokeType { 1.25f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PathButton)
};

/** A toggling power button: the icon is green while off and red while on, with no outline. */
class OnOffPathButton : public PathButton
{
public:
    OnOffPathButton();
    ~OnOffPathButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnOffPathButton)
};
} // namespace kvl
