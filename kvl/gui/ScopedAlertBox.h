#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvl
{
/** Owns at most one asynchronous alert box: showing a new box closes the one still open, and
    destroying the owner closes it too, so a box never outlives the component that opened it.

    The box is made by the look and feel (of the associated component, else the default one)
    and entered into modal state; its own buttons close it as usual. Message thread only.
*/
class ScopedAlertBox
{
public:
    ScopedAlertBox() = default;
    ~ScopedAlertBox();

    /** Closes any box still open, then creates and shows a new one from the options. */
    void show (const juce::MessageBoxOptions& options);

    /** Takes the box out of its modal state and deletes it at once; nothing if none is open. */
    void close();

    /** The box while it is open (until a button, close or destruction ends it), else null. */
    juce::AlertWindow* getBox() const noexcept { return box.getComponent(); }

private:
    juce::Component::SafePointer<juce::AlertWindow> box;

    JUCE_DECLARE_NON_COPYABLE (ScopedAlertBox)
};
} // namespace kvl
