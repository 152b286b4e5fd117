#pragma once

// The product editor opened on a processor of its own, with its members in reach of the tests.

#include "KitTestHelpers.h"
#include "PluginHost.h"

#include "plugin/DrellinAudioProcessor.h"
#include "plugin/editor/DrellinAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>

// Some tests open windows (the About box). Under Xvfb, with no window manager, JUCE's window
// set-up draws X errors that Xlib's default handler answers by ending the process: ignore
// them, as the test host does, before JUCE starts.
inline const bool xErrorsIgnored = (PluginHost::installXErrorHandler(), true);

struct DrellinEditorTestAccess
{
    explicit DrellinEditorTestAccess (DrellinAudioProcessorEditor& e) : editor (e) {}

    kvl::LinearMeterSlider& compSlider() { return editor.compSlider; }
    kvl::LinearMeterSlider& trimSlider() { return editor.trimSlider; }
    kvl::TextBoxSlider& hfSensSlider() { return editor.hfSensSlider; }
    kvl::TextBoxSlider& mixSlider() { return editor.mixSlider; }
    kvl::ParameterLinker<kvl::PathButton>& linkButton() { return editor.linkButton; }
    juce::Label& compLabel() { return editor.compLabel; }
    juce::Label& trimLabel() { return editor.trimLabel; }
    juce::Label& hfSensLabel() { return editor.hfSensLabel; }
    juce::Label& mixLabel() { return editor.mixLabel; }
    kvl::SliderMarks& compMarks() { return editor.compMarks; }
    kvl::SliderMarks& trimMarks() { return editor.trimMarks; }
    kvl::MainFooterPrefab& footer() { return editor.footer; }
    kvl::SampleRateSupportPrefab& sampleRateNotice() { return editor.sampleRateNotice; }
    juce::Button& bypassButton() { return editor.footer.getBypassButton(); }

    /** The footer's settings cog, found as a user finds it: by its accessible title. */
    kvl::MainCogMenuPrefab* cog()
    {
        for (auto* child : editor.footer.getChildren())
            if (child->getTitle() == "Main settings")
                return dynamic_cast<kvl::MainCogMenuPrefab*> (child);
        return nullptr;
    }

    float compMeter() const { return editor.compSlider.meter.getValue(); }
    float trimMeter() const { return editor.trimSlider.meter.getValue(); }
    void tick() { editor.timerCallback(); }

    DrellinAudioProcessorEditor& editor;
};

/** A processor and its editor, created as a host creates it. */
class EditorTest : public ::testing::Test
{
protected:
    EditorTest()
        : editor (dynamic_cast<DrellinAudioProcessorEditor*> (processor.createEditor())),
          access (*editor)
    {
    }

    ~EditorTest() override
    {
        editor.reset();
        kit_test::pump (5);
    }

    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    DrellinAudioProcessor processor;
    std::unique_ptr<DrellinAudioProcessorEditor> editor;
    DrellinEditorTestAccess access;
};
