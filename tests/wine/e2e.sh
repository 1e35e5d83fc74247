#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build end to end, under Wine and its own Xvfb, on Qt's windows
# platform plugin as a Windows user gets it: the portable folder that
# scripts/windows.sh packs, a game folder with hl.exe and favsvrs.dat, the
# settings in the registry. An address is pasted, the finder adds it, File >
# Exit is answered Yes; then favsvrs.dat holds the expected bytes,
# favsvrs.bak the old file, nothing else is left in the folder, and the
# registry key HKEY_CURRENT_USER\Software\The Tallowmere\Config holds what
# the program stored.
#
#   tests/wine/e2e.sh PORTABLE_FOLDER [--screenshot FILE]
#
# TALLOWMERE_WINE_DIR: where the template prefix lives (default: beside the
# folder). E2E_KEEP=1 keeps the work folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ $# -ge 1 ]] || { echo "usage: e2e.sh PORTABLE_FOLDER [--screenshot FILE]" >&2; exit 2; }
folder="$(realpath "$1")"
screenshot=""
if [[ "${2:-}" == "--screenshot" ]]; then
    screenshot="$(realpath -m "${3:?--screenshot needs a file}")"
fi
program="$folder/tallowmere.exe"
[[ -f "$program" ]] || { echo "no tallowmere.exe in $folder" >&2; exit 2; }

# shellcheck source=tests/wine/prefix.sh
source "$here/prefix.sh"
# shellcheck source=tests/e2e/xdriver.sh
source "$here/../e2e/xdriver.sh"
# The prefix's wineserver goes with the test, before xdriver's own clean-up.
prefix="$work/prefix"
# (set +e: the subshell that hands the status on must not end the trap.)
trap 'status=$?; set +e; WINEPREFIX="$prefix" wineserver --kill >/dev/null 2>&1; (exit $status); cleanup' EXIT

# Wine keeps the X keyboard focus on a window of its own, so the X focus
# cannot tell which window has the keyboard: a click, and a moment for Wine
# to pass it on, give it.
focus() {
    click "$@"
    sleep 0.5
}

wine_in() {
    "${wine_env[@]}" WINEPREFIX="$prefix" wine "$@"
}

check_bytes() {
    if ! cmp -s "$1" "$2"; then
        echo "--- expected ($2) against found ($1), bytes shown by cat -v:" >&2
        diff <(cat -v "$2") <(cat -v "$1" 2>/dev/null) >&2 || true
        fail "$3"
    fi
}

wait_for_bytes() {
    local deadline=$((SECONDS + wait_limit))
    until cmp -s "$1" "$2"; do
        ((SECONDS < deadline)) || check_bytes "$1" "$2" "$3"
        program_running || check_bytes "$1" "$2" "$3"
        sleep 0.1
    done
}

# reg_value NAME: the text stored under the program's own key.
reg_value() {
    wine_in reg query 'HKCU\Software\The Tallowmere\Config' /v "$1" 2>/dev/null |
        tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}

step "a Wine prefix of the test's own"
use_home "$work/home"
make_prefix "${TALLOWMERE_WINE_DIR:-$(dirname "$folder")/wine}" "$prefix"
start_x

game="$work/Half-Life"
expected="$work/expected"
mkdir -p "$game" "$expected"
: >"$game/hl.exe"
{
    printf '{\r\n'
    server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
    server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
    printf '}\r\n'
} >"$expected/original"
cp "$expected/original" "$game/favsvrs.dat"
game_windows="$(windows_path "$game")"
wine_in reg add 'HKCU\Software\The Tallowmere\Config' /v FirstRun /d 0 /f >/dev/null
wine_in reg add 'HKCU\Software\The Tallowmere\Config' /v HLPath /d "$game_windows" /f >/dev/null

step "start the program on the windows platform"
program_log="$work/program.log"
"${wine_env[@]}" WINEPREFIX="$prefix" DISPLAY="$DISPLAY" WINEQT_QPA_PLATFORM=windows \
    WINEQT_FORCE_STDERR_LOGGING=1 wine "$program" >"$program_log" 2>&1 &
program_pid=$!
background+=("$program_pid")
wait_main_window

if [[ -n "$screenshot" ]]; then
    step "screenshot of the main window"
    command -v import >/dev/null || fail "import is missing: apt-get install imagemagick"
    sleep 2
    import -window "$main_window" "$work/shot.png"
    mkdir -p "$(dirname "$screenshot")"
    convert "$work/shot.png" -strip +dither -colors 128 "PNG8:$screenshot"
fi

step "paste an address and run the finder"
offer_clipboard "tonight on 10.0.0.3:27017"
client_click $((paste_left + 140)) $((paste_top + 150))
keys ctrl+v
client_click $((finder_left + 140)) $((finder_top + 12))
{
    printf '*Undo buffer\r\n{\r\n10.0.0.1\r\n27015\r\nAlpha\r\n@End of file\r\n'
} >"$expected/after-find"
wait_for_bytes "$game/undofile.fud" "$expected/after-find" "the finder did not add the address"
wait_gone '^Progress\.\.\.\.$'

step "File > Exit, Yes"
focus_main
keys alt+f x
question="$(wait_window '^I propose the following question:$')"
answer_box "$question" alt+y
wait_for_end

{
    printf '{\r\n'
    server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
    server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
    server_block 10.0.0.3 27017 "Added by The Tallowmere" 1 1.1.0.4
    printf '}\r\n'
} >"$expected/saved"
check_bytes "$game/favsvrs.dat" "$expected/saved" "favsvrs.dat does not hold the list as saved"
check_bytes "$game/favsvrs.bak" "$expected/original" "favsvrs.bak is not the file as it was"
left="$(cd "$game" && ls -A | LC_ALL=C sort | tr '\n' ' ')"
[[ "$left" == "favsvrs.bak favsvrs.dat hl.exe " ]] || fail "the game folder holds: $left"

step "the settings, in the registry key the README names"
[[ "$(reg_value HLPath)" == "$game_windows" ]] || fail "HLPath is '$(reg_value HLPath)', not '$game_windows'"
[[ "$(reg_value Width)" == 9120 ]] || fail "Width is '$(reg_value Width)', not 9120"
[[ "$(reg_value Height)" == 6000 ]] || fail "Height is '$(reg_value Height)', not 6000"
if wine_in reg query 'HKCU\Software\The Tallowmere\OrganizationDefaults' >/dev/null 2>&1; then
    fail "settings were written under OrganizationDefaults"
fi
echo "PASS: the Windows build under Wine saved favsvrs.dat and favsvrs.bak as expected"
