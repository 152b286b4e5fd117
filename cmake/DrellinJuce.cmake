# How the project's own libraries see JUCE.
#
# Each JUCE module is compiled once per build folder: the modules that compile alike for a
# plug-in and for a host into drellin_juce_modules (at the end of this file), which both link;
# juce_audio_processors once into the plug-in (with the plug-in client configuration) and once
# into drellin_juce_host, which the tests, the test host and the benchmarks share (with VST3
# hosting on). The project's own libraries compile against the module headers only, with one
# set of options, and link into either.

find_package(PkgConfig REQUIRED)

set(DRELLIN_JUCE_OPTIONS
    JUCE_USE_CURL=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

set(DRELLIN_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
    juce_dsp juce_graphics juce_gui_basics juce_gui_extra juce_audio_processors)

add_library(drellin_juce_headers INTERFACE)
target_include_directories(drellin_juce_headers SYSTEM INTERFACE
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_JUCE_MODULE_PATH>)
target_compile_definitions(drellin_juce_headers INTERFACE
    ${DRELLIN_JUCE_OPTIONS}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
foreach(module IN LISTS DRELLIN_JUCE_MODULES)
    target_compile_definitions(drellin_juce_headers INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

# Warnings for the project's own code (not for JUCE's sources).
add_library(drellin_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(drellin_warnings INTERFACE -Wall -Wextra)
endif()

# A library of the project's own code: compiled once, its objects linked straight into each
# consumer (the plug-in, tests, benchmarks). Object libraries, not archives, because their
# code and the JUCE modules call each other, which one pass of the linker over separate
# archives cannot resolve. Position independent so that it can go into the plug-in module,
# with hidden symbols so that nothing of it leaks out of the module. A consumer links every
# such library it uses by name (objects do not pass on through another object library).
function(drellin_add_library target)
    add_library(${target} OBJECT ${ARGN})
    target_link_libraries(${target} PUBLIC drellin_juce_headers PRIVATE drellin_warnings)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The build's identity (builds/identity.cmake) as the code sees it: a generated header.
drellin_resolve_processor_name()
configure_file(${PROJECT_SOURCE_DIR}/builds/BuildIdentity.h.in
               ${PROJECT_BINARY_DIR}/generated/BuildIdentity.h @ONLY)
add_library(drellin_build_identity INTERFACE)
target_include_directories(drellin_build_identity INTERFACE ${PROJECT_BINARY_DIR}/generated)

# One compiled copy of the framework modules that the plug-in and the tests' host library
# (drellin_juce_host, or drellin_juce_fuzz in the fuzz tree) would otherwise each compile.
#
# No source or header of these modules reads what tells a plug-in build from a program that
# hosts one (JUCE_SHARED_CODE, JUCE_STANDALONE_APPLICATION, JUCE_PLUGINHOST_*, the application's
# name and version). Of the plug-in's own settings they read only its name, which Windows gives
# to accessibility clients, and switches that are off for this plug-in as for a host (a
# stand-alone or Unity build, ARA). So their sources move from the modules' interface targets
# into this object library, compiled once as the plug-in compiles them (its definitions and
# processor setting, position independent, hidden symbols: the plug-in's objects are what they
# would be in its own target), and every consumer links its objects. juce_audio_processors,
# whose hosting code only the host library switches on, and the plug-in's wrappers stay with
# their consumers.
set(DRELLIN_SHARED_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
    juce_dsp juce_graphics juce_gui_basics juce_gui_extra)

set(shared_sources)
foreach(module IN LISTS DRELLIN_SHARED_JUCE_MODULES)
    get_target_property(module_sources ${module} INTERFACE_SOURCES)
    if(module_sources)
        list(APPEND shared_sources ${module_sources})
    endif()
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
endforeach()

# What a target that compiles framework modules links: the modules (their include paths,
# definitions and system libraries), the framework's recommended options and the system
# packages its sources include.
set(DRELLIN_JUCE_MODULE_LINKS
    juce::juce_gui_extra
    juce::juce_audio_formats
    juce::juce_dsp
    juce::juce_recommended_config_flags
    $<$<TARGET_EXISTS:juce::pkgconfig_JUCE_CURL_LINUX_DEPS>:juce::pkgconfig_JUCE_CURL_LINUX_DEPS>
    $<$<TARGET_EXISTS:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>)

add_library(drellin_juce_modules OBJECT ${shared_sources})
target_link_libraries(drellin_juce_modules PRIVATE ${DRELLIN_JUCE_MODULE_LINKS} PUBLIC drellin_juce_headers)
set_target_properties(drellin_juce_modules PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
if(COMMAND drellin_mingw_declare_jpeg_boolean)
    drellin_mingw_declare_jpeg_boolean(drellin_juce_modules)
endif()

# Links the shared modules' objects into a consumer of the framework. The plug-in's shared-code
# target names itself PLUGIN: the modules are then compiled with its definitions and processor
# setting.
function(drellin_link_shared_juce_modules target)
    target_link_libraries(${target} PRIVATE drellin_juce_modules)
    if(ARGV1 STREQUAL "PLUGIN")
        target_compile_definitions(drellin_juce_modules PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
        if(DRELLIN_TARGET_ARCH_FLAGS)
            target_compile_options(drellin_juce_modules PRIVATE ${DRELLIN_TARGET_ARCH_FLAGS})
        endif()
    endif()
endfunction()

# The framework for programs that host the plug-in (the tests, the test host and the benchmarks:
# drellin_juce_host; the fuzz targets: drellin_juce_fuzz), with VST3 hosting on: a static library
# of juce_audio_processors compiled for it and the shared modules' objects. (The system
# libraries that the modules need reach its consumers as link-only dependencies.)
function(drellin_add_juce_host_library target application_name)
    add_library(${target} STATIC)
    target_link_libraries(${target}
        PRIVATE juce::juce_audio_processors ${DRELLIN_JUCE_MODULE_LINKS}
        PUBLIC drellin_juce_headers)
    drellin_link_shared_juce_modules(${target})
    target_compile_definitions(${target} PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_APPLICATION_NAME_STRING="${application_name}"
        JUCE_APPLICATION_VERSION_STRING="${DRELLIN_VERSION}")
endfunction()
