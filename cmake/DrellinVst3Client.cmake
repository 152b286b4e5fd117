# The framework's VST3 client, compiled with checks added where it trusts what a host sends.
#
# - State restore: the client takes the size field of the trailer it appends to every saved
#   state at its word: a field larger than the blob (a damaged or hand-made project file) wraps
#   its size arithmetic around, and it reads far outside the blob before any code of ours is
#   called. kvl::vst3StateTrailerFits goes in front of that arithmetic; a state that fails it is
#   refused whole (see kvl/processor/Vst3StateTrailer.h).
# - State restore from a stream that hands out fewer bytes per read than asked for: the client
#   read every chunk to the start of its buffer. kvl::readStreamInChunks reads each chunk after
#   the one before, and a stream that fails a read is refused (kResultFalse, state kept).
# - Audio: the client copies each block into scratch channels sized at its last set-up, and
#   the processor's buffers are sized when it is prepared; nothing compared a block with them,
#   and a missing bus array was read through. The audio path now goes through
#   kvl::Vst3BlockSlicer: a longer block is processed in slices of the prepared size, a block
#   that cannot be processed (nothing prepared, a maximum of 0) gives silence, and a missing
#   bus array is no bus (see kvl/processor/Vst3BlockSlicer.h).
# - Set-up: the client handed any maximum block size to its buffers and the processor, so a
#   negative one (INT_MIN) threw std::bad_alloc out of setupProcessing and ended the host. A
#   negative maximum is now refused before anything changes, and a set-up whose buffers cannot
#   be allocated (setupProcessing, or setActive preparing the processor) answers kResultFalse:
#   setupProcessing goes back to the previous set-up, setActive leaves the component inactive
#   and silent until an activation succeeds. No exception leaves either call.
# - State restore from a stream without a size: the client read it to its end into memory, and
#   refused it only then when it held 2 GiB or more, so an endless one grew until the memory
#   ran out. Reading now stops at that size, and any exception in setState refuses the state
#   (kResultFalse) and keeps the present one.
#
# The copy is made from the installed framework at configure time: nothing of it is kept in the
# repository, and a framework whose client no longer has one of the expected statements stops
# the configure, so that the checks are looked at again rather than silently lost.

