// The product editor: its fixed layout, the controls' bindings, names and host lookup, the
// meters' 30 Hz steps (smoothing, floor, bypass), the sample-rate notice as the processor is
// prepared, and what it paints itself.

#include "EditorTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using kit_test::pump;

// One smoothing step of a bar meter, in the same single-precision arithmetic.
float stepTowards (float value, float target, float rise, float fall)
{
    return std::fma (target - value, value >= target ? fall : rise, value);
}

TEST_F (EditorTest, LaysOutItsFixedSizeExactly)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 240, 377));
    EXPECT_FALSE (editor->isResizable());

    const auto check = [this] (const char* when)
    {
        const struct
        {
            const char* name;
            juce::Component& component;
            juce::Rectangle<int> bounds;
        } cases[] = {
            { "footer", access.footer(), { 0, 352, 240, 25 } },
            { "sampleRateNotice", access.sampleRateNotice(), { 0, 0, 240, 352 } },
            { "compSlider", access.compSlider(), { 30, 31, 72, 265 } },
            { "compMarks", access.compMarks(), { 30, 31, 72, 265 } },
            { "trimSlider", access.trimSlider(), { 138, 31, 72, 265 } },
            { "trimMarks", access.trimMarks(), { 138, 31, 72, 265 } },
            { "linkButton", access.linkButton(), { 98, 128, 45, 45 } },
            { "hfSensSlider", access.hfSensSlider(), { 30, 321, 72, 25 } },
            { "mixSlider", access.mixSlider(), { 138, 321, 72, 25 } },
            // Attached labels stand above their controls, 24 px high with this font.
            { "compLabel", access.compLabel(), { 30, 7, 72, 24 } },
            { "trimLabel", access.trimLabel(), { 138, 7, 72, 24 } },
            { "hfSensLabel", access.hfSensLabel(), { 30, 297, 72, 24 } },
            { "mixLabel", access.mixLabel(), { 138, 297, 72, 24 } },
            // Inside the meter sliders: the track's meter and the value box.
            { "comp meter", access.compSlider().meter, { 33, 15, 6, 210 } },
            { "trim meter", access.trimSlider().meter, { 33, 15, 6, 210 } },
        };

        for (const auto& c : cases)
            EXPECT_EQ (c.component.getBounds(), c.bounds) << c.name << " " << when;
    };

    check ("after construction");
    editor->resized();
    check ("after a second layout");

    // The framework's VST3 wrapper re-applies sizes rounded through the host's scale (one pixel
    // taller after each change of scale): the panel takes its own size back.
    for (const auto& other : { juce::Rectangle<int> (0, 0, 240, 378), { 0, 0, 500, 300 }, { 0, 0, 100, 100 } })
    {
        editor->setBounds (other);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 240, 377)) << other.toString();
        check ("after another size was applied");
    }
}

TEST_F (EditorTest, ChildrenPaintInOrderAndTheNoticeStartsHidden)
{
    std::vector<juce::Component*> expected { &access.footer(), &access.compMarks(), &access.trimMarks(),
                                             &access.compSlider(), &access.trimSlider(), &access.hfSensSlider(),
                                             &access.mixSlider(), &access.linkButton(), &access.compLabel(),
                                             &access.trimLabel(), &access.hfSensLabel(), &access.mixLabel(),
                                             &access.sampleRateNotice() };
    std::vector<juce::Component*> actual;
    for (auto* child : editor->getChildren())
        actual.push_back (child);

    EXPECT_EQ (actual, expected);
    for (size_t i = 0; i + 1 < actual.size(); ++i)
        EXPECT_TRUE (actual[i]->isVisible()) << i;
    EXPECT_FALSE (access.sampleRateNotice().isVisible());
}

TEST_F (EditorTest, ControlsAreBoundNamedAndFoundByTheHost)
{
    const struct
    {
        juce::Component& control;
        const char* id;
        const char* name;
        int parameterIndex;
        int focusOrder;
        juce::Component& focusHolder;
    } cases[] = {
        { access.compSlider().slider, "COMP", "Compress", 0, 1, access.compSlider() },
        { access.trimSlider().slider, "TRIM", "Trim", 1, 2, access.trimSlider() },
        { access.hfSensSlider(), "HFSENS", "HF Sens", 2, 3, access.hfSensSlider() },
        { access.mixSlider(), "MIX", "Mix", 3, 4, access.mixSlider() },
        { access.bypassButton(), "BYPASS", "Bypass", 4, 5, access.bypassButton() },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (editor->getControlParameterIndex (c.control), c.parameterIndex) << c.id;
        EXPECT_EQ (c.control.getComponentID(), c.id);
        EXPECT_EQ (c.control.getName(), c.name);
        EXPECT_EQ (c.control.getTitle(), c.name);
        EXPECT_EQ (c.focusHolder.getExplicitFocusOrder(), c.focusOrder) << c.id;
    }

    // Only the controls themselves: their holders, labels, the link button and the rest are not mapped.
    juce::Component* unmapped[] = { &access.compSlider(), &access.trimSlider(), &access.compLabel(), &access.trimLabel(),
                                     &access.hfSensLabel(), &access.mixLabel(), &access.linkButton(),
                                     &access.compSlider().meter, &access.footer(), editor.get() };
    for (auto* component : unmapped)
    {
        ASSERT_NE (component, nullptr);
        EXPECT_EQ (editor->getControlParameterIndex (*component), -1) << component->getName();
    }

    for (auto* silent : { (juce::Component*) &access.compLabel(), (juce::Component*) &access.trimLabel(),
                          (juce::Component*) &access.hfSensLabel(), (juce::Component*) &access.mixLabel(),
                          (juce::Component*) &access.linkButton(), (juce::Component*) &access.compSlider().meter })
        EXPECT_FALSE (silent->isAccessible());
}

