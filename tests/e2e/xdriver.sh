# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Drives the program in a real X server: its own Xvfb, the program with its
# own settings and game folder, and the mouse, keyboard and clipboard as a
# person uses them. Sourced by the end-to-end test and the screenshot script,
# which set `program` and may set `scale` (the program's QT_SCALE_FACTOR, 1
# unless set) and `window_manager` (none unless set). E2E_KEEP=1 keeps the
# work folder; E2E_WAIT sets the longest wait for any one thing, in seconds.

for tool in Xvfb xdotool xclip; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing; scripts/setup.sh installs it" >&2
        exit 1
    fi
done

scale="${scale:-1}"

wait_limit="${E2E_WAIT:-60}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-e2e.XXXXXX")"
background=()
program_pid=""
program_log=""

cleanup() {
    local status=$?
    local i
    if ((status != 0)) && [[ -n "${E2E_KEEP:-}" && -n "${DISPLAY:-}" ]] && command -v import >/dev/null; then
        import -window root "$work/failure.png" 2>/dev/null || true
    fi
    for ((i = ${#background[@]} - 1; i >= 0; i--)); do
        kill "${background[i]}" 2>/dev/null || true
        wait "${background[i]}" 2>/dev/null || true
    done
    if ((status != 0)) && [[ -n "$program_log" && -s "$program_log" ]]; then
        echo "--- program output ($program_log)" >&2
        cat "$program_log" >&2
    fi
    if [[ -n "${E2E_KEEP:-}" ]]; then
        echo "work folder kept: $work" >&2
    else
        rm -rf "$work"
    fi
    exit "$status"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

step() {
    echo "-- [${SECONDS}s] $*"
}

# ---------------------------------------------------------------------------
# Processes

program_running() {
    [[ -n "$program_pid" && -r "/proc/$program_pid/stat" ]] || return 1
    local state
    read -r _ _ state _ <"/proc/$program_pid/stat"
    [[ "$state" != Z ]]
}

# Polls a command until it succeeds. Fails the test after the wait limit, or
# at once when the program has ended while it was expected to answer.
wait_until() {
    local what="$1"
    shift
    local deadline=$((SECONDS + wait_limit))
    until "$@"; do
        if [[ -n "$program_pid" ]] && ! program_running; then
            fail "the program ended while waiting for $what"
        fi
        ((SECONDS < deadline)) || fail "timed out after ${wait_limit}s waiting for $what"
        sleep 0.05
    done
}

start_x() {
    # Xvfb picks a free display itself and writes its number once it takes
    # connections. Two servers started at the same moment can both pick the
    # same one, so tests running side by side start theirs one at a time.
    # By default Xvfb resets itself whenever its last client disconnects, and
    # a client that connects during that reset is dropped: the readiness
    # probe below disconnecting just as the program connects was enough to
    # make the program fail to open the display. -noreset keeps it serving.
    exec 8>"${TMPDIR:-/tmp}/tallowmere-e2e-xvfb.lock"
    flock 8
    # xvfb_screen, when set, is the screen's size and depth.
    Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-1280x1024x24}" -dpi 96 -nolisten tcp -noreset \
        3>"$work/display" 8>&- >"$work/xvfb.log" 2>&1 &
    background+=("$!")
    local xvfb_pid=$!
    local deadline=$((SECONDS + wait_limit))
    until grep -q '[0-9]' "$work/display" 2>/dev/null; do
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        ((SECONDS < deadline)) || fail "Xvfb did not start in ${wait_limit}s"
        sleep 0.05
    done
    DISPLAY=":$(tr -dc '0-9' <"$work/display")"
    export DISPLAY
    until xdotool getdisplaygeometry >/dev/null 2>&1; do
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb stopped: $(cat "$work/xvfb.log")"
        ((SECONDS < deadline)) || fail "the X server on $DISPLAY takes no connections"
        sleep 0.05
    done
    flock -u 8
    exec 8>&-
    echo "X server on $DISPLAY"
}

# A window manager on the X server, when the test asks for one (window_manager
# set to openbox): decorations, Alt+F4 and the close box then come from it.
# It reads no configuration of the user's, only the system's defaults.
window_manager="${window_manager:-}"

wm_running() {
    local id
    id="$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')"
    [[ -n "$id" ]] && xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null | grep -qi "$window_manager"
}

start_window_manager() {
    [[ -n "$window_manager" ]] || return 0
    for tool in "$window_manager" xprop; do
        command -v "$tool" >/dev/null || fail "$tool is missing; scripts/setup.sh installs it"
    done
    mkdir -p "$work/wm/config"
    HOME="$work/wm" XDG_CONFIG_HOME="$work/wm/config" XDG_CACHE_HOME="$work/wm/cache" \
        DISPLAY="$DISPLAY" "$window_manager" --sm-disable >"$work/wm.log" 2>&1 &
    background+=("$!")
    local wm_pid=$!
    local deadline=$((SECONDS + wait_limit))
    until wm_running; do
        kill -0 "$wm_pid" 2>/dev/null || fail "$window_manager did not start: $(cat "$work/wm.log")"
        ((SECONDS < deadline)) || fail "$window_manager did not take the display in ${wait_limit}s"
        sleep 0.05
    done
    echo "window manager: $window_manager"
}

# start_program NAME SETTINGS_FOLDER HOME_FOLDER
start_program() {
    program_log="$work/$1.log"
    mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
    # The suite runs on the offscreen platform; this test needs the real
    # window system, with nothing from the desktop it was started from.
    env -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u QT_SCREEN_SCALE_FACTORS \
        -u QT_FONT_DPI -u WAYLAND_DISPLAY \
        QT_QPA_PLATFORM=xcb DISPLAY="$DISPLAY" QT_SCALE_FACTOR="$scale" \
        XDG_CONFIG_HOME="$2" HOME="$3" XDG_RUNTIME_DIR="$work/runtime" \
        XDG_CACHE_HOME="$work/cache" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        "$program" >"$program_log" 2>&1 &
    program_pid=$!
    background+=("$program_pid")
}

program_ended() {
    ! program_running
}

# Waits for the program to end and checks that it ended well.
wait_for_end() {
    local pid="$program_pid"
    program_pid=""
    local deadline=$((SECONDS + wait_limit))
    local state
    while [[ -r "/proc/$pid/stat" ]]; do
        read -r _ _ state _ <"/proc/$pid/stat" || break
        [[ "$state" == Z ]] && break
        ((SECONDS < deadline)) || fail "the program did not end in ${wait_limit}s"
        sleep 0.05
    done
    local status=0
    wait "$pid" || status=$?
    ((status == 0)) || fail "the program ended with status $status"
}

# ---------------------------------------------------------------------------
# Windows, mouse and keyboard

# Prints the visible windows whose title matches the pattern.
visible() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}

# wait_window PATTERN [ID_TO_PASS_OVER]: prints the id of a visible window
# whose title matches.
wait_window() {
    local pattern="$1" other="${2:-}" found=""
    find_window() {
        local id
        for id in $(visible "$pattern"); do
            if [[ "$id" != "$other" ]]; then
                found="$id"
                return 0
            fi
        done
        return 1
    }
    wait_until "a window titled $pattern" find_window
    echo "$found"
}

no_window() {
    [[ -z "$(visible "$1")" ]]
}

wait_gone() {
    wait_until "the window titled $1 to close" no_window "$1"
}

# Sets X, Y, WIDTH and HEIGHT to the window's place and size.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
}

# click WINDOW DX DY [COUNT]: clicks at a point of the window. The point is
# found from the window itself: under a window manager, xdotool's reported
# position counts the frame's offset twice.
click() {
    xdotool mousemove --window "$1" "$2" "$3"
    xdotool click --repeat "${4:-1}" --delay 120 1
}

has_focus() {
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]
}

