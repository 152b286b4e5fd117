# Deliverable: VST3 for Windows on x86-64, with the x86-64 (AVX2) processor setting. Built
# with MSVC or clang-cl on a Windows machine, or cross-built with Debian's MinGW-w64
# (builds/toolchain-windows-x86_64.cmake, tools/test-windows.sh).
if(NOT WIN32)
    message(FATAL_ERROR
        "The windows-vst3 deliverable needs a Windows toolchain (MSVC or clang-cl on Windows, or "
        "-DCMAKE_TOOLCHAIN_FILE=builds/toolchain-windows-x86_64.cmake with MinGW-w64); "
        "none is available for this configure run (system: ${CMAKE_SYSTEM_NAME}).")
endif()
set(DRELLIN_FORMATS VST3)
# AVX2, never FMA: the engine's arithmetic is not to be fused, whatever the compiler.
if(MSVC)
    set(DRELLIN_TARGET_ARCH_FLAGS "/arch:AVX2")
else()
    set(DRELLIN_TARGET_ARCH_FLAGS "-mavx2")
endif()

if(MINGW)
    include(${CMAKE_CURRENT_LIST_DIR}/../cmake/DrellinMinGW.cmake)
endif()
