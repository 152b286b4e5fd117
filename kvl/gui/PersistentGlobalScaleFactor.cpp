#include "PersistentGlobalScaleFactor.h"

#include "kvl/gui/SharedObjectHolder.h"
#include "kvl/processor/FloatComparison.h"
#include "kvl/processor/NumberText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace kvl
{
namespace
{
void setGlobalScale (float scale)
{
    // Leaves a scale that differs only by rounding as it is (newer framework versions do the
    // same), so that no window is laid out again for nothing.
    auto& desktop = juce::Desktop::getInstance();

    if (! approximatelyEqual (desktop.getGlobalScaleFactor(), scale))
        desktop.setGlobalScaleFactor (scale);
}

// The stored text read as the framework reads a double, but with the exponent read by
// readLeadingNumber: the framework's reader overflows an int on a long exponent (a settings
// file holding "1e7777777777" is undefined behaviour there), where readLeadingNumber saturates
// it to an infinity or zero. A text it finds no number in ("nan", "inf", words) goes to the
// framework's reader as before, which reads no exponent without a leading number.
double readStoredScale (const juce::String& text)
{
    if (const auto number = readLeadingNumber (text))
        return *number;

    return text.getDoubleValue();
}
} // namespace

PersistentGlobalScaleFactor::SharedInternal::SharedInternal()
    : settings (GlobalPropertiesFile::getShared())
{
    auto& properties = settings->propertiesFile;

    if (properties.containsKey (key))
        setGlobalScale (toApplicableScale (readStoredScale (properties.getValue (key))));
}

PersistentGlobalScaleFactor::SharedInternal::~SharedInternal()
{
    // A scale that is not a number (set elsewhere in the process) is not stored: it would
    // break every window of the next session.
    const auto scale = static_cast<double> (juce::Desktop::getInstance().getGlobalScaleFactor());

    if (std::isfinite (scale))
        settings->propertiesFile.setValue (key, scale);
}

PersistentGlobalScaleFactor::PersistentGlobalScaleFactor()
{
    static SharedObjectHolder<SharedInternal> holder;
    sharedInternal = holder.getOrCreate();
}

float PersistentGlobalScaleFactor::toApplicableScale (double storedValue)
{
    // Limited as a double, so that no value outside the float range is converted.
    if (! std::isfinite (storedValue))
        return static_cast<float> (defaultScale);

    return static_cast<float> (juce::jlimit (minimumScale, maximumScale, storedValue));
}
} // namespace kvl
