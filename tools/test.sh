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
# The targets run side by side, as many at once as there are processors, longest first: each
# is one process on a core of its own for its whole time, as if run alone. Each has a home of
# its own inside the temporary one.
fuzz_one()
{
    local target="$1" seconds="$2" corpus result=0
    corpus="$(mktemp -d)"
    cp "$root/tests/fuzz/corpus/$target/"* "$corpus/"
    mkdir -p "$HOME/fuzz-$target"
    HOME="$HOME/fuzz-$target" "$fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=5 \
        -rss_limit_mb=2048 -artifact_prefix="$fuzz/findings-$target-" "$corpus" \
        > "$fuzz/fuzz_$target.log" 2>&1 || result=$?
    rm -rf "$corpus"
    return "$result"
}
declare -A fuzz_running=()
fuzz_wait_one()
{
    local finished=0 pid
    wait -n -p pid "${!fuzz_running[@]}" || finished=$?
    if [ "$finished" -ne 0 ]; then
        echo "fuzz_${fuzz_running[$pid]} found a fault:" >&2
        tail -n 60 "$fuzz/fuzz_${fuzz_running[$pid]}.log" >&2
        status=1
    fi
    unset "fuzz_running[$pid]"
}
for run in state_restore:40 settings_file:30 hosted_state:30 stream_check:20 text_rules:20 version_check:20; do
    [ "${#fuzz_running[@]}" -lt "$(nproc)" ] || fuzz_wait_one
    fuzz_one "${run%%:*}" "${run##*:}" &
    fuzz_running[$!]="${run%%:*}"
done
while [ "${#fuzz_running[@]}" -gt 0 ]; do
    fuzz_wait_one
done
exit "$status"
