#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The two Windows downloads under Wine, in a prefix of the test's own:
# - the zip, unpacked into a folder whose name is outside the ANSI code page,
#   runs from there (it answers --version: every DLL it needs is beside it);
# - the installer, run silently (/S) as a plain user, puts the program in the
#   user's Programs folder with a Start menu entry and an "Apps" entry; the
#   installed program runs; the uninstaller, also silent, then leaves nothing:
#   no file, no shortcut, no registry key.
#
#   tests/wine/packages.sh ZIP SETUP_EXE
#
# TALLOWMERE_WINE_DIR: where the template prefix lives (default: beside the
# zip).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ $# -eq 2 ]] || { echo "usage: packages.sh ZIP SETUP_EXE" >&2; exit 2; }
zip="$(realpath "$1")"
setup="$(realpath "$2")"
# shellcheck source=tests/wine/prefix.sh
source "$here/prefix.sh"
unset DISPLAY WAYLAND_DISPLAY

work="$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-packages.XXXXXX")"
prefix="$work/prefix"
trap 'WINEPREFIX="$prefix" wineserver --kill >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- [${SECONDS}s] $*"; }
wine_in() { "${wine_env[@]}" WINEPREFIX="$prefix" wine "$@"; }
version="$(basename "$zip" | sed -n 's/^tallowmere-\(.*\)-windows-x64\.zip$/\1/p')"
[[ -n "$version" ]] || fail "the zip's name carries no version: $zip"

step "a Wine prefix of the test's own, and a home folder"
# Whatever the installer or Wine write to the host's side lands here, where
# the check below sees it: the real home is never touched.
use_home "$work/home"
make_prefix "${TALLOWMERE_WINE_DIR:-$(dirname "$zip")/wine}" "$prefix"
wine_in wineboot >/dev/null 2>&1 || true
WINEPREFIX="$prefix" wineserver --wait
home_before="$(cd "$HOME" && find . | LC_ALL=C sort)"

step "the portable folder runs from anywhere"
portable="$work/Программы ゲーム"
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
answer="$(wine_in "$portable/tallowmere-$version-windows-x64/tallowmere.exe" --version 2>&1 | tr -d '\r')"
[[ "$answer" == "tallowmere $version" ]] || fail "the unpacked program answered '$answer'"

user_dir="$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)"
installed="$user_dir/AppData/Local/Programs/The Tallowmere"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/The Tallowmere.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\The Tallowmere'
snapshot() {
    (cd "$prefix" && find drive_c -path 'drive_c/windows' -prune -o -print | LC_ALL=C sort)
}
snapshot >"$work/before"

step "silent install as a plain user"
wine_in "$setup" /S
WINEPREFIX="$prefix" wineserver --wait
[[ -f "$installed/tallowmere.exe" ]] || fail "no tallowmere.exe in $installed"
[[ -f "$installed/uninstall.exe" ]] || fail "no uninstaller in $installed"
[[ -f "$installed/platforms/qwindows.dll" ]] || fail "no windows platform plugin"
[[ -f "$installed/styles/qwindowsvistastyle.dll" ]] || fail "no style plugin"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Network libstdc++-6 libgcc_s_seh-1 libwinpthread-1; do
    [[ -f "$installed/$dll.dll" ]] || fail "no $dll.dll in $installed"
done
[[ -f "$shortcut" ]] || fail "no Start menu entry at $shortcut"
entry="$(wine_in reg query "$uninstall_key" 2>/dev/null | tr -d '\r')"
for value in "DisplayName *REG_SZ *The Tallowmere" "DisplayVersion *REG_SZ *$version" \
    "UninstallString *REG_SZ" "DisplayIcon *REG_SZ .*tallowmere.exe,0"; do
    grep -q "$value" <<<"$entry" || fail "the Apps entry lacks '$value': $entry"
done
answer="$(wine_in "$installed/tallowmere.exe" --version 2>&1 | tr -d '\r')"
[[ "$answer" == "tallowmere $version" ]] || fail "the installed program answered '$answer'"
# The program's own settings, as a run would leave them, go with it too.
wine_in reg add 'HKCU\Software\The Tallowmere\Config' /v FirstRun /d 0 /f >/dev/null

step "silent uninstall"
wine_in "$installed/uninstall.exe" /S
WINEPREFIX="$prefix" wineserver --wait
[[ ! -e "$installed" ]] || fail "left behind: $(find "$installed")"
[[ ! -e "$shortcut" ]] || fail "the Start menu entry was left behind"
if wine_in reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "the Apps entry was left behind"
fi
if wine_in reg query 'HKCU\Software\The Tallowmere' >/dev/null 2>&1; then
    fail "the program's settings were left behind"
fi
snapshot >"$work/after"
# Nothing may stay but NSIS's own copy of the uninstaller in the temp folder,
# from which it ran: a per-user uninstaller can neither delete the copy nor
# have Windows delete it at the next start.
diff "$work/before" "$work/after" | sed -n 's/^> //p' |
    grep -v '^drive_c/users/[^/]*/Temp/~nsu[0-9A-Za-z]*\.tmp\(/Un[_A-Za-z]*\.exe\)\{0,1\}$' >"$work/left" || true
if [[ -s "$work/left" ]]; then
    cat "$work/left" >&2
    fail "files were left behind in the prefix"
fi
# The host's side: menu entries, icons, .directory files and the like.
home_after="$(cd "$HOME" && find . | LC_ALL=C sort)"
if [[ "$home_after" != "$home_before" ]]; then
    diff <(echo "$home_before") <(echo "$home_after") >&2 || true
    fail "files were left behind in the home folder"
fi
echo "PASS: the zip runs from any folder; the installer installs and uninstalls leaving nothing, in the prefix or the home folder"
