#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from this build directory, unpacks it into a
# throwaway root with dpkg -x, and checks that the program there answers with
# the project's version, that the desktop finds its entry, icons and
# AppStream file where it looks for them, and that the package carries what
# a distribution asks for: the copyright, the changelog, a manual page made
# from --help, a hardened binary, and nothing lintian objects to.
#
#   package.sh CPACK BUILD_DIR VERSION FLAGS
#
# FLAGS is "debian3" when the build was configured with TALLOWMERE_DEBIAN_FLAGS,
# as scripts/package.sh and scripts/test.sh do, "debian2" when it was but the
# compiler has only level 2 of FORTIFY_SOURCE, and "plain" otherwise. Only
# the first two are expected to be hardened.
set -euo pipefail
cpack="$1"
build="$2"
version="$3"
flags="$4"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    exit 1
}
debs=("$scratch"/out/tallowmere_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || {
    echo "FAIL: no single package in $scratch/out" >&2
    ls -R "$scratch/out" >&2
    exit 1
}
deb="${debs[0]}"
echo "built $(basename "$deb")"

[[ "$(dpkg-deb -f "$deb" Package)" == tallowmere ]] || fail "package name"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "package version"
# Worked out from the binary, so the Qt libraries it links are there.
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root="$scratch/root"
dpkg -x "$deb" "$root"

program="$root/usr/bin/tallowmere"
[[ -x "$program" ]] || fail "no usr/bin/tallowmere"
answer="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)" ||
    fail "--version ended with status $?"
[[ "$answer" == "tallowmere $version" ]] || fail "--version said '$answer'"

desktop="$root/usr/share/applications/tallowmere.desktop"
if [[ -f "$desktop" ]]; then
    desktop-file-validate "$desktop" || fail "desktop entry does not validate"
    exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
    [[ -x "$root/usr/bin/${exec_line%% *}" ]] || fail "Exec=$exec_line is not in usr/bin"
    icon="$(sed -n 's/^Icon=//p' "$desktop")"
else
    fail "no usr/share/applications/tallowmere.desktop"
    icon=tallowmere
fi

# png_size FILE: the width and height from the PNG's header.
png_size() {
    local bytes
    read -r -a bytes <<<"$(od -An -v -tu1 -j16 -N8 "$1")"
    echo "$(((bytes[0] << 24) + (bytes[1] << 16) + (bytes[2] << 8) + bytes[3]))x$(((bytes[4] << 24) + (bytes[5] << 16) + (bytes[6] << 8) + bytes[7]))"
}
for size in 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    if [[ -f "$png" ]]; then
        [[ "$(png_size "$png")" == "${size}x${size}" ]] || fail "$png is $(png_size "$png")"
    else
        fail "no ${size}x${size} icon at ${png#"$root"}"
    fi
done
[[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "no scalable icon"

metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
if [[ ${#metainfo[@]} -eq 1 && -f "${metainfo[0]}" ]]; then
    appstreamcli validate --no-net "${metainfo[0]}" || fail "metainfo does not validate"
    grep -q "<launchable type=\"desktop-id\">tallowmere.desktop</launchable>" "${metainfo[0]}" ||
        fail "metainfo does not name the desktop entry"
    grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "${metainfo[0]}" ||
        fail "metainfo has no dated release $version"
else
    fail "not one metainfo file in usr/share/metainfo"
fi

doc="$root/usr/share/doc/tallowmere"
copyright="$doc/copyright"
if [[ -f "$copyright" ]]; then
    [[ "$(head -n 1 "$copyright")" == \
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
        fail "copyright is not in Debian's machine-readable format"
    grep -qx "License: GPL-3.0-or-later" "$copyright" || fail "copyright does not name the licence"
    grep -q "/usr/share/common-licenses/GPL-3" "$copyright" ||
        fail "copyright does not point at the licence's text"
else
    fail "no usr/share/doc/tallowmere/copyright"
fi

# The changelog's latest entry is this version, signed by the package's
# maintainer on the day the AppStream file gives as its release.
changelog="$doc/changelog.gz"
if gunzip -c "$changelog" >"$scratch/changelog" 2>/dev/null; then
    entry() { dpkg-parsechangelog -l "$scratch/changelog" -S "$1"; }
    [[ "$(entry Version)" == "$version" ]] || fail "the changelog's latest entry is $(entry Version)"
    [[ "$(entry Maintainer)" == "$(dpkg-deb -f "$deb" Maintainer)" ]] ||
        fail "the changelog is signed by $(entry Maintainer), the package's maintainer is" \
            "$(dpkg-deb -f "$deb" Maintainer)"
    day="$(date -u -d "@$(entry Timestamp)" +%F)" || day="no date"
    grep -q "<release version=\"$version\" date=\"$day\"" "${metainfo[0]}" ||
        fail "the changelog's $version is of $day, the AppStream file's is not"
else
    fail "no usr/share/doc/tallowmere/changelog.gz that gunzip reads"
fi

# The manual page is made from --help: the help's description and every
# option with its text are on it, as man shows it, and groff has no complaint.
manpage="$root/usr/share/man/man1/tallowmere.1.gz"
if [[ -f "$manpage" ]]; then
    # Wide enough that no paragraph is broken, so no word is hyphenated.
    if LC_ALL=C.UTF-8 MANWIDTH=1000 man --warnings -l "$manpage" >"$scratch/man" 2>"$scratch/man.err"; then
        [[ ! -s "$scratch/man.err" ]] || fail "man --warnings: $(cat "$scratch/man.err")"
    else
        fail "man -l could not show the page: $(cat "$scratch/man.err")"
    fi
    squeeze() { tr -s ' \n' '  '; }
    shown="$(squeeze <"$scratch/man")"
    help="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help)" ||
        fail "--help ended with status $?"
    expected=()
    # The description: the lines between the usage line and "Options:".
    while IFS= read -r line; do
        if [[ -n "$line" ]]; then
            expected+=("$line")
        fi
    done < <(sed -n '2,/^Options:$/p' <<<"$help" | sed '$d')
    # The options: names, two or more spaces, text.
    while IFS=$'\t' read -r names text; do
        expected+=("$names" "$text")
    done < <(sed -nE 's/^  (-[^ ]+( [^ ]+)*)  +(.*)$/\1\t\3/p' <<<"$help")
    ((${#expected[@]} >= 4)) || fail "could not read the description and options from --help"
    for text in "${expected[@]}"; do
        [[ "$shown" == *"$(squeeze <<<"$text" | sed 's/ $//')"* ]] ||
            fail "the manual page lacks --help's '$text'"
    done
    [[ "$shown" == *"tallowmere $version"* ]] || fail "the manual page is not of version $version"
else
    fail "no usr/share/man/man1/tallowmere.1.gz"
fi

# hardening-check (devscripts) on the binary as installed. Debian 12's flags do
# not ask for control-flow protection (-fcf-protection), so that check is left
# out; stack clash protection it reports as unknown, which does not fail.
# FORTIFY_SOURCE leaves a mark only on a call it checks, and at level 2 it
# checks none of this program's (see the top CMakeLists.txt).
if [[ "$flags" == debian* ]]; then
    features=("Position Independent Executable" "Stack protected" "Read-only relocations"
              "Immediate binding")
    skip=(--nocfprotection)
    if [[ "$flags" == debian3 ]]; then
        features+=("Fortify Source functions")
    else
        skip+=(--nofortify)
        echo "FORTIFY_SOURCE not checked: the compiler has only level 2"
    fi
    hardening-check "${skip[@]}" "$program" >"$scratch/hardening" 2>&1 ||
        fail "hardening-check: $(cat "$scratch/hardening")"
    for feature in "${features[@]}"; do
        grep -q "^ $feature: yes" "$scratch/hardening" || fail "hardening-check: $feature is not yes"
    done
else
    echo "hardening not checked: this build was configured without TALLOWMERE_DEBIAN_FLAGS"
fi

# lintian as a distribution's reviewer runs it, informational tags included.
# No tag remains, so any tag at all fails the test; one that is to stay is
# added to allowed_tags with its reason here.
allowed_tags=()
# A build with the compiler's flags alone (a developer's own build folder)
# links without immediate binding, which lintian notes as hardening-no-bindnow:
# the Debian flags add it, and hardening-check is what checks those builds.
suppressed=()
if [[ "$flags" == plain ]]; then
    suppressed=(--suppress-tags hardening-no-bindnow)
fi
status=0
lintian --display-info --fail-on error "${suppressed[@]}" "$deb" >"$scratch/lintian" \
    2>"$scratch/lintian.err" || status=$?
if ((status != 0 && status != 2)); then
    fail "lintian could not run (status $status): $(cat "$scratch/lintian.err")"
fi
while read -r level tag; do
    if [[ "$level" == E ]] || [[ " ${allowed_tags[*]} " != *" $tag "* ]]; then
        fail "lintian: $(grep -m 1 " $tag" "$scratch/lintian")"
    fi
done < <(sed -nE 's/^([A-Z]): tallowmere[^:]*: ([^ ]+).*/\1 \2/p' "$scratch/lintian")

if ((failures > 0)); then
    echo "package contents:" >&2
    dpkg-deb -c "$deb" >&2
    exit 1
fi
if [[ "$flags" == debian* ]]; then
    cat "$scratch/hardening"
fi
echo "package: installs where the desktop looks, with its copyright, changelog and manual" \
    "page; lintian finds no fault"
