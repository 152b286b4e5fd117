/*
 * Calls a plug-in's component and audio processor directly and records how it behaves. The set-up
 * and activation calls pass straight through in whatever order the caller picks; render feeds
 * audio in blocks and adds to the counts of failed calls and guard violations, which run on over
 * the object's life. For state, the plug-in reads from a stream built on ReadOnlyStream, either
 * one that hands out small pieces and can fail or one that never runs out. The calls use both
 * interface pointers unchecked, so isValid must hold first.
 */
#include "Vst3ProcessorCalls.h"

#include "GuardedBuffer.h"

#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace
{
/** A stream that a host hands over to read a state from. It lives on the caller's stack, so
    reference counts are not needed, and it cannot be written. */
class ReadOnlyStream : public IBStream
{
public:
    virtual ~ReadOnlyStream() = default;

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // On a match the macro stores the pointer and returns from this method, so the lines after
        // it run only for an interface that is not offered.
        QUERY_INTERFACE (iid, obj, FUnknown::iid, IBStream)
        QUERY_INTERFACE (iid, obj, IBStream::iid, IBStream)
        *obj = nullptr;
        return kNoInterface;
    }

    // The count is constant and release never deletes, so a plug-in may use the stream only until
    // its setState returns.
    uint32 PLUGIN_API addRef() override  { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API write (void*, int32, int32* numBytesWritten) override
    {
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;

        return kResultFalse;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;

        return kResultTrue;
    }

protected:
    int64 position = 0;
};

/** A state stream as some hosts hand it over: it knows its size, but each read hands out a
    few bytes at most; it may fail a read part of the way through. */
class ShortReadStream : public ReadOnlyStream, public ISizeableStream
{
public:
    ShortReadStream (const juce::MemoryBlock& bytesIn, int bytesPerReadIn, int failAfterIn)
        : bytes (bytesIn), bytesPerRead (bytesPerReadIn), failAfter (failAfterIn) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // Only the size interface is answered here. FUnknown goes to the base class, so it always
        // resolves to the IBStream side; this class inherits FUnknown twice, and a direct cast to
        // it would be ambiguous.
        QUERY_INTERFACE (iid, obj, ISizeableStream::iid, ISizeableStream)
        return ReadOnlyStream::queryInterface (iid, obj);
    }

    // Both bases declare addRef and release. Without these overrides the ones from ISizeableStream
    // would stay pure virtual and the class could not be created.
    uint32 PLUGIN_API addRef() override  { return ReadOnlyStream::addRef(); }
    uint32 PLUGIN_API release() override { return ReadOnlyStream::release(); }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto size = (int64) bytes.getSize();
        // The smallest of the request, the limit per read and what is left. With 10 bytes and a
        // limit of 4, requests for 100 bytes yield 4, 4, 2 and then 0, still with kResultOk; a
        // negative request counts as 0.
        const auto n = (int32) std::min<int64> ({ (int64) std::max (0, numBytes), (int64) bytesPerRead, size - position });

        if (numBytesRead != nullptr)
            *numBytesRead = 0;

        // A read that would cross the limit is refused whole: with failAfter 6 and 4 bytes per
        // read, the first read succeeds and the second, which would end at 8, delivers nothing and
        // leaves the position at 4.
        if (failAfter >= 0 && position + n > failAfter)
            return kResultFalse;

        std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t) n);
        position += n;

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // Any mode other than set or current counts from the end. The target may be the end itself
        // but not beyond it, which keeps size - position in read from going negative.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.getSize();

        if (base + pos < 0 || base + pos > (int64) bytes.getSize())
            return kResultFalse;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    // Reports the full size even when failAfter will stop the reads earlier.
    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.getSize();
        return kResultTrue;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kNotImplemented; }

private:
    // Held by reference, so the block must outlive the stream.
    const juce::MemoryBlock& bytes;
    int bytesPerRead;
    int failAfter;
};

/** A state stream that knows no size and never ends: every read hands out what it asks for. */
class EndlessStream : public ReadOnlyStream
{
public:
    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = std::max (0, numBytes);
        std::memset (buffer, 0x5a, (size_t) n);
        position += n;
        // Counted apart from position, because a seek moves the position but must not change the
        // total handed out.
        handedOut += n;

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return kResultTrue;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // With no end to measure from, only absolute positions are accepted; seeks relative to the
        // current position are refused as well.
        if (mode != kIBSeekSet || pos < 0)
            return kResultFalse;

        position = pos;

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    int64 getBytesHandedOut() const noexcept { return handedOut; }

private:
    int64 handedOut = 0;
};

