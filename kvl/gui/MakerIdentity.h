#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kvl
{
/** The maker's own marks, shared by the footer and the About box: the company name as it
    appears in texts, the rights notice, the logo drawing and the way to the web site. */
namespace MakerIdentity
{
/** "Kalvex Audio": the maker's word followed by " Audio". */
juce::String companyName();

/** The rights notice, its span of years ending with the given year. */
juce::String rightsNotice (int lastYear);

/** The logo as SVG path data: a diamond holding a K, drawn with strokes only. */
extern const char* const logoPath;

/** Opens the address in the default browser when it is a well-formed URL; otherwise, and for
    an empty address, does nothing. The launch goes through urlLauncher. */
void openWebSite (const juce::String& address);

/** What opens a URL: the default browser, unless replaced (tests put a recorder here, so
    that no browser is ever started). Message thread only. */
std::function<void (const juce::URL&)>& urlLauncher();
} // namespace MakerIdentity
} // namespace kvl
