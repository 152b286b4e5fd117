#pragma once

#include "kvl/gui/MyColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
/** A plain component that strokes a vector path, fitted into its bounds like a PathButton's,
    in its pathColourId (not dimmed when disabled). The setters neither fit nor repaint. */
class PathComponent : public juce::Component, public MyColourIds::PathComponent
{
public:
    PathComponent();
    ~PathComponent() override;

    void setPath (const juce::Path& newPath);
    void setPathFromSVG (const char* svgPathData);
    void setStrokeType (const juce::PathStrokeType& newStrokeType);

    const juce::Path& getPath() const noexcept { return path; }
    const juce::PathStrokeType& getStrokeType() const noexcept { return strokeType; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void colourChanged() override;

private:
    juce::Path path;
    // The same stroke as a path button's, so that icons drawn by either look alike.
    juce::PathStrokeType strokeType { 1.25f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PathComponent)
};
} // namespace kvl
