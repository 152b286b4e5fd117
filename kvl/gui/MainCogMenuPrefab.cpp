/*
 * Builds a gear-shaped button whose click assembles a fresh menu and shows it without waiting for
 * a choice. The choice arrives later as a callback, which either opens the About box on this
 * button or sets the desktop-wide scale. Because the menu is made anew for each click, its tick
 * reflects the scale in effect at that moment.
 */
#include "MainCogMenuPrefab.h"

#include "MakerIdentity.h"
#include "MyColours.h"

#include <BuildIdentity.h>

namespace kvl
{
namespace
{
const char* const gearIcon =
    "m54.8 41c0 8.3-6.8 15.1-15.1 15.1-8.3 1e-6 -15.1-6.8-15.1-15.1-1e-6 -8.3 6.8-15.1 15.1-15.1 "
    "8.3-2e-6 15.1 6.8 15.1 15.1zm-23.4-40.8-1.6 12.3-9.9 5.7-11.5-4.7-8.2 14.2 9.8 7.6v11.4l-9.8 "
    "7.6 8.2 14.3 11.5-4.7 9.8 5.7 1.7 12.3h16.5l1.7-12.4 9.8-5.7 11.5 4.8 8.3-14.3-9.9-7.6v-11.4l9.9-"
    "7.6-8.2-14.2-11.6 4.7-9.8-5.7-1.7-12.3z";

// Each entry serves as both the menu text and, times 0.01, the scale factor.
constexpr int scalePercentages[] = { 50, 75, 100, 125, 150, 175, 200 };
} // namespace

MainCogMenuPrefab::MainCogMenuPrefab()
    : PathButton ({})
{
    setPathFromSVG (gearIcon);

    for (auto id : { MyColourIds::Button::outlineOffColourId, MyColourIds::Button::outlineOnColourId,
                     MyColourIds::Button::outlineDownOverlayColourId, MyColourIds::Button::outlineOverOverlayColourId })
        setColour (id, juce::Colours::transparentBlack);

    setStrokeType (juce::PathStrokeType (1.25f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
    // Capturing this is enough here, since the callback is a member of the button itself and goes
    // with it.
    onClick = [this] { showMenu(); };
    setTitle ("Main settings");
}

MainCogMenuPrefab::~MainCogMenuPrefab() = default;

juce::PopupMenu MainCogMenuPrefab::makeMenu()
{
    juce::PopupMenu menu;

    // The action runs after the menu has closed, when the editor may already be gone.
    menu.addItem ("About", [safeCog = juce::Component::SafePointer<MainCogMenuPrefab> (this)]
    {
        // The safe pointer yields null once the button has been deleted, and the choice then does
        // nothing.
        if (auto* cog = safeCog.getComponent())
            cog->showAbout();
    });

    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    juce::PopupMenu scaling;

    for (auto percent : scalePercentages)
    {
        // The tick needs exact equality. A scale chosen here matches later because the same
        // multiplication yields the same float, and 100 gives exactly 1.0f. A scale set elsewhere
        // to, say, 1.1 ticks no entry. The action captures just the factor, so it works even after
        // the button is gone.
        const float factor = (float) percent * 0.01f;
        scaling.addItem (juce::String (percent) + "%", true, factor == scale,
                         [factor] { juce::Desktop::getInstance().setGlobalScaleFactor (factor); });
    }

    menu.addSubMenu ("Scaling", scaling, true);
    return menu;
}

void MainCogMenuPrefab::showMenu()
{
    // Returns as soon as the menu is up; the chosen item's action runs later from the message
    // loop.
    makeMenu().showMenuAsync (juce::PopupMenu::Options()
                                  .withTargetComponent (this)
                                  .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards));
}

void MainCogMenuPrefab::showAbout()
{
    // The box belongs to a member rather than to this call, so it stays open after the method
    // returns.
    aboutBox.show (juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::InfoIcon)
                       .withTitle (juce::String ("About ") + build::pluginName)
                       .withMessage (getAboutText())
                       .withButton ("Close")
                       .withAssociatedComponent (getTopLevelComponent()));
}

juce::String MainCogMenuPrefab::getAboutText()
{
    // The empty entries become blank lines between the blocks. The year in the rights notice comes
    // from the compilation date, so it doesn't move with the user's clock.
    const juce::String lines[] = {
        MakerIdentity::companyName() + " - " + build::pluginName,
        juce::String ("Version ") + build::versionString + " " + build::processorName,
        {},
        MakerIdentity::rightsNotice (juce::Time::getCompilationDate().getYear()),
        build::makerWebAddress,
        {},
        "VST is a trademark of Steinberg Media Technologies GmbH.",
        "Audio Unit (AU) is a trademark of Apple, Inc.",
        "AAX is a trademark of Avid, Inc.",
    };

    juce::String text;

    // Every line gets a line break, the last one included, so the text ends with one.
    for (const auto& line : lines)
        text << line << "\n";

    return text;
}
} // namespace kvl
