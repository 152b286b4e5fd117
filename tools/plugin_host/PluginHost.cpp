/*
 * Loads the first VST3 plug-in of a bundle through JUCE's hosting and drives it as a host would.
 * The constructor leaves either an instance or an error text; prepare(), render() and the state
 * functions use the instance without checking it, so loading must have succeeded first. prepare()
 * remembers the rate and block size, and render() never passes the plug-in more samples at once
 * than that size. Calls with asynchronous after-effects pump the message loop before they return,
 * so they belong on JUCE's message thread.
 */
#include "PluginHost.h"

#if JUCE_LINUX
 #include "XWindowGrab.h"

 #include <dlfcn.h>
#elif JUCE_WINDOWS
 #include "Win32WindowGrab.h"
#endif

// The VST3 SDK's unit interface, for program lists that JUCE's hosting does not show. The SDK
// comes with JUCE (target juce_vst3_headers).
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#if JUCE_LINUX
namespace
{
// Xlib's types, opaque here: including Xlib.h next to JUCE brings in macros (None, Bool,
// Status) that clash with JUCE's names.
using XErrorHandlerFn = int (*) (void* display, void* event);
using XSetErrorHandlerFn = XErrorHandlerFn (*) (XErrorHandlerFn);
using XInitThreadsFn = int (*)();

// Xlib's default handler ends the process on a protocol error; returning from this one lets the
// program go on. Xlib ignores the returned value.
int ignoreXError (void*, void*) { return 0; }
} // namespace
#endif

void PluginHost::installXErrorHandler()
{
#if JUCE_LINUX
    // The same library JUCE loads at run time; the handle stays open for the process's life.
    auto* libX11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (libX11 == nullptr)
        return;

    auto initThreads = reinterpret_cast<XInitThreadsFn> (dlsym (libX11, "XInitThreads"));
    auto setErrorHandler = reinterpret_cast<XSetErrorHandlerFn> (dlsym (libX11, "XSetErrorHandler"));

    // XInitThreads has to come before any other Xlib call of the process, so this function must
    // run before JUCE opens its display.
    if (initThreads != nullptr)
        initThreads();

    if (setErrorHandler != nullptr)
        setErrorHandler (ignoreXError);
#endif
}

void PluginHost::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool PluginHost::pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The condition is tested before the clock, so it is evaluated at least once even with a
    // timeout of 0, and once more after the last pump before giving up.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (10);
    }

    return true;
}

juce::Image PluginHost::grabFromScreen (juce::Component& component)
{
    auto* peer = component.getPeer();
    WindowPixels pixels;

#if JUCE_LINUX
    if (peer == nullptr || ! grabXWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), pixels))
        return {};
#elif JUCE_WINDOWS
    if (peer == nullptr || ! grabWin32Window (peer->getNativeHandle(), pixels))
        return {};
#else
    juce::ignoreUnused (peer);
    return {};
#endif

    juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    // The pixels lie row by row without padding: in a window 240 wide, x = 5, y = 2 is element
    // 485.
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            bitmap.setPixelColour (x, y, juce::Colour (pixels.argb[(size_t) (y * pixels.width + x)]));

    return image;
}

juce::String PluginHost::vst3ParameterIdFor (const juce::String& juceParameterId)
{
    // JUCE's VST3 wrapper: the string's hash, with the top bit cleared (some hosts take the
    // ID as signed and reject negative ones).
    const auto hash = static_cast<juce::uint32> (juceParameterId.hashCode()) & 0x7fffffffu;
    // The ID as decimal text: a hash of 0xffffffff becomes 0x7fffffff, hence "2147483647".
    return juce::String (hash);
}

//==============================================================================
PluginHost::PluginHost (const juce::File& bundle)
{
    if (! bundle.exists())
    {
        error = "No such file: " + bundle.getFullPathName();
        return;
    }

    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "No VST3 plug-in found in " + bundle.getFullPathName();
        return;
    }

    description = *types.getFirst();
    // The rate and block size here are only starting values; prepare() sets the ones used for
    // processing.
    instance = format.createInstanceFromDescription (description, 44100.0, 512, error);

    if (instance == nullptr && error.isEmpty())
        error = "The plug-in could not be instantiated";
}

