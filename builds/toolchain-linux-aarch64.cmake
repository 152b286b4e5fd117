# Cross-compiling for Linux on 64-bit Arm with Debian's g++-aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER   aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# JUCE's CMake package (with its prebuilt juceaide, which runs on the build machine) is
# installed for the build machine; the libraries come from the arm64 multiarch packages.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
file(GLOB DRELLIN_HOST_JUCE_DIRS /usr/lib/*-linux-gnu/cmake/JUCE-*)
if(DRELLIN_HOST_JUCE_DIRS AND NOT JUCE_DIR)
    list(GET DRELLIN_HOST_JUCE_DIRS 0 DRELLIN_HOST_JUCE_DIR)
    set(JUCE_DIR "${DRELLIN_HOST_JUCE_DIR}" CACHE PATH "JUCE's CMake package")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
