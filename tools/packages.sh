# shellcheck shell=bash
# The Debian packages that building and testing Drellin needs, and functions that install them.
# Sourced by tools/install.sh, tools/build-release.sh and tools/test-environment.sh.
# shellcheck disable=SC2034 # the lists are read by the sourcing scripts

# What building the plug-in for Linux on this machine needs.
DRELLIN_BUILD_PACKAGES=(
    juce-modules-source   # JUCE 7.0.5 modules and CMake support; pulls in the -dev packages JUCE needs
    cmake
    ninja-build
    g++
    pkg-config
    fonts-dejavu-core     # the editor's typeface
)

# Building and testing.
DRELLIN_PACKAGES=(
    "${DRELLIN_BUILD_PACKAGES[@]}"
    libgtest-dev          # unit and integration tests
    libbenchmark-dev      # benchmarks
    xvfb                  # an X server for the tests
    xauth
    libxtst-dev           # real pointer input in the integration tests (X test and
    libxfixes-dev         # cursor extensions)
    g++-aarch64-linux-gnu # the 64-bit Arm build and its checks
    qemu-user
    clang                 # the fuzz targets: Clang with libFuzzer and the sanitizers
    libclang-rt-dev
)

# The 64-bit Arm build (tools/test-arm64.sh): the arm64 development packages of what JUCE links
# or includes in this configuration, from Debian's multiarch archive. Not part of the list
# above: adding the architecture and its packages takes minutes and is needed only there.
# Each -dev package must be at the same version as its amd64 twin, so apt may update amd64
# packages to the archive's current point release; it never removes one (see below). The curl
# development package, for the update check, is added by drellin_install_arm64_packages: the
# twin of the flavour this machine has (drellin_arm64_curl_package).
DRELLIN_ARM64_PACKAGES=(
    libfreetype-dev:arm64       # the typeface renderer (juce_graphics)
    libpng-dev:arm64            # Debian's JUCE uses the system PNG and JPEG libraries
    libjpeg62-turbo-dev:arm64
    libx11-dev:arm64            # the X11 headers juce_gui_basics includes (the libraries are
    libxext-dev:arm64           # loaded at run time)
    libxrandr-dev:arm64
    libxinerama-dev:arm64
    libxrender-dev:arm64
    libxcomposite-dev:arm64
    libxcursor-dev:arm64
    libgtest-dev:arm64          # the unit tests built for Arm
)

# The Windows build (tools/build-release.sh, tools/test-windows.sh): the MinGW-w64 cross
# compilers, and dpkg-dev to unpack the source packages of zlib, libpng and libjpeg that
# tools/build-windows-libraries.sh builds for Windows.
DRELLIN_WINDOWS_BUILD_PACKAGES=(
    g++-mingw-w64-x86-64-posix
    gcc-mingw-w64-x86-64-posix
    dpkg-dev
)

# Building and testing for Windows: Wine runs what the cross compilers build.
DRELLIN_WINDOWS_PACKAGES=(
    "${DRELLIN_WINDOWS_BUILD_PACKAGES[@]}"
    wine64
)

# The three shipped bundles (tools/build-release.sh): the Linux build, the cross compilers for
# 64-bit Arm (its arm64 packages come from drellin_install_arm64_packages) and for Windows.
DRELLIN_RELEASE_PACKAGES=(
    "${DRELLIN_BUILD_PACKAGES[@]}"
    g++-aarch64-linux-gnu
    "${DRELLIN_WINDOWS_BUILD_PACKAGES[@]}"
)

# Prints the packages of the named list (DRELLIN_PACKAGES unless given) that are not installed,
# one per line.
drellin_missing_packages()
{
    local -n list="${1:-DRELLIN_PACKAGES}"
    local package
    for package in "${list[@]}"; do
        if ! drellin_package_installed "$package"; then
            echo "$package"
        fi
    done
}

# Installs the given packages with apt-get (through sudo unless running as root).
drellin_apt_install()
{
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Installing packages needs root rights or sudo: $*" >&2
            return 1
        fi
        sudo=(sudo)
    fi

    "${sudo[@]}" apt-get update

    # Never let an installation remove a package (multiarch conflicts show up as removals).
    local removals
    removals="$(apt-get install -s --no-install-recommends "$@" | grep '^Remv' || true)"
    if [ -n "$removals" ]; then
        echo "Installing $* would remove packages; nothing was installed:" >&2
        echo "$removals" >&2
        return 1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
}

# "all": installs the whole list (and so updates what is outdated); "missing": only the
# packages that are not installed, and nothing at all (no apt-get) when everything is there.
# The list is DRELLIN_PACKAGES unless a second argument names another.
drellin_install_packages()
{
    local packages
    local -n wanted="${2:-DRELLIN_PACKAGES}"
    case "${1:-}" in
        all) packages=("${wanted[@]}") ;;
        missing) mapfile -t packages < <(drellin_missing_packages "${2:-DRELLIN_PACKAGES}") ;;
        *) echo "drellin_install_packages: all or missing" >&2; return 2 ;;
    esac

    if [ "${#packages[@]}" -eq 0 ]; then
        return 0
    fi

    echo "Installing: ${packages[*]}"
    drellin_apt_install "${packages[@]}"
}

# True when the given package is installed (for the named architecture, when it has one).
drellin_package_installed()
{
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The arm64 curl development package: the twin of the flavour installed for this machine's own
# architecture (OpenSSL or NSS; each flavour conflicts with the others, and each is Multi-Arch:
# same, so its arm64 twin can always join it), GnuTLS, the flavour JUCE's package asks for,
# when neither is there.
drellin_arm64_curl_package()
{
    local native flavour
    native="$(dpkg --print-architecture)"
    for flavour in openssl nss; do
        if drellin_package_installed "libcurl4-$flavour-dev:$native"; then
            echo "libcurl4-$flavour-dev:arm64"
            return 0
        fi
    done
    echo "libcurl4-gnutls-dev:arm64"
}

# The 64-bit Arm build's packages (DRELLIN_ARM64_PACKAGES and the curl twin) that are missing,
# with the arm64 architecture added to dpkg first when it is not there yet; nothing at all when
# all are there. Call it after the native packages are installed: the curl twin follows them.
drellin_install_arm64_packages()
{
    local packages
    # shellcheck disable=SC2034 # read through a name reference
    local drellin_arm64_wanted=("${DRELLIN_ARM64_PACKAGES[@]}" "$(drellin_arm64_curl_package)")
    mapfile -t packages < <(drellin_missing_packages drellin_arm64_wanted)
    if [ "${#packages[@]}" -eq 0 ]; then
        return 0
    fi

    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "Adding the arm64 architecture to dpkg"
        if [ "$(id -u)" -ne 0 ]; then
            sudo dpkg --add-architecture arm64
        else
            dpkg --add-architecture arm64
        fi
    fi

    echo "Installing: ${packages[*]}"
    drellin_apt_install "${packages[@]}"
}
