#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace kvl
{
/** The per-user settings file that every plug-in instance in the process shares.

    One settings object lives per process while anyone holds it (`getShared`): it is read from
    disk when it is created and written back, whole, when its last holder lets go. Reads and
    writes take the inter-process lock "DrellinGlobalPropertiesFile", waiting for it at most
    `lockTimeoutMs`: settings that cannot be read under the lock, or that were read from a file
    that is damaged or unreadable, are kept in memory only and never written, so that a file
    the plug-in does not understand is never overwritten. */
class GlobalPropertiesFile
{
public:
    /** The settings object. Callers reach the settings through `propertiesFile`. */
    struct SharedInternal
    {
        /** The user's settings file ("Kalvex Audio/Drellin/properties.bin" in the user's
            application-data folder) under the lock "DrellinGlobalPropertiesFile". */
        SharedInternal();

        /** Another file under another lock name (for tests that must not meet the user's). */
        SharedInternal (const juce::File& file, const juce::String& lockName);

        /** Writes the settings if they changed and may be written. */
        ~SharedInternal();

        juce::InterProcessLock interProcessLock;

        /** True when the settings were read under the lock from a complete file (or there was
            no file, or an empty one): only then are they written back. Otherwise they start
            empty and live in memory only. */
        const bool persistent;

        juce::PropertiesFile propertiesFile;

        JUCE_DECLARE_NON_COPYABLE (SharedInternal)
    };

    /** The process's settings object: the one that lives, or a new one read from disk. */
    static std::shared_ptr<SharedInternal> getShared();

    /** The settings file of the current user. */
    static juce::File getDefaultFile();

    /** The name of the inter-process lock that guards the settings file. */
    static constexpr const char* lockName = "DrellinGlobalPropertiesFile";

    /** The longest wait for the inter-process lock, when the settings are read and written. */
    static constexpr int lockTimeoutMs = 200;

    GlobalPropertiesFile() = delete;
};
} // namespace kvl
