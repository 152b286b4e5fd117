// State blobs through the plug-in's own VST3 state interface, as a host hands a project's
// state back: the plug-in module built in this tree, loaded once through JUCE's VST3 hosting,
// reads the bytes unchanged as the stream of its IComponent::setState; then its controller is
// told (IEditController::setComponentState) and the host re-reads every parameter. Afterwards
// every parameter the host sees is a finite value inside 0..1, the latency is the one the
// instance reported before, a short render keeps finite input finite and stays inside its
// blocks, and what IComponent::getState then writes restores to the same bytes.
//
// The same bytes then drive audio through two more instances of the module, twins that are
// given the same state, the same blocks and the same calls: block lengths from none to four
// times the prepared maximum, the host's ordinary and bypassed processing calls, and samples
// that include NaN, infinities and denormals. One twin gets the samples as they are, the other
// with every non-finite sample replaced by silence. Both must write only inside their blocks,
// every output sample must be finite, and the two outputs must be the same to the bit.
//
// DRELLIN_WRITE_HOSTED_CORPUS=<folder> writes the seed corpus (states saved through
// IComponent::getState by the hosted instance, a truncated one, an empty one) and exits:
//
//     DRELLIN_WRITE_HOSTED_CORPUS=tests/fuzz/corpus/hosted_state build-fuzz/tests/fuzz/fuzz_hosted_state

#include "FuzzSupport.h"

#include "PluginHost.h"
#include "kvl/processor/Vst3StateTrailer.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 64;
constexpr int numParameters = 5;

// Blocks of audio may be up to this many times the prepared maximum, and one input drives at
// most this many samples, so that an input stays quick.
constexpr int oversizeFactor = 4;
constexpr int maxSamplesPerInput = 4096;

PluginHost* host = nullptr;
juce::MemoryBlock defaultState;
Steinberg::int32 preparedLatency = 0;

/** One of the two audio twins: an instance and the guarded channel buffers it is handed. */
struct AudioTwin
{
    AudioTwin()
        : host (juce::File (DRELLIN_VST3_BUNDLE)),
          buffer (2, oversizeFactor * blockSize)
    {
        fuzz::require (host.isLoaded(), "the audio twin loads");
        host.prepare (sampleRate, blockSize);
    }

    PluginHost host;
    GuardedBuffer buffer;
};

AudioTwin* asGiven = nullptr;  // gets the samples as they are
AudioTwin* silenced = nullptr; // gets silence for every non-finite sample

/** What the plug-in's component writes into a host's memory stream. */
juce::MemoryBlock componentState()
{
    Steinberg::MemoryStream stream;
    fuzz::require (host->getComponent()->getState (&stream) == Steinberg::kResultOk, "getState succeeds");
    return { stream.getData(), static_cast<size_t> (stream.getSize()) };
}

/** Hands the bytes to the component and then to the controller, as JUCE's hosting restores a
    project: IComponent::setState reads exactly these bytes from a memory stream. No message
    loop runs here, so nothing of the host's own waits between restores. */
void restore (PluginHost& target, const juce::MemoryBlock& bytes)
{
    const auto state = PluginHost::hostStateFor (bytes);
    target.getInstance().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

void restore (const juce::MemoryBlock& bytes)
{
    restore (*host, bytes);
}

Steinberg::int32 latency()
{
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    fuzz::require (host->getComponent()->queryInterface (Steinberg::Vst::IAudioProcessor::iid,
                                                         reinterpret_cast<void**> (&processor)) == Steinberg::kResultOk
                       && processor != nullptr,
                   "the component is an audio processor");
    const auto samples = processor->getLatencySamples();
    processor->release();
    return samples;
}

/** Whether the blob ends in the VST3 client's trailer (8 zero bytes, the size of its private
    data as 8 bytes, the mark "JUCEPrivateData") with a size field that names more than the blob
    holds: the client refuses such a state whole (kvl::vst3StateTrailerFits). */
bool hasTrailerThatDoesNotFit (const uint8_t* data, size_t size)
{
    constexpr char mark[] = "JUCEPrivateData";
    constexpr size_t markSize = sizeof (mark) - 1;

    if (size < markSize + 8 || std::memcmp (data + size - markSize, mark, markSize) != 0)
        return false;

    uint64_t privateSize = 0;
    std::memcpy (&privateSize, data + size - markSize - 8, 8);
    return ! kvl::vst3StateTrailerFits (size, juce::ByteOrder::swapIfBigEndian (privateSize));
}

juce::AudioBuffer<float> testSignal()
{
    juce::AudioBuffer<float> buffer (2, 4 * blockSize);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (i + c)));

    return buffer;
}

void requireSoundInstance()
{
    const auto& parameters = host->getInstance().getParameters();
    fuzz::require (parameters.size() == numParameters, "the host sees every parameter");

    for (auto* parameter : parameters)
    {
        const float value = parameter->getValue();
        fuzz::require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter finite and in 0..1");
        fuzz::require (parameter->getCurrentValueAsText().isNotEmpty(), "parameter shows a text");
    }

    fuzz::require (latency() == preparedLatency, "the latency stays the prepared one");

    static const auto input = testSignal();
    const auto guardViolations = host->getGuardViolations();
    const auto output = host->render (input, blockSize);
    fuzz::require (host->getGuardViolations() == guardViolations, "the plug-in writes only inside its blocks");

    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            fuzz::require (std::isfinite (output.getSample (c, i)), "finite output");
}

