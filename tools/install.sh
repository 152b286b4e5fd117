#!/usr/bin/env bash
# Sets up a fresh Debian bookworm machine, builds the plug-in and installs it for the current
# user: Kalvex_Drellin.vst3 in ~/.vst3, where Linux hosts look for VST3 plug-ins.
# The build folder is build/ unless DRELLIN_BUILD_DIR names another.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRELLIN_BUILD_DIR:-$root/build}"

source "$root/tools/packages.sh"
source "$root/tools/bundle-checks.sh"
drellin_install_packages all

# The product's update server (builds/identity.cmake), given explicitly: tools/test.sh
# configures the same build folder with a loopback one.
server="$(drellin_product_update_server)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRELLIN_DELIVERABLE=linux-vst3 \
      -DDRELLIN_UPDATE_SERVER="$server"
cmake --build "$build" --parallel "$(nproc)" --target Drellin_VST3

bundle="$(drellin_built_bundle "$build")"
if [ ! -d "$bundle" ]; then
    echo "The build did not produce $bundle" >&2
    exit 1
fi

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Kalvex_Drellin.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Kalvex_Drellin.vst3"
