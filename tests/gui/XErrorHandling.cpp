// Some tests here open windows (keys reach a component through its window). Under Xvfb,
// with no window manager, JUCE's window set-up draws X errors that Xlib's default handler
// answers by ending the process, so the GUI tests ignore X errors as the test host does,
// before JUCE starts.

#include "PluginHost.h"

namespace
{
[[maybe_unused]] const bool xErrorsIgnored = (PluginHost::installXErrorHandler(), true);
} // namespace
