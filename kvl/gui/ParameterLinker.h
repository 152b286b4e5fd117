#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace kvl
{
/** A button that moves several parameters together when dragged, each by the same amount
    of its normalised range, and sets them all to their defaults on a double-click or an Alt
    press.

    A plain press opens a change gesture on every linked parameter and the release ends
    exactly those gestures, whatever happened in between (a right button pressed during the
    drag stops the values moving but leaves the gestures to the release). The working values
    are never clamped: when the group runs past an end it is shifted back as a whole, so the
    distances between the linked values survive any drag; only the values sent are clamped.

    Vertical by default (upward movement raises the values), 0.004 of the range per pixel,
    0.2 of that while Shift, Ctrl or Alt is held. */
template <typename ButtonType>
class ParameterLinker : public ButtonType
{
public:
    ParameterLinker() : ButtonType (juce::String())
    {
        this->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    }

    ~ParameterLinker() override
    {
        // Destroyed in the middle of a drag (an editor closed under the pointer): the host
        // must not be left with gestures that nobody will end.
        endOpenGestures();
    }

    void setParameters (std::vector<juce::RangedAudioParameter*> newParameters)
    {
        parameters = std::move (newParameters);
        normalisedValues.assign (parameters.size(), 0.0);
    }

    const std::vector<juce::RangedAudioParameter*>& getParameters() const noexcept { return parameters; }

    void setForwardDragToButton (bool shouldForward) noexcept { forwardDragToButton = shouldForward; }
    void setHorizontalDrag (bool shouldBeHorizontal) noexcept { horizontalDrag = shouldBeHorizontal; }
    void setFineFactor (double newFineFactor) noexcept { fineFactor = newFineFactor; }
    void setSensitivity (double newSensitivity) noexcept { sensitivity = newSensitivity; }
    double getFineFactor() const noexcept { return fineFactor; }
    double getSensitivity() const noexcept { return sensitivity; }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (isRightButtonDown (e))
        {
            ignoreDrag = true;
            return;
        }

        if (e.mods.isAltDown())
        {
            mouseDoubleClick (e);
            ignoreDrag = true;
            return;
        }

        lastDragPosition = 0.0;
        e.source.enableUnboundedMouseMovement (true, false);

        // A press that somehow arrives while gestures are still open closes them first, so
        // that begins and ends always come in pairs.
        endOpenGestures();

        for (size_t i = 0; i < parameters.size(); ++i)
        {
            normalisedValues[i] = (double) parameters[i]->getValue();
            parameters[i]->beginChangeGesture();
        }

        gestureParameters = parameters;
        ButtonType::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (ignoreDrag)
            return;

        if (isRightButtonDown (e))
        {
            ignoreDrag = true;
            return;
        }

        const double position = horizontalDrag ? (double) e.getDistanceFromDragStartX()
                                               : -(double) e.getDistanceFromDragStartY();
        double delta = (position - lastDragPosition) * sensitivity;
        lastDragPosition = position;

        if (e.mods.testFlags (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                              | juce::ModifierKeys::altModifier))
            delta *= fineFactor;

        moveGroup (normalisedValues, delta);

        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost ((float) juce::jlimit (0.0, 1.0, normalisedValues[i]));

        if (forwardDragToButton)
            ButtonType::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (e.source.isUnboundedMouseMovementEnabled())
        {
            auto source = e.source; // a handle: moving the pointer needs a non-const one
            source.enableUnboundedMouseMovement (false, false);
            source.setScreenPosition (e.getMouseDownScreenPosition().toFloat());
        }

        endOpenGestures();
        ButtonType::mouseUp (e);
        ignoreDrag = false;
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        ButtonType::mouseDoubleClick (e);

        for (auto* parameter : parameters)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    }

    /** Adds delta to every working value, then shifts the group back as a whole when all of it
        lies past one end: the smallest becomes exactly 1, or the largest exactly 0. */
    static void moveGroup (std::vector<double>& values, double delta)
    {
        if (values.empty())
            return;

        for (auto& v : values)
            v += delta;

        const auto [lo, hi] = std::minmax_element (values.begin(), values.end());
        const double shift = *lo > 1.0 ? 1.0 - *lo : (*hi < 0.0 ? -*hi : 0.0);

        if (shift != 0.0)
            for (auto& v : values)
                v += shift;
    }

private:
    static bool isRightButtonDown (const juce::MouseEvent& e)
    {
        return e.mods.isRightButtonDown() || juce::ModifierKeys::currentModifiers.isRightButtonDown();
    }

    void endOpenGestures()
    {
        for (auto* parameter : gestureParameters)
            parameter->endChangeGesture();

        gestureParameters.clear();
    }

    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<double> normalisedValues;
    bool forwardDragToButton = false;
    bool horizontalDrag = false;
    bool ignoreDrag = false;
    double lastDragPosition = 0.0;
    double fineFactor = 0.2;
    double sensitivity = 0.004;

    // The parameters whose gestures the current press opened; the release ends exactly these.
    std::vector<juce::RangedAudioParameter*> gestureParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLinker)
};
} // namespace kvl