PluginHost::~PluginHost()
{
    if (instance != nullptr)
    {
        // Processing is stopped before the instance goes, so that prepareToPlay() is matched by
        // releaseResources().
        release();
        instance.reset();
        // Let the plug-in's last asynchronous messages to the host run out.
        pumpMessages (5);
    }
}

void PluginHost::prepare (double sampleRate, int blockSize)
{
    // Ends an earlier preparation first, so that changing the rate or block size is a full stop
    // and restart.
    release();
    instance->prepareToPlay (sampleRate, blockSize);
    prepared = true;
    preparedRate = sampleRate;
    preparedBlockSize = blockSize;

    // The plug-in reports its latency through an asynchronous restart request.
    pumpMessages (20);
}

bool PluginHost::prepare (double sampleRate, int blockSize, const juce::AudioProcessor::BusesLayout& layout)
{
    // Buses may only change while the plug-in is not prepared. If it refuses the layout it stays
    // released, and a later render() would prepare it at 44100 Hz.
    release();

    if (! instance->setBusesLayout (layout))
        return false;

    prepare (sampleRate, blockSize);
    return true;
}

void PluginHost::release()
{
    if (prepared)
        instance->releaseResources();

    prepared = false;
}

juce::AudioBuffer<float> PluginHost::render (const juce::AudioBuffer<float>& input, int blockSize)
{
    return render (input, std::vector<int> { blockSize });
}

juce::AudioBuffer<float> PluginHost::render (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes)
{
    int largestBlock = 0;

    for (auto size : blockSizes)
        largestBlock = juce::jmax (largestBlock, size);

    // An empty list or one without a positive size stops here; the loop below would otherwise
    // index nothing or skip sizes for ever.
    if (largestBlock <= 0)
        return {};

    if (! prepared)
        prepare (44100.0, largestBlock);

    const int numIns = instance->getTotalNumInputChannels();
    const int numOuts = instance->getTotalNumOutputChannels();
    const int numSamples = input.getNumSamples();
    const int numInputsUsed = juce::jmin (numIns, input.getNumChannels());

    juce::AudioBuffer<float> output (numOuts, numSamples);
    output.clear();

    // The plug-in processes in place, so the buffer needs as many channels as the larger of its
    // two sides. Inputs that the source has no channel for stay silent, since block() clears them.
    GuardedBuffer work (juce::jmax (1, numIns, numOuts), preparedBlockSize);
    juce::MidiBuffer midi;

    std::size_t nextSize = 0;
    int position = 0;

    while (position < numSamples)
    {
        // Sizes are taken in turn and start over at the end of the list: 600 samples with sizes
        // 256, 0 and 100 go in as 256, 100 and 244, the zero being skipped.
        int size = blockSizes[nextSize];
        nextSize = (nextSize + 1) % blockSizes.size();

        if (size <= 0)
            continue;

        size = juce::jmin (size, numSamples - position);

        // A block longer than the prepared one goes in pieces, as a host never exceeds it.
        for (int done = 0; done < size;)
        {
            // With 512 prepared, a block of 700 goes in as 512 and then 188.
            const int n = juce::jmin (size - done, preparedBlockSize);
            auto block = work.block (n);

            for (int channel = 0; channel < numInputsUsed; ++channel)
                block.copyFrom (channel, 0, input, channel, position + done, n);

            // Drops events the plug-in may have left in the buffer, which would otherwise come
            // back as input with the next piece.
            midi.clear();
            instance->processBlock (block, midi);

            // Has to be asked before the next block() refills the guards. A piece counts once,
            // however many samples were overwritten.
            if (! work.guardsIntact())
                ++guardViolations;

            for (int channel = 0; channel < numOuts; ++channel)
                output.copyFrom (channel, position + done, block, channel, 0, n);

            done += n;
        }

        position += size;
    }

    return output;
}

