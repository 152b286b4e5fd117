# The framework's VST3 client, compiled with one check added to its state restore.
#
# On restore the client takes the size field of the trailer it appends to every saved state at
# its word: a field larger than the blob (a damaged or hand-made project file) wraps its size
# arithmetic around, and it reads far outside the blob before any code of ours is called. The
# client is therefore compiled from a copy made here, with kvl::vst3StateTrailerFits in front
# of that arithmetic; a state that fails it is refused whole (see kvl/processor/Vst3StateTrailer.h).
# The copy is made from the installed framework at configure time: nothing of it is kept in the
# repository, and a framework whose client no longer has the expected statement stops the
# configure, so that the check is looked at again rather than silently lost.

function(drellin_use_checked_vst3_client)
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${module_path}/juce_audio_plugin_client")
    set(wrapper "${client_dir}/VST3/juce_VST3_Wrapper.cpp")

    file(READ "${wrapper}" text)
    set(anchor "privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);")
    string(REPLACE "${anchor}" "" without_anchor "${text}")
    string(LENGTH "${text}" text_length)
    string(LENGTH "${without_anchor}" without_length)
    string(LENGTH "${anchor}" anchor_length)
    math(EXPR occurrences "(${text_length} - ${without_length}) / ${anchor_length}")
    if(NOT occurrences EQUAL 1)
        message(FATAL_ERROR "${wrapper}: expected the statement '${anchor}' once, found it "
                            "${occurrences} times. The framework's VST3 client has changed: check "
                            "whether it still trusts the size field of its state trailer, then "
                            "update or drop cmake/DrellinVst3Client.cmake.")
    endif()

    string(REPLACE "${anchor}"
        "${anchor}\n\n                if (! kvl::vst3StateTrailerFits (size, privateDataSize))\n                    return; // a trailer that does not fit in the state: refused whole\n"
        text "${text}")

    set(checked "${CMAKE_BINARY_DIR}/vst3_client/juce_VST3_Wrapper_checked.cpp")
    file(WRITE "${checked}.new"
        "// Made by cmake/DrellinVst3Client.cmake from ${wrapper}: do not edit.\n"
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
