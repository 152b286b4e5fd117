#include "SettingsTestSupport.h"

#include "kvl/gui/GlobalPropertiesFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>

using kvl::GlobalPropertiesFile;
using namespace kvl::test;

namespace
{
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// A lock name of this test run's own, for the cases that hold the lock from another process
// for a while: other test binaries running at the same time use the real one.
juce::String privateLockName()
{
    return "DrellinSettingsTest" + juce::String ((int) ::getpid());
}

// Waits for a file that another process creates.
bool waitForFile (const juce::File& file, int timeoutMs)
{
    for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
         juce::Time::getMillisecondCounter() < end;
         juce::Thread::sleep (2))
    {
        if (file.exists())
            return true;
    }

    return file.exists();
}

// For a while, takes the settings, sets the key to a counter and lets them go again, with short
// pauses; returns how often the settings came from the file (and so were written back).
int readAndWriteRepeatedly (const juce::String& key, int durationMs)
{
    int fromFile = 0, i = 0;

    for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) durationMs;
         juce::Time::getMillisecondCounter() < end;
         ++i)
    {
        {
            const auto settings = GlobalPropertiesFile::getShared();
            fromFile += settings->persistent ? 1 : 0;
            settings->propertiesFile.setValue (key, i);
        }

        juce::Thread::sleep (2);
    }

    return fromFile;
}

void expectChildSucceeded (juce::ChildProcess& child, int timeoutMs)
{
    ASSERT_TRUE (child.waitForProcessToFinish (timeoutMs));
    const auto output = child.readAllProcessOutput();
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
} // namespace

TEST (GlobalPropertiesFile, OneObjectPerProcessWrittenInTheBinaryFormatWhenTheLastHolderLetsGo)
{
    TemporaryHome home;
    const auto file = GlobalPropertiesFile::getDefaultFile();
    EXPECT_EQ (file, home.getFolder().getChildFile (".config/Kalvex Audio/Drellin/properties.bin"));

    auto first = GlobalPropertiesFile::getShared();
    auto second = GlobalPropertiesFile::getShared();
    ASSERT_EQ (first.get(), second.get());
    EXPECT_TRUE (first->persistent);
    EXPECT_FALSE (first->propertiesFile.containsKey ("GlobalScaleFactor"));

    first->propertiesFile.setValue ("GlobalScaleFactor", 1.25);
    first->propertiesFile.setValue ("LatestCheckedVersion", "1.0.2");
    first.reset();
    EXPECT_FALSE (file.exists()) << "written while a holder still has it";

    second.reset();
    ASSERT_TRUE (file.existsAsFile());
    const auto data = contentOf (file);
    ASSERT_GE (data.getSize(), 4u);
    EXPECT_EQ (std::memcmp (data.getData(), "PROP", 4), 0) << "not the framework's binary format";

    const auto again = GlobalPropertiesFile::getShared();
    EXPECT_TRUE (again->persistent);
    EXPECT_DOUBLE_EQ (again->propertiesFile.getDoubleValue ("GlobalScaleFactor"), 1.25);
    EXPECT_EQ (again->propertiesFile.getValue ("LatestCheckedVersion"), "1.0.2");
    EXPECT_FALSE (again->propertiesFile.containsKey ("globalscalefactor")) << "keys are case-sensitive";
}

