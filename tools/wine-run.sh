#!/usr/bin/env bash
# Runs a Windows program built here under Wine (Debian's wine64) and passes on its exit code:
# the emulator of builds/toolchain-windows-x86_64.cmake, which ctest puts in front of every test
# of the Windows build. Needs an X display (tools/test-windows.sh runs everything on a virtual
# one).
#
# The Wine prefix (the Windows side's C: drive and registry) is DRELLIN_WINEPREFIX, made on
# first use; without it, a temporary one for this one run. Nothing reaches the user's own
# ~/.wine, and Wine neither offers to download its .NET and HTML engines (the plug-in needs
# neither) nor writes menu entries or file associations into the home folder.
set -euo pipefail

if [ "$#" -lt 1 ]; then
    echo "usage: wine-run.sh program.exe [arguments ...]   (or --stop: end DRELLIN_WINEPREFIX's Wine)" >&2
    exit 2
fi

wine="${DRELLIN_WINE:-/usr/lib/wine/wine64}"
if [ ! -x "$wine" ]; then
    wine="$(command -v wine64 || command -v wine || true)"
fi
if [ -z "$wine" ]; then
    echo "wine-run.sh: Wine is not installed (Debian package wine64)" >&2
    exit 2
fi
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver || echo wineserver)"

# Wine's server outlives the last program of a prefix by a few seconds, writing into it: it is
# ended, and waited for, before the prefix is removed.
stop_wine()
{
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
}

if [ "$1" = "--stop" ]; then
    if [ -n "${DRELLIN_WINEPREFIX:-}" ] && [ -d "$DRELLIN_WINEPREFIX" ]; then
        export WINEPREFIX="$DRELLIN_WINEPREFIX"
        stop_wine
    fi
    exit 0
fi

if [ -n "${DRELLIN_WINEPREFIX:-}" ]; then
    export WINEPREFIX="$DRELLIN_WINEPREFIX"
else
    WINEPREFIX="$(mktemp -d)"
    export WINEPREFIX
    trap 'stop_wine; rm -rf "$WINEPREFIX"' EXIT
fi

export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEDEBUG="${WINEDEBUG:--all}"

"$wine" "$@"
