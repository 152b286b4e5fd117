#pragma once

#include "MainCogMenuPrefab.h"
#include "PathButton.h"
#include "TextOnlyButton.h"
#include "VersionChecker.h"

namespace kvl
{
/** The kit's strip along the bottom of an editor: from left to right the maker's logo, the
    title, the version text (which turns into a red update notice), the settings cog and
    the bypass power button.

    The first footer of a process creates the update checker and starts a due check; every
    footer listens to it and shows its result. The logo and the version text open the
    maker's web site. The owner binds getBypassButton to its bypass parameter.
*/
class MainFooterPrefab : public juce::Component,
                         public juce::ChangeListener
{
public:
    explicit MainFooterPrefab (juce::StringRef productName);
    ~MainFooterPrefab() override;

    OnOffPathButton& getBypassButton() noexcept { return bypassButton; }

    /** Shows or hides the bypass button; the layout follows at the next resized. */
    void setBypassButtonVisible (bool shouldBeVisible);

    /** Space kept free at the right end (negative counts as 0); lays the footer out at once. */
    void setRightMargin (int margin);

    /** Takes the version text, its colour and its accessible title from the update checker. */
    void updateVersionText();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    friend struct MainFooterPrefabTestAccess;

    juce::String titlePrefix;
    juce::String productTitle;
    PathButton logoButton;
    TextOnlyButton titleButton;
    TextOnlyButton versionButton;
    MainCogMenuPrefab cogMenu;
    OnOffPathButton bypassButton;
    int rightMargin = 0;
    VersionChecker* versionChecker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainFooterPrefab)
};
} // namespace kvl
