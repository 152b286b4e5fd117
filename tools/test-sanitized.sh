#!/usr/bin/env bash
# Runs the unit tests, the editor's tests and the integration tests (which load the plug-in,
# built sanitized as well) under AddressSanitizer and UndefinedBehaviorSanitizer, leak checks
# included, from a build of the whole tree, JUCE included, in build-asan/. Any finding fails
# the run. Too slow for every run of tools/test.sh; run it before merging a change.
# The build folder is build-asan/ unless DRELLIN_ASAN_BUILD_DIR names another.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRELLIN_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${DRELLIN_JOBS:-$(nproc)}"

source "$root/tools/test-environment.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DDRELLIN_SANITIZE=address,undefined -DDRELLIN_UPDATE_SERVER="$update_server" \
      -DDRELLIN_BUILD_PLUGIN=ON -DDRELLIN_BUILD_TESTS=ON -DDRELLIN_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs" \
      --target engine_tests processor_tests gui_tests editor_tests integration_tests

# The sanitizers' options and suppressions come with each test (tests/CMakeLists.txt). One
# binary at a time: the hosted editor's pictures are taken after real-time meter ticks, which
# a sanitized binary competing with others for the cores can miss.
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure
