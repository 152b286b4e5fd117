#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds everything in build/ and runs
# every test under a virtual X server. Exits non-zero when anything fails.
# The build folder is build/ unless DRELLIN_BUILD_DIR names another.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRELLIN_BUILD_DIR:-$root/build}"

# Nothing the tests run may touch the real user's home (settings files, installed plug-ins).
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home"

source "$root/tools/packages.sh"
drellin_install_packages missing

# Nothing the test build runs may reach out of the machine: its update check asks a loopback
# port on which nothing listens (passed on every configure, since install.sh shares build/),
# and no request of the tests goes through a proxy.
update_server="http://127.0.0.1:9"
export no_proxy='*' NO_PROXY='*'
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRELLIN_DELIVERABLE=linux-vst3 \
      -DDRELLIN_UPDATE_SERVER="$update_server" \
      -DDRELLIN_BUILD_PLUGIN=ON -DDRELLIN_BUILD_TESTS=ON -DDRELLIN_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$(nproc)"

# The threaded engine tests again, built with ThreadSanitizer (JUCE included).
tsan="${build}-tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRELLIN_SANITIZE=thread \
      -DDRELLIN_UPDATE_SERVER="$update_server" \
      -DDRELLIN_BUILD_PLUGIN=OFF -DDRELLIN_BUILD_TESTS=ON -DDRELLIN_BUILD_BENCHMARKS=OFF
cmake --build "$tsan" --parallel "$(nproc)" --target processor_tests
status=0
ctest --test-dir "$tsan" -R processor_tests_threads --output-on-failure || status=1

xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" || status=1
exit "$status"
