#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
namespace detail
{
/** The two-way link that the value-tree bindings share: one control, one property of one
    tree object, with undo.

    The binding holds a reference to the tree object it was given, not a copy, so when that
    object is redirected to another tree (as the editor base does after a state restore) the
    binding follows it and loads the stored value into the control. Its own writes are not
    echoed back into the control. Traits supply the control's type, its listener interface and
    how a value is read from and applied to it.
*/
template <typename Traits>
class ValueTreeBinding : public Traits::ControlListener,
                         public juce::ValueTree::Listener
{
public:
    using Control = typename Traits::Control;

    /** Loads the stored value into the control when the tree has the property, otherwise
        stores the control's value in the tree (undoably); then listens to both. */
    ValueTreeBinding (juce::ValueTree& treeToUse, Control& controlToUse,
                      const juce::Identifier& propertyToUse, juce::UndoManager* undoManagerToUse)
        : tree (treeToUse), control (&controlToUse), property (propertyToUse), undoManager (undoManagerToUse)
    {
        if (tree.hasProperty (property))
            Traits::apply (*control, tree.getProperty (property));
        else
            tree.setProperty (property, Traits::read (*control), undoManager);

        tree.addListener (this);
        control->addListener (this);
    }

    ~ValueTreeBinding() override
    {
        tree.removeListener (this);

        if (control != nullptr)
            control->removeListener (this);
    }

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& changedProperty) override
    {
        if (updating || changedProperty != property || changedTree != tree || control == nullptr)
            return;

        const juce::ScopedValueSetter<bool> ignoreEcho (updating, true);
        Traits::apply (*control, tree.getProperty (property, Traits::read (*control)));
    }

    void valueTreeRedirected (juce::ValueTree&) override
    {
        tree.sendPropertyChangeMessage (property);
    }

protected:
    /** The control's own change: stores its value in the tree. */
    void controlChanged (Control* changedControl)
    {
        if (updating || changedControl != control)
            return;

        const juce::ScopedValueSetter<bool> ignoreEcho (updating, true);
        tree.setProperty (property, Traits::read (*control), undoManager);
    }

private:
    juce::ValueTree& tree;
    Control* control;
    const juce::Identifier property;
    juce::UndoManager* const undoManager;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE (ValueTreeBinding)
};

struct SliderBindingTraits
{
    using Control = juce::Slider;
    using ControlListener = juce::Slider::Listener;
    static juce::var read (const juce::Slider& slider) { return slider.getValue(); }
    static void apply (juce::Slider& slider, const juce::var& value);
};

struct ButtonBindingTraits
{
    using Control = juce::Button;
    using ControlListener = juce::Button::Listener;
    static juce::var read (const juce::Button& button) { return button.getToggleState(); }
    static void apply (juce::Button& button, const juce::var& value);
};

struct ComboBoxBindingTraits
{
    using Control = juce::ComboBox;
    using ControlListener = juce::ComboBox::Listener;
    static juce::var read (const juce::ComboBox& comboBox) { return comboBox.getSelectedId(); }
    static void apply (juce::ComboBox& comboBox, const juce::var& value);
};
} // namespace detail

/** Binds a slider's value (a double) to a property of a value tree, both ways. */
class ValueTreeSliderAttachment : public detail::ValueTreeBinding<detail::SliderBindingTraits>
{
public:
    using ValueTreeBinding::ValueTreeBinding;

    void sliderValueChanged (juce::Slider* changedSlider) override { controlChanged (changedSlider); }
};

/** Binds a button's toggle state (a bool) to a property of a value tree, both ways. Every
    state change of the button (hover and press included) writes its toggle state. */
class ValueTreeButtonAttachment : public detail::ValueTreeBinding<detail::ButtonBindingTraits>
{
public:
    using ValueTreeBinding::ValueTreeBinding;

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button* changedButton) override { controlChanged (changedButton); }
};

/** Binds a combo box's selected item identifier (an int, 0 for none) to a property of a
    value tree, both ways. */
class ValueTreeComboBoxAttachment : public detail::ValueTreeBinding<detail::ComboBoxBindingTraits>
{
public:
    using ValueTreeBinding::ValueTreeBinding;

    void comboBoxChanged (juce::ComboBox* changedComboBox) override { controlChanged (changedComboBox); }
};
} // namespace kvl
