// addListenerAndUpdate: which callbacks run, in which order, with and without a listener,
// and that the listener is registered for later changes.

#include "kvl/gui/AddListenerAndUpdate.h"

#include <gtest/gtest.h>

namespace
{
using Calls = std::vector<std::string>;

// Appends the callback's name to the same vector that Controls writes to, so a single sequence
// shows how listener calls and the controls' own callbacks follow each other. The vector is held
// by reference and must outlive this object.
struct RecordingListener : juce::Slider::Listener, juce::Button::Listener, juce::ComboBox::Listener
{
    explicit RecordingListener (Calls& c) : calls (c) {}
    void sliderValueChanged (juce::Slider*) override { calls.push_back ("sliderValueChanged"); }
    void buttonClicked (juce::Button*) override { calls.push_back ("buttonClicked"); }
    void buttonStateChanged (juce::Button*) override { calls.push_back ("buttonStateChanged"); }
    void comboBoxChanged (juce::ComboBox*) override { calls.push_back ("comboBoxChanged"); }
    Calls& calls;
};

struct Controls
{
    explicit Controls (Calls& calls)
    {
        slider.onValueChange = [&calls] { calls.push_back ("onValueChange"); };
        button.onClick = [&calls] { calls.push_back ("onClick"); };
        button.onStateChange = [&calls] { calls.push_back ("onStateChange"); };
        comboBox.onChange = [&calls] { calls.push_back ("onChange"); };
        // Item ids start at 1, so "b" has id 2, the one selectItem picks later. Adding items
        // selects none of them, so the log is still empty when the test begins.
        comboBox.addItemList ({ "a", "b" }, 1);
    }

    juce::Slider slider;
    juce::ToggleButton button;
    juce::ComboBox comboBox;
};

struct UpdateCase
{
    const char* name;
    bool withListener;
    std::function<void (Controls&, RecordingListener*)> addAndUpdate;
    std::function<void (Controls&)> changeLater;
    Calls expectedAtOnce;
    const char* expectedListenerCallLater; // nullptr: no listener call expected
};

void PrintTo (const UpdateCase& c, std::ostream* os) { *os << c.name; }

class AddListenerAndUpdate : public ::testing::TestWithParam<UpdateCase>
{
};

TEST_P (AddListenerAndUpdate, BringsListenerAndOwnCallbacksUpToDateThenListens)
{
    const auto& c = GetParam();
    Calls calls;
    Controls controls (calls);
    RecordingListener listener (calls);

    c.addAndUpdate (controls, c.withListener ? &listener : nullptr);
    EXPECT_EQ (calls, c.expectedAtOnce);

    // Drops the calls of the initial update; otherwise one of them could pass for the listener's
    // reaction to the later change.
    calls.clear();
    c.changeLater (controls);
    // Looks only for the listener's call, since the later change also runs the control's own
    // callbacks. A null expectation is replaced first because std::string must not be built from a
    // null pointer.
    const bool listenerHeard = std::find (calls.begin(), calls.end(),
                                          std::string (c.expectedListenerCallLater != nullptr ? c.expectedListenerCallLater : ""))
                               != calls.end();
    EXPECT_EQ (listenerHeard, c.expectedListenerCallLater != nullptr);

    // The listener is destroyed before the controls, so it is taken off while both exist. A case
    // registers it with one control at most; removing it from the others does nothing.
    controls.slider.removeListener (&listener);
    controls.button.removeListener (&listener);
    controls.comboBox.removeListener (&listener);
}

const auto addSlider = [] (Controls& c, RecordingListener* l) { kvl::addListenerAndUpdate (c.slider, l); };
const auto addButton = [] (Controls& c, RecordingListener* l) { kvl::addListenerAndUpdate (c.button, l); };
const auto addComboBox = [] (Controls& c, RecordingListener* l) { kvl::addListenerAndUpdate (c.comboBox, l); };
// Moves away from the slider's initial 0, so there is a real change to report. The synchronous
// notification runs the callbacks before setValue returns, and no message loop is needed.
const auto moveSlider = [] (Controls& c) { c.slider.setValue (5.0, juce::sendNotificationSync); };
const auto toggleButton = [] (Controls& c) { c.button.setToggleState (true, juce::sendNotificationSync); };
const auto selectItem = [] (Controls& c) { c.comboBox.setSelectedId (2, juce::sendNotificationSync); };

// Expected lists are compared in order: for the button both listener calls come first, then
// onClick and onStateChange, rather than each listener call being paired with its own callback.
INSTANTIATE_TEST_SUITE_P (
    Kit, AddListenerAndUpdate,
    ::testing::Values (
        UpdateCase { "sliderWithListener", true, addSlider, moveSlider,
                     { "sliderValueChanged", "onValueChange" }, "sliderValueChanged" },
        UpdateCase { "sliderWithoutListener", false, addSlider, moveSlider, { "onValueChange" }, nullptr },
        UpdateCase { "buttonWithListener", true, addButton, toggleButton,
                     { "buttonClicked", "buttonStateChanged", "onClick", "onStateChange" }, "buttonClicked" },
        UpdateCase { "buttonWithoutListener", false, addButton, toggleButton, { "onClick", "onStateChange" }, nullptr },
        UpdateCase { "comboBoxWithListener", true, addComboBox, selectItem,
                     { "comboBoxChanged", "onChange" }, "comboBoxChanged" },
        UpdateCase { "comboBoxWithoutListener", false, addComboBox, selectItem, { "onChange" }, nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
