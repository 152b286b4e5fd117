// Every draggable control of the kit against a drag that never gets its release: the control
// destroyed under the held button (an editor closed by its host), or its parameter taken away
// or replaced mid-drag. The host must see exactly the gestures that the drag began ended,
// once each, and nothing ended that no drag began.

#include "EditorBaseTestSupport.h"
#include "WidgetTestSupport.h"
#include "kvl/gui/AttachmentSet.h"
#include "kvl/gui/LinearMeterSlider.h"
#include "kvl/gui/ParameterLinker.h"
#include "kvl/gui/PathButton.h"
#include "kvl/gui/TextBoxSlider.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace
{
using namespace editorbase_test;
using widget_test::SyntheticMouse;

/** One draggable control of the kit bound to a parameter, as an editor holds it: the control
    first, its binding after it (so the binding goes first). */
class Control
{
public:
    virtual ~Control() = default;
    virtual juce::Component& target() = 0;     // what the mouse presses
    virtual void unbind() = 0;                  // the binding goes, the control stays
    virtual void rebind (const juce::String&) = 0; // bound anew, to this parameter
};

/** A slider of the kit bound through an attachment set, as the product editor binds it. */
template <typename SliderKind>
class SliderControl : public Control
{
public:
    SliderControl (GuiTestProcessor& p, const juce::String& id, juce::Rectangle<int> bounds, juce::Slider& (*sliderOf) (SliderKind&))
        : processor (p), slider (sliderOf (control))
    {
        control.setBounds (bounds);
        rebind (id);
    }

    juce::Component& target() override { return slider; }
    void unbind() override { attachments.reset(); }
    void rebind (const juce::String& id) override
    {
        attachments.reset();
        attachments.emplace (processor.apvts, editorState);
        attachments->attachSlider (slider, id);
    }

private:
    GuiTestProcessor& processor;
    juce::ValueTree editorState { "EditorState" };
    SliderKind control;
    juce::Slider& slider;
    std::optional<kvl::AttachmentSet> attachments;
};

std::unique_ptr<Control> makeMeterSlider (GuiTestProcessor& p, const juce::String& id)
{
    return std::make_unique<SliderControl<kvl::LinearMeterSlider>> (p, id, juce::Rectangle<int> (0, 0, 72, 265),
                                                                     [] (kvl::LinearMeterSlider& m) -> juce::Slider&
                                                                     {
                                                                         m.slider.setSliderStyle (juce::Slider::LinearVertical);
                                                                         return m.slider;
                                                                     });
}

std::unique_ptr<Control> makeValueBox (GuiTestProcessor& p, const juce::String& id)
{
    return std::make_unique<SliderControl<kvl::TextBoxSlider>> (p, id, juce::Rectangle<int> (0, 0, 72, 25),
                                                                [] (kvl::TextBoxSlider& box) -> juce::Slider& { return box; });
}

class LinkButtonControl : public Control
{
public:
    LinkButtonControl (GuiTestProcessor& p, const juce::String& id) : processor (p)
    {
        linker.setBounds (0, 0, 45, 45);
        rebind (id);
    }

    juce::Component& target() override { return linker; }
    void unbind() override { linker.setParameters ({}); }
    void rebind (const juce::String& id) override { linker.setParameters ({ processor.apvts.getParameter (id) }); }

private:
    GuiTestProcessor& processor;
    kvl::ParameterLinker<kvl::PathButton> linker;
};

struct ControlKind
{
    const char* name;
    std::function<std::unique_ptr<Control> (GuiTestProcessor&, const juce::String&)> make;
};

enum class Interruption
{
    destroyed,       // the control and its binding go while the button is held
    unbound,         // the binding goes; the drag goes on and is released on the control
    rebound,         // bound to another parameter mid-drag; the drag goes on and is released
    afterRelease     // a whole drag, then the control goes: nothing is left to end
};

struct InterruptionCase
{
    const char* name;
    Interruption interruption;
};

void PrintTo (const ControlKind& k, std::ostream* os) { *os << k.name; }
void PrintTo (const InterruptionCase& c, std::ostream* os) { *os << c.name; }

class InterruptedDrag : public ::testing::TestWithParam<std::tuple<ControlKind, InterruptionCase>>
{
protected:
    GuiTestProcessor processor;
    GestureLog log { processor };

    int indexOf (const char* id) const { return processor.apvts.getParameter (id)->getParameterIndex(); }
    int begins (const char* id) { return log.begins[indexOf (id)]; }
    int ends (const char* id) { return log.ends[indexOf (id)]; }
};

TEST_P (InterruptedDrag, EndsExactlyTheGesturesTheDragBegan)
{
    const auto& [kind, c] = GetParam();
    auto control = kind.make (processor, "GAIN");
    const auto press = control->target().getLocalBounds().getCentre().toFloat();
    const auto gainBefore = processor.getPlainValue ("GAIN");

    {
        SyntheticMouse mouse { control->target(), press };
        mouse.down();
        mouse.dragBy ({ 0, -12 });
        ASSERT_EQ (begins ("GAIN"), 1);
        ASSERT_EQ (ends ("GAIN"), 0);
        ASSERT_NE (processor.getPlainValue ("GAIN"), gainBefore) << "the drag moves the value";

        switch (c.interruption)
        {
            case Interruption::destroyed:
                control.reset();
                break;
            case Interruption::unbound:
                control->unbind();
                mouse.dragBy ({ 0, -30 });
                mouse.up ({ 0, -30 });
                break;
            case Interruption::rebound:
                control->rebind ("MODE");
                mouse.dragBy ({ 0, -30 });
                mouse.up ({ 0, -30 });
                break;
            case Interruption::afterRelease:
                mouse.up ({ 0, -12 });
                EXPECT_EQ (ends ("GAIN"), 1);
                control.reset();
                break;
        }
    }

    EXPECT_EQ (begins ("GAIN"), 1);
    EXPECT_EQ (ends ("GAIN"), 1);
    EXPECT_EQ (begins ("MODE"), ends ("MODE")) << "a parameter bound mid-drag sees whole gestures or none";
    EXPECT_LE (ends ("MODE"), 1);
    EXPECT_EQ (begins ("BYPASS") + ends ("BYPASS"), 0);
}

INSTANTIATE_TEST_SUITE_P (
    KitControls, InterruptedDrag,
    ::testing::Combine (
        ::testing::Values (
            ControlKind { "MeterSlider", makeMeterSlider },
            ControlKind { "ValueBox", makeValueBox },
            ControlKind { "LinkButton", [] (GuiTestProcessor& p, const juce::String& id) { return std::make_unique<LinkButtonControl> (p, id); } }),
        ::testing::Values (InterruptionCase { "DestroyedMidDrag", Interruption::destroyed },
                           InterruptionCase { "UnboundMidDrag", Interruption::unbound },
                           InterruptionCase { "ReboundMidDrag", Interruption::rebound },
                           InterruptionCase { "DestroyedWithNoDragOpen", Interruption::afterRelease })),
    [] (const auto& info) {
        return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
    });
} // namespace
