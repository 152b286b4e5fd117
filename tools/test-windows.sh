#!/usr/bin/env bash
# The Windows x86-64 deliverable: installs what is missing (the MinGW-w64 cross compilers, Wine),
# builds zlib, libpng and libjpeg for Windows from Debian's source packages, cross-builds
# Kalvex_Drellin.vst3 with the engine, processor and Windows tests and the test host in
# build-windows/, checks the bundle's layout and runs everything under Wine on a virtual X
# server: the tests, then the golden renders through the Windows bundle in the Windows test host,
# compared to the bit with the same renders through the Linux x86-64 bundle in the Linux test
# host (built in build/, as tools/test.sh builds it). Not part of tools/test.sh: .ci/run runs it
# after the 64-bit Arm command.
# The build folder is build-windows/ unless DRELLIN_WINDOWS_BUILD_DIR names another; the native
# one is build/ unless DRELLIN_BUILD_DIR names another; the number of compile jobs is
# DRELLIN_JOBS (default: all processors).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRELLIN_WINDOWS_BUILD_DIR:-$root/build-windows}"
native="${DRELLIN_BUILD_DIR:-$root/build}"
jobs="${DRELLIN_JOBS:-$(nproc)}"

source "$root/tools/test-environment.sh"
drellin_install_packages missing DRELLIN_WINDOWS_PACKAGES

"$root/tools/build-windows-libraries.sh" "$build/windows-libraries"

# The update check of this build asks a loopback port of its own, on which the Windows tests'
# server listens while the footer's check runs (and nothing else).
windows_update_server="http://127.0.0.1:39181"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRELLIN_DELIVERABLE=windows-vst3 \
      -DCMAKE_TOOLCHAIN_FILE="$root/builds/toolchain-windows-x86_64.cmake" \
      -DDRELLIN_WINDOWS_LIBRARIES="$build/windows-libraries" \
      -DDRELLIN_UPDATE_SERVER="$windows_update_server" \
      -DDRELLIN_BUILD_PLUGIN=ON -DDRELLIN_BUILD_TESTS=ON -DDRELLIN_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs" --target Drellin_VST3 engine_tests processor_tests windows_tests drellin-host

# The bundle: one module, for x86_64-win, a 64-bit Windows DLL that needs no run-time library of
# the cross compiler (they are linked in), and a test build's (a loopback update server: never a
# bundle to ship).
module="$(drellin_bundle_module "$build" x86_64-win Kalvex_Drellin.vst3)"
drellin_check_module_machine "$module" x86_64-win
imports="$(drellin_check_windows_imports "$module")"
drellin_check_test_module_server "$module"
echo "Bundle: $module"
echo "It imports: $imports"

# One Wine prefix for every program of this run, in the temporary home (see wine-run.sh); its
# Wine is ended before the home is removed.
export DRELLIN_WINEPREFIX="$HOME/wine"
trap '"$root/tools/wine-run.sh" --stop; rm -rf "$drellin_test_home"' EXIT
wine_host="$build/tools/plugin_host/drellin-host.exe"

run_under_x()
{
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
}

# Wine makes its prefix on first use, which takes a while: once, before the tests and their
# time limits.
run_under_x "$root/tools/wine-run.sh" wineboot --init

# The tests, run through the toolchain's emulator (wine-run.sh) by ctest: the engine tests (the
# fast arithmetic's included), the processor tests (golden renders included), the Windows tests
# and the About text's processor name.
status=0
run_under_x ctest --test-dir "$build" --output-on-failure --parallel "$jobs" \
    -R '^(engine_tests|processor_tests|windows_tests|windows_tests_about_text)$' || status=1

# The golden renders through both bundles, from one set of test signals written on Linux (the
# two C libraries' sine functions may differ in the last bit), compared sample by sample. The
# framework's hosting on Windows loads the bundle's module file, not its folder.
drellin_configure_native_build "$native"
cmake --build "$native" --parallel "$jobs" --target Drellin_VST3 drellin-host
native_host="$native/tools/plugin_host/drellin-host"
native_bundle="$(drellin_built_bundle "$native")"
golden="$build/golden"
rm -rf "$golden"
mkdir -p "$golden/signals" "$golden/linux" "$golden/windows"
run_under_x "$native_host" --golden-signals "$golden/signals"
run_under_x "$native_host" "$native_bundle" --golden-render "$golden/signals" "$golden/linux"
run_under_x "$root/tools/wine-run.sh" "$wine_host" "Z:$module" --golden-render "Z:$golden/signals" "Z:$golden/windows"

compared=0
for linux_render in "$golden/linux"/*.wav; do
    name="$(basename "$linux_render")"
    if "$native_host" --compare "$linux_render" "$golden/windows/$name"; then
        compared=$((compared + 1))
    else
        echo "Golden render $name: the Windows bundle's differs from the Linux one's" >&2
        status=1
    fi
done
if [ "$compared" -eq 0 ] && [ "$status" -eq 0 ]; then
    echo "No golden render was compared" >&2
    status=1
fi
echo "Golden renders identical on Windows and Linux: $compared"
exit "$status"
