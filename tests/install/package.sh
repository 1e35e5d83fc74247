#!/usr/bin/env bash
# Builds the Debian package from this build directory, unpacks it into a
# throwaway root with dpkg -x, and checks that the program there answers with
# the project's version and that the desktop finds its entry, icons and
# AppStream file where it looks for them.
#
#   package.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack="$1"
build="$2"
version="$3"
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

if ((failures > 0)); then
    echo "package contents:" >&2
    dpkg-deb -c "$deb" >&2
    exit 1
fi
echo "package: installs where the desktop looks"
