#!/usr/bin/env bash
# Builds the zlib, PNG and JPEG libraries of the Windows build as static libraries for MinGW-w64
# (builds/toolchain-windows-x86_64.cmake), from Debian's own source packages at fixed versions:
# Debian's JUCE includes the system's <zlib.h>, <png.h> and <jpeglib.h> (and jpegint.h), which
# the cross environment does not have.
# Usage: tools/build-windows-libraries.sh <prefix> [<work-folder>]
# The prefix receives include/, lib/ with libz.a, libpng16.a and libjpeg.a (always these names,
# whatever each library's own build calls its archive, so that the consumer can rely on them) and
# versions.txt, a stamp: when it matches, nothing is done. The work folder (default:
# <prefix>.work) holds apt's private lists, the sources and the builds. The number of compile
# jobs is DRELLIN_JOBS (default: all processors).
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

# The source packages (bookworm's versions) and the SHA-256 of each .dsc: dpkg-source checks the
# tarballs against the checksums the .dsc lists, so these pins fix every byte that is built.
packages=(
    "zlib 1:1.2.13.dfsg-1 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8"
    "libpng1.6 1.6.39-2+deb12u5 7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188"
    "libjpeg-turbo 1:2.1.5-2 d718ead0dfbcbc8523665c02a7f7152e31039ded641d022868722623bb3b486d"
)

# The stamp: the pins, and the hash of this script and the toolchain file, so that a change to
# how the libraries are built rebuilds them too.
stamp="$(printf '%s\n' "${packages[@]}"
         echo "recipe $(cat "${BASH_SOURCE[0]}" "$toolchain" | sha256sum | cut -d' ' -f1)")"
if [ -f "$prefix/versions.txt" ] && [ "$(cat "$prefix/versions.txt")" = "$stamp" ]; then
    echo "The Windows libraries in $prefix are up to date"
    exit 0
fi

fail()
{
    echo "$*" >&2
    exit 1
}

command -v dpkg-source >/dev/null || fail "dpkg-source is missing: install the dpkg-dev package"

# Everything but the prefix happens in the work folder, from scratch (apt's lists excepted), and
# the prefix receives the libraries only once all three are built.
apt_dir="$work/apt"
downloads="$work/downloads"
sources="$work/sources"
builds="$work/builds"
stage="$work/stage"
rm -rf "$apt_dir/sources.list.d" "$downloads" "$sources" "$builds" "$stage"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" \
         "$downloads" "$sources" "$builds" "$stage/include" "$stage/lib"

# apt with lists, cache and state of its own, reading only the source entries below: the machine's
# apt configuration stays untouched, and neither this nor root rights are needed.
apt_options=(
    -o Dir::Etc::SourceList=/dev/null
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
    -o Dir::State="$apt_dir/state"
    -o Dir::Cache="$apt_dir/cache"
)

# The machine's enabled Debian archive entries (signed with Debian's archive keyring, or from a
# debian.org host) as deb-src ones, in the one-line (*.list) and the deb822 (*.sources) format;
# apt itself reads no other files of sources.list.d (such as *.disabled-by-*).
# shellcheck disable=SC2016 # an awk program
derive_sources='
function debian(signed, uris,    n, u, i) {
    if (signed ~ /debian-archive-keyring/) return 1
    n = split(uris, u, /[ \t]+/)
    for (i = 1; i <= n; i++)
        if (u[i] !~ /^[a-z0-9+.-]+:\/\/([^\/@]*@)?([^\/:@]*\.)?debian\.org(:[0-9]*)?(\/|$)/) return 0
    return n > 0
}
BEGIN { if (deb822) { RS = ""; FS = "\n" } }
!deb822 && $1 == "deb" {
    line = $0; sub(/^[ \t]*deb[ \t]+/, "", line)
    options = ""
    if (line ~ /^\[/) { options = substr(line, 1, index(line, "]")); line = substr(line, index(line, "]") + 1) }
    split(line, words, " ")
    if (debian(options, words[1])) print "deb-src " options " " line
}
deb822 {
    is_deb = 0; enabled = "yes"; signed = ""; uris = ""; body = ""
    for (i = 1; i <= NF; i++) {
        if ($i ~ /^#/) continue
        if ($i ~ /^[ \t]/) { body = body "\n" $i; continue }
        key = tolower($i); sub(/:.*/, "", key)
        value = $i; sub(/^[^:]*:[ \t]*/, "", value)
        if (key == "types") {
            n = split(value, types, /[ \t]+/)
            for (j = 1; j <= n; j++) if (types[j] == "deb") is_deb = 1
            continue
        }
        if (key == "enabled") enabled = tolower(value)
        if (key == "signed-by") signed = value
        if (key == "uris") uris = value
        body = body "\n" $i
    }
    if (is_deb && enabled !~ /^(no|false)$/ && debian(signed, uris)) printf "Types: deb-src%s\n\n", body
}'
shopt -s nullglob
one_line=(/etc/apt/sources.list.d/*.list)
deb822=(/etc/apt/sources.list.d/*.sources)
shopt -u nullglob
if [ -f /etc/apt/sources.list ]; then
    one_line+=(/etc/apt/sources.list)
fi
awk -v deb822=0 "$derive_sources" /dev/null "${one_line[@]}" > "$apt_dir/sources.list.d/debian.list"
awk -v deb822=1 "$derive_sources" /dev/null "${deb822[@]}" > "$apt_dir/sources.list.d/debian.sources"
if [ ! -s "$apt_dir/sources.list.d/debian.list" ] && [ ! -s "$apt_dir/sources.list.d/debian.sources" ]; then
    fail "No enabled Debian archive entry in /etc/apt/sources.list or /etc/apt/sources.list.d"
fi
apt-get -q "${apt_options[@]}" update

# As root, apt downloads as its unprivileged user _apt, which must be able to write there.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chown _apt "$downloads"
fi

# Fetches, checks and unpacks each source package into $sources/<name>; dpkg-source applies the
# package's own patches (3.0 (quilt)). It warns that it cannot verify the .dsc's signature
# (debian-keyring is not installed): the pinned hash stands in for it.
for package in "${packages[@]}"; do
    read -r name version sha256 <<<"$package"
    dsc="$downloads/${name}_${version#*:}.dsc"
    if ! (cd "$downloads" && apt-get -q "${apt_options[@]}" source --download-only "$name=$version") \
       || [ ! -f "$dsc" ]; then
        fail "Could not fetch the source package $name $version from Debian's archive"
    fi
    actual="$(sha256sum "$dsc" | cut -d' ' -f1)"
    if [ "$actual" != "$sha256" ]; then
        fail "The source package $name $version is not the expected one: $(basename "$dsc") has" \
             "SHA-256 $actual, expected $sha256"
    fi
    dpkg-source -x "$dsc" "$sources/$name"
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
