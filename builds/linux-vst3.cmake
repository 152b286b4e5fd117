# Deliverable: VST3 for Linux. The shipped build targets 64-bit Arm (cross-built with
# builds/toolchain-linux-aarch64.cmake); on an x86-64 machine it builds natively for testing.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    message(FATAL_ERROR "The linux-vst3 deliverable builds only for Linux (this is ${CMAKE_SYSTEM_NAME}).")
endif()
set(DRELLIN_FORMATS VST3)
