/*
 * Shows one modal alert window at a time and follows it through a safe pointer. The show method
 * first runs close, then builds the window and leaves its deletion to the framework; close, which
 * the destructor also runs, deletes a window that is still open.
 */
#include "ScopedAlertBox.h"

namespace kvl
{
ScopedAlertBox::~ScopedAlertBox()
{
    close();
}

void ScopedAlertBox::show (const juce::MessageBoxOptions& options)
{
    JUCE_ASSERT_MESSAGE_THREAD
    close();

    auto* associated = options.getAssociatedComponent();
    auto& lookAndFeel = associated != nullptr ? associated->getLookAndFeel()
                                              : juce::LookAndFeel::getDefaultLookAndFeel();

    std::unique_ptr<juce::AlertWindow> newBox (lookAndFeel.createAlertWindow (options.getTitle(), options.getMessage(),
                                                                             options.getButtonText (0),
                                                                             options.getButtonText (1),
                                                                             options.getButtonText (2),
                                                                             options.getIconType(),
                                                                             options.getNumButtons(),
                                                                             associated));
    // The look and feel may supply no window; box is then still null from the close above.
    if (newBox == nullptr)
        return;

    // Deleted by the framework when one of its buttons dismisses it; the safe pointer then
    // lapses by itself.
    box = newBox.get();
    newBox.release()->enterModalState (true, nullptr, true);
}

void ScopedAlertBox::close()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* open = box.getComponent())
    {
        // Cleared before the window goes, so that code called back during exitModalState or the
        // deletion finds no open box and cannot delete it twice.
        box = nullptr;
        open->exitModalState (0);
        delete open;
    }
}
} // namespace kvl
