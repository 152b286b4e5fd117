# Cross-compiling for Windows on x86-64 with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix:
# the POSIX thread model, which std::thread and std::mutex need). Programs built here run under
# Wine (tools/test-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(DRELLIN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${DRELLIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRELLIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${DRELLIN_MINGW_TRIPLET}-windres)
# Libraries and headers only from the cross environment (and the prefix of the libraries built
# for it, added by the configure); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${DRELLIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# JUCE's CMake package (with its prebuilt juceaide, which runs on the build machine) is the
# build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
file(GLOB DRELLIN_HOST_JUCE_DIRS /usr/lib/*-linux-gnu/cmake/JUCE-*)
if(DRELLIN_HOST_JUCE_DIRS AND NOT JUCE_DIR)
    list(GET DRELLIN_HOST_JUCE_DIRS 0 DRELLIN_HOST_JUCE_DIR)
    set(JUCE_DIR "${DRELLIN_HOST_JUCE_DIR}" CACHE PATH "JUCE's CMake package")
endif()
# The C and C++ run-time libraries go into every module and program, so that nothing built here
# needs a DLL of the cross compiler at run time (libstdc++, libgcc, winpthread).
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Programs built here run under Wine (wine64, from Debian's wine64 package), started by
# tools/wine-run.sh with a prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
