// The footer: its layout (logo, title that shortens when it does not fit, version text, cog,
// bypass button), the update notice, the web-site action and its guard against other
// broadcasters.

#include "KitTestHelpers.h"

#include "kvl/gui/MainFooterPrefab.h"
#include "kvl/gui/MakerIdentity.h"
#include "kvl/gui/MyColours.h"

#include <BuildIdentity.h>

#include <gtest/gtest.h>

namespace kvl
{
struct MainFooterPrefabTestAccess
{
    explicit MainFooterPrefabTestAccess (MainFooterPrefab& f) : footer (f) {}

    PathButton& logo() { return footer.logoButton; }
    TextOnlyButton& title() { return footer.titleButton; }
    TextOnlyButton& version() { return footer.versionButton; }
    MainCogMenuPrefab& cog() { return footer.cogMenu; }
    int rightMargin() const { return footer.rightMargin; }

    MainFooterPrefab& footer;
};
} // namespace kvl

namespace
{
using Access = kvl::MainFooterPrefabTestAccess;
using kit_test::WithLookAndFeel;

const juce::String emDash = juce::String::fromUTF8 ("\xe2\x80\x94");
const juce::String fullTitle = "KALVEX " + emDash + " DRELLIN";

class MainFooterPrefabTest : public WithLookAndFeel
{
protected:
    // Width of a text in the font the look and feel gives a text button of this height.
    int textWidth (const juce::String& text, int height)
    {
        juce::TextButton probe;
        return lookAndFeel->getTextButtonFont (probe, height).getStringWidth (text);
    }

    // The first footer creates the process-wide update checker, which holds the settings
    // object; it goes with the test, so that later tests find no settings object held.
    void TearDown() override
    {
        ownedFooter.reset();
        delete kvl::VersionChecker::getInstance();
    }

