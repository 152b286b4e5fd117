// The settings file: any bytes as properties.bin in a temporary home (the empty input stands
// for no file), read through the settings object as an editor does when it opens (the
// interface scale and the update checker's stored state, the checker never started), and
// written back when the last holder lets go.
//
// Nothing crashes or hangs. A file that the settings object does not take as its own is left
// byte for byte as it was. A file it takes is written back so that the next session takes it
// too and reads exactly the settings that were held when it was written.

#include "FuzzSupport.h"

#include "kvl/gui/GlobalPropertiesFile.h"
#include "kvl/gui/PersistentGlobalScaleFactor.h"
#include "kvl/gui/VersionChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using kvl::GlobalPropertiesFile;

juce::File settingsFile()
{
    static const auto file = GlobalPropertiesFile::getDefaultFile();
    return file;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// What an editor does with the settings between opening and closing.
void openAndCloseAnEditor()
{
    kvl::PersistentGlobalScaleFactor scale;
    const auto applied = juce::Desktop::getInstance().getGlobalScaleFactor();
    fuzz::require (applied >= kvl::PersistentGlobalScaleFactor::minimumScale
                       && applied <= kvl::PersistentGlobalScaleFactor::maximumScale,
                   "the scale applied from the settings is one the editor supports");

    // Its own checker, never started, on a closed loopback port: nothing is requested.
    kvl::VersionChecker checker (juce::URL ("http://127.0.0.1:9/latestversions/drellin"));
    const auto info = checker.getUpdateInfo();
    fuzz::require (! info.updateAvailable || info.latestVersion.containsOnly ("0123456789."),
                   "an update is only offered for a version number");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto home = fuzz::useTemporaryHome();
    fuzz::initialiseJuce();
    fuzz::require (settingsFile().isAChildOf (juce::File (home.string())), "the settings file lies in the temporary home");
    fuzz::require (settingsFile().getParentDirectory().createDirectory().wasOk(), "the settings folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = settingsFile();
    fuzz::require (size == 0 ? file.deleteFile() : file.replaceWithData (data, size), "the settings file is written");
    const auto before = contentOf (file);

    // Every input starts from the default scale, as a fresh process would.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

    bool persistent = false;
    juce::StringPairArray held;

    {
        const auto settings = GlobalPropertiesFile::getShared();
        persistent = settings->persistent;
        openAndCloseAnEditor();
        held = settings->propertiesFile.getAllProperties();
    }

    if (! persistent)
    {
        fuzz::require (size == 0 ? ! file.exists() : contentOf (file) == before, "a file not taken is left as it was");
        return 0;
    }

    // The next session: under a lock of its own, so that no other process holding the
    // settings lock at this moment can make it look unreadable.
    GlobalPropertiesFile::SharedInternal next (file, "DrellinFuzzSettingsNextSession");
    fuzz::require (next.persistent, "the file written back is taken by the next session");
    fuzz::require (next.propertiesFile.getAllProperties() == held, "the next session reads the settings that were held");
    return 0;
}
