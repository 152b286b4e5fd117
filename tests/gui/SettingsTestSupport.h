#pragma once

#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kvl::test
{
/** A fresh, empty home folder for the life of the object (so the settings file lives in it,
    never in the real user's home), with the previous HOME put back afterwards. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;

        std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("drellin-home-XXXXXX")
                                  .getFullPathName()
                                  .toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("mkdtemp failed");

        folder = juce::File (pattern);
        ::setenv ("HOME", pattern.c_str(), 1);
    }

    ~TemporaryHome()
    {
        if (previousHome)
            ::setenv ("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv ("HOME");

        folder.deleteRecursively();
    }

    const juce::File& getFolder() const { return folder; }

private:
    std::optional<std::string> previousHome;
    juce::File folder;
};

/** Sets an environment variable for the life of the object (a child process inherits it),
    and puts back what it was. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* nameToSet, const juce::String& value)
        : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous)
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

/** Runs one disabled test of this binary in a second process, which inherits the environment
    (HOME included). */
inline std::unique_ptr<juce::ChildProcess> startTestProcess (const juce::String& testName)
{
    auto child = std::make_unique<juce::ChildProcess>();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::StringArray command { self.getFullPathName(), "--gtest_also_run_disabled_tests",
                                "--gtest_filter=" + testName };

    if (! child->start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return nullptr;

    return child;
}

/** Pumps the message loop for a while (testing_support::runMessageLoop). */
inline void pumpMessages (int milliseconds)
{
    testing_support::runMessageLoop (milliseconds);
}
} // namespace kvl::test
