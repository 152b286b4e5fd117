#!/usr/bin/env bash
# shellcheck disable=SC2317,SC2032 # stand-ins for apt and dpkg, called by the helpers under test
# The decisions of the build commands' shell helpers, against stand-ins for apt and dpkg:
# - which revision of a Windows library's source package is fetched (tools/debian-sources.sh):
#   newest first in Debian's version order, only its upstream line, past listed revisions the
#   archive does not serve, and a failure that names every version tried;
# - which arm64 curl development package the Arm build installs (tools/packages.sh);
# - the bundle checks of tools/bundle-checks.sh that read bytes: an exact string constant, the
#   product's update host, a module's debug information and exports before and after stripping.
# Usage: BuildScriptsTest.sh <source tree>
set -uo pipefail

root="$(cd "${1:?usage: $0 <source tree>}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source "$root/tools/debian-sources.sh"
source "$root/tools/packages.sh"
source "$root/tools/bundle-checks.sh"

passed=0
failed=0
not()
{
    ! "$@"
}
check()
{
    local what="$1"
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what" >&2
    fi
}

# --- Source package versions ------------------------------------------------------------------

# Stand-ins: apt-cache lists $listed (one "package version" per line, as several suites would:
# a version may come twice, and another package with it); apt-get source fetches only the
# versions in $served, as the .dsc apt would leave, and records every attempt in $work/attempts.
apt-cache()
{
    awk '{ print "Package: " $1 "\nVersion: " $2 "\n" }' <<< "$listed"
}
apt-get()
{
    local request="${*: -1}" name version
    name="${request%%=*}"
    version="${request#*=}"
    echo "$version" >> "$work/attempts"
    grep -qxF "$version" <<< "$served" || return 100
    touch "${name}_${version#*:}.dsc"
}

# Runs the selection for one package; sets `chosen`, `report` (standard output and error) and
# `attempts` (the versions apt-get was asked for, in order), and returns its status.
select_version()
{
    local status
    rm -rf "$work/downloads" "$work/attempts"
    touch "$work/attempts"
    picked=""
    drellin_fetch_newest_source "$1" "$2" "$work/downloads" picked > "$work/report" 2>&1
    status=$?
    chosen="$picked"
    report="$(cat "$work/report")"
    attempts="$(tr '\n' ' ' < "$work/attempts")"
    return "$status"
}

# The security suite lists a newer revision that the archive does not serve yet, and another
# Debian release is listed too: the served revision of the tested line is taken.
listed="zlib 1:1.2.13.dfsg-1
zlib 1:1.2.13.dfsg-1
zlib 1:1.2.13.dfsg-1+deb12u1
zlib 1:1.3.dfsg-3.1
zlib-ng 1:1.2.99-1"
served="1:1.2.13.dfsg-1
1:1.3.dfsg-3.1"
check "zlib: a listed revision not served is passed over" select_version zlib 1.2
check "zlib: the served revision of the 1.2 line is chosen" [ "$chosen" = "1:1.2.13.dfsg-1" ]
check "zlib: the other line is never tried, each listed version at most once" \
      [ "$attempts" = "1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1 " ]
check "zlib: the report names the choice and each skipped version with its reason" \
      grep -qF "zlib: chose 1:1.2.13.dfsg-1; skipped 1:1.3.dfsg-3.1 (not in the 1.2 line), 1:1.2.13.dfsg-1+deb12u1 (not served)" <<< "$report"

# Debian's version order, not the listing's or a text sort's: +deb12u10 after +deb12u9, a
# ~ pre-release before its release, the epoch before everything.
listed="libpng1.6 1.6.39-2+deb12u9
libpng1.6 1.6.40~rc1-1
libpng1.6 1.6.39-2+deb12u10
libpng1.6 1.6.40-1
libpng1.6 1.6.4-1
libpng1.6 1.16.0-1"
served="1.6.39-2+deb12u9
1.6.39-2+deb12u10
1.6.4-1"
check "libpng: a served revision is found" select_version libpng1.6 1.6
check "libpng: newest first in Debian's order" \
      [ "$attempts" = "1.6.40-1 1.6.40~rc1-1 1.6.39-2+deb12u10 " ]
check "libpng: +deb12u10 is newer than +deb12u9" [ "$chosen" = "1.6.39-2+deb12u10" ]
check "libpng: 1.16 is not in the 1.6 line" grep -qF "1.16.0-1 (not in the 1.6 line)" <<< "$report"

listed="libjpeg-turbo 2.1.9-1
libjpeg-turbo 1:2.1.5-2"
served="2.1.9-1
1:2.1.5-2"
check "libjpeg-turbo: the epoch ranks first" select_version libjpeg-turbo 2.1
check "libjpeg-turbo: 1:2.1.5-2 is newer than 2.1.9-1" [ "$chosen" = "1:2.1.5-2" ]

