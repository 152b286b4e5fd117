// Direct VST3 calls on the hosted plug-in that JUCE's hosting never makes: blocks longer than
// anything prepared, processing before or without a preparation, bus arrays left out, state
// streams that hand out a few bytes per read or never end, and set-ups that cannot be honoured.
// Whatever the host sends, the plug-in writes only inside the host's buffers, touches no input,
// gives finite output, and lets no exception out to the host.

#include "HostedDrellin.h"
#include "Vst3ProcessorCalls.h"

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <functional>

namespace
{
bool silent (const juce::AudioBuffer<float>& buffer, int channel)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (channel, i) != 0.0f)
            return false;

    return true;
}

using CallSetup = std::function<void (Vst3ProcessorCalls&)>;

/** Lowers the process's address-space limit to what it uses now plus some headroom, for the
    object's lifetime: an allocation beyond it fails as it does on a machine out of memory. */
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit (std::size_t headroomBytes)
    {
        getrlimit (RLIMIT_AS, &previous);
        std::size_t pages = 0;
        std::ifstream ("/proc/self/statm") >> pages;
        auto lowered = previous;
        lowered.rlim_cur = (rlim_t) (pages * (std::size_t) sysconf (_SC_PAGESIZE) + headroomBytes);
        applied = pages > 0 && lowered.rlim_cur < previous.rlim_cur && setrlimit (RLIMIT_AS, &lowered) == 0;
    }

    ~AddressSpaceLimit() { setrlimit (RLIMIT_AS, &previous); }

    bool isApplied() const noexcept { return applied; }

private:
    rlimit previous {};
    bool applied = false;
};

/** A host's usual order: set-up, buses, activation, processing. */
CallSetup preparedFor (int maxBlock)
{
    return [maxBlock] (Vst3ProcessorCalls& calls)
    {
        calls.setupProcessing (48000.0, maxBlock);
        calls.activateMainBuses();
        calls.setActive (true);
        calls.setProcessing (true);
    };
}

struct BlockCase
{
    const char* name;
    CallSetup setup;
    std::vector<int> blocks;
    /** The same audio through a well-behaved host: these block sizes after the same set-up;
        empty: the output must be silence. */
    std::vector<int> reference;
    Vst3ProcessorCalls::BlockShape shape {};
};
} // namespace

class HostedVst3Calls : public HostedDrellin
{
protected:
    struct Rendered
    {
        juce::AudioBuffer<float> output;
        int guardViolations = 0;
        int failedCalls = 0;
    };

    /** A fresh instance of the bundle, set up and fed by direct calls. */
    static Rendered renderFresh (const CallSetup& setup, const juce::AudioBuffer<float>& input,
                                 const std::vector<int>& blocks, Vst3ProcessorCalls::BlockShape shape = {})
    {
        auto plugin = loadAnother();
        EXPECT_TRUE (plugin->isLoaded());
        Vst3ProcessorCalls calls (plugin->getComponent());
        EXPECT_TRUE (calls.isValid());
        setup (calls);
        auto output = calls.render (input, blocks, shape);
        return { output, calls.getGuardViolations(), calls.getFailedCalls() };
    }

    /** A test signal, its two halves, and what a fresh instance prepared for blocks of 512
        makes of the whole: for a plug-in that must go on across a call as if it had not come. */
    struct HalvedSignal
    {
        juce::AudioBuffer<float> whole, firstHalf, secondHalf, reference;

        /** Two outputs, of the first half and of the second, one after the other. */
        juce::AudioBuffer<float> joined (const juce::AudioBuffer<float>& first, const juce::AudioBuffer<float>& second) const
        {
            juce::AudioBuffer<float> output (2, whole.getNumSamples());

            for (int c = 0; c < 2; ++c)
            {
                output.copyFrom (c, 0, first, c, 0, first.getNumSamples());
                output.copyFrom (c, first.getNumSamples(), second, c, 0, second.getNumSamples());
            }

            return output;
        }
    };