# Replaces the one occurrence of anchor in the variable named by text_var; stops the configure
# when the anchor is not there exactly once.
function(drellin_patch_once text_var anchor replacement what)
    set(text "${${text_var}}")
    string(REPLACE "${anchor}" "" without_anchor "${text}")
    string(LENGTH "${text}" text_length)
    string(LENGTH "${without_anchor}" without_length)
    string(LENGTH "${anchor}" anchor_length)
    math(EXPR occurrences "(${text_length} - ${without_length}) / ${anchor_length}")
    if(NOT occurrences EQUAL 1)
        message(FATAL_ERROR "The framework's VST3 client: expected the statement '${anchor}' once, "
                            "found it ${occurrences} times. The client has changed: check whether "
                            "${what}, then update or drop cmake/DrellinVst3Client.cmake.")
    endif()
    string(REPLACE "${anchor}" "${replacement}" text "${text}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(drellin_use_checked_vst3_client)
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${module_path}/juce_audio_plugin_client")
    set(wrapper "${client_dir}/VST3/juce_VST3_Wrapper.cpp")

    file(READ "${wrapper}" text)

    set(anchor "privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);")
    drellin_patch_once(text "${anchor}"
        "${anchor}\n\n                if (! kvl::vst3StateTrailerFits (size, privateDataSize))\n                    return; // a trailer that does not fit in the state: refused whole\n"
        "it still trusts the size field of its state trailer")

    # State streams: each chunk after the one before; a failed read refuses the state.
    drellin_patch_once(text
        "            for (len = 0; bytesRead > 0 && len < static_cast<int> (block.getSize()); len += bytesRead)
                if (state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)
                    break;
"
        "            ignoreUnused (bytesRead);
            const auto chunks = kvl::readStreamInChunks (block.getData(), static_cast<int> (block.getSize()),
                                                         [state] (void* dest, Steinberg::int32 numBytes, Steinberg::int32& got)
                                                         { return state->read (dest, numBytes, &got) == kResultOk; });
            drellinStateUnreadable = ! chunks.ok;

            if (drellinStateUnreadable)
                return false; // the stream failed a read: the state is refused whole
            len = chunks.bytes;
"
        "it still reads every chunk of a state stream to the start of its buffer")
    drellin_patch_once(text
        "            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;
"
        "            drellinStateUnreadable = false;

            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;

            if (drellinStateUnreadable)
                return kResultFalse; // the present state is kept
"
        "setState still tries the sized read first")

    # Audio: the limits of the last preparation, and the audio path through the slicer.
    drellin_patch_once(text
        "    ClientBufferMapper bufferMapper;
"
        "    ClientBufferMapper bufferMapper;
    kvl::Vst3BlockLimits drellinBlockLimits;
    kvl::Vst3BlockSlicer<Vst::ProcessData> drellinBlockSlicer;
    bool drellinStateUnreadable = false;
"
        "the client still keeps its buffer mapper")
    drellin_patch_once(text
        "        bufferMapper.prepare (bufferSize);
"
        "        bufferMapper.prepare (bufferSize);

        const auto allChannels = [] (const std::vector<DynamicChannelMapping>& map)
        {
            return std::accumulate (map.cbegin(), map.cend(), 0, [] (int n, const auto& bus) { return n + (int) bus.size(); });
        };
        const auto& inputMap = bufferMapper.getInputMap();
        const auto& outputMap = bufferMapper.getOutputMap();
        drellinBlockLimits.bufferSamples = bufferSize;
        drellinBlockLimits.bufferChannels = jmax (allChannels (inputMap), allChannels (outputMap));
        drellinBlockSlicer.prepare ((int) jmax (inputMap.size(), outputMap.size()), drellinBlockLimits.bufferChannels);

        if (callPrepareToPlay == CallPrepareToPlay::yes)
        {
            drellinBlockLimits.processorSamples = bufferSize;
            drellinBlockLimits.processorChannels = jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        }
"
        "preparePlugin still sizes the scratch buffers from the block size")
    drellin_patch_once(text
        "    void processAudio (Vst::ProcessData& data)
    {
"
        "    void processAudio (Vst::ProcessData& hostData)
    {
        const auto sliceLength = drellinBlockLimits.sliceLength (countUsedClientChannels (bufferMapper.getInputMap(),
                                                                                          bufferMapper.getOutputMap()));
        drellinBlockSlicer.template process<FloatType> (hostData, sliceLength,
                                                        [this] (Vst::ProcessData& data) { processAudioPart<FloatType> (data); });
    }

    template <typename FloatType>
    void processAudioPart (Vst::ProcessData& data)
    {
"
        "the audio path still copies blocks into scratch buffers sized at set-up")

    # Set-ups: a negative maximum block size is refused before anything changes; a set-up whose
    # buffers cannot be allocated is refused, and no exception leaves the call.
    drellin_patch_once(text
        "        processSetup = newSetup;
        processContext.sampleRate = processSetup.sampleRate;

        getPluginInstance().setProcessingPrecision (newSetup.symbolicSampleSize == Vst::kSample64
                                                        ? AudioProcessor::doublePrecision
                                                        : AudioProcessor::singlePrecision);
        getPluginInstance().setNonRealtime (newSetup.processMode == Vst::kOffline);

        preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::no);

        return kResultTrue;
"
        "        if (newSetup.maxSamplesPerBlock < 0)
            return kResultFalse; // nothing can be sized for it: refused, nothing changed

        auto& drellinProcessor = getPluginInstance();
        const auto previousSetup = processSetup;
        const auto previousContextRate = processContext.sampleRate;
        const auto previousPrecision = drellinProcessor.getProcessingPrecision();
        const auto previousNonRealtime = drellinProcessor.isNonRealtime();
        const auto previousSampleRate = drellinProcessor.getSampleRate();
        const auto previousBlockSize = drellinProcessor.getBlockSize();
        const auto previousLimits = drellinBlockLimits;

        processSetup = newSetup;
        processContext.sampleRate = processSetup.sampleRate;

        getPluginInstance().setProcessingPrecision (newSetup.symbolicSampleSize == Vst::kSample64
                                                        ? AudioProcessor::doublePrecision
                                                        : AudioProcessor::singlePrecision);
        getPluginInstance().setNonRealtime (newSetup.processMode == Vst::kOffline);

        if (drellinTryPreparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::no))
            return kResultTrue;

        // The buffers could not be allocated: back to the previous set-up, with the scratch
        // buffers made again at its size; should even that fail, nothing is processed (silence)
        // until an activation succeeds.
        processSetup = previousSetup;
        processContext.sampleRate = previousContextRate;
        drellinProcessor.setProcessingPrecision (previousPrecision);
        drellinProcessor.setNonRealtime (previousNonRealtime);

        if (drellinTryPreparePlugin (previousSampleRate, previousLimits.bufferSamples, CallPrepareToPlay::no))
            drellinBlockLimits = previousLimits;

        drellinProcessor.setRateAndBufferSizeDetails (previousSampleRate, previousBlockSize);
        return kResultFalse;
"
        "setupProcessing still hands any maximum block size to preparePlugin")
    drellin_patch_once(text
        "        const ScopeGuard scope { [&] { active = willBeActive; } };
"
        "        auto drellinPrepared = true;
        const ScopeGuard scope { [&] { active = willBeActive && drellinPrepared; } };
"
        "setActive still marks the component active on leaving")
    drellin_patch_once(text
        "            preparePlugin (sampleRate, bufferSize, CallPrepareToPlay::yes);
"
        "            if (! drellinTryPreparePlugin (sampleRate, bufferSize, CallPrepareToPlay::yes))
            {
                drellinPrepared = false;
                return kResultFalse; // stays inactive, and silent until an activation succeeds
            }
"
        "setActive still prepares the processor through preparePlugin")
    drellin_patch_once(text
        "    void preparePlugin (double sampleRate, int bufferSize, CallPrepareToPlay callPrepareToPlay)
    {
"
        "    // preparePlugin for a set-up that may ask for more than can be allocated. False when
    // anything in it threw: the scratch buffers are then made afresh (a failed allocation
    // leaves them pointing at freed memory) and the limits say that nothing is prepared, so
    // blocks give silence until an activation prepares the processor. The bus maps are kept.
    bool drellinTryPreparePlugin (double sampleRate, int bufferSize, CallPrepareToPlay callPrepareToPlay) noexcept
    {
        try
        {
            preparePlugin (sampleRate, bufferSize, callPrepareToPlay);
            return true;
        }
        catch (...)
        {
        }

        bufferMapper.getData (detail::Tag<float> {}) = {};
        bufferMapper.getData (detail::Tag<double> {}) = {};
        drellinBlockLimits = {};
        return false;
    }

    void preparePlugin (double sampleRate, int bufferSize, CallPrepareToPlay callPrepareToPlay)
    {
"
        "preparePlugin is still where the client is prepared")

    # State restore: a stream without a size is read to its end into memory, and refused when
    # that is 2 GiB or more; one that never ends grew the buffer until the allocation threw
    # std::bad_alloc out of setState (or the system ran out of memory). Reading stops at that
    # size, and any exception from setState refuses the state.
    drellin_patch_once(text
        "    tresult PLUGIN_API setState (IBStream* state) override
    {
"
        "    tresult PLUGIN_API setState (IBStream* state) override
    {
        try
        {
            return drellinSetState (state);
        }
        catch (...)
        {
            return kResultFalse; // more than the memory holds: refused, the present state kept
        }
    }

    tresult drellinSetState (IBStream* state)
    {
"
        "setState is still the client's state entry")

    drellin_patch_once(text
        "                allData.write (buffer, static_cast<size_t> (bytesRead));
"
        "                allData.write (buffer, static_cast<size_t> (bytesRead));

                if (allData.getDataSize() >= 0x7fffffff)
                    return false; // refused below anyway: the stream need not be read to its end
"
        "a stream without a size is still read to its end")

    set(checked "${CMAKE_BINARY_DIR}/vst3_client/juce_VST3_Wrapper_checked.cpp")
    file(WRITE "${checked}.new"
        "// Made by cmake/DrellinVst3Client.cmake from ${wrapper}: do not edit.\n"
        "#include \"kvl/processor/Vst3BlockSlicer.h\"\n"
        "#include \"kvl/processor/Vst3StateTrailer.h\"\n\n"
        "${text}")
    # Rewritten only when it changes, so that a new configure does not rebuild the client.
    configure_file("${checked}.new" "${checked}" COPYONLY)
    file(REMOVE "${checked}.new")

    # The copy's relative includes ("../utility/...") are found from the client's own folder.
    set_source_files_properties("${checked}" PROPERTIES
        INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR};${client_dir}/VST3"
        OBJECT_DEPENDS "${wrapper}")

    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND sources "${client_dir}/juce_audio_plugin_client_VST3.cpp" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "The framework's VST3 client target no longer lists "
                            "juce_audio_plugin_client_VST3.cpp: update cmake/DrellinVst3Client.cmake.")
    endif()
    list(REMOVE_AT sources ${index})
    list(INSERT sources ${index} "${checked}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
