#pragma once

#include "kvl/gui/GlobalPropertiesFile.h"

#include <memory>

namespace kvl
{
/** The per-user interface scale, shared by every editor of the process.

    Each editor holds one of these; they all share one SharedInternal. When the first editor
    of the process opens, the scale stored in the settings (key "GlobalScaleFactor") becomes the
    framework's global scale factor; when the last one closes, the global scale in force then
    is stored.
*/
class PersistentGlobalScaleFactor
{
public:
    struct SharedInternal
    {
        /** Takes the settings object and applies the stored scale, if there is one. */
        SharedInternal();
        /** Stores the global scale in force now into the settings object. */
        ~SharedInternal();

        std::shared_ptr<GlobalPropertiesFile::SharedInternal> settings;
        const juce::String key { "GlobalScaleFactor" };

        JUCE_DECLARE_NON_COPYABLE (SharedInternal)
    };

    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 2.0;
    static constexpr double defaultScale = 1.0;

    /** Holds the process's SharedInternal, making it (and so restoring the scale) if none lives. */
    PersistentGlobalScaleFactor();

    /** The scale that a stored value gives: limited to minimumScale to maximumScale, and the
        default for a value that is not a finite number. */
    static float toApplicableScale (double storedValue);

    /** The shared part this object holds. */
    const std::shared_ptr<SharedInternal>& getSharedInternal() const noexcept { return sharedInternal; }

private:
    std::shared_ptr<SharedInternal> sharedInternal;

    JUCE_DECLARE_NON_COPYABLE (PersistentGlobalScaleFactor)
};
} // namespace kvl