TEST_F (EditorTest, ControlsFollowTheirParametersBothWays)
{
    const struct
    {
        const char* id;
        float plainValue;
        std::function<double()> shown;
    } cases[] = {
        { "COMP", -12.0f, [this] { return access.compSlider().slider.getValue(); } },
        { "TRIM", -4.5f, [this] { return access.trimSlider().slider.getValue(); } },
        { "HFSENS", 40.0f, [this] { return access.hfSensSlider().getValue(); } },
        { "MIX", 62.5f, [this] { return access.mixSlider().getValue(); } },
        { "BYPASS", 1.0f, [this] { return access.bypassButton().getToggleState() ? 1.0 : 0.0; } },
    };

    for (const auto& c : cases)
    {
        setParameter (c.id, c.plainValue);
        EXPECT_NEAR (c.shown(), c.plainValue, 1.0e-4) << c.id;
    }

    // And from the control to the parameter, with the labels' texts beside.
    access.compSlider().slider.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("COMP")->load(), -30.0f, 1.0e-4f);
    access.bypassButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("BYPASS")->load(), 0.0f);

    EXPECT_EQ (access.compLabel().getText(), "Compress");
    EXPECT_EQ (access.trimLabel().getText(), "Trim");
    EXPECT_EQ (access.hfSensLabel().getText(), "HF Sens");
    EXPECT_EQ (access.mixLabel().getText(), "Mix");
}

TEST_F (EditorTest, FreshEditorsMetersStartAtZeroAndTheTrimMeterFallsToTheFloor)
{
    // Processor not yet run: gain reduction 0, output peak -100 (lifted to the floor, -36).
    const float expectedTrim[] = { -14.4f, -23.04f, -28.224f, -31.3344f, -33.2006f };

    EXPECT_EQ (access.compMeter(), 0.0f);
    EXPECT_NEAR (access.trimMeter(), expectedTrim[0], 1.0e-4f) << "the constructor's own tick";

    for (int i = 1; i < 5; ++i)
    {
        access.tick();
        EXPECT_EQ (access.compMeter(), 0.0f) << "tick " << i;
        EXPECT_NEAR (access.trimMeter(), expectedTrim[i], 1.0e-4f) << "tick " << i;
    }
}

TEST_F (EditorTest, FallingPeakStepsFortyPercentPerTickAndRisesAtOnce)
{
    const struct
    {
        float peak;
        float shown;
    } steps[] = {
        { -6.0f, -6.0f },    // louder: at once
        { -36.0f, -18.0f },  // quieter: 40 % of the distance per tick
        { -36.0f, -25.2f },
        { -36.0f, -29.52f },
        { -764.6f, -32.112f }, // digital silence counts as the floor
        { std::numeric_limits<float>::quiet_NaN(), -33.6672f },
        { 12.0f, 0.0f },     // above the range: the meter's top
    };

    for (const auto& s : steps)
    {
        processor.outputPeakDb.store (s.peak);
        access.tick();
        EXPECT_NEAR (access.trimMeter(), s.shown, 1.0e-4f) << "peak " << s.peak;
    }
}

TEST_F (EditorTest, GainReductionShowsAtOnceAndRecoversFortyPercentPerTick)
{
    // Heavy compression on a loud signal, then none: the meter follows the processor's values.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto run = [&] (float level, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    block.setSample (c, i, level * std::sin (0.05f * (float) (b * 512 + i)));
            processor.processBlock (block, midi);
        }
    };

    setParameter ("COMP", -36.0f);
    run (0.9f, 40);
    const float reduction = processor.getGainReductionDb();
    ASSERT_LT (reduction, -3.0f) << "the compressor reduces the loud signal";

    access.tick();
    EXPECT_EQ (access.compMeter(), juce::jmax (-36.0f, reduction)) << "more reduction shows at once";

    setParameter ("COMP", 0.0f);
    run (0.9f, 40);
    const float recovered = processor.getGainReductionDb();
    ASSERT_GT (recovered, reduction / 4.0f);

    float expected = access.compMeter();
    for (int i = 0; i < 4; ++i)
    {
        expected = stepTowards (expected, recovered, 0.4f, 1.0f);
        access.tick();
        EXPECT_FLOAT_EQ (access.compMeter(), expected) << "tick " << i;
    }

    processor.releaseResources();
}