bool samplesEqual (const float* a, const float* b, int n)
{
    // Compares bytes, so a NaN equals itself and a flipped sign on a zero is noticed.
    return std::memcmp (a, b, sizeof (float) * (size_t) n) == 0;
}
} // namespace

Vst3ProcessorCalls::Vst3ProcessorCalls (Vst::IComponent* c) : component (c)
{
    // A successful query hands over a reference, which the destructor gives back. The component
    // gets no reference of its own here.
    if (component != nullptr
        && component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != kResultOk)
        processor = nullptr;
}

Vst3ProcessorCalls::~Vst3ProcessorCalls()
{
    // This calls into the plug-in, so the object has to go before the plug-in is unloaded.
    if (processor != nullptr)
        processor->release();
}

tresult Vst3ProcessorCalls::setupProcessing (double sampleRate, int maxSamplesPerBlock)
{
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, sampleRate };
    return processor->setupProcessing (setup);
}

tresult Vst3ProcessorCalls::setActive (bool active)          { return component->setActive (active); }
tresult Vst3ProcessorCalls::setProcessing (bool processing)  { return processor->setProcessing (processing); }

void Vst3ProcessorCalls::activateMainBuses (bool active)
{
    component->activateBus (Vst::kAudio, Vst::kInput, 0, active);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, active);
}

juce::AudioBuffer<float> Vst3ProcessorCalls::render (const juce::AudioBuffer<float>& input,
                                                     const std::vector<int>& blockSizes, BlockShape shape)
{
    constexpr int numChannels = 2;
    const auto total = input.getNumSamples();
    // The buffers are sized once for the largest block and reused. The list needs at least one
    // positive size, as only such a block moves start forward.
    const auto largest = std::max (1, *std::max_element (blockSizes.begin(), blockSizes.end()));
    GuardedBuffer inputs (numChannels, largest), outputs (numChannels, largest);
    juce::AudioBuffer<float> result (numChannels, total);
    result.clear();

    for (int start = 0, next = 0; start < total; ++next)
    {
        // Sizes 64 and 100 over 200 samples give blocks of 64, 100 and 36. The loop header
        // advances next, so a skipped size still moves on to the following one.
        const auto n = std::min (blockSizes[(size_t) next % blockSizes.size()], total - start);

        if (n <= 0)
            continue;

        auto in = inputs.block (n);
        auto out = outputs.block (n);

        for (int c = 0; c < numChannels; ++c)
            if (c < input.getNumChannels())
                in.copyFrom (c, 0, input, c, start, n);

        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = numChannels;
        inBus.channelBuffers32 = const_cast<float**> (in.getArrayOfWritePointers());
        outBus.numChannels = numChannels;
        outBus.channelBuffers32 = const_cast<float**> (out.getArrayOfWritePointers());

        Vst::ProcessData data;
        // ProcessData's constructor leaves the parameter changes, events and context null, so the
        // plug-in gets audio only.
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = shape.inputArray ? &inBus : nullptr;
        data.outputs = shape.outputArray ? &outBus : nullptr;

        // A failed call is only counted: the block is still checked and its output still copied.
        if (processor->process (data) != kResultTrue)
            ++failedCalls;

        // Compared with the caller's own samples, which the plug-in never sees, so a write into
        // its input buffers shows up. Channels that the input lacks are not compared.
        bool inputsKept = true;

        for (int c = 0; c < numChannels && c < input.getNumChannels(); ++c)
            inputsKept = inputsKept && samplesEqual (in.getReadPointer (c), input.getReadPointer (c, start), n);

        // One block adds at most 1, however many of the three checks fail.
        if (! inputs.guardsIntact() || ! outputs.guardsIntact() || ! inputsKept)
            ++guardViolations;

        for (int c = 0; c < numChannels; ++c)
            result.copyFrom (c, start, out, c, 0, n);

        start += n;
    }

    return result;
}

juce::MemoryBlock Vst3ProcessorCalls::getState() const
{
    MemoryStream stream;

    if (component->getState (&stream) != kResultOk)
        return {};

    // MemoryBlock copies the bytes, which would otherwise vanish with the stream.
    return { stream.getData(), static_cast<size_t> (stream.getSize()) };
}

tresult Vst3ProcessorCalls::setState (const juce::MemoryBlock& state, int bytesPerRead, int failAfterBytes) const
{
    ShortReadStream stream (state, bytesPerRead, failAfterBytes);
    return component->setState (&stream);
}

tresult Vst3ProcessorCalls::setStateFromEndlessStream (juce::int64* bytesHandedOut) const
{
    EndlessStream stream;
    const auto result = component->setState (&stream);

    // Filled in whatever setState answered, so a refusal still shows how much was read first.
    if (bytesHandedOut != nullptr)
        *bytesHandedOut = stream.getBytesHandedOut();

    return result;
}
