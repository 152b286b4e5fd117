#!/usr/bin/env bash
# Builds the zlib, PNG and JPEG libraries of the Windows build as static libraries for MinGW-w64
# (builds/toolchain-windows-x86_64.cmake), from Debian's own source packages: Debian's JUCE
# includes the system's <zlib.h>, <png.h> and <jpeglib.h> (and jpegint.h), which the cross
# environment does not have.
# Each library is the newest revision in its upstream line (the lines the build is tested with)
# whose files Debian's archive serves, chosen when the command runs from what apt lists in the
# suites of the machine's own Debian entries (tools/debian-sources.sh): a revision that the
# archive drops or replaces is followed, one that it lists without serving is passed over.
# Usage: tools/build-windows-libraries.sh <prefix> [<work-folder>]
# The prefix receives include/, lib/ with libz.a, libpng16.a and libjpeg.a (always these names,
# whatever each library's own build calls its archive, so that the consumer can rely on them) and
# versions.txt, a stamp of the versions built: when it matches the versions chosen, nothing is
# built. The work folder (default: <prefix>.work) holds apt's private lists, the downloaded
# sources (kept between runs), the unpacked sources and the builds. The number of compile jobs is
# DRELLIN_JOBS (default: all processors).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
toolchain="$root/builds/toolchain-windows-x86_64.cmake"
jobs="${DRELLIN_JOBS:-$(nproc)}"

if [ "$#" -lt 1 ] || [ "$#" -gt 2 ]; then
    echo "Usage: $0 <prefix> [<work-folder>]" >&2
    exit 2
fi
prefix="$(realpath -m "$1")"
work="$(realpath -m "${2:-$prefix.work}")"

source "$root/tools/debian-sources.sh"

# The source packages and the upstream line of each that the build has been tested with: a
# machine that also lists another Debian release's sources builds nothing untried.
packages=(
    "zlib 1.2"
    "libpng1.6 1.6"
    "libjpeg-turbo 2.1"
)

fail()
{
    echo "$*" >&2
    exit 1
}

command -v dpkg-source >/dev/null || fail "dpkg-source is missing: install the dpkg-dev package"

downloads="$work/downloads"
sources="$work/sources"
builds="$work/builds"
stage="$work/stage"
drellin_private_apt_setup "$work/apt" || fail "Could not read Debian's source lists"

# The version of each library, as fetched.
declare -A chosen
fetched=""
for package in "${packages[@]}"; do
    read -r name line <<<"$package"
    drellin_fetch_newest_source "$name" "$line" "$downloads/$name" fetched || exit 1
    chosen[$name]="$fetched"
done

# The stamp: the versions chosen, and the hash of the recipe (this script, the helpers it sources
# and the toolchain file), so that a new revision or a change to how the libraries are built
# rebuilds them.
stamp="$(for package in "${packages[@]}"; do
             name="${package%% *}"
             echo "$name ${chosen[$name]}"
         done
         echo "recipe $(cat "${BASH_SOURCE[0]}" "$root/tools/debian-sources.sh" "$toolchain" \
                        | sha256sum | cut -d' ' -f1)")"
echo "Windows libraries:"
echo "$stamp"
if [ -f "$prefix/versions.txt" ] && [ "$(cat "$prefix/versions.txt")" = "$stamp" ]; then
    echo "The Windows libraries in $prefix are up to date"
    exit 0
fi

# Everything but the prefix happens in the work folder, from scratch (apt's lists and the
# downloads excepted), and the prefix receives the libraries only once all three are built.
rm -rf "$sources" "$builds" "$stage"
mkdir -p "$sources" "$builds" "$stage/include" "$stage/lib"

# Unpacks each source package into $sources/<name>; dpkg-source checks the tarballs against the
# .dsc and applies the package's own patches (3.0 (quilt)). It warns that it cannot verify the
# .dsc's signature (debian-keyring is not installed): apt has checked the .dsc against the
# archive's signed index.
for package in "${packages[@]}"; do
    name="${package%% *}"
    version="${chosen[$name]}"
    dpkg-source -x "$downloads/$name/${name}_${version#*:}.dsc" "$sources/$name"
done

# Configures a library's own CMake project for the Windows target and builds one target of it:
# only the static library, so that no program is built, or run by the toolchain's emulator. The
# files are copied by hand (none of the install steps is used), but an install prefix is given:
# libjpeg-turbo's configure rejects its Windows default (c:/libjpeg-turbo-gcc64). The warnings
# about the projects' own CMake code (old minimum versions, policies) are left out.
build()
{
    local name="$1" target="$2"
    shift 2
    cmake -S "$sources/$name" -B "$builds/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
          -Wno-dev -Wno-deprecated "$@"
    cmake --build "$builds/$name" --parallel "$jobs" --target "$target"
}

# zlib: its install step needs the DLL, whose resource file win32/zlib1.rc Debian's repacked
# source leaves out; so the static library only, and the files copied here (MinGW names the
# archive libzlibstatic.a).
build zlib zlibstatic
cp "$sources/zlib/zlib.h" "$builds/zlib/zconf.h" "$stage/include/"
cp "$builds/zlib/libzlibstatic.a" "$stage/lib/libz.a"

# libpng, linked against that zlib.
build libpng1.6 png_static -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
      -DZLIB_INCLUDE_DIR="$stage/include" -DZLIB_LIBRARY="$stage/lib/libz.a"
cp "$sources/libpng1.6/png.h" "$sources/libpng1.6/pngconf.h" "$builds/libpng1.6/pnglibconf.h" \
   "$stage/include/"
cp "$builds/libpng1.6/libpng16.a" "$stage/lib/"

# libjpeg-turbo without its SIMD code (which needs nasm, so that the archive would depend on
# whether it is installed) and without the TurboJPEG library. Its install step would leave out
# jpegint.h, which Debian's JUCE includes.
build libjpeg-turbo jpeg-static -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
      -DWITH_TURBOJPEG=OFF
cp "$sources/libjpeg-turbo/"{jpeglib.h,jmorecfg.h,jerror.h,jpegint.h} "$builds/libjpeg-turbo/jconfig.h" \
   "$stage/include/"
cp "$builds/libjpeg-turbo/libjpeg.a" "$stage/lib/"

mkdir -p "$prefix"
cp -R "$stage/." "$prefix/"
echo "$stamp" > "$prefix/versions.txt"
echo "The Windows libraries are in $prefix:"
(cd "$prefix" && ls include/* lib/*)