    std::unique_ptr<kvl::MainFooterPrefab> ownedFooter = std::make_unique<kvl::MainFooterPrefab> ("Drellin");
    kvl::MainFooterPrefab& footer = *ownedFooter;
    Access access { footer };
};

TEST_F (MainFooterPrefabTest, LaysItsPiecesOutFromBothEnds)
{
    footer.setBounds (0, 0, 240, 25);
    const int versionWidth = textWidth ("1.0.1", 25) + 25 / 4;
    const int shortWidth = textWidth ("DRELLIN", 25) + 25 / 4;

    const struct
    {
        const char* piece;
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "logo", access.logo(), { 1, -6, 32, 37 } },
        { "title", access.title(), { 29, 0, shortWidth, 25 } },
        { "version", access.version(), { 189 - versionWidth, 0, versionWidth, 25 } },
        { "cog", access.cog(), { 190, 0, 25, 25 } },
        { "bypass", footer.getBypassButton(), { 215, 0, 25, 25 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.component.getBounds(), c.bounds) << c.piece;

    // At this size and font the full title does not fit: the product name stands alone.
    EXPECT_EQ (access.title().getButtonText(), "DRELLIN");
    EXPECT_EQ (access.version().getButtonText(), "1.0.1");
}

TEST_F (MainFooterPrefabTest, ShowsTheFullTitleExactlyWhenItFits)
{
    const int h = 25;
    const int versionWidth = textWidth ("1.0.1", h) + h / 4;
    // Left: 2 + logo (h - 5) + gap 7; right: bypass, cog and 1 px, then the version text.
    const int widthForFullTitle = 2 + (h - 5) + 7 + textWidth (fullTitle, h) + h / 4 + versionWidth + 1 + 2 * h;

    const struct
    {
        int width;
        juce::String title;
    } cases[] = {
        { widthForFullTitle, fullTitle },
        { widthForFullTitle + 40, fullTitle },
        { widthForFullTitle - 1, "DRELLIN" },
        { 240, "DRELLIN" },
        { 60, "DRELLIN" },
    };

    for (const auto& c : cases)
    {
        footer.setBounds (0, 0, c.width, h);
        EXPECT_EQ (access.title().getButtonText(), c.title) << "footer " << c.width << " wide";
        EXPECT_EQ (access.title().getX(), 29);
        EXPECT_LE (access.title().getRight(), access.version().getX()) << "footer " << c.width << " wide";
    }
}

TEST_F (MainFooterPrefabTest, TooNarrowFooterCutsTitleThenVersionThenCog)
{
    const struct
    {
        int width;
        int titleWidth, versionWidth, cogWidth, bypassWidth;
    } cases[] = {
        { 29 + 51, 0, 0, 25, 25 },  // nothing left for the texts
        { 29 + 30, 0, 0, 5, 25 },   // the cog shrinks
        { 29 + 10, 0, 0, 0, 10 },   // the bypass button takes what remains
        { 10, 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        footer.setBounds (0, 0, c.width, 25);
        EXPECT_EQ (access.title().getWidth(), c.titleWidth) << c.width;
        EXPECT_EQ (access.version().getWidth(), c.versionWidth) << c.width;
        EXPECT_EQ (access.cog().getWidth(), c.cogWidth) << c.width;
        EXPECT_EQ (footer.getBypassButton().getWidth(), c.bypassWidth) << c.width;
    }
}

TEST_F (MainFooterPrefabTest, MarginAndHiddenBypassButtonMoveThePiecesAtTheNextLayout)
{
    footer.setBounds (0, 0, 240, 25);

    footer.setRightMargin (-5);
    EXPECT_EQ (access.rightMargin(), 0);

    footer.setRightMargin (10);
    EXPECT_EQ (footer.getBypassButton().getX(), 205);
    EXPECT_EQ (access.cog().getX(), 180);

    footer.setRightMargin (0);
    footer.setBypassButtonVisible (false);
    EXPECT_FALSE (footer.getBypassButton().isVisible());
    EXPECT_EQ (access.cog().getX(), 190) << "moves only at the next layout";

    footer.resized();
    EXPECT_EQ (access.cog().getX(), 215);
    EXPECT_EQ (access.version().getRight(), 214);
}

TEST_F (MainFooterPrefabTest, UpdateNoticeTurnsTheVersionRedAndMovesTheTitlesLimit)
{
    footer.setBounds (0, 0, 300, 25);
    auto* checker = kvl::VersionChecker::getInstance();
    const auto versionRightBefore = access.version().getX();

    EXPECT_EQ (access.version().getTitle(), "Version 1.0.1");
    EXPECT_EQ (access.version().findColour (juce::TextButton::textColourOffId), kvl::MyColours::text);

    // Another broadcaster's message changes nothing.
    juce::ChangeBroadcaster stranger;
    checker->setLatestVersion ("1.0.2");
    footer.changeListenerCallback (&stranger);
    EXPECT_EQ (access.version().getButtonText(), "1.0.1");

    footer.changeListenerCallback (checker);
    EXPECT_EQ (access.version().getButtonText(), "1.0.1 " + emDash + "> 1.0.2");
    EXPECT_EQ (access.version().findColour (juce::TextButton::textColourOffId), kvl::MyColours::red);
    EXPECT_EQ (access.version().getTitle(), "Version 1.0.1 : update available 1.0.2");
    EXPECT_LT (access.version().getX(), versionRightBefore);
    EXPECT_LE (access.title().getRight(), access.version().getX());

    // A footer built now shows the update from the start.
    kvl::MainFooterPrefab later ("Drellin");
    EXPECT_EQ (Access (later).version().getButtonText(), "1.0.1 " + emDash + "> 1.0.2");

    // A well-formed older reply clears the flag again (the rest of the run sees no update).
    checker->setLatestVersion ("1.0.0");
    footer.updateVersionText();
    EXPECT_EQ (access.version().getButtonText(), "1.0.1");
}

TEST_F (MainFooterPrefabTest, LogoAndVersionOpenTheMakersWebSiteTitleTakesNoClicks)
{
    kit_test::RecordedUrls launched;
    footer.setBounds (0, 0, 240, 25);

    access.logo().triggerClick();
    access.version().triggerClick();
    kit_test::pump (30);

    ASSERT_EQ (launched.urls.size(), 2u);
    for (const auto& url : launched.urls)
        EXPECT_EQ (url, juce::String (kvl::build::makerWebAddress));

    bool clicks = true, childClicks = true;
    access.title().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_FALSE (access.title().isAccessible());
    EXPECT_FALSE (access.logo().isAccessible());
    EXPECT_TRUE (footer.getBypassButton().isToggleable());
    EXPECT_EQ (access.cog().getTitle(), "Main settings");
}

TEST (MakerIdentity, OpensOnlyWellFormedAddresses)
{
    kit_test::RecordedUrls launched;

    kvl::MakerIdentity::openWebSite ({});
    EXPECT_TRUE (launched.urls.empty());

    kvl::MakerIdentity::openWebSite ("http://127.0.0.1/");
    ASSERT_EQ (launched.urls.size(), 1u);
    EXPECT_EQ (launched.urls[0], "http://127.0.0.1/");
}

TEST_F (MainFooterPrefabTest, PaintsItsBackgroundSlightlyLighterThanTheEditors)
{
    footer.setBounds (0, 0, 240, 25);
    const auto image = footer.createComponentSnapshot (footer.getLocalBounds());

    // Between the title and the version text nothing but the background is drawn.
    const int x = (access.title().getRight() + access.version().getX()) / 2;
    EXPECT_EQ (image.getPixelAt (x, 2).getARGB(), 0xff191919u);
}
} // namespace
