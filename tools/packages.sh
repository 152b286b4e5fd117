# shellcheck shell=bash
# The Debian packages that building and testing Drellin needs, and a function that installs
# them. Sourced by tools/install.sh and tools/test.sh.

DRELLIN_PACKAGES=(
    juce-modules-source   # JUCE 7.0.5 modules and CMake support; pulls in the -dev packages JUCE needs
    cmake
    ninja-build
    g++
    pkg-config
    libgtest-dev          # unit and integration tests
    libbenchmark-dev      # benchmarks
    xvfb                  # an X server for the tests
    xauth
    fonts-dejavu-core     # the editor's typeface
    g++-aarch64-linux-gnu # the 64-bit Arm build and its checks
    qemu-user
    clang                 # the fuzz targets: Clang with libFuzzer and the sanitizers
    libclang-rt-dev
)

# Prints the packages of the list that are not installed, one per line.
drellin_missing_packages()
{
    local package
    for package in "${DRELLIN_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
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
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
}

# "all": installs the whole list (and so updates what is outdated); "missing": only the
# packages that are not installed, and nothing at all (no apt-get) when everything is there.
drellin_install_packages()
{
    local packages
    case "${1:-}" in
        all) packages=("${DRELLIN_PACKAGES[@]}") ;;
        missing) mapfile -t packages < <(drellin_missing_packages) ;;
        *) echo "drellin_install_packages: all or missing" >&2; return 2 ;;
    esac

    if [ "${#packages[@]}" -eq 0 ]; then
        return 0
    fi

    echo "Installing: ${packages[*]}"
    drellin_apt_install "${packages[@]}"
}
