// The gallery's rows of path buttons, text widgets, the link button, bar meters and the
// meter slider with its scale marks (see Gallery.h).

#include "Gallery.h"

#include "kvl/gui/LineLabel.h"
#include "kvl/gui/LinearMeterSlider.h"
#include "kvl/gui/ParameterLinker.h"
#include "kvl/gui/PathButton.h"
#include "kvl/gui/PathComponent.h"
#include "kvl/gui/SliderMarks.h"
#include "kvl/gui/TextOnlyButton.h"

namespace
{
using gallery::State;

// Two chain links at 45 degrees.
juce::Path linkIcon()
{
    // Each link is 12 wide and 24 tall; the corner radius of 6 is half the width, so the ends are
    // full half circles. The second link starts at y 16, so the two overlap from 16 to 24.
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 12.0f, 24.0f, 6.0f);
    p.addRoundedRectangle (0.0f, 16.0f, 12.0f, 24.0f, 6.0f);
    // The rotation is about the origin, not the icon's centre, so part of the path lands at
    // negative x: the point (0, 40) goes to about (-28.3, 28.3). Code that uses the path must not
    // assume that it starts at zero.
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f));
    return p;
}

// Widgets without an on, hovered or pressed look; a host highlight means nothing to them.
bool applyPlainState (juce::Component& c, State s)
{
    // For any other state the && stops before applyState, so the widget is left untouched and the
    // result is false.
    return (s == State::off || s == State::disabled) && gallery::applyState (c, s);
}

// This row gives no function for the states, so it takes what Row supplies by default; the rows of
// plain widgets pass applyPlainState instead. The lambda captures nothing and builds a new widget
// at each call.
const gallery::Row pathButtonRow { "PathButton", { 45, 45 }, [] {
                                      auto button = std::make_unique<kvl::PathButton> ("link");
                                      button->setPath (linkIcon());
                                      return button;
                                  } };

// Same icon and size as the plain PathButton above, so the two can be compared. Nothing here ties
// the button to a parameter.
const gallery::Row linkButtonRow { "ParameterLinker<PathButton>", { 45, 45 }, [] {
                                      auto button = std::make_unique<kvl::ParameterLinker<kvl::PathButton>>();
                                      button->setPath (linkIcon());
                                      return button;
                                  } };

const gallery::Row powerButtonRow { "OnOffPathButton", { 30, 30 }, [] { return std::make_unique<kvl::OnOffPathButton>(); } };

const gallery::Row pathComponentRow { "PathComponent", { 45, 45 },
                                      [] {
                                          auto component = std::make_unique<kvl::PathComponent>();
                                          component->setPath (linkIcon());
                                          return component;
                                      },
                                      applyPlainState };

const gallery::Row textOnlyButtonRow { "TextOnlyButton", { 80, 22 }, [] {
                                          auto button = std::make_unique<kvl::TextOnlyButton>();
                                          button->setButtonText ("Drellin");
                                          return button;
                                      } };

const gallery::Row lineLabelRow { "LineLabel", { 160, 20 },
                                  [] {
                                      auto label = std::make_unique<kvl::LineLabel>();
                                      // The text is set while the row is being built, so no
                                      // listener needs to hear of it.
                                      label->setText ("SCALING", juce::dontSendNotification);
                                      return label;
                                  },
                                  applyPlainState };

// Reference and value lie on the same scale of -36 to 0. With a reference of 0, a value of -12 is
// 12 of 36 away, a third of the range; with a reference of -36 it is 24 of 36 away, two thirds.
std::unique_ptr<kvl::LinearBarMeter> barMeter (float reference, float value, int orientation)
{
    auto meter = std::make_unique<kvl::LinearBarMeter>();
    meter->setRange ({ -36.0f, 0.0f });
    meter->setReference (reference);
    meter->setValue (value);
    meter->setOrientation (orientation);
    meter->setCornerSize (3.0f);
    return meter;
}

const gallery::Row reductionMeterRow { "LinearBarMeter, from the top", { 12, 140 },
                                       [] { return barMeter (0.0f, -12.0f, kvl::LinearBarMeter::vertical); },
                                       applyPlainState };
const gallery::Row levelMeterRow { "LinearBarMeter, horizontal", { 140, 12 },
                                   [] { return barMeter (-36.0f, -12.0f, kvl::LinearBarMeter::horizontal); },
                                   applyPlainState };

// The editor's arrangement: a meter slider with a marks column on each side over it.
class MarkedMeterSlider : public juce::Component
{
public:
    MarkedMeterSlider()
    {
        auto& slider = meterSlider.slider;
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The range must come before the value: JUCE clips a slider's value to its range, and the
        // default range of 0 to 10 would turn -6 into 0.
        slider.setRange (-36.0, 0.0);
        slider.setValue (-6.0);
        // The meter has a range of its own and must get the slider's, or the bar and the thumb
        // would read on different scales. Their values differ, -12 and -6, so that the two can be
        // told apart.
        meterSlider.meter.setRange ({ -36.0f, 0.0f });
        meterSlider.meter.setReference (0.0f);
        meterSlider.meter.setValue (-12.0f);
        // Children added later are drawn in front, so the slider goes in first and both marks
        // columns lie over it.
        addAndMakeVisible (meterSlider);
        addAndMakeVisible (leftMarks);
        addAndMakeVisible (rightMarks);
        // The marks cover the whole slider; without these two calls they would take the mouse
        // events meant for it.
        leftMarks.setInterceptsMouseClicks (false, false);
        rightMarks.setInterceptsMouseClicks (false, false);
    }

    void resized() override
    {
        // All three children get the same full bounds, so the marks and the slider share one
        // coordinate system.
        for (auto* c : std::initializer_list<juce::Component*> { &meterSlider, &leftMarks, &rightMarks })
            c->setBounds (getLocalBounds());

        // The marks are built anew at each resize, after the bounds are set. The loop includes
        // both ends, 0, -6 and so on to -36, which makes seven marks a column.
        std::vector<kvl::SliderMarks::Mark> left, right;
        for (int db = 0; db >= -36; db -= 6)
        {
            left.push_back ({ (float) db, juce::String (db), kvl::MyColours::text });
            right.push_back ({ (float) db, juce::String (db), kvl::MyColours::grey });
        }
        // Each column is given the slider it belongs to; the flag is the one setting that differs
        // between the left and the right call, apart from the marks' colour.
        leftMarks.setMarks (&meterSlider.slider, std::move (left), false, 11);
        rightMarks.setMarks (&meterSlider.slider, std::move (right), true, 11);
    }

    // The marks are handed a pointer to this slider. Members are destroyed in reverse order, so
    // declared first it outlives them; keep this order.
    kvl::LinearMeterSlider meterSlider;
    kvl::SliderMarks leftMarks, rightMarks;
};

const gallery::Row meterSliderRow { "LinearMeterSlider + SliderMarks", { 72, 265 },
                                    [] { return std::make_unique<MarkedMeterSlider>(); },
                                    [] (juce::Component& c, State s) {
                                        // The host highlight goes to the slider inside, not to the
                                        // wrapper around it. The unchecked cast holds because this
                                        // row's own factory makes a MarkedMeterSlider.
                                        if (s == State::hostHighlighted)
                                            return gallery::applyState (static_cast<MarkedMeterSlider&> (c).meterSlider.slider, s);
                                        return applyPlainState (c, s);
                                    } };
} // namespace
