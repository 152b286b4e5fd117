# Deliverable: VST3 for Windows on x86-64, built with MSVC (or clang-cl) and the
# x86-64 (AVX2) processor setting.
if(NOT WIN32)
    message(FATAL_ERROR
        "The windows-vst3 deliverable needs a Windows toolchain (MSVC or clang-cl targeting x86-64); "
        "none is available for this configure run (system: ${CMAKE_SYSTEM_NAME}).")
endif()
set(DRELLIN_FORMATS VST3)
set(DRELLIN_TARGET_ARCH_FLAGS "/arch:AVX2")
