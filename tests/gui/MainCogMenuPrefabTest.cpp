// The settings cog: its menu ("About" and the "Scaling" choices with their tick rule), the
// About box that the cog owns (one at a time, closed with the cog) and the About text.

#include "ImageChecks.h"
#include "KitTestHelpers.h"

#include "kvl/gui/MainCogMenuPrefab.h"

#include <BuildIdentity.h>

#include <gtest/gtest.h>

namespace kvl
{
// Exercises the settings cog without opening its menu on screen: the tests build the menu through
// this struct, flatten it into plain entries and call the entries' actions directly. Results are
// then read from the desktop's scale factor, from the cog's own About box and from the alert boxes
// visible in the process. Box tests pump messages after an action, because showing and closing can
// finish later than the call. The last test needs no cog and checks the About text line by line.
struct MainCogMenuPrefabTestAccess
{
    static juce::PopupMenu makeMenu (MainCogMenuPrefab& cog) { return cog.makeMenu(); }
};
} // namespace kvl

namespace
{
using kit_test::visibleAlertBoxes;

struct MenuEntry
{
    juce::String text;
    bool ticked;
    std::function<void()> action;
    // Points into the menu that was read, so it is valid only while that menu lives and is not
    // assigned anew.
    const juce::PopupMenu* subMenu;
};

std::vector<MenuEntry> entries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> result;

    // The iterator stays on one level unless told to search recursively, so a submenu shows up as
    // one item and is read by a second call.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        result.push_back ({ item.text, item.isTicked, item.action, item.subMenu.get() });
    }

    return result;
}

class MainCogMenuPrefabTest : public kit_test::WithLookAndFeel
{
protected:
    void SetUp() override
    {
        window.setBounds (100, 100, 240, 377);
        cog->setBounds (190, 352, 25, 25);
        window.addAndMakeVisible (*cog);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    void TearDown() override
    {
        cog.reset();
        // The scale factor belongs to the whole process, so a test that changed it would otherwise
        // hand it on to later tests.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        kit_test::pump (20);
    }

    MenuEntry menuEntry (const juce::String& text)
    {
        // Storing the menu in the fixture keeps the subMenu of the returned copy valid until the
        // next menu is made.
        for (auto& entry : entries (menu = kvl::MainCogMenuPrefabTestAccess::makeMenu (*cog)))
            if (entry.text == text)
                return entry;

        ADD_FAILURE() << "no menu entry " << text;
        return {};
    }

    juce::Component window;
    std::unique_ptr<kvl::MainCogMenuPrefab> cog = std::make_unique<kvl::MainCogMenuPrefab>();
    juce::PopupMenu menu;
};

TEST_F (MainCogMenuPrefabTest, MenuHoldsAboutAndTheScalingChoices)
{
    menu = kvl::MainCogMenuPrefabTestAccess::makeMenu (*cog);
    const auto top = entries (menu);

    ASSERT_EQ (top.size(), 2u);
    EXPECT_EQ (top[0].text, "About");
    EXPECT_EQ (top[0].subMenu, nullptr);
    EXPECT_EQ (top[1].text, "Scaling");
    ASSERT_NE (top[1].subMenu, nullptr);

    juce::StringArray texts;
    for (const auto& entry : entries (*top[1].subMenu))
        texts.add (entry.text);

    EXPECT_EQ (texts, juce::StringArray ({ "50%", "75%", "100%", "125%", "150%", "175%", "200%" }));
}

TEST_F (MainCogMenuPrefabTest, ScalingTicksTheDesktopsScaleExactly)
{
    const auto ticked = [this]
    {
        juce::StringArray result;
        // A built menu keeps the ticks it was made with, so a fresh one is needed after a scale
        // change.
        menu = kvl::MainCogMenuPrefabTestAccess::makeMenu (*cog);
        for (const auto& entry : entries (*entries (menu)[1].subMenu))
            if (entry.ticked)
                result.add (entry.text);
        return result;
    };

    const auto choose = [this] (const juce::String& text)
    {
        menu = kvl::MainCogMenuPrefabTestAccess::makeMenu (*cog);
        for (const auto& entry : entries (*entries (menu)[1].subMenu))
            if (entry.text == text)
                entry.action();
    };

    // The steps build on one another, each starting from the scale the one before it left. 1.1
    // lies between 100% and 125% and must tick neither, so a rule that ticks the nearest choice
    // would fail.
    const struct
    {
        const char* step;
        std::function<void()> action;
        float scale;
        juce::StringArray ticked;
    } cases[] = {
        { "default scale", [] {}, 1.0f, { "100%" } },
        { "choose 125%", [&] { choose ("125%"); }, 1.25f, { "125%" } },
        { "choose 50%", [&] { choose ("50%"); }, 0.5f, { "50%" } },
        { "choose 200%", [&] { choose ("200%"); }, 2.0f, { "200%" } },
        { "1.1 from elsewhere", [] { juce::Desktop::getInstance().setGlobalScaleFactor (1.1f); }, 1.1f, {} },
        { "choose 75%", [&] { choose ("75%"); }, 0.75f, { "75%" } },
    };

    for (const auto& c : cases)
    {
        c.action();
        // The exact comparison holds because 0.5, 0.75, 1, 1.25 and 2 have exact binary forms, and
        // 1.1 is the same float constant on both sides.
        EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), c.scale) << c.step;
        EXPECT_EQ (ticked(), c.ticked) << c.step;
    }
}