# Clicks at a harmless point of a window and waits until it has the keyboard:
# without a window manager, only the program itself hands the focus over.
focus() {
    click "$@"
    wait_until "window $1 to take the keyboard" has_focus "$1"
}

keys() {
    xdotool key --delay 40 "$@"
}

type_text() {
    xdotool type --delay 40 "$1"
}

# ---------------------------------------------------------------------------
# Clipboard

clipboard_holds() {
    [[ "$(timeout 10 xclip -o -selection clipboard 2>/dev/null)" == "$1" ]]
}

# wait_for_clipboard TEXT WHAT: waits until the program has copied the text.
wait_for_clipboard() {
    local deadline=$((SECONDS + wait_limit))
    until clipboard_holds "$1"; do
        if ((SECONDS >= deadline)); then
            fail "timed out waiting for $2: the clipboard holds" \
                "\"$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)\", not \"$1\""
        fi
        sleep 0.05
    done
}

# Offers a text on the clipboard, as another program would, until something
# else takes the clipboard.
offer_clipboard() {
    printf '%s' "$1" >"$work/offered"
    xclip -quiet -selection clipboard -t UTF8_STRING -i "$work/offered" >/dev/null 2>&1 &
    background+=("$!")
    wait_until "the clipboard to hold the offered text" clipboard_holds "$1"
}

