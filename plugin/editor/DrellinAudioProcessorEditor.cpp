#include "DrellinAudioProcessorEditor.h"

#include "kvl/gui/AddListenerAndUpdate.h"
#include "kvl/gui/MyColours.h"
#include "resources/DrellinResources.h"

#include <BuildIdentity.h>

#include <cmath>

namespace
{
constexpr int editorWidth = 240;
constexpr int editorHeight = 377;
constexpr int footerHeight = 25;
constexpr int sideMargin = 30;
constexpr int topMargin = 6;
constexpr int columnWidth = 72;
constexpr int labelRowHeight = 25;
constexpr int meterSliderHeight = 265;
constexpr int valueBoxRowHeight = 25;
constexpr int linkButtonSize = 45;
constexpr int linkButtonAreaHeight = 290;
constexpr int bottomBandHeight = 75;

const juce::Colour markColour (0x26ffffff);

std::vector<kvl::SliderMarks::Mark> scaleMarks()
{
    std::vector<kvl::SliderMarks::Mark> marks;

    for (float value = 0.0f; value >= -36.0f; value -= 6.0f)
        marks.push_back ({ value, juce::String (value), markColour });

    return marks;
}

// The bar meter inside a meter slider takes the slider's range, so that the bar's end and the
// thumb stand at the same height for the same value.
void matchMeterToSlider (kvl::LinearMeterSlider& meterSlider)
{
    auto& slider = meterSlider.slider;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, columnWidth, valueBoxRowHeight);

    meterSlider.meter.setRange (juce::NormalisableRange<float> ((float) slider.getMinimum(), (float) slider.getMaximum(), 0.0f,
                                                                (float) slider.getSkewFactor(), slider.isSymmetricSkew()));
    meterSlider.meter.setReference ((float) slider.getMinimum());
    meterSlider.meter.setOrientation (slider.isVertical() ? 0 : 1);
}
} // namespace

DrellinAudioProcessorEditor::DrellinAudioProcessorEditor (DrellinAudioProcessor& p)
    : kvl::MyAudioProcessorEditor (p, attachmentSet),
      footer (kvl::build::pluginName),
      sampleRateNotice (p.processorSpec, DrellinAudioProcessor::maximumSampleRate),
      attachmentSet (p.apvts, getEditorState()),
      audioProcessor (p)
{
    // Accessibility: the controls carry the names; labels and the link button stay silent.
    for (auto* component : std::initializer_list<juce::Component*> { &compLabel, &trimLabel, &hfSensLabel, &mixLabel, &linkButton })
        component->setAccessible (false);

    auto& bypassButton = footer.getBypassButton();
    compSlider.setExplicitFocusOrder (1);
    trimSlider.setExplicitFocusOrder (2);
    hfSensSlider.setExplicitFocusOrder (3);
    mixSlider.setExplicitFocusOrder (4);
    bypassButton.setExplicitFocusOrder (5);

    const auto bind = [this] (const juce::String& parameterId, auto& control)
    {
        auto* parameter = audioProcessor.apvts.getParameter (parameterId);
        jassert (parameter != nullptr);

        if (parameter == nullptr)
            return;

        if constexpr (std::is_base_of_v<juce::Slider, std::decay_t<decltype (control)>>)
            attachments.attachSlider (control, parameterId);
        else
            attachments.attachButton (control, parameterId);

        controlParameterIndices[&control] = parameter->getParameterIndex();
        control.setComponentID (parameterId);
        control.setName (parameter->getName (1024));
        control.setTitle (parameter->getName (1024));
        kvl::addListenerAndUpdate (control, nullptr);
    };

    bind ("COMP", compSlider.slider);
    bind ("TRIM", trimSlider.slider);
    bind ("HFSENS", hfSensSlider);
    bind ("MIX", mixSlider);
    bind ("BYPASS", bypassButton);

    linkButton.setPathFromSVG (DrellinResources::drag);
    for (auto id : { kvl::MyColourIds::Button::outlineOffColourId, kvl::MyColourIds::Button::outlineOnColourId,
                     kvl::MyColourIds::Button::outlineDownOverlayColourId, kvl::MyColourIds::Button::outlineOverOverlayColourId })
        linkButton.setColour (id, juce::Colours::transparentBlack);

    const auto setUpLabel = [] (juce::Label& label, const juce::String& text, juce::Component& target)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredBottom);
        label.attachToComponent (&target, false);
    };

    setUpLabel (compLabel, "Compress", compSlider);
    setUpLabel (trimLabel, "Trim", trimSlider);
    setUpLabel (hfSensLabel, "HF Sens", hfSensSlider);
    setUpLabel (mixLabel, "Mix", mixSlider);

    matchMeterToSlider (compSlider);
    matchMeterToSlider (trimSlider);

    // Gain reduction hangs from 0 dB; the output level rises from the bottom, in grey.
    compSlider.meter.setReference (0.0f);
    trimSlider.meter.setColour (kvl::LinearBarMeter::meterFillColourId, juce::Colours::grey);

    linkButton.setParameters ({ audioProcessor.apvts.getParameter ("COMP"), audioProcessor.apvts.getParameter ("TRIM") });

    compMarks.setMarks (&compSlider.slider, scaleMarks(), true, 11);
    trimMarks.setMarks (&trimSlider.slider, scaleMarks(), false, 11);

    // Painting order from the back: the marks show through the meter sliders' empty parts.
    for (auto* child : std::initializer_list<juce::Component*> { &footer, &compMarks, &trimMarks, &compSlider, &trimSlider,
                                                                 &hfSensSlider, &mixSlider, &linkButton,
                                                                 &compLabel, &trimLabel, &hfSensLabel, &mixLabel })
        addAndMakeVisible (child);

    // An attached label joins its target's parent as soon as the target is added; bring the
    // labels back to the front in their own order.
    for (auto* label : { &compLabel, &trimLabel, &hfSensLabel, &mixLabel })
        label->toFront (false);

    // The notice decides its own visibility from the sample rate.
    addChildComponent (sampleRateNotice);

    timerCallback();
    startTimerHz (30);

    setResizable (false, false);
    setSize (editorWidth, editorHeight);

    notifyCurrentSpec();
}