void writeFile (const juce::File& folder, const char* name, const juce::MemoryBlock& bytes)
{
    const auto file = folder.getChildFile (name);
    // (JUCE deletes a file that is to hold no bytes.)
    const bool written = bytes.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                         : file.replaceWithData (bytes.getData(), bytes.getSize());
    fuzz::require (written, "seed written");
}

float nanWithPayload()
{
    const uint32_t bits = 0x7fc12345u;
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** A sample from the fuzz data: mostly a plain level within about ±128, and for a few of the
    leading byte's values one of the samples that bad audio brings. */
float nextSample (FuzzedDataProvider& provider)
{
    switch (provider.ConsumeIntegral<uint8_t>())
    {
        case 0xf9: return std::numeric_limits<float>::denorm_min();
        case 0xfa: return std::numeric_limits<float>::quiet_NaN();
        case 0xfb: return -std::numeric_limits<float>::quiet_NaN();
        case 0xfc: return std::numeric_limits<float>::signaling_NaN();
        case 0xfd: return nanWithPayload();
        case 0xfe: return std::numeric_limits<float>::infinity();
        case 0xff: return -std::numeric_limits<float>::infinity();
        default:   return static_cast<float> (provider.ConsumeIntegral<int16_t>()) / 256.0f;
    }
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;

    return true;
}

/** Audio from the fuzz data through both twins, which have restored the input's state. */
void runAudio (const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider (data, size);
    juce::MidiBuffer midi;

    for (int total = 0; provider.remaining_bytes() > 0 && total < maxSamplesPerInput;)
    {
        const int length = provider.ConsumeIntegralInRange<int> (0, oversizeFactor * blockSize);
        const bool bypassedCall = provider.ConsumeBool();

        auto given = asGiven->buffer.block (length);
        auto clean = silenced->buffer.block (length);

        for (int c = 0; c < given.getNumChannels(); ++c)
        {
            for (int i = 0; i < length; ++i)
            {
                const float sample = nextSample (provider);
                given.setSample (c, i, sample);
                clean.setSample (c, i, std::isfinite (sample) ? sample : 0.0f);
            }
        }

        for (auto* twin : { asGiven, silenced })
        {
            auto& instance = twin->host.getInstance();
            auto& block = twin == asGiven ? given : clean;
            midi.clear();

            if (bypassedCall)
                instance.processBlockBypassed (block, midi);
            else
                instance.processBlock (block, midi);

            fuzz::require (twin->buffer.guardsIntact(), "the plug-in writes only inside its blocks of audio");
        }

        for (int c = 0; c < given.getNumChannels(); ++c)
            for (int i = 0; i < length; ++i)
                fuzz::require (std::isfinite (given.getSample (c, i)), "finite output for any input");

        fuzz::require (sameBits (given, clean), "non-finite input sounds exactly like silence");
        total += length;
    }
}

/** The seed corpus: states the hosted instance saves, a truncated one and an empty one. */
void writeCorpus (const juce::File& folder)
{
    fuzz::require (folder.createDirectory().wasOk(), "corpus folder");
    writeFile (folder, "default-state", defaultState);

    const char* const edits[][2] = { { "COMP", "-12.3" }, { "TRIM", "-4.5" }, { "HFSENS", "33.3" }, { "MIX", "62.5" } };

    for (const auto& edit : edits)
        fuzz::require (host->setParameterText (edit[0], edit[1]), "parameter edited");

    // The host's parameter changes reach the plug-in with the next block.
    host->render (testSignal(), blockSize);
    const auto edited = componentState();
    writeFile (folder, "edited-state", edited);
    writeFile (folder, "edited-state-truncated", { edited.getData(), edited.getSize() / 2 });

    fuzz::require (host->setParameterText ("BYPASS", "1"), "bypass edited");
    host->render (testSignal(), blockSize);
    writeFile (folder, "edited-state-bypassed", componentState());

    writeFile (folder, "empty", {});
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();

    host = new PluginHost (juce::File (DRELLIN_VST3_BUNDLE));
    fuzz::require (host->isLoaded() && host->getComponent() != nullptr, "the plug-in loads");
    host->prepare (sampleRate, blockSize);
    preparedLatency = latency();
    defaultState = componentState();
    asGiven = new AudioTwin();
    silenced = new AudioTwin();

    const auto corpus = juce::SystemStats::getEnvironmentVariable ("DRELLIN_WRITE_HOSTED_CORPUS", {});

    if (corpus.isNotEmpty())
    {
        writeCorpus (juce::File::getCurrentWorkingDirectory().getChildFile (corpus));
        std::_Exit (0);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return -1;

    // Every input starts from the defaults, so that it alone decides what the instance holds.
    restore (defaultState);

    restore ({ data, size });
    requireSoundInstance();

    if (hasTrailerThatDoesNotFit (data, size))
        fuzz::require (componentState() == defaultState, "a state whose trailer does not fit is refused");

    // Whatever the instance now holds, its own save restores to the same bytes.
    const auto saved = componentState();
    fuzz::require (saved.getSize() > 0, "the component writes a state");
    restore (saved);
    fuzz::require (componentState() == saved, "the own save restores the same state");
    requireSoundInstance();

    // The twins go through the same calls, so that only the non-finite samples tell them apart.
    for (auto* twin : { asGiven, silenced })
    {
        restore (twin->host, defaultState);
        restore (twin->host, { data, size });
    }

    runAudio (data, size);
    return 0;
}
