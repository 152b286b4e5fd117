# Deliverable: AAX for Windows on x86-64. Needs a Windows toolchain and the Avid AAX SDK,
# given as -DDRELLIN_AAX_SDK_PATH=<folder of the SDK>.
if(NOT WIN32)
    message(FATAL_ERROR
        "The windows-aax deliverable needs a Windows toolchain (MSVC or clang-cl targeting x86-64); "
        "none is available for this configure run (system: ${CMAKE_SYSTEM_NAME}).")
endif()
set(DRELLIN_AAX_SDK_PATH "" CACHE PATH "Folder of the Avid AAX SDK")
if(NOT DRELLIN_AAX_SDK_PATH OR NOT EXISTS "${DRELLIN_AAX_SDK_PATH}/Interfaces/AAX.h")
    message(FATAL_ERROR
        "The windows-aax deliverable needs the Avid AAX SDK: set DRELLIN_AAX_SDK_PATH to its folder "
        "(the one that holds Interfaces/AAX.h). It is not distributed with this project.")
endif()
juce_set_aax_sdk_path("${DRELLIN_AAX_SDK_PATH}")
set(DRELLIN_FORMATS AAX)
set(DRELLIN_TARGET_ARCH_FLAGS "/arch:AVX2")
