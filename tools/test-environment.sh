# shellcheck shell=bash
# What every test command (tools/test.sh, test-sanitized.sh, test-arm64.sh, test-windows.sh) sets
# up before it builds, sourced with `root` set to the source tree: a temporary home, the missing
# packages, a loopback update server and no proxies; and the checks of a built bundle.

# Nothing the tests run may touch the real user's home (settings files, installed plug-ins).
drellin_test_home="$(mktemp -d)"
trap 'rm -rf "$drellin_test_home"' EXIT
export HOME="$drellin_test_home"

# shellcheck disable=SC2154 # root is set by the sourcing script
source "$root/tools/packages.sh"
source "$root/tools/bundle-checks.sh"
drellin_install_packages missing

# Nothing a test build runs may reach out of the machine: its update check asks a loopback port
# on which nothing listens (pass it on every configure, since install.sh shares build/), and no
# request of the tests goes through a proxy.
# shellcheck disable=SC2034 # read by the sourcing script
update_server="http://127.0.0.1:9"
export no_proxy='*' NO_PROXY='*'
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY

# Configures the native x86-64 test build in the given folder: the one tools/test.sh builds and
# runs, and whose bundle and test host tools/test-windows.sh compares the Windows ones with.
drellin_configure_native_build()
{
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRELLIN_DELIVERABLE=linux-vst3 \
          -DDRELLIN_UPDATE_SERVER="$update_server" \
          -DDRELLIN_BUILD_PLUGIN=ON -DDRELLIN_BUILD_TESTS=ON -DDRELLIN_BUILD_BENCHMARKS=ON
}
