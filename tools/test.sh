#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds everything in build/ and runs
# every test under a virtual X server. Exits non-zero when anything fails.
# The build folder is build/ unless DRELLIN_BUILD_DIR names another.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRELLIN_BUILD_DIR:-$root/build}"

source "$root/tools/packages.sh"
drellin_install_packages missing

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRELLIN_DELIVERABLE=linux-vst3 \
      -DDRELLIN_BUILD_PLUGIN=ON -DDRELLIN_BUILD_TESTS=ON -DDRELLIN_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$(nproc)"

xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