TEST_F (EditorTest, BypassEmptiesBothMetersWithinOneTick)
{
    processor.outputPeakDb.store (-3.0f);
    access.tick();
    ASSERT_FLOAT_EQ (access.trimMeter(), -3.0f);

    setParameter ("BYPASS", 1.0f);
    ASSERT_TRUE (access.bypassButton().getToggleState());
    access.tick();
    EXPECT_EQ (access.compMeter(), 0.0f);
    EXPECT_EQ (access.trimMeter(), -36.0f);

    // Off again: the peak shows at once.
    setParameter ("BYPASS", 0.0f);
    access.tick();
    EXPECT_FLOAT_EQ (access.trimMeter(), -3.0f);
}

// The meters' only contact with the audio thread: two values it stores while the editor's timer
// reads them (run under ThreadSanitizer too, as editor_tests_threads).
TEST_F (EditorTest, MetersTickWhileAnotherThreadProcessesAudio)
{
    setParameter ("COMP", -30.0f);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::thread audio ([this, &stop]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        for (int n = 0; ! stop.load(); ++n)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    block.setSample (c, i, 0.8f * std::sin (0.03f * (float) (n * 256 + i)));
            processor.processBlock (block, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // The editor's timer reads the meters 30 times a second: about a dozen ticks beside the
    // audio thread, then, on a loaded machine whose timer lagged, more until both meters show
    // the audio (or ten seconds of the loop have passed).
    pump (400);
    const auto metersShowTheAudio = [this] { return access.compMeter() < -1.0f && access.trimMeter() > -20.0f; };
    for (int pumped = 0; ! metersShowTheAudio() && pumped < 10000; pumped += 20)
        pump (20);

    stop = true;
    audio.join();

    EXPECT_LT (access.compMeter(), -1.0f) << "the gain reduction reached the meter";
    EXPECT_GT (access.trimMeter(), -20.0f) << "the output level reached the meter";
    processor.releaseResources();
}

TEST_F (EditorTest, NoticeCoversTheEditorOnlyAboveTheHighestRate)
{
    const struct
    {
        double rate;
        bool shown;
    } cases[] = { { 48000.0, false }, { 768000.0, true }, { 384000.0, false }, { 705600.0, true }, { 44100.0, false } };

    for (const auto& c : cases)
    {
        processor.prepareToPlay (c.rate, 256);
        pump (30);
        EXPECT_EQ (access.sampleRateNotice().isVisible(), c.shown) << "prepared at " << c.rate << " Hz";
        processor.releaseResources();
    }

    // An editor opened while the rate is too high shows the notice from the start.
    processor.prepareToPlay (768000.0, 256);
    pump (30);
    std::unique_ptr<DrellinAudioProcessorEditor> another (dynamic_cast<DrellinAudioProcessorEditor*> (processor.createEditor()));
    EXPECT_TRUE (DrellinEditorTestAccess (*another).sampleRateNotice().isVisible());
    EXPECT_EQ (DrellinEditorTestAccess (*another).sampleRateNotice().getBounds(), juce::Rectangle<int> (0, 0, 240, 352));
}

TEST_F (EditorTest, ClosingTheEditorClosesItsAboutBox)
{
    auto* cog = access.cog();
    ASSERT_NE (cog, nullptr);

    cog->showAbout();
    cog->showAbout();
    pump (20);
    ASSERT_EQ (kit_test::visibleAlertBoxes().size(), 1u);

    editor.reset();
    pump (20);
    EXPECT_TRUE (kit_test::visibleAlertBoxes().empty());
}

TEST_F (EditorTest, PaintsItsBackgroundSeparatorsAndBottomBand)
{
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    const struct
    {
        const char* where;
        int x, y;
        juce::uint32 argb;
    } cases[] = {
        { "background", 5, 5, 0xff111111 },
        // The faint band (white at alpha 3/255) lies over both grey lines and the background.
        { "upper separator", 5, 302, 0xff6f6f6f },
        { "lower separator", 5, 351, 0xff6f6f6f },
        { "band above the boxes", 5, 310, 0xff131313 },
        { "above the band", 5, 301, 0xff111111 },
        { "footer", 120, 365, 0xff191919 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (image.getPixelAt (c.x, c.y).getARGB(), c.argb) << c.where << " at " << c.x << ", " << c.y;
}
} // namespace
