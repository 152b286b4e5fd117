#pragma once

// Helpers for tests of the widget kit and the editor: the kit's look and feel installed for
// a test, the message loop pumped, URL launches recorded instead of a browser started, and
// the desktop's alert boxes counted.

#include "MessageLoop.h"
#include "kvl/gui/MakerIdentity.h"
#include "kvl/gui/MyLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kit_test
{
/** Runs the message loop for the given time, so that timers and asynchronous messages run
    (testing_support::runMessageLoop). */
inline void pump (int milliseconds)
{
    testing_support::runMessageLoop (milliseconds);
}

/** Records every URL the kit would open, for as long as it lives; no browser is started. */
struct RecordedUrls
{
    RecordedUrls() : previous (kvl::MakerIdentity::urlLauncher())
    {
        kvl::MakerIdentity::urlLauncher() = [this] (const juce::URL& url) { urls.push_back (url.toString (true)); };
    }

    ~RecordedUrls() { kvl::MakerIdentity::urlLauncher() = previous; }

    std::vector<juce::String> urls;
    std::function<void (const juce::URL&)> previous;
};

/** The alert boxes that are currently on the desktop and visible. */
inline std::vector<juce::AlertWindow*> visibleAlertBoxes()
{
    std::vector<juce::AlertWindow*> boxes;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (box->isVisible())
                boxes.push_back (box);

    return boxes;
}

/** A fixture with the kit's look and feel installed as the default, as an editor has it. */
class WithLookAndFeel : public ::testing::Test
{
protected:
    std::unique_ptr<kvl::MyLookAndFeel> lookAndFeel = std::make_unique<kvl::MyLookAndFeel>();
};
} // namespace kit_test