# ---------------------------------------------------------------------------
# Files, written here from the file layouts rather than by the program's code

# server_block ADDRESS PORT NAME FAVORITE HLVERSION: one server block of
# favsvrs.dat.
server_block() {
    printf '\tserver\r\n\t{\r\n'
    printf '\t\t"%s" "%s"\r\n' address "$1" port "$2" name "$3" map '?' game HALFLIFE \
        dir VALVE url '' dl '' maxplayers 0 currentplayer 0 protocol 1 favorite "$4" \
        ipx 0 mod 0 version 0 size 0 svtype l svos w password 0 svside 1 cldll 0 lan 0 \
        svping 0.000000 noresponse 0 packetloss 100.000000 status 7 filtered 0 fullmax 64 \
        hlversion "$5"
    printf '\t}\r\n'
}

# ---------------------------------------------------------------------------
# The main window. Its controls sit where the design puts them, in pixels of
# the client area below the menu bar, at the default size of 600 x 352; Qt
# multiplies all of it by the scale factor.

list_top=8
paste_left=312 paste_top=8
finder_left=312 finder_top=320
# The list's header and rows in the default font (DejaVu Sans, which the
# set-up installs): 19 and 18 pixels. A row is clicked at its middle, so a
# few pixels either way do not matter.
header_height=19 row_height=18

main_window=""
menu_height=0

wait_main_window() {
    main_window="$(wait_window '^The Tallowmere$')"
    geometry "$main_window"
    menu_height=$((HEIGHT - 352 * scale))
    if ((WIDTH != 600 * scale || menu_height < 10 * scale || menu_height > 60 * scale)); then
        fail "the main window is ${WIDTH}x${HEIGHT}, not the default size: 600 x 352 and a menu bar, times $scale"
    fi
}

# client_click DX DY [COUNT]: a click in the main window's client area.
client_click() {
    click "$main_window" $(($1 * scale)) $((menu_height + $2 * scale)) "${3:-1}"
}

row_middle() {
    echo $((list_top + 1 + header_height + ($1 - 1) * row_height + row_height / 2))
}

# Gives the main window the keyboard by a click into the paste box, which
# changes nothing.
focus_main() {
    focus "$main_window" $(((paste_left + 140) * scale)) $((menu_height + (paste_top + 200) * scale))
}

# Gives the main window the keyboard back after a dialog closed, as a window
# manager would, by a click on the empty end of the menu bar: the control
# that had the focus keeps it.
activate_main() {
    focus "$main_window" $((500 * scale)) $((menu_height / 2))
}

# A message box answered from the keyboard, after a click on its text.
answer_box() {
    local box="$1"
    shift
    geometry "$box"
    focus "$box" $((WIDTH / 2)) 12
    keys "$@"
}

# prepare_game FOLDER SETTINGS_FOLDER FAVSVRS_FILE
prepare_game() {
    mkdir -p "$1" "$2"
    : >"$1/hl.exe"
    cp "$3" "$1/favsvrs.dat"
    printf '[Config]\nFirstRun=0\nHLPath=%s\n' "$1" >"$2/The Tallowmere.conf"
}

