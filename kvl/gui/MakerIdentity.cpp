/*
 * Builds the maker's name and rights texts from a build-time constant and opens web addresses
 * through a launcher that can be swapped at run time.
 */
#include "MakerIdentity.h"

#include <BuildIdentity.h>

namespace kvl::MakerIdentity
{
namespace
{
constexpr int firstRightsYear = 2019;
} // namespace

juce::String companyName()
{
    return juce::String (build::companyName) + " Audio";
}

juce::String rightsNotice (int lastYear)
{
    return "Copyright (c) " + juce::String (firstRightsYear) + "-" + juce::String (lastYear) + " "
           + companyName() + ". All rights reserved.";
}

// 22 units square: the diamond's corners on the edges' midpoints, a K standing in its middle.
const char* const logoPath = "M 11,1 L 21,11 L 11,21 L 1,11 Z M 8.5,6.5 V 15.5 M 14,6.5 L 8.5,11.5 M 10.3,9.9 L 14,15.5";

void openWebSite (const juce::String& address)
{
    const juce::URL url (address);

    if (url.isWellFormed() && urlLauncher() != nullptr)
        urlLauncher() (url);
}

std::function<void (const juce::URL&)>& urlLauncher()
{
    // Built on the first call and returned by reference, so an assigned replacement serves later
    // calls too. Assigning an empty function turns openWebSite into a no-op.
    static std::function<void (const juce::URL&)> launcher = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    return launcher;
}
} // namespace kvl::MakerIdentity
