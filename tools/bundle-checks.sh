# shellcheck shell=bash
# Checks of a built Kalvex_Drellin.vst3 bundle and its module, shared by the test commands
# (tools/test-arm64.sh, test-windows.sh, test.sh) and the release command
# (tools/build-release.sh), sourced with `root` set to the source tree. Each check prints what is
# wrong to standard error and returns non-zero.

# The product's update server, as builds/identity.cmake defines it (scheme://host); fails when
# that file names none.
drellin_product_update_server()
{
    local server
    # shellcheck disable=SC2154 # root is set by the sourcing script
    server="$(sed -n 's/^set(DRELLIN_PRODUCT_UPDATE_SERVER[ \t]*"\([^"]*\)")$/\1/p' "$root/builds/identity.cmake")"
    if [[ "$server" != *://?* ]]; then
        echo "builds/identity.cmake names no product update server" >&2
        return 1
    fi
    echo "$server"
}

# The host name of a scheme://host[:port] address.
drellin_address_host()
{
    local host="${1#*://}"
    host="${host%%/*}"
    echo "${host%%:*}"
}

# Checks that the given bundle folder holds one module, for the given platform folder of its
# Contents (x86_64-linux, aarch64-linux, x86_64-win), with the given file name, and prints the
# module's path.
drellin_check_bundle_layout()
{
    local bundle="$1"
    local module="$bundle/Contents/$2/$3"
    if [ ! -f "$module" ] || [ "$(ls "$bundle/Contents")" != "$2" ]; then
        echo "The bundle does not have the $2 layout:" >&2
        find "$bundle" >&2
        return 1
    fi
    echo "$module"
}

# The bundle that the given build folder builds.
drellin_built_bundle()
{
    echo "$1/plugin/Drellin_artefacts/Release/VST3/Kalvex_Drellin.vst3"
}

# drellin_check_bundle_layout for the bundle built in the given build folder.
drellin_bundle_module()
{
    drellin_check_bundle_layout "$(drellin_built_bundle "$1")" "$2" "$3"
}

# Checks that a module is built for the given processor: x86_64-linux, aarch64-linux (ELF) or
# x86_64-win (a 64-bit Windows DLL, PE32+).
drellin_check_module_machine()
{
    local module="$1" platform="$2" machine
    case "$platform" in
        x86_64-linux) machine="Advanced Micro Devices X86-64" ;;
        aarch64-linux) machine="AArch64" ;;
        x86_64-win)
            local headers
            headers="$(x86_64-w64-mingw32-objdump -f -p "$module")"
            if grep -q "file format pei-x86-64" <<< "$headers" && grep -q "^Magic.*20b.*PE32+" <<< "$headers"; then
                return 0
            fi
            echo "$module is not a 64-bit Windows module" >&2
            return 1
            ;;
        *) echo "drellin_check_module_machine: unknown platform $platform" >&2; return 2 ;;
    esac
    if ! readelf -h "$module" | grep -q "^ *Machine: *$machine\$"; then
        echo "$module is not a module for $platform: $(readelf -h "$module" | grep Machine)" >&2
        return 1
    fi
}

# Checks that a Windows module imports Windows system DLLs only, none of the cross compiler's
# run-time libraries (they are linked in), and prints what it imports on one line.
drellin_check_windows_imports()
{
    local imports
    imports="$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p')"
    if grep -i -E '^(lib|mingw|cyg)|stdc\+\+|gcc|pthread' <<< "$imports" >&2; then
        echo "$1 needs a run-time DLL of the cross compiler (above); it imports:" >&2
        echo "$imports" >&2
        return 1
    fi
    tr '\n' ' ' <<< "$imports"
    echo
}

# The symbols a module exports, sorted, one per line: the dynamic symbols an ELF module
# defines, or the names in a Windows module's export table.
drellin_module_exports()
{
    local module="$1" platform="$2"
    case "$platform" in
        *-win)
            # The export table's name list: "[ordinal] name" rows after "[Ordinal/Name Pointer] Table".
            x86_64-w64-mingw32-objdump -p "$module" \
                | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[\s*[0-9]*\] \(\S*\)$/\1/p' | sort
            ;;
        *)
            readelf --dyn-syms -W "$module" \
                | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && $8 != "" { print $8 }' | sort
            ;;
    esac
}

# Checks that a module carries no debug information and no symbol table beyond what it exports.
drellin_check_stripped()
{
    local module="$1" platform="$2" sections
    case "$platform" in
        *-win)
            sections="$(x86_64-w64-mingw32-objdump -h "$module" | awk '$2 ~ /^\./ { print $2 }')"
            if x86_64-w64-mingw32-objdump -f "$module" | grep -q "HAS_SYMS"; then
                echo "$module still has a symbol table" >&2
                return 1
            fi
            ;;
        *)
            sections="$(readelf -S -W "$module" | sed -n 's/^ *\[ *[0-9]*\] \(\S*\).*/\1/p')"
            if grep -qx '\.symtab' <<< "$sections"; then
                echo "$module still has a symbol table" >&2
                return 1
            fi
            ;;
    esac
    if grep -E '^\.(z?debug|stab)' <<< "$sections" >&2; then
        echo "$module still has debug information (the sections above)" >&2
        return 1
    fi
}

# True when a module holds the given text anywhere in its bytes.
drellin_module_holds_text()
{
    grep -q -a -F -- "$2" "$1"
}

# True when a module holds the given text as a string of its own: between two zero bytes, as the
# compiler lays out a string constant.
drellin_module_holds_string()
{
    grep -q -a -z -x -F -- "$2" "$1"
}

# Checks that the module of a test build does not hold the product's update host: a test build
# asks a loopback server, and such a bundle is never one to ship.
drellin_check_test_module_server()
{
    local server host
    server="$(drellin_product_update_server)" || return 1
    host="$(drellin_address_host "$server")"
    if drellin_module_holds_text "$1" "$host"; then
        echo "$1 is a test build but holds the product's update host \"$host\"" >&2
        return 1
    fi
}
