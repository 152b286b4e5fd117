#pragma once

/** The real X pointer, driven through the XTest extension as a person's mouse would drive it:
    the X server delivers the events to whichever window is under the pointer (or holds the
    implicit grab of a press), exactly as it does for real input. Kept apart from JUCE: Xlib's
    macros clash with JUCE's names.

    Each call returns once the X server has processed the event (XSync); the receiving clients
    still have to read it from their connections, so the caller runs its message loop after. */
class XTestPointer
{
public:
    XTestPointer();
    ~XTestPointer();

    /** Whether there is a display with the XTest extension. */
    bool isAvailable() const noexcept { return display != nullptr; }

    /** Moves the pointer to a position on the screen, in X pixels. */
    void moveTo (int x, int y);
    /** Presses or releases a button (1 = left). */
    void press (int button = 1);
    void release (int button = 1);

    /** Where the pointer is on the screen; false without a display. */
    bool position (int& x, int& y) const;
    /** Whether a button is held, as the X server sees it. */
    bool isButtonDown (int button = 1) const;
    /** Whether the cursor shown is empty (every pixel transparent): what a program sets to hide it. */
    bool isCursorInvisible() const;

    XTestPointer (const XTestPointer&) = delete;
    XTestPointer& operator= (const XTestPointer&) = delete;

private:
    struct _XDisplay* display = nullptr;
};