    static HalvedSignal halvedSignal()
    {
        HalvedSignal signal;
        signal.whole = testSignal (2, 16 * 512);
        const auto half = signal.whole.getNumSamples() / 2;
        signal.firstHalf.setSize (2, half);
        signal.secondHalf.setSize (2, half);

        for (int c = 0; c < 2; ++c)
        {
            signal.firstHalf.copyFrom (c, 0, signal.whole, c, 0, half);
            signal.secondHalf.copyFrom (c, 0, signal.whole, c, half, half);
        }

        signal.reference = renderFresh (preparedFor (512), signal.whole, { 512 }).output;
        EXPECT_GT (peak (signal.reference, 0), 0.05f);
        return signal;
    }
};

TEST_F (HostedVst3Calls, BlocksBeyondThePreparedSizeStayInsideTheHostBuffers)
{
    // Left: a test signal; right: digital silence, which must come out silent.
    auto input = testSignal (2, 50 * 4096);
    input.clear (1, 0, input.getNumSamples());

    const BlockCase cases[] = {
        { "4096-sample blocks after preparing for 512", preparedFor (512), { 4096 }, { 512 } },
        { "513-sample blocks after preparing for 512", preparedFor (512), { 513 }, { 512, 1 } },
        { "a set-up maximum of 0", preparedFor (0), { 64 }, {} },
        { "set up to 64 while active at 4096",
          [] (Vst3ProcessorCalls& calls)
          {
              preparedFor (4096) (calls);
              calls.setupProcessing (48000.0, 64);
          },
          { 4096 }, { 64 } },
        { "processing straight after loading, never activated",
          [] (Vst3ProcessorCalls& calls) { calls.activateMainBuses(); }, { 4096 }, {} },
        { "no input bus array", preparedFor (512), { 512 }, {}, { false, true } },
        { "no input bus array, blocks beyond the prepared size", preparedFor (512), { 700 }, {}, { false, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto rendered = renderFresh (c.setup, input, c.blocks, c.shape);

        EXPECT_EQ (rendered.guardViolations, 0);
        EXPECT_EQ (rendered.failedCalls, 0);
        EXPECT_TRUE (allFinite (rendered.output));
        EXPECT_TRUE (silent (rendered.output, 1)) << "peak " << peak (rendered.output, 1);

        if (c.reference.empty())
        {
            EXPECT_TRUE (silent (rendered.output, 0)) << "peak " << peak (rendered.output, 0);
        }
        else
        {
            const auto expected = renderFresh (c.setup, input, c.reference);
            EXPECT_GT (peak (expected.output, 0), 0.05f);
            EXPECT_TRUE (sameBits (rendered.output, expected.output));
        }
    }
}

TEST_F (HostedVst3Calls, AMissingOutputBusArrayIsNoOutput)
{
    const auto input = testSignal (2, 8 * 512);

    for (const int block : { 512, 2048 })
    {
        SCOPED_TRACE (block);
        const auto rendered = renderFresh (preparedFor (512), input, { block }, { true, false });

        EXPECT_EQ (rendered.guardViolations, 0);
        EXPECT_EQ (rendered.failedCalls, 0);
        EXPECT_TRUE (silent (rendered.output, 0) && silent (rendered.output, 1)) << "nothing to write into";
    }
}

TEST_F (HostedVst3Calls, StateFromAStreamThatHandsOutAFewBytesPerRead)
{
    const char* const edits[][2] = { { "COMP", "-12.3" }, { "TRIM", "-4.5" }, { "HFSENS", "33.3" }, { "MIX", "62.5" } };

    for (const auto& edit : edits)
        ASSERT_TRUE (host.setParameterText (edit[0], edit[1]));

    // The host's parameter changes reach the plug-in with the next block.
    host.render (testSignal (2, 64), 64);
    Vst3ProcessorCalls source (host.getComponent());
    const auto saved = source.getState();
    ASSERT_GT (saved.getSize(), 64u);

    for (const int bytesPerRead : { 3, 64 })
    {
        SCOPED_TRACE (bytesPerRead);
        auto plugin = loadAnother();
        Vst3ProcessorCalls calls (plugin->getComponent());
        const auto defaults = calls.getState();
        ASSERT_NE (defaults, saved);

        EXPECT_EQ (calls.setState (saved, bytesPerRead), Steinberg::kResultTrue);
        EXPECT_EQ (calls.getState(), saved);
        EXPECT_EQ (plugin->getComponentState(), saved);

        // The engine took the restored values: it sounds as an instance restored in one read.
        auto wholeRead = loadAnother();
        wholeRead->setComponentState (saved);
        const auto input = testSignal (2, 4096);
        plugin->prepare (48000.0, 512);
        wholeRead->prepare (48000.0, 512);
        const auto restoredOutput = plugin->render (input, 512);
        EXPECT_TRUE (sameBits (restoredOutput, wholeRead->render (input, 512)));
        auto defaultsHost = loadAnother();
        defaultsHost->prepare (48000.0, 512);
        EXPECT_FALSE (sameBits (restoredOutput, defaultsHost->render (input, 512))) << "the defaults sound different";

        // A stream that fails a read part of the way through: refused, the state kept.
        auto other = loadAnother();
        Vst3ProcessorCalls failing (other->getComponent());
        EXPECT_EQ (failing.setState (saved, bytesPerRead, (int) saved.getSize() / 2), Steinberg::kResultFalse);
        EXPECT_EQ (failing.getState(), defaults);
    }
}

TEST_F (HostedVst3Calls, AStateStreamWithoutASizeThatNeverEndsIsRefused)
{
   #if DRELLIN_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' allocator copies the growing 2 GiB on every step, and reports a failed allocation as a fault";
   #endif
    ASSERT_TRUE (host.setParameterText ("COMP", "-12.3"));
    host.render (testSignal (2, 64), 64);
    Vst3ProcessorCalls calls (host.getComponent());
    const auto before = calls.getState();
    ASSERT_GT (before.getSize(), 64u);

    {
        // Read up to the size that no state reaches (2 GiB), then refused. Under a limit of
        // 3 GiB more, so that a client reading on fails here instead of exhausting the machine.
        AddressSpaceLimit limit (std::size_t (3) << 30);

        if (! limit.isApplied())
            GTEST_SKIP() << "the address-space limit is already lower than the test needs";

        juce::int64 handedOut = 0;
        EXPECT_EQ (calls.setStateFromEndlessStream (&handedOut), Steinberg::kResultFalse);
        constexpr juce::int64 largestRead = 0x7fffffff;
        EXPECT_GE (handedOut, largestRead);
        EXPECT_LT (handedOut, largestRead + (1 << 20)) << "the stream was read on past the size no state reaches";
    }

    EXPECT_EQ (calls.getState(), before);

    {
        // Out of memory long before that size: refused all the same.
        AddressSpaceLimit limit (64 << 20);

        if (! limit.isApplied())
            GTEST_SKIP() << "the address-space limit is already lower than the test needs";

        EXPECT_EQ (calls.setStateFromEndlessStream(), Steinberg::kResultFalse);
    }

    EXPECT_EQ (calls.getState(), before);
}

TEST_F (HostedVst3Calls, SetUpsWithANegativeMaximumAreRefusedAndChangeNothing)
{
    const auto signal = halvedSignal();

    for (const int maximum : { -1, -512, INT_MIN })
    {
        for (const bool whilePrepared : { false, true })
        {
            SCOPED_TRACE (juce::String (maximum) + (whilePrepared ? ", while prepared and processing" : ", before any set-up"));
            auto plugin = loadAnother();
            Vst3ProcessorCalls calls (plugin->getComponent());
            ASSERT_TRUE (calls.isValid());
            juce::AudioBuffer<float> output;

            // The host survives the call, and the plug-in goes on as it was: prepared as before,
            // or ready for a normal set-up.
            if (whilePrepared)
            {
                preparedFor (512) (calls);
                const auto first = calls.render (signal.firstHalf, { 512 });
                EXPECT_EQ (calls.setupProcessing (48000.0, maximum), Steinberg::kResultFalse);
                output = signal.joined (first, calls.render (signal.secondHalf, { 512 }));
            }
            else
            {
                EXPECT_EQ (calls.setupProcessing (48000.0, maximum), Steinberg::kResultFalse);
                EXPECT_EQ (calls.setupProcessing (48000.0, 512), Steinberg::kResultTrue);
                calls.activateMainBuses();
                EXPECT_EQ (calls.setActive (true), Steinberg::kResultTrue);
                calls.setProcessing (true);
                output = calls.render (signal.whole, { 512 });
            }

            EXPECT_EQ (calls.getGuardViolations(), 0);
            EXPECT_EQ (calls.getFailedCalls(), 0);
            EXPECT_TRUE (sameBits (output, signal.reference));
        }
    }
}

TEST_F (HostedVst3Calls, SetUpsWhoseBuffersCannotBeAllocatedAreRefused)
{
   #if DRELLIN_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' allocator reserves its own address space and reports a failed allocation as a fault";
   #endif
    const auto signal = halvedSignal();
    constexpr std::size_t headroom = 64 << 20;

    {
        SCOPED_TRACE ("setupProcessing while prepared and processing: back to the previous set-up");
        auto plugin = loadAnother();
        Vst3ProcessorCalls calls (plugin->getComponent());
        preparedFor (512) (calls);
        const auto first = calls.render (signal.firstHalf, { 512 });

        {
            // Scratch buffers of 2^27 samples a channel: over a gigabyte.
            AddressSpaceLimit limit (headroom);
            if (! limit.isApplied())
                GTEST_SKIP() << "the address-space limit is already lower than the test needs";
            EXPECT_EQ (calls.setupProcessing (48000.0, 1 << 27), Steinberg::kResultFalse);
        }

        const auto output = signal.joined (first, calls.render (signal.secondHalf, { 512 }));

        EXPECT_EQ (calls.getGuardViolations(), 0);
        EXPECT_TRUE (sameBits (output, signal.reference));
    }

    {
        SCOPED_TRACE ("setActive whose preparation fails: silence until a set-up succeeds");
        auto plugin = loadAnother();
        Vst3ProcessorCalls calls (plugin->getComponent());
        // The client's scratch buffers fit; the processor's own buffers of 2^24 samples do not.
        EXPECT_EQ (calls.setupProcessing (48000.0, 1 << 24), Steinberg::kResultTrue);
        calls.activateMainBuses();

        {
            AddressSpaceLimit limit (headroom);
            if (! limit.isApplied())
                GTEST_SKIP() << "the address-space limit is already lower than the test needs";
            EXPECT_EQ (calls.setActive (true), Steinberg::kResultFalse);
        }

        calls.setProcessing (true);
        const auto silenced = calls.render (signal.firstHalf, { 512 });
        EXPECT_EQ (peak (silenced, 0), 0.0f);
        EXPECT_EQ (peak (silenced, 1), 0.0f);

        calls.setProcessing (false);
        EXPECT_EQ (calls.setupProcessing (48000.0, 512), Steinberg::kResultTrue);
        EXPECT_EQ (calls.setActive (true), Steinberg::kResultTrue);
        calls.setProcessing (true);
        const auto output = calls.render (signal.whole, { 512 });

        EXPECT_EQ (calls.getGuardViolations(), 0);
        EXPECT_EQ (calls.getFailedCalls(), 0);
        EXPECT_TRUE (sameBits (output, signal.reference));
    }
}
