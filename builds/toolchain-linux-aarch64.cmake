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
# Programs built here run under user-mode emulation (Debian's qemu-user). The dynamic loader
# and the C and C++ run-time libraries are the cross compiler's own (/usr/aarch64-linux-gnu/lib,
# seen as /lib through -L), the other libraries those of the multiarch packages
# (/lib/aarch64-linux-gnu). The loader searches the multiarch folder before /lib, and the
# multiarch C library (libc6:arm64) is a different build of the same glibc: paired with the
# cross loader it reads the loader's private data at the wrong places, and the first thread
# a program starts spins for ever in pthread_create. LD_LIBRARY_PATH puts /lib first, so that
# the loader and the C library always come from one package.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/lib)
