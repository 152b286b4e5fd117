#!/usr/bin/env bash
# The three VST3 bundles as they ship: installs what is missing, builds each in a folder of its
# own under build-release/ (which no test command uses) with the product's update server given
# on every configure, copies the bundles into dist/, strips their modules of debug information
# (their exported entry points stay) and checks each:
#   dist/linux-x86_64/Kalvex_Drellin.vst3    Linux on x86-64
#   dist/linux-aarch64/Kalvex_Drellin.vst3   Linux on 64-bit Arm (cross-built)
#   dist/windows-x86_64/Kalvex_Drellin.vst3  Windows on x86-64 (cross-built with MinGW-w64)
# The checks: one module, in the right Contents/<platform>/ folder, for the right processor; for
# Windows, imports of Windows system DLLs only; the build folder's configured update server is the
# product's and the module holds its host name (a test build's does not); the About text's
# processor name is the platform's; no debug information, the same exports as the unstripped
# module. A bundle that fails a check is removed from dist/ and the command fails.
# The build folders' parent is build-release/ unless DRELLIN_RELEASE_BUILD_DIR names another, the
# bundles' dist/ unless DRELLIN_DIST_DIR does; the number of compile jobs is DRELLIN_JOBS
# (default: all processors).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds="$(realpath -m "${DRELLIN_RELEASE_BUILD_DIR:-$root/build-release}")"
dist="$(realpath -m "${DRELLIN_DIST_DIR:-$root/dist}")"
jobs="${DRELLIN_JOBS:-$(nproc)}"

source "$root/tools/packages.sh"
source "$root/tools/bundle-checks.sh"
drellin_install_packages missing DRELLIN_RELEASE_PACKAGES
drellin_install_arm64_packages

server="$(drellin_product_update_server)"
host="$(drellin_address_host "$server")"

# Configures and builds the plug-in alone in the given folder for the product's update server.
build_bundle()
{
    local folder="$1"
    shift
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DDRELLIN_UPDATE_SERVER="$server" \
          -DDRELLIN_BUILD_PLUGIN=ON -DDRELLIN_BUILD_TESTS=OFF -DDRELLIN_BUILD_BENCHMARKS=OFF \
          -DDRELLIN_BUILD_INTEGRATION_TESTS=OFF "$@"
    cmake --build "$folder" --parallel "$jobs" --target Drellin_VST3
}

# Copies the bundle built in a folder into dist/<name>/, strips its module and checks it. (Called
# as a condition, where a failing command does not end the script: each step returns on failure.)
# Usage: ship <dist name> <build folder> <Contents platform> <module file> <strip> <processor name>
ship()
{
    local name="$1" folder="$2" platform="$3" file="$4" strip="$5" processor="$6"
    local built shipped module configured imports

    built="$(drellin_bundle_module "$folder" "$platform" "$file")" || return 1
    configured="$(sed -n 's/^DRELLIN_UPDATE_SERVER:STRING=//p' "$folder/CMakeCache.txt")"
    if [ "$configured" != "$server" ]; then
        echo "$folder is configured for the update server \"$configured\", not the product's $server" >&2
        return 1
    fi

    shipped="$dist/$name/Kalvex_Drellin.vst3"
    rm -rf "${dist:?}/$name" && mkdir -p "$dist/$name" || return 1
    cp -R "$(drellin_built_bundle "$folder")" "$dist/$name/" || return 1
    module="$(drellin_check_bundle_layout "$shipped" "$platform" "$file")" || return 1
    "$strip" --strip-all "$module" || return 1

    drellin_check_module_machine "$module" "$platform" || return 1
    if [[ "$platform" == *-win ]]; then
        imports="$(drellin_check_windows_imports "$module")" || return 1
        echo "$name imports: $imports"
    fi
    drellin_check_stripped "$module" "$platform" || return 1
    if [ "$(drellin_module_exports "$module" "$platform")" != "$(drellin_module_exports "$built" "$platform")" ] \
       || ! drellin_module_exports "$module" "$platform" | grep -qx GetPluginFactory; then
        echo "$module does not export what the built module does:" >&2
        drellin_module_exports "$module" "$platform" >&2
        return 1
    fi
    if ! drellin_module_holds_text "$module" "$host"; then
        echo "$module does not hold the product's update host $host" >&2
        return 1
    fi
    if ! grep -qF "processorName = \"$processor\";" "$folder/generated/BuildIdentity.h" \
       || ! drellin_module_holds_string "$module" "$processor"; then
        echo "$module does not name its processor \"$processor\" in the About text" >&2
        return 1
    fi
}

# Ships and checks one bundle; one that fails a check does not stay in dist/.
ship_checked()
{
    if ! ship "$@"; then
        rm -rf "${dist:?}/$1"
        echo "The $1 bundle failed its checks" >&2
        exit 1
    fi
}

build_bundle "$builds/linux-x86_64" -DDRELLIN_DELIVERABLE=linux-vst3
ship_checked linux-x86_64 "$builds/linux-x86_64" x86_64-linux Kalvex_Drellin.so strip "x86-64"

build_bundle "$builds/linux-aarch64" -DDRELLIN_DELIVERABLE=linux-vst3 \
             -DCMAKE_TOOLCHAIN_FILE="$root/builds/toolchain-linux-aarch64.cmake"
ship_checked linux-aarch64 "$builds/linux-aarch64" aarch64-linux Kalvex_Drellin.so aarch64-linux-gnu-strip "ARM64"

"$root/tools/build-windows-libraries.sh" "$builds/windows-libraries"
build_bundle "$builds/windows-x86_64" -DDRELLIN_DELIVERABLE=windows-vst3 \
             -DCMAKE_TOOLCHAIN_FILE="$root/builds/toolchain-windows-x86_64.cmake" \
             -DDRELLIN_WINDOWS_LIBRARIES="$builds/windows-libraries"
ship_checked windows-x86_64 "$builds/windows-x86_64" x86_64-win Kalvex_Drellin.vst3 x86_64-w64-mingw32-strip \
             "x86-64 (AVX2)"

echo "Bundles to ship (update server $server):"
for name in linux-x86_64 linux-aarch64 windows-x86_64; do
    bundle="$dist/$name/Kalvex_Drellin.vst3"
    echo "  $bundle: $(du -sb "$bundle" | cut -f1) bytes"
done
