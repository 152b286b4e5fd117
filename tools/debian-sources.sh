# shellcheck shell=bash
# Debian source packages through an apt of their own: lists, cache and state in a folder of their
# own, reading only deb-src twins of the machine's enabled Debian archive entries. The machine's
# apt configuration stays untouched, and neither it nor root rights are needed. Sourced by
# tools/build-windows-libraries.sh.
#
# Integrity is apt's: it checks every file it downloads against the archive's signed index, and
# dpkg-source -x checks the tarballs against the .dsc.

# The options that make apt-get and apt-cache use the private folder (set by
# drellin_private_apt_setup).
drellin_private_apt_options=()

# The machine's enabled Debian archive entries (signed with Debian's archive keyring, or from a
# debian.org host) as deb-src ones, in the one-line (*.list) and the deb822 (*.sources) format;
# apt itself reads no other files of sources.list.d (such as *.disabled-by-*).
# shellcheck disable=SC2016 # an awk program
drellin_derive_sources='
function debian(signed, uris,    n, u, i) {
    if (signed ~ /debian-archive-keyring/) return 1
    n = split(uris, u, /[ \t]+/)
    for (i = 1; i <= n; i++)
        if (u[i] !~ /^[a-z0-9+.-]+:\/\/([^\/@]*@)?([^\/:@]*\.)?debian\.org(:[0-9]*)?(\/|$)/) return 0
    return n > 0
}
BEGIN { if (deb822) { RS = ""; FS = "\n" } }
!deb822 && $1 == "deb" {
    line = $0; sub(/^[ \t]*deb[ \t]+/, "", line)
    options = ""
    if (line ~ /^\[/) { options = substr(line, 1, index(line, "]")); line = substr(line, index(line, "]") + 1) }
    split(line, words, " ")
    if (debian(options, words[1])) print "deb-src " options " " line
}
deb822 {
    is_deb = 0; enabled = "yes"; signed = ""; uris = ""; body = ""
    for (i = 1; i <= NF; i++) {
        if ($i ~ /^#/) continue
        if ($i ~ /^[ \t]/) { body = body "\n" $i; continue }
        key = tolower($i); sub(/:.*/, "", key)
        value = $i; sub(/^[^:]*:[ \t]*/, "", value)
        if (key == "types") {
            n = split(value, types, /[ \t]+/)
            for (j = 1; j <= n; j++) if (types[j] == "deb") is_deb = 1
            continue
        }
        if (key == "enabled") enabled = tolower(value)
        if (key == "signed-by") signed = value
        if (key == "uris") uris = value
        body = body "\n" $i
    }
    if (is_deb && enabled !~ /^(no|false)$/ && debian(signed, uris)) printf "Types: deb-src%s\n\n", body
}'

# Sets up the private apt in the given folder and updates its lists. Fails when the machine has
# no enabled Debian archive entry.
drellin_private_apt_setup()
{
    local apt_dir="$1"
    rm -rf "$apt_dir/sources.list.d"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
    drellin_private_apt_options=(
        -o Dir::Etc::SourceList=/dev/null
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
        -o Dir::State="$apt_dir/state"
        -o Dir::Cache="$apt_dir/cache"
    )

    local one_line deb822
    shopt -s nullglob
    one_line=(/etc/apt/sources.list.d/*.list)
    deb822=(/etc/apt/sources.list.d/*.sources)
    shopt -u nullglob
    if [ -f /etc/apt/sources.list ]; then
        one_line+=(/etc/apt/sources.list)
    fi
    awk -v deb822=0 "$drellin_derive_sources" /dev/null "${one_line[@]}" > "$apt_dir/sources.list.d/debian.list"
    awk -v deb822=1 "$drellin_derive_sources" /dev/null "${deb822[@]}" > "$apt_dir/sources.list.d/debian.sources"
    if [ ! -s "$apt_dir/sources.list.d/debian.list" ] && [ ! -s "$apt_dir/sources.list.d/debian.sources" ]; then
        echo "No enabled Debian archive entry in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
        return 1
    fi
    apt-get -q "${drellin_private_apt_options[@]}" update
}

# Prints the versions that apt lists for the given source package, each once, newest first (in
# Debian's version order).
drellin_listed_source_versions()
{
    local sorted=() version existing i
    while read -r version; do
        for existing in "${sorted[@]}"; do
            [ "$existing" != "$version" ] || continue 2
        done
        i=${#sorted[@]}
        sorted+=("$version")
        while [ "$i" -gt 0 ] && dpkg --compare-versions "${sorted[i - 1]}" lt "$version"; do
            sorted[i]="${sorted[i - 1]}"
            i=$((i - 1))
        done
        sorted[i]="$version"
    done < <(apt-cache "${drellin_private_apt_options[@]}" showsrc --only-source "$1" \
                 | awk -v name="$1" '/^Package:/ { package = $2 } /^Version:/ && package == name { print $2 }')
    if [ "${#sorted[@]}" -gt 0 ]; then
        printf '%s\n' "${sorted[@]}"
    fi
}

# True when a Debian version's upstream part (no epoch, no Debian revision) belongs to the given
# upstream line: 1.2 holds 1.2.13 and 1.2.13.dfsg, not 1.3 or 1.20.
drellin_in_upstream_line()
{
    local upstream="${1#*:}"
    upstream="${upstream%-*}"
    [[ "$upstream" == "$2" || "$upstream" == "$2".* ]]
}

# Fetches the newest version of a source package in the given upstream line whose files the
# archive serves, trying the listed versions newest first, into the given folder (kept between
# runs: apt fetches again only what is missing or differs from the index). Sets the variable
# named last (a name other than this function's locals) to the version taken and prints it with
# the versions skipped and why. Fails, naming the package and every version tried, when none can
# be fetched.
# Usage: drellin_fetch_newest_source <package> <upstream line> <folder> <variable>
drellin_fetch_newest_source()
{
    local name="$1" line="$2" folder="$3"
    local -n drellin_fetched_version="$4"
    local version skipped=() tried=()
    mkdir -p "$folder"
    # As root, apt downloads as its unprivileged user _apt, which must be able to write there.
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
        chown _apt "$folder"
    fi

    while read -r version; do
        if ! drellin_in_upstream_line "$version" "$line"; then
            skipped+=("$version (not in the $line line)")
            continue
        fi
        if (cd "$folder" && apt-get -q "${drellin_private_apt_options[@]}" source --download-only "$name=$version" \
                                < /dev/null) \
           && [ -f "$folder/${name}_${version#*:}.dsc" ]; then
            # shellcheck disable=SC2034 # a name reference to the caller's variable
            drellin_fetched_version="$version"
            echo "$name: chose $version$([ "${#skipped[@]}" -eq 0 ] || printf '; skipped %s' "$(drellin_join "${skipped[@]}")")"
            return 0
        fi
        skipped+=("$version (not served)")
        tried+=("$version")
    done < <(drellin_listed_source_versions "$name")

    if [ "${#tried[@]}" -eq 0 ]; then
        echo "Could not fetch the source package $name: Debian's archive lists no version of its $line line" \
             "$([ "${#skipped[@]}" -eq 0 ] || printf '(listed: %s)' "$(drellin_join "${skipped[@]}")")" >&2
    else
        echo "Could not fetch the source package $name from Debian's archive; tried $(drellin_join "${skipped[@]}")" >&2
    fi
    return 1
}

# Its arguments joined by ", ".
drellin_join()
{
    local first="$1"
    shift
    printf '%s' "$first" "${@/#/, }"
}
