#include "LoopbackOnly.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

namespace
{
// Keeps JUCE's message manager and singletons alive for the whole test run.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juceInit.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
};
} // namespace

int main(int argc, char** argv)
{
    if (! checkUpdateServerIsLoopback())
        return 1;

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment);
    return RUN_ALL_TESTS();
}
