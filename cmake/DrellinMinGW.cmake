# The framework built for Windows with MinGW-w64 (included by builds/windows-vst3.cmake).
#
# Debian's JUCE uses the system's zlib, libpng and libjpeg instead of its bundled copies. For
# Windows they are static libraries built from Debian's source packages by
# tools/build-windows-libraries.sh into DRELLIN_WINDOWS_LIBRARIES.

set(DRELLIN_WINDOWS_LIBRARIES "" CACHE PATH
    "Folder with the zlib, libpng and libjpeg built for Windows (tools/build-windows-libraries.sh)")

set(drellin_windows_archives
    "${DRELLIN_WINDOWS_LIBRARIES}/lib/libpng16.a"
    "${DRELLIN_WINDOWS_LIBRARIES}/lib/libjpeg.a"
    "${DRELLIN_WINDOWS_LIBRARIES}/lib/libz.a")
foreach(required IN LISTS drellin_windows_archives ITEMS "${DRELLIN_WINDOWS_LIBRARIES}/include/jpegint.h")
    if(NOT DRELLIN_WINDOWS_LIBRARIES OR NOT EXISTS "${required}")
        message(FATAL_ERROR
            "The Windows build needs zlib, libpng and libjpeg built for it: run "
            "tools/build-windows-libraries.sh <folder> and configure with "
            "-DDRELLIN_WINDOWS_LIBRARIES=<folder> (missing: ${required}).")
    endif()
endforeach()

# Every consumer of the framework's modules gets the libraries' headers and archives, followed by
# the Windows system libraries that MSVC takes from the framework's #pragma comment(lib) lines
# and that the modules' own MinGW lists leave out.
add_library(drellin_windows_libraries INTERFACE)
target_include_directories(drellin_windows_libraries SYSTEM INTERFACE "${DRELLIN_WINDOWS_LIBRARIES}/include")
target_link_libraries(drellin_windows_libraries INTERFACE
    ${drellin_windows_archives}
    gdi32 user32 kernel32 advapi32 shell32 comdlg32 ole32 oleaut32 uuid
    winmm ws2_32 wininet version shlwapi imm32 dxgi d2d1 dwrite rpcrt4)
# Debian's package links juce_core with the system zlib by its bare name ("z"): for Windows that
# is the archive above.
get_target_property(drellin_juce_core_libraries juce_core INTERFACE_LINK_LIBRARIES)
list(REMOVE_ITEM drellin_juce_core_libraries z)
set_property(TARGET juce_core PROPERTY INTERFACE_LINK_LIBRARIES
    ${drellin_juce_core_libraries} drellin_windows_libraries)

# Debian's JPEG loader reads the system's jpeglib.h inside a namespace and then names the
# namespace's `boolean`. With the Windows headers read first, jpeglib.h leaves `boolean` to
# them (rpcndr.h declares it globally), so the namespace has none and the loader does not
# compile. The one translation unit that holds the loader gets the same type declared in that
# namespace first (drellin_mingw_declare_jpeg_boolean, for each target that compiles it).
set(DRELLIN_JPEG_BOOLEAN_HEADER "${CMAKE_CURRENT_LIST_DIR}/MinGWJpegBoolean.h")

function(drellin_mingw_declare_jpeg_boolean)
    get_target_property(module_path juce::juce_graphics INTERFACE_JUCE_MODULE_PATH)
    set_source_files_properties("${module_path}/juce_graphics/juce_graphics.cpp"
        TARGET_DIRECTORY ${ARGN}
        PROPERTIES COMPILE_OPTIONS "-include;${DRELLIN_JPEG_BOOLEAN_HEADER}")
endfunction()
