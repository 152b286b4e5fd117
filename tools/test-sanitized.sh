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

# Nothing the tests run may touch the real user's home (settings files, installed plug-ins).
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home"

source "$root/tools/packages.sh"
drellin_install_packages missing

# As in tools/test.sh: the update check asks a loopback port on which nothing listens.
export no_proxy='*' NO_PROXY='*'
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DDRELLIN_SANITIZE=address,undefined -DDRELLIN_UPDATE_SERVER="http://127.0.0.1:9" \
      -DDRELLIN_BUILD_PLUGIN=ON -DDRELLIN_BUILD_TESTS=ON -DDRELLIN_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs" \
      --target engine_tests processor_tests gui_tests editor_tests integration_tests

# The sanitizers' options and suppressions come with each test (tests/CMakeLists.txt). One
# binary at a time: the hosted editor's pictures are taken after real-time meter ticks, which
# a sanitized binary competing with others for the cores can miss.
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure
