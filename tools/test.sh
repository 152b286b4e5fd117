#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds everything in build/ and runs
# every test under a virtual X server. Exits non-zero when anything fails.
# The build folder is build/ unless DRELLIN_BUILD_DIR names another.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DRELLIN_BUILD_DIR:-$root/build}"

source "$root/tools/test-environment.sh"

drellin_configure_native_build "$build"
cmake --build "$build" --parallel "$(nproc)"

# The bundle: one module, for x86_64-linux, and a test build's (a loopback update server: never a
# bundle to ship).
module="$(drellin_bundle_module "$build" x86_64-linux Kalvex_Drellin.so)"
drellin_check_module_machine "$module" x86_64-linux
drellin_check_test_module_server "$module"

# The threaded engine tests and the editor's meters beside the audio thread again, built with
# ThreadSanitizer (JUCE included).
tsan="${build}-tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRELLIN_SANITIZE=thread \
      -DDRELLIN_UPDATE_SERVER="$update_server" \
      -DDRELLIN_BUILD_PLUGIN=OFF -DDRELLIN_BUILD_TESTS=ON -DDRELLIN_BUILD_BENCHMARKS=OFF
cmake --build "$tsan" --parallel "$(nproc)" --target processor_tests_threads editor_tests_threads
status=0
ctest --test-dir "$tsan" -R _threads --output-on-failure || status=1

xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" || status=1

# The fuzz targets, built with Clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (JUCE included), each run for a bounded time from a scratch copy of its seed corpus. Any
# finding fails the run; the input is kept as findings-<target>-* in the fuzz build folder.
# fuzz_hosted_state loads the plug-in module built (and instrumented) in the same tree.
fuzz="${build}-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRELLIN_FUZZ=ON \
      -DDRELLIN_UPDATE_SERVER="$update_server"
cmake --build "$fuzz" --parallel "$(nproc)" --target fuzz_state_restore fuzz_stream_check fuzz_text_rules \
    fuzz_version_check fuzz_settings_file fuzz_hosted_state
for run in state_restore:40 stream_check:20 text_rules:20 version_check:20 settings_file:30 hosted_state:30; do
    target="${run%%:*}"
    corpus="$(mktemp -d)"
    cp "$root/tests/fuzz/corpus/$target/"* "$corpus/"
    if ! "$fuzz/tests/fuzz/fuzz_$target" -max_total_time="${run##*:}" -timeout=5 -rss_limit_mb=2048 \
            -artifact_prefix="$fuzz/findings-$target-" "$corpus" > "$fuzz/fuzz_$target.log" 2>&1; then
        echo "fuzz_$target found a fault:" >&2
        tail -n 60 "$fuzz/fuzz_$target.log" >&2
        status=1
    fi
    rm -rf "$corpus"
done
exit "$status"
