#pragma once

#include "PathButton.h"
#include "ScopedAlertBox.h"

namespace kvl
{
/** The settings cog of the kit's footer. A click opens a menu (upwards) with "About", an
    information box about the product and the build, and "Scaling", the process-wide
    interface scale from 50 % to 200 %.

    The cog owns the About box while it is open: a second "About" replaces it, and the cog's
    destruction (its editor closing) closes it. Menu actions run after the menu has closed,
    possibly after the cog is gone; the "About" action checks that the cog still exists.
*/
class MainCogMenuPrefab : public PathButton
{
public:
    MainCogMenuPrefab();
    ~MainCogMenuPrefab() override;

    /** The click action: builds the menu and shows it, targeted at the cog, opening upwards. */
    void showMenu();

    /** The "About" action: shows the About box, closing one that is still open. */
    void showAbout();

    /** The About box while it is open, else null. */
    juce::AlertWindow* getAboutBox() const noexcept { return aboutBox.getBox(); }

    /** The About text: product and build, rights notice, web address and trademark lines. */
    static juce::String getAboutText();

private:
    friend struct MainCogMenuPrefabTestAccess;

    juce::PopupMenu makeMenu();

    ScopedAlertBox aboutBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainCogMenuPrefab)
};
} // namespace kvl