TEST (GlobalPropertiesFile, AFileThatCannotBeReadGivesDefaultsAndIsLeftAsItIs)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        bool readable; // read and written back like a file of the plug-in's own
    };

    const auto writeValidFile = [] (const juce::File& file)
    {
        GlobalPropertiesFile::SharedInternal settings (file, privateLockName());
        settings.propertiesFile.setValue ("LatestCheckedVersion", "1.0.3");
        settings.propertiesFile.setValue ("GlobalScaleFactor", 1.5);
    };

    const auto writeBytes = [] (const char* bytes, size_t size)
    {
        return [bytes, size] (const juce::File& file) { file.replaceWithData (bytes, size); };
    };

    const Case cases[] = {
        { "corrupt", writeBytes ("this is no settings file\x01\x02\x03", 27), false },
        { "truncated",
          [&] (const juce::File& file)
          {
              writeValidFile (file);
              const auto data = contentOf (file);
              file.replaceWithData (data.getData(), data.getSize() - 3);
          },
          false },
        { "bytes after the entries",
          [&] (const juce::File& file)
          {
              writeValidFile (file);
              file.appendText ("more");
          },
          false },
        { "more entries announced than present", writeBytes ("PROP\x05\x00\x00\x00key\0value\0", 18), false },
        { "negative number of entries", writeBytes ("PROP\xff\xff\xff\xff", 8), false },
        { "only the magic number", writeBytes ("PROP", 4), false },
        // Would be written back with the key's end lost and the next text run into it.
        { "a key that is not UTF-8", writeBytes ("PROP\x01\x00\x00\x00LatestVersionCheckD\x9f\x80\0" "17\0", 30), false },
        { "a value that is not UTF-8", writeBytes ("PROP\x01\x00\x00\x00key\0\xb1" "2\0", 15), false },
        { "far too large",
          [] (const juce::File& file)
          {
              juce::MemoryOutputStream data;
              data.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
              data.writeInt (1);
              data.writeString ("GlobalScaleFactor");
              data.writeString (juce::String::repeatedString ("1", 2 << 20));
              file.replaceWithData (data.getData(), data.getDataSize());
          },
          false },
        { "a folder in its place", [] (const juce::File& file) { file.createDirectory(); }, false },
        { "not readable",
          [&] (const juce::File& file)
          {
              writeValidFile (file);
              ::chmod (file.getFullPathName().toRawUTF8(), 0);
          },
          false },
        { "empty", writeBytes ("", 0), true },
        { "none", [] (const juce::File&) {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        const auto file = GlobalPropertiesFile::getDefaultFile();
        file.getParentDirectory().createDirectory();
        c.make (file);

        if (c.name == std::string ("not readable") && ::access (file.getFullPathName().toRawUTF8(), R_OK) == 0)
            continue; // run as root: every file is readable

        const auto before = contentOf (file);

        {
            const auto settings = GlobalPropertiesFile::getShared();
            EXPECT_EQ (settings->persistent, c.readable);
            EXPECT_TRUE (settings->propertiesFile.getAllProperties().getAllKeys().isEmpty());
            EXPECT_EQ (settings->propertiesFile.getValue ("LatestCheckedVersion", "1.0.1"), "1.0.1");

            settings->propertiesFile.setValue ("GlobalScaleFactor", 0.75);
            EXPECT_DOUBLE_EQ (settings->propertiesFile.getDoubleValue ("GlobalScaleFactor"), 0.75)
                << "the settings live in memory even when they are not written";
        }

        if (c.readable)
        {
            const auto reread = GlobalPropertiesFile::getShared();
            EXPECT_DOUBLE_EQ (reread->propertiesFile.getDoubleValue ("GlobalScaleFactor"), 0.75);
        }
        else if (c.name == std::string ("a folder in its place"))
        {
            EXPECT_TRUE (file.isDirectory());
            EXPECT_EQ (file.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        }
        else
        {
            ::chmod (file.getFullPathName().toRawUTF8(), 0600);
            EXPECT_EQ (contentOf (file), before) << "the file was overwritten";
        }
    }
}

// Another process holds the lock: the settings come without waiting longer than the bound,
// start empty and are not written; once the lock is free the file reads as before.
TEST (GlobalPropertiesFile, ALockHeldByAnotherProcessIsWaitedForBoundedAndNothingIsWritten)
{
    TemporaryHome home;
    const auto file = GlobalPropertiesFile::getDefaultFile();
    const auto lockName = privateLockName();

    {
        GlobalPropertiesFile::SharedInternal settings (file, lockName);
        settings.propertiesFile.setValue ("GlobalScaleFactor", 1.5);
    }
    const auto before = contentOf (file);

    const auto signals = home.getFolder().getChildFile ("signals");
    signals.createDirectory();
    const ScopedEnvironmentVariable lockVariable ("DRELLIN_TEST_LOCK_NAME", lockName);
    const ScopedEnvironmentVariable signalVariable ("DRELLIN_TEST_SIGNALS", signals.getFullPathName());
    const auto holder = startTestProcess ("SettingsChildProcess.DISABLED_HoldLock");
    ASSERT_NE (holder, nullptr);
    ASSERT_TRUE (waitForFile (signals.getChildFile ("held"), 10000));

    {
        const auto start = std::chrono::steady_clock::now();
        GlobalPropertiesFile::SharedInternal settings (file, lockName);
        const auto waited = std::chrono::steady_clock::now() - start;

        EXPECT_GE (waited, std::chrono::milliseconds (GlobalPropertiesFile::lockTimeoutMs - 20));
        EXPECT_LT (waited, std::chrono::milliseconds (GlobalPropertiesFile::lockTimeoutMs + 1800));
        EXPECT_FALSE (settings.persistent);
        EXPECT_FALSE (settings.propertiesFile.containsKey ("GlobalScaleFactor"));
        settings.propertiesFile.setValue ("GlobalScaleFactor", 0.5);
    }
    EXPECT_EQ (contentOf (file), before);

    signals.getChildFile ("release").create();
    expectChildSucceeded (*holder, 10000);

    GlobalPropertiesFile::SharedInternal settings (file, lockName);
    EXPECT_TRUE (settings.persistent);
    EXPECT_DOUBLE_EQ (settings.propertiesFile.getDoubleValue ("GlobalScaleFactor"), 1.5);
}

// Two processes read and write the one file over and over at the same time, a few
// milliseconds apart (as editors open and close): what one wrote the other reads, and the file
// stays complete. Each holds its own copy from reading to writing, so the one that writes last
// decides. (A process may now and then miss the lock within its bound, the framework polling
// for it every 10 ms; its settings then stay in memory, which is no failure here.)
TEST (GlobalPropertiesFile, TwoProcessesShareTheFileUnderTheLock)
{
    TemporaryHome home;
    const ScopedEnvironmentVariable keyVariable ("DRELLIN_TEST_KEY", "child");
    const ScopedEnvironmentVariable durationVariable ("DRELLIN_TEST_DURATION_MS", "800");
    const auto child = startTestProcess ("SettingsChildProcess.DISABLED_WriteRepeatedly");
    ASSERT_NE (child, nullptr);

    const auto sawChild = [] { return GlobalPropertiesFile::getShared()->propertiesFile.containsKey ("child"); };

    for (auto end = juce::Time::getMillisecondCounter() + 10000; ! sawChild(); juce::Thread::sleep (2))
        ASSERT_LT (juce::Time::getMillisecondCounter(), end) << "the other process never wrote";

    EXPECT_GT (readAndWriteRepeatedly ("parent", 300), 0);
    expectChildSucceeded (*child, 20000);

    const auto settings = GlobalPropertiesFile::getShared();
    ASSERT_TRUE (settings->persistent);
    EXPECT_TRUE (settings->propertiesFile.containsKey ("parent"));
    EXPECT_TRUE (settings->propertiesFile.containsKey ("child"));
}

// The other side of the two tests above, run in a second process of this binary.
TEST (SettingsChildProcess, DISABLED_HoldLock)
{
    const juce::File signals (juce::SystemStats::getEnvironmentVariable ("DRELLIN_TEST_SIGNALS", {}));
    juce::InterProcessLock lock (juce::SystemStats::getEnvironmentVariable ("DRELLIN_TEST_LOCK_NAME", {}));
    ASSERT_TRUE (lock.enter (5000));
    signals.getChildFile ("held").create();
    EXPECT_TRUE (waitForFile (signals.getChildFile ("release"), 10000));
    lock.exit();
}

TEST (SettingsChildProcess, DISABLED_WriteRepeatedly)
{
    const auto key = juce::SystemStats::getEnvironmentVariable ("DRELLIN_TEST_KEY", {});
    const auto duration = juce::SystemStats::getEnvironmentVariable ("DRELLIN_TEST_DURATION_MS", {}).getIntValue();
    EXPECT_GT (readAndWriteRepeatedly (key, duration), 0);
}