TEST_F (MainCogMenuPrefabTest, TwoAboutClicksLeaveOneBoxAndTheCogClosesIt)
{
    ASSERT_TRUE (visibleAlertBoxes().empty());

    menuEntry ("About").action();
    kit_test::pump (20);
    auto* first = cog->getAboutBox();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (visibleAlertBoxes().size(), 1u);

    menuEntry ("About").action();
    kit_test::pump (20);
    const auto boxes = visibleAlertBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    // The cog is asked again because the second click may have replaced the first box; the test
    // accepts either.
    EXPECT_EQ (boxes[0], cog->getAboutBox());
    EXPECT_TRUE (boxes[0]->isCurrentlyModal());

    cog.reset();
    kit_test::pump (20);
    EXPECT_TRUE (visibleAlertBoxes().empty());
}

TEST_F (MainCogMenuPrefabTest, AboutActionAfterTheCogIsGoneDoesNothing)
{
    // The menu closes before its action runs; by then the editor (and its cog) may be gone.
    const auto about = menuEntry ("About").action;
    // The copied action outlives the cog, so it has to find out by itself that the cog is gone.
    cog.reset();

    about();
    kit_test::pump (20);
    EXPECT_TRUE (visibleAlertBoxes().empty());
}

TEST_F (MainCogMenuPrefabTest, AboutBoxClosesWithItsButton)
{
    cog->showAbout();
    // No messages are pumped in between, so showAbout must have created the box by the time it
    // returns.
    auto* box = cog->getAboutBox();
    ASSERT_NE (box, nullptr);

    EXPECT_EQ (box->getName(), "About Drellin");
    EXPECT_EQ (box->getNumButtons(), 1);

    // With the gallery's switch, the box as it shows, at 1x and 2x, beside the kit's gallery.
    if (juce::SystemStats::getEnvironmentVariable ("DRELLIN_WRITE_GALLERY", {}) == "1")
    {
        for (auto scale : { 1, 2 })
            EXPECT_TRUE (image_checks::writePng (box->createComponentSnapshot (box->getLocalBounds(), true, (float) scale),
                                                 juce::File (DRELLIN_GALLERY_DIR).getChildFile ("about-box-" + juce::String (scale) + "x.png")));
    }

    juce::Button* close = nullptr;
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == "Close")
                close = button;

    ASSERT_NE (close, nullptr);
    // triggerClick posts the click as a message, so the button does not act until the pump below
    // runs.
    close->triggerClick();
    kit_test::pump (50);

    EXPECT_EQ (cog->getAboutBox(), nullptr);
    EXPECT_TRUE (visibleAlertBoxes().empty());
}

TEST (MainCogMenuPrefab, AboutTextNamesProductBuildRightsAndTrademarks)
{
    const auto lines = juce::StringArray::fromLines (kvl::MainCogMenuPrefab::getAboutText());
    // The year of compilation, not of the run, so a test binary run after New Year still expects
    // the year it was built in.
    const auto year = juce::String (juce::Time::getCompilationDate().getYear());
    // The processor the code is compiled for, as the build names it (tools/test-arm64.sh runs
    // this test built for 64-bit Arm). Only the Windows builds are compiled for AVX2; the
    // Linux x86-64 build names no instruction set it does not use.
#if defined (__aarch64__)
    const juce::String expectedProcessorName ("ARM64");
#elif defined (_WIN32)
    const juce::String expectedProcessorName ("x86-64 (AVX2)");
#else
    const juce::String expectedProcessorName ("x86-64");
#endif

    // Indexing a StringArray past its end gives an empty string, so with too few lines the cases
    // that expect an empty line could pass without one.
    ASSERT_EQ (lines.size(), 10) << "nine lines, each ended by a line end";
    const struct
    {
        int line;
        juce::String text;
    } cases[] = {
        { 0, "Kalvex Audio - Drellin" },
        { 1, "Version 1.0.1 " + expectedProcessorName },
        { 2, {} },
        { 4, kvl::build::makerWebAddress },
        { 5, {} },
        { 6, "VST is a trademark of Steinberg Media Technologies GmbH." },
        { 7, "Audio Unit (AU) is a trademark of Apple, Inc." },
        { 8, "AAX is a trademark of Avid, Inc." },
        { 9, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lines[c.line], c.text) << "line " << c.line + 1;

    EXPECT_TRUE (lines[3].contains ("-" + year + " Kalvex Audio")) << lines[3];
    EXPECT_TRUE (kvl::MainCogMenuPrefab::getAboutText().endsWith ("Inc.\n"));
}
} // namespace
