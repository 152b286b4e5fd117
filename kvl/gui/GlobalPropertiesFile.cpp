#include "kvl/gui/GlobalPropertiesFile.h"

#include "kvl/gui/SharedObjectHolder.h"
#include "kvl/processor/ValueTreeStreamCheck.h"

#include <cstring>

namespace kvl
{
namespace
{
// The framework's binary properties format: the magic number, the number of entries, then
// each key and value as a zero-terminated UTF-8 text.
constexpr int binaryPropertiesMagic = (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');

// The settings take a few hundred bytes: a file far larger is none that the plug-in wrote.
constexpr juce::int64 maxFileBytes = 1 << 20;

// The framework reads as much of a damaged binary file as it can and calls that success; this
// accepts only a complete file in the binary format that the settings are written in: no file,
// an empty one, or the magic number and exactly the entries it announces, each a well-formed
// UTF-8 text, within a size that settings can have.
bool isMissingOrComplete (const juce::File& file)
{
    if (! file.exists() || (file.existsAsFile() && file.getSize() == 0))
        return true;

    juce::MemoryBlock data;

    if (! file.existsAsFile() || file.getSize() > maxFileBytes || ! file.loadFileAsData (data) || data.getSize() < 8)
        return false;

    juce::MemoryInputStream in (data, false);

    if (in.readInt() != binaryPropertiesMagic)
        return false;

    const auto entries = in.readInt();

    if (entries < 0)
        return false;

    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = data.getSize();
    size_t position = 8;

    for (int64_t text = 0; text < 2 * (int64_t) entries; ++text)
    {
        const auto* end = static_cast<const char*> (std::memchr (bytes + position, 0, size - position));

        // A text that is not well-formed UTF-8 would be written back malformed: the framework
        // measures it up to the first byte that decodes as a zero, and writes that many bytes.
        if (end == nullptr
            || ! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (bytes + position), (size_t) (end - bytes) - position))
            return false;

        position = (size_t) (end - bytes) + 1;
    }

    return position == size;
}

// Takes the lock for reading the file and keeps it only when the file can be read.
bool enterIfReadable (juce::InterProcessLock& lock, const juce::File& file)
{
    if (! lock.enter (GlobalPropertiesFile::lockTimeoutMs))
        return false;

    if (isMissingOrComplete (file))
        return true;

    lock.exit();
    return false;
}

juce::PropertiesFile::Options makeOptions (juce::InterProcessLock* lock)
{
    juce::PropertiesFile::Options options;
    options.applicationName = {};
    options.filenameSuffix = {};
    options.folderName = {};
    options.osxLibrarySubFolder = {};
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    options.processLock = lock;
    return options;
}
} // namespace

GlobalPropertiesFile::SharedInternal::SharedInternal()
    : SharedInternal (getDefaultFile(), lockName)
{
}

// Without the lock, or from a file that is damaged or unreadable, the settings start empty
// and stay in memory: reading a file that another process may be writing, or writing over one
// that could not be read, could lose the user's settings. With the lock, the framework reads
// the file (taking the lock again, which is re-entrant within the process).
GlobalPropertiesFile::SharedInternal::SharedInternal (const juce::File& file, const juce::String& name)
    : interProcessLock (name),
      persistent (enterIfReadable (interProcessLock, file)),
      propertiesFile (persistent ? file : juce::File(), makeOptions (persistent ? &interProcessLock : nullptr))
{
    if (persistent)
        interProcessLock.exit();
}

GlobalPropertiesFile::SharedInternal::~SharedInternal()
{
    if (persistent && propertiesFile.needsToBeSaved() && interProcessLock.enter (lockTimeoutMs))
    {
        propertiesFile.saveIfNeeded();
        interProcessLock.exit();
    }

    // Whatever could not be written stays unwritten: the framework would otherwise try again,
    // without the bound on the lock, when the file object goes.
    propertiesFile.setNeedsToBeSaved (false);
}

std::shared_ptr<GlobalPropertiesFile::SharedInternal> GlobalPropertiesFile::getShared()
{
    static SharedObjectHolder<SharedInternal> holder;
    return holder.getOrCreate();
}

juce::File GlobalPropertiesFile::getDefaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kalvex Audio/Drellin/properties.bin");
}
} // namespace kvl
