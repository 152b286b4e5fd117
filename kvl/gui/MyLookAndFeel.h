#pragma once

#include "kvl/gui/MyColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
// The kit's look and feel: a dark scheme from the palette, one embedded typeface (DejaVu Sans
// Book) for every font, the defaults of the kit's colour identifiers, flat rounded buttons with
// state overlays, shadowed slider thumbs, and a ring wherever the host asks for a highlight.
// Constructing it makes it the framework's default look and feel, so every component of the
// process (pop-up menus and alert windows included) draws with it.
class MyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MyLookAndFeel();
    ~MyLookAndFeel() override;

    // Makes a new typeface from the embedded font data, keeps it, and returns a font on it.
    juce::Font getEmbeddedFont();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    int getAlertWindowButtonHeight() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    // Geometry of the drawing above, for the widgets that follow it and for tests.
    // Where drawButtonText puts a button's text (integer arithmetic, every division truncating).
    static juce::Rectangle<int> getButtonTextArea (const juce::Button&);
    // The width of a linear slider's track for the slider area's width or height across it.
    static float getTrackWidth (bool horizontal, float width, float height);
    // The radius of the shadow around a linear slider's thumb.
    static int getThumbShadowRadius (float trackWidth);
    // The area to which the thumb's shadow is clipped: the slider bounds narrowed across to the
    // track and lengthened by half the track's width at both ends.
    static juce::Rectangle<int> getThumbShadowArea (juce::Rectangle<int> sliderBounds, bool horizontal,
                                                    int width, int height, float trackWidth);

    // The host highlight of a component, if it asks for one.
    static std::optional<juce::Colour> findHostHighlight (const juce::Component&);

private:
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyLookAndFeel)
};
} // namespace kvl