juce::AudioProcessorParameter* PluginHost::findParameter (const juce::String& idOrName) const
{
    if (instance == nullptr)
        return nullptr;

    // A hosted parameter may be known by the number the wrapper derived from its JUCE ID, so both
    // forms are compared.
    const auto vst3Id = vst3ParameterIdFor (idOrName);
    const auto& parameters = instance->getParameters();

    for (auto* parameter : parameters)
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == idOrName || hosted->getParameterID() == vst3Id)
                return parameter;

    // Names are tried only after every ID has failed, so an ID match wins over another parameter's
    // equal name.
    for (auto* parameter : parameters)
        if (parameter->getName (1024) == idOrName)
            return parameter;

    return nullptr;
}

bool PluginHost::setParameter (const juce::String& idOrName, float normalisedValue)
{
    auto* parameter = findParameter (idOrName);

    if (parameter == nullptr)
        return false;

    parameter->setValue (juce::jlimit (0.0f, 1.0f, normalisedValue));
    return true;
}

bool PluginHost::setParameterText (const juce::String& idOrName, const juce::String& text)
{
    auto* parameter = findParameter (idOrName);

    if (parameter == nullptr)
        return false;

    // The plug-in itself parses the text. True means that the parameter exists, not that the text
    // was understood.
    parameter->setValue (parameter->getValueForText (text));
    return true;
}

// getExtensions() calls the visitor back before it returns, so the finder can live on the stack.
// Null when nothing is loaded or the instance is no VST3 client. The caller borrows the pointer
// and does not release it.
Steinberg::Vst::IComponent* PluginHost::getComponent() const
{
    struct ComponentFinder : public juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    ComponentFinder finder;

    if (instance != nullptr)
        instance->getExtensions (finder);

    return finder.component;
}

juce::StringArray PluginHost::getProgramNames() const
{
    juce::StringArray names;

    for (int i = 0; i < instance->getNumPrograms(); ++i)
        names.add (instance->getProgramName (i));

    if (! names.isEmpty())
        return names;

    using namespace Steinberg;

    FUnknown* component = getComponent();
    Vst::IUnitInfo* units = nullptr;

    // A successful query adds a reference, which the release() below gives back; the early return
    // holds none.
    if (component == nullptr
        || component->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)) != kResultOk
        || units == nullptr)
        return names;

    auto toJuceString = [] (const Vst::String128 text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    };

    // The names of all lists are joined into one array, and a list or program whose query fails is
    // left out, so an index here need not be a program number.
    for (int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Vst::ProgramListInfo info {};

        if (units->getProgramListInfo (list, info) != kResultOk)
            continue;

        for (int32 program = 0; program < info.programCount; ++program)
        {
            Vst::String128 name {};

            if (units->getProgramName (info.id, program, name) == kResultOk)
                names.add (toJuceString (name));
        }
    }

    units->release();

    return names;
}

juce::MemoryBlock PluginHost::getState() const
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

void PluginHost::setState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // Lets messages that the plug-in posts in response to the new state run before the caller
    // looks at it.
    pumpMessages (5);
}

// JUCE's VST3 hosting stores the state of the plug-in's two halves as base64 texts in a
// small XML document: "VST3PluginState" with the children "IComponent" and "IEditController".
juce::MemoryBlock PluginHost::getComponentState() const
{
    const auto state = getState();
    juce::MemoryBlock component;

    // The block stays empty if the state is not such a document or has no component child.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize())))
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());

    return component;
}

void PluginHost::setComponentState (const juce::MemoryBlock& componentState)
{
    setState (hostStateFor (componentState));
}

// Builds the inverse of what getComponentState() unpacks, with JUCE's own base64 form, which
// starts with the byte count. Without an "IEditController" child, the document carries no separate
// controller state.
juce::MemoryBlock PluginHost::hostStateFor (const juce::MemoryBlock& componentState)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    return state;
}