DrellinAudioProcessorEditor::~DrellinAudioProcessorEditor() = default;

void DrellinAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (kvl::MyColours::background);

    g.setColour (kvl::MyColours::grey);
    g.drawHorizontalLine (h - bottomBandHeight, 0.0f, (float) w);
    g.drawHorizontalLine (h - footerHeight - 1, 0.0f, (float) w);

    g.setColour (juce::Colours::white.withAlpha (0.01f));
    g.fillRect (0, h - bottomBandHeight, w, juce::jmin (h, bottomBandHeight));
}

void DrellinAudioProcessorEditor::resized()
{
    // The panel has one size. The framework's VST3 wrapper re-applies the editor's size after
    // each change of the host's scale, converted through the old scale and rounded up, one
    // pixel more every time: take the fixed size back, which lays the panel out again.
    if (getWidth() != editorWidth || getHeight() != editorHeight)
    {
        setSize (editorWidth, editorHeight);
        return;
    }

    const int w = getWidth();
    const int h = getHeight();

    const int f = juce::jmin (h, footerHeight);
    footer.setBounds (0, h - f, w, f);
    sampleRateNotice.setBounds (0, 0, w, h - f);

    const int iw = juce::jmax (0, w - 2 * sideMargin);
    const int ih = juce::jmax (0, h - f - 2 * topMargin);

    const int lw = juce::jmin (iw, columnWidth);
    const int rw = juce::jmin (iw - lw, columnWidth);
    const int xr = sideMargin + iw - rw;
    const int mw = iw - lw - rw;

    // The "Compress" and "Trim" labels place themselves in the top row, above their sliders.
    const int th = juce::jmin (ih, labelRowHeight);
    const int mh = juce::jmin (ih - th, meterSliderHeight);

    compSlider.setBounds (sideMargin, topMargin + th, lw, mh);
    trimSlider.setBounds (xr, topMargin + th, rw, mh);
    compMarks.setBounds (compSlider.getBounds());
    trimMarks.setBounds (trimSlider.getBounds());

    linkButton.setBounds (sideMargin + lw + (mw - linkButtonSize) / 2,
                          topMargin + (juce::jmin (ih, linkButtonAreaHeight) - linkButtonSize) / 2,
                          linkButtonSize, linkButtonSize);

    // The value boxes sit below a label row; their attached labels follow them there.
    const int rest = ih - th - mh;
    const int r1 = juce::jmin (rest, valueBoxRowHeight);
    const int r2 = juce::jmin (rest - r1, valueBoxRowHeight);
    const int y1 = topMargin + th + mh;

    hfSensSlider.setBounds (sideMargin, y1 + r1, lw, r2);
    mixSlider.setBounds (xr, y1 + r1, rw, r2);
}

void DrellinAudioProcessorEditor::timerCallback()
{
    const float floor = (float) trimSlider.slider.getMinimum();

    if (footer.getBypassButton().getToggleState())
    {
        compSlider.meter.setValue (0.0f);
        compSlider.repaint();
        trimSlider.meter.setValue (floor);
        trimSlider.repaint();
        return;
    }

    const float gainReduction = audioProcessor.getGainReductionDb();
    const float peak = audioProcessor.outputPeakDb.load (std::memory_order_relaxed);

    compSlider.meter.setValueSmoothed (gainReduction, 0.4f, 1.0f);
    compSlider.repaint();

    // Lifted to the floor first, so that silence (far below it) lets the bar fall smoothly.
    trimSlider.meter.setValueSmoothed (std::isnan (peak) ? floor : juce::jmax (floor, peak), 1.0f, 0.4f);
    trimSlider.repaint();
}
