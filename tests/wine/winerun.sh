#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one Windows program under Wine for CTest (the build's
# CMAKE_CROSSCOMPILING_EMULATOR): winerun.sh program.exe [arguments...]
#
# Each run gets a Wine prefix of its own (tests/wine/prefix.sh), so tests
# running side by side share no registry and no wineserver, and the end of one
# never kills another.
#
# The program's output goes to a file and is printed when the program has
# ended: programs that a test starts leave Wine's console host behind, which
# would hold CTest's pipe open until the test times out. Then this prefix's
# wineserver, and only this one, is ended.
#
# Environment:
#   TALLOWMERE_WINE_DIR     where the template and the run prefixes live
#                           (default: wine/ beside the program)
#   TALLOWMERE_WINE_LOCALE  the Unix locale Wine takes the ANSI code page from
#                           (default C.UTF-8: code page 1252)
#   TALLOWMERE_WINE_PATH    Windows search path for DLLs (Qt's bin, the MinGW
#                           runtime), set by scripts/windows.sh
set -euo pipefail

[[ $# -ge 1 ]] || { echo "usage: winerun.sh program.exe [arguments...]" >&2; exit 2; }
program="$1"; shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/wine/prefix.sh
source "$here/prefix.sh"

wine_dir="${TALLOWMERE_WINE_DIR:-$(cd "$(dirname "$program")" && pwd)/wine}"
# Wine hands the Windows program no QT_* variable of the Unix side: Qt on
# Windows reads these under the WINE prefix instead.
export WINEQT_QPA_PLATFORM="${WINEQT_QPA_PLATFORM:-offscreen}"
export WINEQT_FORCE_STDERR_LOGGING=1
export WINEQT_QPA_FONTDIR="${WINEQT_QPA_FONTDIR:-Z:/usr/share/fonts/truetype/dejavu}"
export WINEPATH="${TALLOWMERE_WINE_PATH:-}"
# No window of Wine's own (the "program crashed" box) may wait for a click.
unset DISPLAY WAYLAND_DISPLAY

mkdir -p "$wine_dir"
prefix="$(mktemp -d "$wine_dir/run.XXXXXX")"
output="$prefix.out"
cleanup() {
    WINEPREFIX="$prefix" wineserver --kill >/dev/null 2>&1 || true
    rm -rf "$prefix" "$output"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
make_prefix "$wine_dir" "$prefix"

status=0
"${wine_env[@]}" WINEPREFIX="$prefix" wine "$program" "$@" >"$output" 2>&1 </dev/null || status=$?
cat "$output"
exit "$status"
