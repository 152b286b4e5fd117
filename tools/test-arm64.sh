#!/usr/bin/env bash
# The 64-bit Arm deliverable: installs the arm64 development packages that are missing,
# cross-builds Kalvex_Drellin.vst3 for aarch64-linux with the engine, processor and widget-kit
# tests in build-arm64/, checks the bundle's layout and runs the tests under user-mode emulation
# (qemu-aarch64) on a virtual X server. It leaves out the integration tests, and so their X test
# and cursor libraries, which the arm64 package list does not hold. Not part of tools/test.sh:
# .ci/run runs it after tools/test.sh.
# The build folder is build-arm64/ unless DRELLIN_ARM64_BUILD_DIR names another; the number of
# compile jobs is DRELLIN_JOBS (default: all processors).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRELLIN_ARM64_BUILD_DIR:-$root/build-arm64}"
jobs="${DRELLIN_JOBS:-$(nproc)}"

source "$root/tools/test-environment.sh"
drellin_install_arm64_packages

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRELLIN_DELIVERABLE=linux-vst3 \
      -DCMAKE_TOOLCHAIN_FILE="$root/builds/toolchain-linux-aarch64.cmake" \
      -DDRELLIN_UPDATE_SERVER="$update_server" \
      -DDRELLIN_BUILD_PLUGIN=ON -DDRELLIN_BUILD_TESTS=ON -DDRELLIN_BUILD_BENCHMARKS=OFF \
      -DDRELLIN_BUILD_INTEGRATION_TESTS=OFF
cmake --build "$build" --parallel "$jobs" --target Drellin_VST3 engine_tests processor_tests gui_tests_about_text

# The bundle: one module, for aarch64-linux, an Arm one, and a test build's (a loopback update
# server: never a bundle to ship).
module="$(drellin_bundle_module "$build" aarch64-linux Kalvex_Drellin.so)"
drellin_check_module_machine "$module" aarch64-linux
drellin_check_test_module_server "$module"
echo "Bundle: $module"

# The tests, run through the toolchain's emulator by ctest: the engine and processor suites
# (golden renders included), the stand-alone check of the fast arithmetic, and the About text's
# processor name from the widget kit's tests.
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" \
          -R '^(engine_tests|processor_tests|processor_tests_second_half|arm_fastmath_check|gui_tests_about_text)$'
