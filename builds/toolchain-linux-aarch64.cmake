# Cross-compiling for Linux on 64-bit Arm with Debian's g++-aarch64-linux-gnu and the arm64
# multiarch development packages (tools/packages.sh, drellin_install_arm64_packages).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER   aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The multiarch packages install into /usr/lib/aarch64-linux-gnu and /usr/include/aarch64-linux-gnu
# (found through the library architecture below), the cross C library into /usr/aarch64-linux-gnu.
# Libraries and headers are searched there only, never among the build machine's own.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# JUCE's CMake package (with its prebuilt juceaide, which runs on the build machine) is
# installed for the build machine; the libraries come from the arm64 multiarch packages.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
file(GLOB DRELLIN_HOST_JUCE_DIRS /usr/lib/*-linux-gnu/cmake/JUCE-*)
list(FILTER DRELLIN_HOST_JUCE_DIRS EXCLUDE REGEX "/aarch64-linux-gnu/")
if(DRELLIN_HOST_JUCE_DIRS AND NOT JUCE_DIR)
    list(GET DRELLIN_HOST_JUCE_DIRS 0 DRELLIN_HOST_JUCE_DIR)
    set(JUCE_DIR "${DRELLIN_HOST_JUCE_DIR}" CACHE PATH "JUCE's CMake package")
endif()
# pkg-config answers for arm64 only: its own .pc files and the architecture-independent ones.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
# Programs built here run under user-mode emulation (Debian's qemu-user), with the arm64
# dynamic loader and libraries of the multiarch packages.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
