/*
 * Lays out and runs a footer strip whose version text follows a shared update checker. The
 * constructor registers with the checker, starts a pending check and shows what is already known;
 * later change messages refresh the text on the same path. The text's width decides how much room
 * the title gets, so each refresh also lays the strip out again. The checker is reached through a
 * plain pointer, and the destructor has to take the footer off its listener list.
 */
#include "MainFooterPrefab.h"

#include "MakerIdentity.h"
#include "MyColours.h"

#include <BuildIdentity.h>

namespace kvl
{
MainFooterPrefab::MainFooterPrefab (juce::StringRef productName)
    : titlePrefix (juce::String (build::companyName).toUpperCase() + juce::String::fromUTF8 (" \xe2\x80\x94 ")),
      productTitle (juce::String (productName).toUpperCase()),
      logoButton ({}),
      versionChecker (VersionChecker::getInstance())
{
    // Mouse clicks pass through the title, which uses a button only to show text.
    titleButton.setInterceptsMouseClicks (false, false);
    titleButton.setColour (juce::TextButton::textColourOffId, MyColours::text);

    versionButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    logoButton.setPathFromSVG (MakerIdentity::logoPath);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    for (auto id : { MyColourIds::Button::outlineOffColourId,
                     MyColourIds::Button::outlineDownOverlayColourId,
                     MyColourIds::Button::outlineOverOverlayColourId })
        logoButton.setColour (id, juce::Colour());
    logoButton.setStrokeType (juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The lambda captures nothing, so both buttons can hold their own copy without depending on
    // the footer's lifetime.
    const auto openWebSite = [] { MakerIdentity::openWebSite (build::makerWebAddress); };
    versionButton.onClick = openWebSite;
    logoButton.onClick = openWebSite;

    addAndMakeVisible (titleButton);
    addAndMakeVisible (versionButton);
    addAndMakeVisible (logoButton);
    addAndMakeVisible (cogMenu);
    addAndMakeVisible (bypassButton);

    // The title and logo are hidden from accessibility clients; the version button still offers
    // them the logo's action.
    titleButton.setAccessible (false);
    logoButton.setAccessible (false);
    bypassButton.setToggleable (true);

    // Listening comes before starting, so a result announced from then on reaches this footer. The
    // direct update covers a result that was there before, for which no new message would come.
    versionChecker->addChangeListener (this);
    versionChecker->startIfPending();
    updateVersionText();
}

MainFooterPrefab::~MainFooterPrefab()
{
    // The broadcaster keeps plain pointers to its listeners, so a footer left on the list would be
    // called after its destruction.
    versionChecker->removeChangeListener (this);
}

void MainFooterPrefab::setBypassButtonVisible (bool shouldBeVisible)
{
    bypassButton.setVisible (shouldBeVisible);
}

void MainFooterPrefab::setRightMargin (int margin)
{
    rightMargin = juce::jmax (0, margin);
    // A new margin doesn't change the component's bounds, so no layout would follow by itself.
    resized();
}

void MainFooterPrefab::updateVersionText()
{
    const juce::String current (build::versionString);
    const auto info = versionChecker->getUpdateInfo();

    if (! info.updateAvailable)
    {
        versionButton.setButtonText (current);
        versionButton.setColour (juce::TextButton::textColourOffId, MyColours::text);
        versionButton.setTitle ("Version " + current);
    }
    else
    {
        // Versions 1.2.0 and 1.3.0 read "1.2.0 —> 1.3.0". The dash is given as UTF-8 bytes and so
        // needs fromUTF8, as plain char text is taken as ASCII.
        versionButton.setButtonText (current + juce::String::fromUTF8 (" \xe2\x80\x94> ") + info.latestVersion);
        versionButton.setColour (juce::TextButton::textColourOffId, MyColours::red);
        versionButton.setTitle ("Version " + current + " : update available " + info.latestVersion);
    }

    // The button's width comes from its text, so the layout has to run after the text is set.
    resized();
    repaint();
}

void MainFooterPrefab::paint (juce::Graphics& g)
{
    g.fillAll (MyColours::background.contrasting (0.03f));
}

void MainFooterPrefab::resized()
{
    // Every piece is cut from what remains and never gets more than that.
    const auto take = [] (int wanted, const juce::Rectangle<int>& from) { return juce::jlimit (0, from.getWidth(), wanted); };

    // The order of the cuts is the order of priority in a narrow footer: logo, right margin,
    // bypass, cog and version text take their share first, and the title gets what is left. A
    // height under 5 asks for a negative logo width, which the limit turns into 0.
    auto area = getLocalBounds();
    const int h = getHeight();

    area.removeFromLeft (take (2, area));
    const auto logoArea = area.removeFromLeft (take (h - 5, area));
    area.removeFromLeft (take (7, area));

    area.removeFromRight (take (rightMargin, area));

    // A hidden bypass button takes no space, so the cog and the version text move right by one
    // footer height.
    if (bypassButton.isVisible())
        bypassButton.setBounds (area.removeFromRight (take (h, area)));

    const auto cogArea = area.removeFromRight (take (h, area));
    area.removeFromRight (take (1, area));

    const auto font = getLookAndFeel().getTextButtonFont (versionButton, h);
    const int textMargin = h / 4;
    const auto versionArea = area.removeFromRight (take (font.getStringWidth (versionButton.getButtonText()) + textMargin, area));

    const auto fullTitle = titlePrefix + productTitle;
    // The maker's prefix is dropped when the full title doesn't fit. At height 28 the margin is 7,
    // so a title measuring 150 needs 157 pixels; at 156 the product name stands alone, and its
    // width is still limited to the room left.
    const bool fullFits = area.getWidth() >= font.getStringWidth (fullTitle) + textMargin;
    titleButton.setButtonText (fullFits ? fullTitle : productTitle);
    const auto titleArea = area.withWidth (take (font.getStringWidth (titleButton.getButtonText()) + textMargin, area));

    // The logo reaches beyond the footer (the footer clips it), its path fitted larger.
    logoButton.setBounds (logoArea.getX() - 1, logoArea.getY() - 6, logoArea.getWidth() + 12, logoArea.getHeight() + 12);
    titleButton.setBounds (titleArea);
    versionButton.setBounds (versionArea);
    cogMenu.setBounds (cogArea);
}

void MainFooterPrefab::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The cast turns the checker into its broadcaster base, so that both pointers compare as the
    // same type.
    if (source == static_cast<juce::ChangeBroadcaster*> (versionChecker))
        updateVersionText();
}
} // namespace kvl
