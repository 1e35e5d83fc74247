#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program's windows under Xvfb into docs/: the main window with a
# few rows, the edit dialog, the Preferences dialog, the main window at
# QT_SCALE_FACTOR=2, and the server status window, a row's players shown
# below the table, over query servers of the script's own on 127.0.0.1
# (ports 27015 to 27018, which must be free).
#
#   scripts/screenshots.sh [PROGRAM]
#
# Without PROGRAM, builds the program (and the test query server) in
# build/screenshots first; with it, the query server is the one built beside
# it, or QUERYSERVER. Needs ImageMagick's `import` besides what
# scripts/setup.sh installs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
docs="$root/docs"

if (($# > 0)); then
    program="$(realpath "$1")"
else
    "$root/scripts/setup.sh"
    cmake -S "$root" -B "$root/build/screenshots" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$root/build/screenshots" --target tallowmere queryserver
    program="$root/build/screenshots/src/tallowmere"
fi
queryserver="${QUERYSERVER:-$(dirname "$program")/../tests/queryserver}"
if [[ ! -x "$queryserver" ]]; then
    echo "no query server at $queryserver: build the queryserver target" >&2
    exit 1
fi
if ! command -v import >/dev/null; then
    echo "ImageMagick is missing: apt-get install imagemagick" >&2
    exit 1
fi

# shellcheck source-path=SCRIPTDIR source=../tests/e2e/xdriver.sh
source "$root/tests/e2e/xdriver.sh"

mkdir -p "$docs"

# Keeps a window's picture, without the metadata that would change it at
# every run, in a palette of 128 colours that keeps the files small.
shoot() {
    # The last paint may still be on its way.
    sleep 0.5
    import -window "$1" "$work/shot.png"
    convert "$work/shot.png" -strip +dither -colors 128 "PNG8:$docs/$2"
    echo "wrote docs/$2"
}

chat="[21:04] <Gordon> anyone up? 192.168.1.20:27016 is back
[21:05] <Alyx> we're on 10.0.0.12:27015, or try 203.0.113.7:27015
[21:06] <Barney> 62.75.214.9:27015 has the new map"

# The Preferences dialog shows the folders around the game's, so they are
# made up too.
games="$work/home/Games"
game="$games/Half-Life"
mkdir -p "$games/Deus Ex" "$games/Diablo II" "$games/Grim Fandango" "$games/Thief"
{
    printf '{\r\n'
    server_block 10.0.0.12 27015 "Black Mesa LAN" 1 1.1.0.4
    server_block 192.168.1.20 27016 "Barney's crossfire" 1 1.1.0.4
    server_block 62.75.214.9 27015 "Lambda Core" 1 1.1.0.4
    server_block 81.19.4.33 27015 "Xen nights" 1 1.1.0.4
    printf '}\r\n'
} >"$work/favsvrs.dat"

# show_main_window SCALE: starts the program at that scale with the rows and
# the chat log pasted in.
show_main_window() {
    scale="$1"
    rm -rf "$game" "$work/config"
    prepare_game "$game" "$work/config" "$work/favsvrs.dat"
    mkdir -p "$game/cstrike" "$game/gearbox" "$game/valve"
    start_program "screens-$scale" "$work/config" "$work/home"
    wait_main_window
    offer_clipboard "$chat"
    client_click $((paste_left + 140)) $((paste_top + 150))
    keys ctrl+v
    # The keyboard goes back to the list, so no caret blinks in the picture.
    client_click 150 250
}

close_without_saving() {
    activate_main
    keys alt+f x
    local box
    box="$(wait_window '^I propose the following question:$')"
    answer_box "$box" alt+n
    wait_for_end
}

# Wide enough for every column of the status window, which takes at most
# nine tenths of the screen.
xvfb_screen=1600x1024x24
start_x

show_main_window 1
shoot "$main_window" main-window.png

client_click 60 "$(row_middle 2)" 2
editor="$(wait_window '^Edit favourite$')"
shoot "$editor" edit-dialog.png
keys Escape
wait_gone '^Edit favourite$'

activate_main
keys alt+f p
prefs="$(wait_window '^Preferences$')"
shoot "$prefs" preferences.png
keys Escape
wait_gone '^Preferences$'
close_without_saving

show_main_window 2
shoot "$main_window" main-window-2x.png
close_without_saving

# The status window asks every row of the list, so its list holds only the
# script's own servers on 127.0.0.1 and a row that is never asked; the
# made-up addresses above must never be asked.
query_server() {
    local log="$work/query-$1.out"
    "$queryserver" --port "$@" >"$log" 2>&1 &
    background+=("$!")
    port_written() { grep -q '^port [0-9]' "$log"; }
    wait_until "the query server on port $1 to listen" port_written
}
query_server 27015 --behaviour info --name "Black Mesa LAN" --map crossfire \
    --players 5 --max-players 16 --bots 2 \
    --player "21,2950.1,Adrian" --player "14,1834.2,Gordon" --player "9,1210.7,Alyx" \
    --player "3,640,[BOT] Barney" --player "1,640,[BOT] Otis" \
    --rule deathmatch=1 --rule coop=0 --rule mp_timelimit=30 --rule mp_fraglimit=50 \
    --rule mp_friendlyfire=0 --rule mp_weaponstay=0 --rule mp_footsteps=1 \
    --rule mp_flashlight=1 --rule sv_gravity=800 --rule sv_maxspeed=270
# A server of the game's first years, which answers only "infostring".
query_server 27016 --behaviour old-infostring --protocol 46 --name "Barney's crossfire" \
    --map stalkyard --players 12 --max-players 20 --bots 0
query_server 27017 --behaviour info --name "Lambda Core (clan match)" --map datacore \
    --players 0 --max-players 8 --bots 0 --password
query_server 27018 --behaviour silent
{
    printf '{\r\n'
    server_block 127.0.0.1 27015 "Added by The Tallowmere" 1 1.1.0.4
    server_block 127.0.0.1 27016 "Barney's" 1 1.1.0.4
    server_block 127.0.0.1 27017 "Lambda Core" 1 1.1.0.4
    server_block 127.0.0.1 27018 "Xen nights" 1 1.1.0.4
    server_block 255.255.255.255 27015 "This is a blank server created by The Tallowmere" 1 1.1.0.4
    printf '}\r\n'
} >"$work/status-favsvrs.dat"
rm -rf "$game" "$work/config"
prepare_game "$game" "$work/config" "$work/status-favsvrs.dat"
scale=1
start_program screens-status "$work/config" "$work/home"
wait_main_window
focus_main
keys F5
status="$(wait_window '^Server status$')"
# The silent server takes three tries of a second each.
sleep 4
# The first row selected: its players below the table.
focus "$status" 120 70
keys Up Up Up Up Up
sleep 1
shoot "$status" server-status.png
close_without_saving