# Nothing can be fetched: a failure naming the package and every version tried.
listed="libpng1.6 1.6.39-2+deb12u6
libpng1.6 1.6.39-2+deb12u5
libpng1.6 1.7.0-1"
served=""
check "nothing served: the selection fails" not select_version libpng1.6 1.6
check "nothing served: the message names the package and every version" \
      grep -qF "Could not fetch the source package libpng1.6 from Debian's archive; tried 1.7.0-1 (not in the 1.6 line), 1.6.39-2+deb12u6 (not served), 1.6.39-2+deb12u5 (not served)" <<< "$report"
listed="libjpeg-turbo 3.0.0-1"
check "nothing in the line: the selection fails" not select_version libjpeg-turbo 2.1
check "nothing in the line: the message says so" \
      grep -qF "lists no version of its 2.1 line (listed: 3.0.0-1 (not in the 2.1 line))" <<< "$report"
listed=""
check "nothing listed: the selection fails" not select_version zlib 1.2
check "nothing listed: the message names the package" \
      grep -qF "Could not fetch the source package zlib: Debian's archive lists no version of its 1.2 line" <<< "$report"
unset -f apt-cache apt-get

# --- The arm64 curl flavour -------------------------------------------------------------------

# Stand-ins: this machine is amd64, and the packages in $installed are installed.
dpkg()
{
    [ "$1" = "--print-architecture" ] && echo amd64
}
dpkg-query()
{
    grep -qxF "${*: -1}" <<< "$installed" && echo "install ok installed"
}
while read -r installed expected; do
    check "curl twin of \"$installed\"" [ "$(drellin_arm64_curl_package)" = "$expected" ]
done <<'EOF'
libcurl4-openssl-dev:amd64 libcurl4-openssl-dev:arm64
libcurl4-nss-dev:amd64 libcurl4-nss-dev:arm64
libcurl4-gnutls-dev:amd64 libcurl4-gnutls-dev:arm64
none libcurl4-gnutls-dev:arm64
libcurl4-openssl-dev:arm64 libcurl4-gnutls-dev:arm64
EOF
unset -f dpkg dpkg-query

# --- Bundle checks ----------------------------------------------------------------------------

check "the product's update server is read from the build's identity" \
      [ "$(drellin_address_host "$(drellin_product_update_server)")" = "updates.kalvex-audio.com" ]
mkdir -p "$work/no-server/builds"
echo 'set(DRELLIN_PRODUCT_UPDATE_SERVER "")' > "$work/no-server/builds/identity.cmake"
# The product's update server of the source tree given.
server_of()
{
    local root="$1"
    drellin_product_update_server 2> /dev/null
}
check "an identity without the product's update server is refused" not server_of "$work/no-server"
check "host of an address with a port and a path" \
      [ "$(drellin_address_host "http://127.0.0.1:9/x")" = "127.0.0.1" ]

printf 'Version \0x86-64 (AVX2)\0ARM64x\0' > "$work/strings"
printf '\0x86-64\0%s\0' "$(drellin_product_update_server)" > "$work/strings-plain"
check "a string constant is found whole" drellin_module_holds_string "$work/strings" "x86-64 (AVX2)"
check "a string constant is not found inside a longer one" not drellin_module_holds_string "$work/strings" "x86-64"
check "a string constant is not found as the start of another" not drellin_module_holds_string "$work/strings" "ARM64"
check "the plain processor name is found" drellin_module_holds_string "$work/strings-plain" "x86-64"
check "a test module without the product's host passes" drellin_check_test_module_server "$work/strings" 2> /dev/null
check "a test module with the product's host is refused" not drellin_check_test_module_server "$work/strings-plain" 2> /dev/null

# A small shared module with debug information, exported and hidden functions, as the compiler
# builds the plug-in's: the checks see its debug information and symbol table, and what stripping
# keeps of its exports.
cat > "$work/module.c" <<'EOF'
__attribute__((visibility("default"))) int GetPluginFactory(void) { return 1; }
__attribute__((visibility("default"))) int ModuleEntry(void) { return 2; }
static int hidden(int x) { return x * 3; }
int (*keep)(int) = hidden;
EOF
if cc -g -O1 -shared -fPIC -fvisibility=hidden -o "$work/module.so" "$work/module.c"; then
    cp "$work/module.so" "$work/stripped.so"
    strip --strip-all "$work/stripped.so"
    check "debug information is seen" not drellin_check_stripped "$work/module.so" x86_64-linux 2> /dev/null
    check "a stripped module passes" drellin_check_stripped "$work/stripped.so" x86_64-linux
    check "the exports are read" [ "$(drellin_module_exports "$work/module.so" x86_64-linux | tr '\n' ' ')" = "GetPluginFactory ModuleEntry " ]
    check "stripping keeps the exports" [ "$(drellin_module_exports "$work/stripped.so" x86_64-linux)" = "$(drellin_module_exports "$work/module.so" x86_64-linux)" ]
    check "the module is for x86-64" drellin_check_module_machine "$work/stripped.so" x86_64-linux
    check "the module is not for Arm" not drellin_check_module_machine "$work/stripped.so" aarch64-linux 2> /dev/null
else
    check "the C compiler builds the test module" false
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
