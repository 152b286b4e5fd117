// Renders the gallery of the kit's widgets at 1x and 2x and checks that every cell paints;
// DRELLIN_WRITE_GALLERY=1 writes the pictures (see Gallery.h). This file also holds the rows
// of the look and feel's own widgets and of the sliders.

#include "Gallery.h"

#include "kvl/gui/MyLookAndFeel.h"
#include "kvl/gui/TextBoxSliderWithButtons.h"

#include <gtest/gtest.h>

namespace
{
using gallery::State;

// The flags name the sides on which the button joins a neighbour. 0 joins none, and the row below
// passes ConnectedOnLeft, so the gallery shows both shapes from one maker.
std::unique_ptr<juce::Component> textButton (int connectedEdges)
{
    auto button = std::make_unique<juce::TextButton> ("Scaling");
    button->setConnectedEdges (connectedEdges);
    return button;
}

// Constructing a Row registers it, and rows() hands out pointers to the registered rows. They
// therefore live at namespace scope, where they exist before the test runs and last as long as the
// program.
const gallery::Row textButtonRow { "TextButton", { 80, 30 }, [] { return textButton (0); } };
const gallery::Row connectedButtonRow { "TextButton, joined left", { 80, 30 },
                                        [] { return textButton (juce::Button::ConnectedOnLeft); } };

// Sliders have no on, hovered or pressed look of their own.
bool applySliderState (juce::Component& component, State state)
{
    // The state is tested first, so for on, hovered and pressed the && stops before
    // gallery::applyState touches the component, and the false leaves the cell empty.
    return (state == State::off || state == State::hostHighlighted || state == State::disabled)
           && gallery::applyState (component, state);
}

// Serves the rotary row as well, since the style is simply passed on.
std::unique_ptr<juce::Component> linearSlider (juce::Slider::SliderStyle style)
{
    auto slider = std::make_unique<kvl::MySlider>();
    slider->setSliderStyle (style);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range has to be set before the value, because a Slider clamps a value to the range it
    // has at that moment. Here -12 in -36 to 0 lies (36 - 12) / 36, or two thirds, of the way up.
    slider->setRange (-36.0, 0.0);
    slider->setValue (-12.0);
    slider->setColour (juce::Slider::trackColourId, kvl::MyColours::green.darker (0.1f));
    slider->setColour (juce::Slider::backgroundColourId, kvl::MyColours::widgetBackground.brighter (0.3f));
    return slider;
}

const gallery::Row verticalSliderRow { "MySlider, vertical", { 72, 140 },
                                       [] { return linearSlider (juce::Slider::LinearVertical); }, applySliderState };
const gallery::Row horizontalSliderRow { "MySlider, horizontal", { 140, 30 },
                                         [] { return linearSlider (juce::Slider::LinearHorizontal); },
                                         applySliderState };
const gallery::Row rotarySliderRow { "MySlider, rotary", { 60, 60 },
                                     [] { return linearSlider (juce::Slider::RotaryHorizontalVerticalDrag); },
                                     applySliderState };

std::unique_ptr<kvl::TextBoxSlider> valueBox()
{
    auto slider = std::make_unique<kvl::TextBoxSlider>();
    slider->setRange (0.0, 100.0, 1.0);
    slider->setTextValueSuffix (" %");
    slider->setValue (50.0);
    return slider;
}

// A value box's pressed look is its open value editor.
bool applyValueBoxState (juce::Component& component, State state)
{
    // Pressed has to be caught here, since applySliderState answers false for it and the cell
    // would stay empty.
    if (state == State::pressed)
    {
        static_cast<juce::Slider&> (component).showTextBox();
        return true;
    }
    return applySliderState (component, state);
}

const gallery::Row valueBoxRow { "TextBoxSlider", { 60, 22 }, [] { return valueBox(); }, applyValueBoxState };

const gallery::Row valueBoxWithButtonsRow {
    "TextBoxSliderWithButtons", { 110, 22 },
    [] {
        auto component = std::make_unique<kvl::TextBoxSliderWithButtons>();
        component->slider.setRange (0.0, 100.0, 1.0);
        component->slider.setTextValueSuffix (" %");
        component->slider.setValue (50.0);
        return component;
    },
    [] (juce::Component& component, State state) {
        // The cast holds because this setter is used only by this row, whose maker creates exactly
        // this type.
        auto& withButtons = static_cast<kvl::TextBoxSliderWithButtons&> (component);
        // The states are spread over the inner parts: hovered shows on the plus button, pressed on
        // the minus button and the host's highlight on the slider. Off and disabled go to the
        // whole component, while on is turned down by applySliderState.
        switch (state)
        {
            case State::hovered: return gallery::applyState (withButtons.plusButton, state);
            case State::pressed: return gallery::applyState (withButtons.minusButton, state);
            case State::hostHighlighted: return gallery::applyState (withButtons.slider, state);
            default: return applySliderState (component, state);
        }
    }
};

const gallery::Row labelRow { "Label", { 80, 22 },
                              [] {
                                  auto label = std::make_unique<juce::Label> ("label", "Mix");
                                  label->setJustificationType (juce::Justification::centred);
                                  label->setColour (juce::Label::outlineColourId, kvl::MyColours::grey);
                                  return label;
                              },
                              [] (juce::Component& c, State s) {
                                  return (s == State::off || s == State::disabled) && gallery::applyState (c, s);
                              } };

const gallery::Row comboBoxRow { "ComboBox", { 100, 24 },
                                 [] {
                                     auto box = std::make_unique<juce::ComboBox>();
                                     // Ids count up from 1, as ComboBox keeps 0 for "nothing
                                     // selected". Id 2 below therefore selects "150 %".
                                     box->addItemList ({ "100 %", "150 %", "200 %" }, 1);
                                     box->setSelectedId (2);
                                     return box;
                                 },
                                 [] (juce::Component& c, State s) {
                                     return (s == State::off || s == State::disabled) && gallery::applyState (c, s);
                                 } };

TEST (Gallery, EveryCellPaintsAtBothScales)
{
    // Declared before the gallery so that it is destroyed after it.
    kvl::MyLookAndFeel lookAndFeel;
    auto gallery = gallery::makeGallery();
    // With no rows the loops below would have no widget to check and the test could pass on
    // nothing.
    ASSERT_FALSE (gallery::rows().empty());

    for (auto scale : { 1, 2 })
    {
        const auto image = gallery->createComponentSnapshot (gallery->getLocalBounds(), true, (float) scale);
        // Stops the test if the image isn't to scale, since getPixelAt returns transparent black
        // outside the image, which could then count as painted.
        ASSERT_EQ (image.getWidth(), gallery->getWidth() * scale);

        for (auto* widget : gallery->getChildren())
        {
            // Bounds are in the gallery's coordinates and the image is scale times larger. A
            // widget at (10, 20) sized 80 x 30 covers x 20 to 179 and y 40 to 99 at 2x.
            const auto area = widget->getBounds() * scale;
            int painted = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    painted += image.getPixelAt (x, y) != kvl::MyColours::background ? 1 : 0;
            // One pixel that differs from the background is enough. EXPECT lets the loop go on, so
            // a single run names each blank widget.
            EXPECT_GT (painted, 0) << widget->getName() << " at " << area.toString();
        }

        if (juce::SystemStats::getEnvironmentVariable ("DRELLIN_WRITE_GALLERY", {}) == "1")
        {
            const juce::File folder (DRELLIN_GALLERY_DIR);
            ASSERT_TRUE (folder.createDirectory());
            const auto file = folder.getChildFile ("kit-gallery-" + juce::String (scale) + "x.png");
            // FileOutputStream appends to an existing file, so without this a second run would put
            // its picture behind the old one.
            file.deleteFile();
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
            std::cout << "gallery written to " << file.getFullPathName() << std::endl;
        }
    }
}
} // namespace
