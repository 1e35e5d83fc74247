#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one Windows program under Wine for CTest (the build's
# CMAKE_CROSSCOMPILING_EMULATOR): winerun.sh program.exe [arguments...]
#
# Each run gets a Wine prefix of its own (tests/wine/prefix.sh), so tests
# running side by side share no registry and no wineserver, and the end of one
# never kills another.
#
# The program's output goes to a file, which is followed onto this script's
# own output while the program runs: programs that a test starts leave Wine's
# console host behind, which would hold CTest's pipe open until the test
# times out. Then this prefix's wineserver, and only this one, is ended.
# A program still running after TALLOWMERE_WINE_TIMEOUT seconds (default
# 900, below CTest's limit so that this clean-up still runs) is ended with
# its prefix.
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
    rm -rf "$prefix" "$prefix.home" "$output"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
use_home "$prefix.home"
make_prefix "$wine_dir" "$prefix"
# A drive of the run's own whose root is empty and writable, for the tests of
# a game folder at the root of a drive.
mkdir "$prefix/drive_r"
ln -s ../drive_r "$prefix/dosdevices/r:"
export TALLOWMERE_TEST_DRIVE=R:

: >"$output"
limit="${TALLOWMERE_WINE_TIMEOUT:-900}"
"${wine_env[@]}" WINEPREFIX="$prefix" timeout --kill-after=10 "$limit" \
    wine "$program" "$@" >"$output" 2>&1 </dev/null &
program_pid=$!
tail -n +1 -f --pid="$program_pid" "$output" &
tail_pid=$!
status=0
wait "$program_pid" || status=$?
wait "$tail_pid" || true
((status != 124)) || echo "winerun.sh: ${program##*/} still ran after ${limit}s and was ended" >&2
exit "$status"
