#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the built program in a real X server as a person would, with the
# mouse, the keyboard and the clipboard, then checks the bytes it wrote.
#
#   run_e2e.sh PROGRAM [--wm openbox] [SCENARIO...]
#
# Scenarios: window (paste, find, edit, remove, undo, export, exit and save),
# emptied (the game empties favsvrs.dat while the list is open; the save
# keeps every server),
# firststart (the notice, Preferences, the program ending with the settings
# stored), keyboard (every command without the mouse), dialogs (the file
# dialogs, questions and keys that must never leave the program stuck or
# lose the list), twocopies (a second copy on the same game folder) and
# status (Servers > Check status against query servers on 127.0.0.1, and
# Join with a stand-in for Wine; only when named). Without a scenario, all of them run. Each run starts its
# own Xvfb, settings folder and game folder, and stops every process it
# started; with --wm, the window manager runs on that Xvfb from the start.
# E2E_KEEP=1 keeps the work folder; E2E_WAIT sets the longest wait for any
# one thing, in seconds.
set -euo pipefail

if (($# < 1)); then
    echo "usage: $0 PROGRAM [--wm openbox] [window|emptied|firststart|keyboard|dialogs|twocopies|status]..." >&2
    exit 2
fi
program="$(realpath "$1")"
shift
window_manager=""
if [[ "${1:-}" == --wm ]]; then
    window_manager="${2:?--wm needs the window manager}"
    shift 2
fi
scenarios=("$@")
((${#scenarios[@]} > 0)) || scenarios=(window emptied firststart keyboard dialogs twocopies)

# shellcheck source-path=SCRIPTDIR source=xdriver.sh
source "$(dirname "${BASH_SOURCE[0]}")/xdriver.sh"

# ---------------------------------------------------------------------------
# Files, written here from the file layouts rather than by the program's code

# entry_blocks ADDRESS PORT NAME ...: the rows as the undo buffer and list
# files hold them.
entry_blocks() {
    while (($# >= 3)); do
        printf '{\r\n%s\r\n%s\r\n%s\r\n' "$1" "$2" "$3"
        shift 3
    done
}

undo_section() {
    printf '*Undo buffer\r\n'
    entry_blocks "$@"
    printf '@End of file\r\n'
}

redo_section() {
    printf '*Redo buffer\r\n'
    entry_blocks "$@"
    printf '@End of file\r\n'
}

list_file() {
    printf '*This is the start of a sever list export file, created by the Tallowmere\r\n'
    entry_blocks "$@"
    printf '@End of file\r\n'
}

same_bytes() {
    cmp -s "$1" "$2"
}

# wait_for_bytes FILE EXPECTED_FILE WHAT
wait_for_bytes() {
    local deadline=$((SECONDS + wait_limit))
    until same_bytes "$1" "$2"; do
        if ((SECONDS >= deadline)) || { [[ -n "$program_pid" ]] && ! program_running; }; then
            show_difference "$1" "$2"
            fail "$3"
        fi
        sleep 0.05
    done
}

show_difference() {
    echo "--- expected ($2) against found ($1), bytes shown by cat -v:" >&2
    diff <(cat -v "$2") <(cat -v "$1" 2>/dev/null) >&2 || true
}

check_bytes() {
    if ! same_bytes "$1" "$2"; then
        show_difference "$1" "$2"
        fail "$3"
    fi
}

# The [Config] section of a settings file, one key=value a line, sorted.
config_lines() {
    awk '/^\[/{inside = ($0 == "[Config]"); next} inside && /=/' "$1" | LC_ALL=C sort
}

# ---------------------------------------------------------------------------
# File dialogs and what a window manager offers

# choose_file TITLE PATH: types a name into the open file dialog and presses
# Enter, as a user does.
choose_file() {
    local chooser
    chooser="$(wait_window "$1")"
    geometry "$chooser"
    # The file name field, above the file type and along the bottom.
    focus "$chooser" $((WIDTH / 2)) $((HEIGHT - 54))
    keys ctrl+a
    type_text "$2"
    keys Return
}

# cancel_file_dialog TITLE: Escape in the open file dialog closes it.
cancel_file_dialog() {
    local chooser
    chooser="$(wait_window "$1")"
    geometry "$chooser"
    focus "$chooser" $((WIDTH / 2)) $((HEIGHT - 54))
    keys Escape
    wait_gone "$1"
}

# A window property as xprop prints its value, without the name.
property() {
    xprop -id "$1" -notype "$2" 2>/dev/null | sed -n 's/^[^=:]*[=:] *//p'
}

has_property() {
    [[ -n "$(property "$1" "$2")" ]]
}

# check_no_minimise_or_maximise WINDOW NAME: the window asks for neither
# button (the Motif hints every window manager reads), and the manager offers
# no maximising. Openbox offers minimising for every dialog whatever it asks
# ("don't let mwm hints kill any buttons"), and takes the main window along
# when it does; that part is the manager's own.
check_no_minimise_or_maximise() {
    wait_until "the window manager to state what $2 allows" has_property "$1" _NET_WM_ALLOWED_ACTIONS
    local allowed hints
    allowed="$(property "$1" _NET_WM_ALLOWED_ACTIONS)"
    [[ "$allowed" != *MAXIMIZE* ]] || fail "$2 can be maximised: $allowed"
    [[ "$(property "$1" _NET_WM_WINDOW_TYPE)" == _NET_WM_WINDOW_TYPE_DIALOG* ]] ||
        fail "$2 is not a dialog: $(property "$1" _NET_WM_WINDOW_TYPE)"
    hints="$(property "$1" _MOTIF_WM_HINTS)"
    local flags functions decorations
    IFS=', ' read -r flags functions decorations _ <<<"$hints"
    # Motif: flags 1 functions given, 2 decorations given; functions ALL 1,
    # minimise 8, maximise 16; decorations ALL 1, minimise 32, maximise 64.
    ((flags & 1)) || fail "$2 does not say what it can do: $hints"
    ((!(functions & (1 | 8 | 16)))) || fail "$2 asks to be minimised or maximised: $hints"
    if ((flags & 2 && decorations & (1 | 32 | 64))); then
        fail "$2 asks for a minimise or maximise button: $hints"
    fi
}

# check_no_frame WINDOW NAME: the window manager drew no frame around the
# window, so it has no caption and no buttons, the close box included.
check_no_frame() {
    wait_until "the window manager to frame $2" has_property "$1" _NET_FRAME_EXTENTS
    local extents
    extents="$(property "$1" _NET_FRAME_EXTENTS)"
    [[ "$extents" == "0, 0, 0, 0" ]] || fail "$2 has a frame with a caption or a close box: $extents"
}

# ---------------------------------------------------------------------------
# Scenarios

scenario_window() {
    local game="$work/window/Half-Life" settings="$work/window/config" expected="$work/window/expected"
    mkdir -p "$expected" "$work/window/exports"
    local cafe=$'Bob\'s Caf\xe9'
    local added="Added by The Tallowmere"

    {
        printf '{\r\n'
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.8
        server_block 8.8.4.4 27016 "Other two" 0 1.1.0.4
        printf '}\r\n'
    } >"$expected/original"
    prepare_game "$game" "$settings" "$expected/original"

    step "start with one favourite"
    start_program window "$settings" "$work/window"
    wait_main_window

    step "paste a chat log with Ctrl+V and run the finder"
    offer_clipboard "[21:04] <Gordon> anyone up? 192.168.1.20:27015 is back
[21:05] <Alyx> we're on 10.0.0.1:27015 again, or try 172.16.5.9:27016
[21:06] <Barney> 192.168.1.20:27015 has the new map"
    client_click $((paste_left + 140)) $((paste_top + 150))
    keys ctrl+v
    client_click $((finder_left + 140)) $((finder_top + 12))
    # Only the last row found can be undone: the buffer holds the list
    # before it once the run is over.
    undo_section 10.0.0.1 27015 Alpha 192.168.1.20 27015 "$added" >"$expected/after-find"
    wait_for_bytes "$game/undofile.fud" "$expected/after-find" \
        "the finder did not add the two new addresses of the chat log"
    wait_gone '^Progress\.\.\.\.$'

    step "double-click the second row and rename it"
    client_click 60 "$(row_middle 2)" 2
    local editor
    editor="$(wait_window '^Edit favourite$')"
    focus "$editor" 100 20
    keys ctrl+a ctrl+c
    wait_for_clipboard "192.168.1.20:27015" "the address box to show the second row"
    # The accented letter comes from the clipboard: typing it would need a
    # key the keyboard map does not have.
    offer_clipboard "é"
    click "$editor" 100 52
    keys ctrl+a
    type_text "Bob's Caf"
    keys ctrl+v
    click "$editor" 52 84
    undo_section 10.0.0.1 27015 Alpha 192.168.1.20 27015 "$added" 172.16.5.9 27016 "$added" \
        >"$expected/after-edit"
    wait_for_bytes "$game/undofile.fud" "$expected/after-edit" \
        "Update in the edit dialog took no undo snapshot"
    wait_gone '^Edit favourite$'

    step "select the third row and press Delete"
    client_click 60 "$(row_middle 3)"
    keys Delete
    undo_section 10.0.0.1 27015 Alpha 192.168.1.20 27015 "$cafe" 172.16.5.9 27016 "$added" \
        >"$expected/after-delete"
    wait_for_bytes "$game/undofile.fud" "$expected/after-delete" \
        "Delete in the list took no undo snapshot, or the edit did not rename the row"

    step "undo with Ctrl+Z"
    keys ctrl+z
    {
        cat "$expected/after-delete"
        redo_section 10.0.0.1 27015 Alpha 192.168.1.20 27015 "$cafe"
    } >"$expected/after-undo"
    wait_for_bytes "$game/undofile.fud" "$expected/after-undo" \
        "Ctrl+Z did not undo, or Delete removed another row than the selected one"

    step "export the list to a new file"
    local target="$work/window/exports/tonight"
    focus_main
    keys alt+f e
    local chooser
    chooser="$(wait_window '^Export to\.\.\.$')"
    geometry "$chooser"
    # The file name field, above the file type and along the bottom.
    focus "$chooser" $((WIDTH / 2)) $((HEIGHT - 54))
    keys ctrl+a
    type_text "$target"
    keys Return
    local question
    question="$(wait_window '^Export to\.\.\.$' "$chooser")"
    answer_box "$question" alt+y
    local notice
    notice="$(wait_window '^Notice:$')"
    answer_box "$notice" Return
    wait_gone '^Notice:$'
    list_file 10.0.0.1 27015 Alpha 192.168.1.20 27015 "$cafe" 172.16.5.9 27016 "$added" \
        >"$expected/export"
    check_bytes "$target" "$expected/export" "the exported list is not the list shown"
    [[ ! -e "$target.fsv" ]] || fail "the export added an extension to the name typed"

    step "File > Exit and save"
    focus_main
    keys alt+f x
    question="$(wait_window '^I propose the following question:$')"
    answer_box "$question" alt+y
    wait_for_end

    {
        printf '{\r\n'
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 8.8.4.4 27016 "Other two" 0 1.1.0.4
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.8
        server_block 192.168.1.20 27015 "$cafe" 1 1.1.0.8
        server_block 172.16.5.9 27016 "$added" 1 1.1.0.8
        printf '}\r\n'
    } >"$expected/saved"
    check_bytes "$game/favsvrs.dat" "$expected/saved" "favsvrs.dat does not hold the list as saved"
    check_bytes "$game/favsvrs.bak" "$expected/original" "favsvrs.bak is not the file as it was"
    [[ ! -e "$game/tempsvrs.dat" ]] || fail "tempsvrs.dat was left behind"
    [[ ! -e "$game/undofile.fud" ]] || fail "undofile.fud was left behind"
    printf '%s\n' FirstRun=0 "HLPath=$game" Height=6000 Width=9120 WindowState=0 |
        LC_ALL=C sort >"$expected/config"
    config_lines "$settings/The Tallowmere.conf" >"$work/window/config-found"
    check_bytes "$work/window/config-found" "$expected/config" \
        "the window's size and state were not stored as they were"
}

# The game, killed while it writes favsvrs.dat, leaves it empty while the
# list is open: the save must not take the empty file for the truth.
scenario_emptied() {
    local game="$work/emptied/Half-Life" settings="$work/emptied/config" expected="$work/emptied/expected"
    mkdir -p "$expected"
    local added="Added by The Tallowmere"
    {
        printf '{\r\n'
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 10.0.0.2 27016 "Bravo" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/original"
    prepare_game "$game" "$settings" "$expected/original"

    step "start with two favourites and another server"
    start_program emptied "$settings" "$work/emptied"
    wait_main_window

    step "paste an address and run the finder"
    offer_clipboard "tonight on 10.0.0.3:27017"
    client_click $((paste_left + 140)) $((paste_top + 150))
    keys ctrl+v
    client_click $((finder_left + 140)) $((finder_top + 12))
    undo_section 10.0.0.1 27015 Alpha 10.0.0.2 27016 Bravo >"$expected/after-find"
    wait_for_bytes "$game/undofile.fud" "$expected/after-find" "the finder did not add the address"
    wait_gone '^Progress\.\.\.\.$'

    step "the game empties favsvrs.dat"
    : >"$game/favsvrs.dat"

    step "File > Exit, Yes, then the default answer"
    focus_main
    keys alt+f x
    local question
    question="$(wait_window '^I propose the following question:$')"
    answer_box "$question" alt+y
    question="$(wait_window '^Warning:$')"
    answer_box "$question" Return
    wait_for_end

    {
        printf '{\r\n'
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
        server_block 10.0.0.2 27016 "Bravo" 1 1.1.0.4
        server_block 10.0.0.3 27017 "$added" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/saved"
    check_bytes "$game/favsvrs.dat" "$expected/saved" \
        "favsvrs.dat lost a server after the game emptied it"
    check_bytes "$game/favsvrs.bak" "$expected/original" "favsvrs.bak is not the file as loaded"
    for name in tempsvrs.dat loadedsvrs.dat undofile.fud tallowmere.lock; do
        [[ ! -e "$game/$name" ]] || fail "$name was left behind"
    done
}

scenario_firststart() {
    # The Preferences dialog opens on the home folder, which is where this
    # user keeps the game; it has no hl.exe and no favsvrs.dat yet.
    local game="$work/firststart/home" settings="$work/firststart/config"
    local expected="$work/firststart/expected"
    mkdir -p "$game" "$settings" "$expected"

    step "first start: the notice"
    start_program firststart "$settings" "$game"
    local box
    box="$(wait_window '^First Run$')"
    answer_box "$box" Return

    step "the Preferences dialog, and no main window"
    local prefs
    prefs="$(wait_window '^Preferences$')"
    no_window '^The Tallowmere$' || fail "the main window is shown during a first start"
    geometry "$prefs"
    ((WIDTH == 312 && HEIGHT == 344)) || fail "the Preferences dialog is ${WIDTH}x${HEIGHT}, not 312x344"
    # The version box, "Add IPs on enter" and OK, where the design puts them.
    focus "$prefs" 40 289
    keys ctrl+a
    type_text "1.1.1.0"
    click "$prefs" 30 264
    click "$prefs" 104 324

    step "no hl.exe: No keeps the dialog open and stores nothing"
    box="$(wait_window '^Warning:$')"
    answer_box "$box" alt+n
    wait_gone '^Warning:$'
    [[ -n "$(visible '^Preferences$')" ]] || fail "the Preferences dialog closed after No"
    [[ ! -e "$game/favsvrs.dat" ]] || fail "No to the hl.exe question still wrote favsvrs.dat"
    if [[ -e "$settings/The Tallowmere.conf" ]] && grep -q . "$settings/The Tallowmere.conf"; then
        fail "No to the hl.exe question still stored settings"
    fi

    step "OK again, Yes, the blank file, and the end of the program"
    click "$prefs" 104 324
    box="$(wait_window '^Warning:$')"
    answer_box "$box" alt+y
    box="$(wait_window '^Hmmm\.\.\.$')"
    answer_box "$box" Return
    box="$(wait_window '^Program restart required:$')"
    answer_box "$box" Return
    wait_for_end

    printf '%s\n' Addonenter=0 Attemptrepair=1 CheckforHLexe=1 FirstRun=0 "HLPath=$game" \
        HLVersion=1.1.1.0 | LC_ALL=C sort >"$expected/config"
    config_lines "$settings/The Tallowmere.conf" >"$work/firststart/config-found"
    check_bytes "$work/firststart/config-found" "$expected/config" \
        "the settings were not stored as chosen in the Preferences dialog"
    {
        printf '{\r\n'
        server_block 255.255.255.255 27015 "This is a blank server created by The Tallowmere" 0 1.1.0.4
        printf '}\r\n'
    } >"$expected/blank"
    check_bytes "$game/favsvrs.dat" "$expected/blank" "the blank favsvrs.dat is not as the game writes it"
}

scenario_keyboard() {
    local game="$work/keyboard/Half-Life" settings="$work/keyboard/config"
    local expected="$work/keyboard/expected"
    mkdir -p "$expected"
    local added="Added by The Tallowmere"
    {
        printf '{\r\n'
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
        server_block 10.0.0.2 27016 "Bravo" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/original"
    prepare_game "$game" "$settings" "$expected/original"

    start_program keyboard "$settings" "$work/keyboard"
    wait_main_window
    # One click puts the keyboard in the list; from here on only keys.
    focus "$main_window" 150 $((menu_height + 250))

    step "Enter on a row opens the edit dialog"
    keys Home Down Return
    local editor
    editor="$(wait_window '^Edit favourite$')"
    wait_until "the edit dialog to take the keyboard" has_focus "$editor"
    keys ctrl+a ctrl+c
    wait_for_clipboard "10.0.0.2:27016" "the address box to show the second row"
    keys Tab ctrl+a
    type_text "Bravo two"
    keys Return
    undo_section 10.0.0.1 27015 Alpha 10.0.0.2 27016 Bravo >"$expected/after-edit"
    wait_for_bytes "$game/undofile.fud" "$expected/after-edit" "Enter in the edit dialog did not update the row"
    wait_gone '^Edit favourite$'

    step "Tab: list, paste box, finder"
    activate_main
    keys Tab
    type_text "meet at 10.9.8.7:27020"
    keys Tab space
    undo_section 10.0.0.1 27015 Alpha 10.0.0.2 27016 "Bravo two" >"$expected/after-find"
    wait_for_bytes "$game/undofile.fud" "$expected/after-find" \
        "Tab did not lead from the list to the paste box and on to the finder button"
    wait_gone '^Progress\.\.\.\.$'

    step "Tab: Remove, then Clear"
    keys Tab space
    undo_section 10.0.0.1 27015 Alpha 10.0.0.2 27016 "Bravo two" 10.9.8.7 27020 "$added" \
        >"$expected/after-remove"
    wait_for_bytes "$game/undofile.fud" "$expected/after-remove" \
        "Tab did not lead from the finder button to Remove"
    keys Tab space
    local box
    box="$(wait_window '^WARNING!$')"
    wait_until "the Clear warning to take the keyboard" has_focus "$box"
    keys Escape
    wait_gone '^WARNING!$'
    activate_main

    step "Edit > Undo by its access keys, Redo by Ctrl+A"
    keys alt+e u
    {
        cat "$expected/after-remove"
        redo_section 10.0.0.1 27015 Alpha 10.9.8.7 27020 "$added"
    } >"$expected/after-undo"
    wait_for_bytes "$game/undofile.fud" "$expected/after-undo" "Alt+E, U did not undo"
    keys ctrl+a

    step "Help > About, File > Import list..., File > Preferences..."
    keys alt+h a
    box="$(wait_window '^\(Sat the joose, loose,\) About: \(thus hoos\)$')"
    wait_until "the About box to take the keyboard" has_focus "$box"
    keys Return
    wait_gone 'About: '
    activate_main
    keys alt+f i
    box="$(wait_window '^Import from\.\.\.$')"
    wait_until "the import dialog to take the keyboard" has_focus "$box"
    keys Escape
    wait_gone '^Import from\.\.\.$'
    activate_main
    keys alt+f p
    box="$(wait_window '^Preferences$')"
    wait_until "the Preferences dialog to take the keyboard" has_focus "$box"
    keys Escape
    wait_gone '^Preferences$'
    activate_main

    step "File > Exit, Yes"
    keys alt+f x
    box="$(wait_window '^I propose the following question:$')"
    wait_until "the save question to take the keyboard" has_focus "$box"
    keys alt+y
    wait_for_end
    {
        printf '{\r\n'
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
        server_block 10.9.8.7 27020 "$added" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/saved"
    check_bytes "$game/favsvrs.dat" "$expected/saved" \
        "favsvrs.dat does not hold the list after Remove, Undo and Redo"
}

scenario_dialogs() {
    local game="$work/dialogs/Half-Life" settings="$work/dialogs/config"
    local expected="$work/dialogs/expected" exports="$work/dialogs/exports"
    mkdir -p "$expected" "$exports"
    local added="Added by The Tallowmere"
    {
        printf '{\r\n'
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/original"
    prepare_game "$game" "$settings" "$expected/original"
    # A second game folder inside the first, for Preferences to move to.
    mkdir -p "$game/valvegame"
    : >"$game/valvegame/hl.exe"
    cp "$expected/original" "$game/valvegame/favsvrs.dat"
    # Names that exist are replaced without a question.
    local name
    for name in first second third; do
        : >"$exports/$name"
    done
    list_file 10.0.0.1 27015 Alpha >"$expected/export"

    start_program dialogs "$settings" "$work/dialogs"
    wait_main_window
    local box

    step "export twice: the second file dialog of the run takes a name too"
    for name in first second; do
        focus_main
        keys alt+f e
        choose_file '^Export to\.\.\.$' "$exports/$name"
        box="$(wait_window '^Notice:$')"
        answer_box "$box" Return
        wait_gone '^Notice:$'
        check_bytes "$exports/$name" "$expected/export" "the export to $name did not write the list"
    done

    step "after an export, Escape cancels the import and the export dialogs"
    activate_main
    keys alt+f i
    cancel_file_dialog '^Import from\.\.\.$'
    activate_main
    keys alt+f e
    cancel_file_dialog '^Export to\.\.\.$'

    step "after a cancelled dialog, the next one takes a name"
    activate_main
    keys alt+f e
    choose_file '^Export to\.\.\.$' "$exports/third"
    box="$(wait_window '^Notice:$')"
    answer_box "$box" Return
    wait_gone '^Notice:$'
    check_bytes "$exports/third" "$expected/export" "the export after a cancelled dialog did not write the list"

    step "Enter in the paste box adds a server, Ctrl+Z there takes it back"
    client_click $((paste_left + 140)) $((paste_top + 150))
    type_text "meet at 10.9.8.7:27020"
    keys Return
    undo_section 10.0.0.1 27015 Alpha >"$expected/after-find"
    wait_for_bytes "$game/undofile.fud" "$expected/after-find" "Enter in the paste box added no server"
    wait_gone '^Progress\.\.\.\.$'
    keys ctrl+z
    {
        cat "$expected/after-find"
        redo_section 10.0.0.1 27015 Alpha 10.9.8.7 27020 "$added"
    } >"$expected/after-undo"
    wait_for_bytes "$game/undofile.fud" "$expected/after-undo" \
        "Ctrl+Z in the paste box did not reach Undo"

    if [[ -n "$window_manager" ]]; then
        step "$window_manager: the progress window has no frame, so no close box"
        # Too much text keeps the progress window up behind its warning.
        offer_clipboard "$(head -c 33000 /dev/zero | tr '\0' x)"
        client_click $((paste_left + 140)) $((paste_top + 150))
        keys ctrl+v
        client_click $((finder_left + 140)) $((finder_top + 12))
        box="$(wait_window '^Warning:$')"
        check_no_frame "$(wait_window '^Progress\.\.\.\.$')" "the progress window"
        answer_box "$box" Return
        wait_gone '^Warning:$'
        wait_gone '^Progress\.\.\.\.$'

        step "$window_manager: the edit dialog has no minimise or maximise button"
        client_click 60 "$(row_middle 1)" 2
        box="$(wait_window '^Edit favourite$')"
        check_no_minimise_or_maximise "$box" "the edit dialog"
        wait_until "the edit dialog to take the keyboard" has_focus "$box"
        keys Escape
        wait_gone '^Edit favourite$'
    fi

    step "Enter in Preferences' folder list opens the folder and runs no OK"
    activate_main
    keys alt+f p
    local prefs
    prefs="$(wait_window '^Preferences$')"
    wait_until "Preferences to take the keyboard" has_focus "$prefs"
    if [[ -n "$window_manager" ]]; then
        check_no_minimise_or_maximise "$prefs" "Preferences"
    fi
    keys Down Return Return Return Escape
    wait_gone '^Preferences$'
    grep -qx "HLPath=$game" "$settings/The Tallowmere.conf" ||
        fail "Enter in Preferences stored a folder: $(grep HLPath "$settings/The Tallowmere.conf")"

    step "move to the other game folder: the save question has Yes and No"
    activate_main
    keys alt+f p
    prefs="$(wait_window '^Preferences$')"
    wait_until "Preferences to take the keyboard" has_focus "$prefs"
    # The folder list finds a folder by the first letters of its name.
    type_text valvegame
    click "$prefs" 104 324
    box="$(wait_window "^You've changed yer HL folder:$")"
    answer_box "$box" Return
    box="$(wait_window '^I propose the following question:$')"
    if [[ -n "$window_manager" ]]; then
        check_no_minimise_or_maximise "$box" "the save question"
    fi

    step "Escape${window_manager:+ and Alt+F4 (the close box)}: no answer, the question stays; Yes saves"
    # Each key reaches the box only while it is up: after Escape or Alt+F4
    # had taken it as No, the program would end and Yes would find nothing.
    answer_box "$box" Escape
    if [[ -n "$window_manager" ]]; then
        keys alt+F4
    fi
    keys alt+y
    wait_for_end
    {
        printf '{\r\n'
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/saved"
    [[ -e "$game/favsvrs.bak" ]] || fail "the list was not saved: Escape or the close box answered No"
    check_bytes "$game/favsvrs.dat" "$expected/saved" "favsvrs.dat does not hold the list after the undo"
    grep -qx "HLPath=$game/valvegame" "$settings/The Tallowmere.conf" ||
        fail "the new game folder was not stored"
}

# Two copies on one game folder: the second one says so and ends without
# touching a file; the first one saves as ever; a copy that was killed does
# not keep the next one out.
scenario_twocopies() {
    local game="$work/twocopies/Half-Life" settings="$work/twocopies/config"
    local expected="$work/twocopies/expected"
    mkdir -p "$expected"
    local added="Added by The Tallowmere"
    {
        printf '{\r\n'
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/original"
    prepare_game "$game" "$settings" "$expected/original"

    step "the first copy opens the folder and finds two servers in the paste box"
    start_program twocopies-first "$settings" "$work/twocopies"
    wait_main_window
    local first_pid="$program_pid" first_log="$program_log" first_window="$main_window"
    focus_main
    type_text "10.0.0.2:27016 and 10.0.0.3:27017"
    keys Return
    undo_section 10.0.0.1 27015 Alpha 10.0.0.2 27016 "$added" >"$expected/after-find"
    wait_for_bytes "$game/undofile.fud" "$expected/after-find" "the finder did not add both servers"
    wait_gone '^Progress\.\.\.\.$'
    [[ -e "$game/tallowmere.lock" ]] || fail "the first copy holds no lock in the game folder"
    local name
    for name in favsvrs.dat tempsvrs.dat undofile.fud tallowmere.lock; do
        cp "$game/$name" "$expected/$name"
        stat -c '%n %i %s %y' "$game/$name" >>"$expected/stat"
    done
    cp "$settings/The Tallowmere.conf" "$expected/config"

    step "a second copy on the same folder says so and ends"
    start_program twocopies-second "$settings" "$work/twocopies"
    local box
    box="$(wait_window '^Warning:$')"
    [[ "$(visible '^The Tallowmere$')" == "$first_window" ]] ||
        fail "the second copy showed a main window of its own"
    # Its text is checked by the window test; here, that it is the only
    # thing this copy did: no other message, no file and no setting changed.
    answer_box "$box" Return
    wait_for_end
    check_bytes "$settings/The Tallowmere.conf" "$expected/config" "the second copy stored settings"
    for name in favsvrs.dat tempsvrs.dat undofile.fud tallowmere.lock; do
        check_bytes "$game/$name" "$expected/$name" "the second copy changed $name"
        stat -c '%n %i %s %y' "$game/$name" >>"$work/twocopies/stat-after"
    done
    check_bytes "$work/twocopies/stat-after" "$expected/stat" "the second copy rewrote a file"
    [[ "$(find "$game" -newer "$expected/stat" -print)" == "" ]] ||
        fail "the second copy wrote into the game folder"

    step "the first copy saves with Yes"
    program_pid="$first_pid" program_log="$first_log" main_window="$first_window"
    focus_main
    keys alt+f x
    box="$(wait_window '^I propose the following question:$')"
    answer_box "$box" alt+y
    wait_for_end
    {
        printf '{\r\n'
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 10.0.0.1 27015 "Alpha" 1 1.1.0.4
        server_block 10.0.0.2 27016 "$added" 1 1.1.0.4
        server_block 10.0.0.3 27017 "$added" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/saved"
    check_bytes "$game/favsvrs.dat" "$expected/saved" "the first copy did not save its list"
    for name in tempsvrs.dat undofile.fud tallowmere.lock; do
        [[ ! -e "$game/$name" ]] || fail "$name was left behind by the first copy"
    done

    step "a copy killed with SIGKILL leaves its lock"
    start_program twocopies-killed "$settings" "$work/twocopies"
    wait_main_window
    undo_section 10.0.0.1 27015 Alpha 10.0.0.2 27016 "$added" 10.0.0.3 27017 "$added" \
        >"$expected/loaded"
    wait_for_bytes "$game/undofile.fud" "$expected/loaded" "the third copy did not load the folder"
    local killed="$program_pid"
    program_pid=""
    kill -KILL "$killed"
    wait "$killed" 2>/dev/null || true
    [[ -e "$game/tallowmere.lock" ]] || fail "the killed copy left no lock to test with"
    wait_gone '^The Tallowmere$'

    step "the next start is not blocked by it"
    rm "$game/undofile.fud"
    start_program twocopies-next "$settings" "$work/twocopies"
    wait_main_window
    wait_for_bytes "$game/undofile.fud" "$expected/loaded" "the start after a killed copy did not load"
    no_window '^Warning:$' || fail "the start after a killed copy showed a warning"
    focus_main
    keys alt+f x
    box="$(wait_window '^I propose the following question:$')"
    answer_box "$box" alt+n
    wait_for_end
    check_bytes "$game/favsvrs.dat" "$expected/saved" "No changed favsvrs.dat"
    for name in tempsvrs.dat undofile.fud tallowmere.lock; do
        [[ ! -e "$game/$name" ]] || fail "$name was left behind after No"
    done
}

# Servers > Check status over four query servers of this test's own on
# 127.0.0.1, one of them of the game's first years, which answers only the
# old "infostring" question; no other address is ever asked. QUERYSERVER (or E2E_QUERYSERVER)
# names the test server program; by default it is the one built beside the
# program.
scenario_status() {
    local game="$work/status/Half-Life" settings="$work/status/config" expected="$work/status/expected"
    mkdir -p "$expected"
    local added="Added by The Tallowmere"
    local queryserver="${E2E_QUERYSERVER:-$(dirname "$program")/../tests/queryserver}"
    [[ -x "$queryserver" ]] || fail "no query server at $queryserver (build the queryserver target)"

    # query_server NAME ARGUMENTS...: starts a server and sets query_port.
    local query_port
    query_server() {
        local log="$work/status/$1.out"
        shift
        "$queryserver" "$@" >"$log" 2>&1 &
        background+=("$!")
        port_written() { grep -q '^port [0-9]' "$log"; }
        wait_until "the query server to listen" port_written
        query_port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$log")"
    }

    # The list starts with one row that is never asked: the broadcast
    # address is no single server.
    {
        printf '{\r\n'
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 255.255.255.255 27015 "Blank" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/original"
    prepare_game "$game" "$settings" "$expected/original"

    step "four servers on 127.0.0.1: an 'I' reply, an 'm' reply, silence, and an info string"
    local alpha_name='Alpha "Dust" Server' bravo_name=$'Bravo\nClassic'
    query_server alpha --behaviour info --name "$alpha_name" --map crossfire \
        --players 3 --max-players 16 --bots 2
    local alpha=$query_port
    query_server bravo --behaviour old --name-hex "$(printf '%s' "$bravo_name" | od -An -tx1 | tr -d ' \n')" \
        --map stalkyard --players 0 --max-players 8 --bots 0 --password
    local bravo=$query_port
    query_server silent --behaviour silent
    local silent=$query_port
    local charlie_name="Charlie's First Days"
    # Charlie runs a renamed Counter-Strike, which the game folder holds.
    query_server charlie --behaviour old-infostring --protocol 46 --name "$charlie_name" \
        --map boot_camp --players 2 --max-players 12 --bots 0 --folder cstrk13 \
        --game Counter-Strike
    local charlie=$query_port
    mkdir -p "$game/cstrk13"

    # Join starts `wine` from the PATH: a stand-in first on it records what
    # it was given instead, and keeps the favsvrs.dat it finds, as the game
    # reads it when it starts. The game folder lies in a Wine prefix of its
    # own.
    mkdir -p "$work/status/bin" "$work/status/drive_c"
    local joined="$work/status/joined"
    printf '%s\n' '#!/usr/bin/env bash' \
        "cp favsvrs.dat '$work/status/read-by-game'" \
        '{ printf "folder=%s\n" "$(pwd -P)"; printf "WINEPREFIX=%s\n" "${WINEPREFIX-(unset)}"' \
        "  printf 'argument=%s\n' \"\$@\"; } >'$joined.part' && mv '$joined.part' '$joined'" \
        >"$work/status/bin/wine"
    chmod +x "$work/status/bin/wine"
    PATH="$work/status/bin:$PATH" start_program status "$settings" "$work/status"
    wait_main_window

    step "paste their addresses and run the finder"
    offer_clipboard "tonight: 127.0.0.1:$alpha (dust), 127.0.0.1:$bravo classic, 127.0.0.1:$silent, old 127.0.0.1:$charlie"
    client_click $((paste_left + 140)) $((paste_top + 150))
    keys ctrl+v
    client_click $((finder_left + 140)) $((finder_top + 12))
    undo_section 255.255.255.255 27015 Blank 127.0.0.1 "$alpha" "$added" 127.0.0.1 "$bravo" "$added" \
        127.0.0.1 "$silent" "$added" >"$expected/after-find"
    wait_for_bytes "$game/undofile.fud" "$expected/after-find" "the finder did not add the four servers"
    wait_gone '^Progress\.\.\.\.$'

    step "Servers > Check status with F5"
    focus_main
    keys F5
    local status
    status="$(wait_window '^Server status$')"
    # The table's rows as text, its ping column left out: the ping is
    # whatever the machine makes it.
    rows_shown() {
        focus "$status" 120 70
        keys ctrl+a ctrl+shift+c
        sleep 0.2
        timeout 10 xclip -o -selection clipboard 2>/dev/null |
            awk -F '\t' -v OFS='\t' '{ $4 = ""; print }' >"$work/status/shown"
        cmp -s "$work/status/shown" "$1"
    }
    # The protocol (46 for the server of the first years), then the mod's
    # folder.
    {
        printf 'Blank\t255.255.255.255:27015\tcannot be asked\t\t\t\t\t\t\t\t\t\n'
        printf '%s\t127.0.0.1:%s\tanswering\t\t3/16 (2 bots)\tcrossfire\tHalf-Life\t%s\tno\tyes\t48\tvalve\n' \
            "$added" "$alpha" "$alpha_name"
        printf '%s\t127.0.0.1:%s\tanswering\t\t0/8\tstalkyard\tHalf-Life\tBravo Classic\tyes\tyes\t48\tvalve\n' \
            "$added" "$bravo"
        printf '%s\t127.0.0.1:%s\tno answer\t\t\t\t\t\t\t\t\t\n' "$added" "$silent"
        printf '%s\t127.0.0.1:%s\tanswering\t\t2/12\tboot_camp\tCounter-Strike\t%s\tno\tyes\t46\tcstrk13\n' \
            "$added" "$charlie" "$charlie_name"
    } >"$expected/checked"
    local deadline=$((SECONDS + wait_limit))
    until rows_shown "$expected/checked"; do
        if ((SECONDS >= deadline)); then
            show_difference "$work/status/shown" "$expected/checked"
            fail "the status window does not show the servers' answers"
        fi
        sleep 0.5
    done

    step "select Alpha: its players and rules appear below the table"
    # The first row is never asked; Alpha is the second. Tab leads from the
    # table to the pane's tabs and into the players, Right to the rules.
    focus "$status" 120 70
    keys ctrl+Home Down Tab Tab
    # copied TEXT: the pane's list, copied whole, is TEXT (once it is read).
    copied() {
        keys ctrl+a ctrl+c
        sleep 0.2
        clipboard_holds "$1"
    }
    wait_until "Alpha's players in the pane" copied \
        "$(printf 'Gordon\t12\t0:12:34\nAlyx \xe2\x98\x85\t30\t1:02:05\n[BOT] Barney\t-2\t0:01:01')"
    keys shift+Tab Right Tab
    wait_until "Alpha's rules in the pane" copied \
        "$(printf 'mp_timelimit\t30\nmp_friendlyfire\t0\nsv_gravity\t800\ncoop\t0\nmp_footsteps\t1')"

    step "remove the server that did not answer; the old one stays"
    keys alt+r
    local box
    box="$(wait_window '^Remove servers$')"
    answer_box "$box" alt+y
    wait_gone '^Remove servers$'
    undo_section 255.255.255.255 27015 Blank 127.0.0.1 "$alpha" "$added" 127.0.0.1 "$bravo" "$added" \
        127.0.0.1 "$silent" "$added" 127.0.0.1 "$charlie" "$added" >"$expected/after-remove"
    wait_for_bytes "$game/undofile.fud" "$expected/after-remove" \
        "removing the silent server took no undo snapshot"

    step "use the servers' own names"
    focus "$status" 120 70
    keys alt+n
    undo_section 255.255.255.255 27015 Blank 127.0.0.1 "$alpha" "$added" 127.0.0.1 "$bravo" "$added" \
        127.0.0.1 "$charlie" "$added" >"$expected/after-names"
    wait_for_bytes "$game/undofile.fud" "$expected/after-names" \
        "using the servers' own names took no undo snapshot, or the silent server was not removed"

    step "undo once, then redo, in the main window"
    # Into the list below its rows: in the paste box Ctrl+Z is the box's own.
    focus "$main_window" 150 $((menu_height + 250))
    keys ctrl+z
    {
        cat "$expected/after-names"
        redo_section 255.255.255.255 27015 Blank 127.0.0.1 "$alpha" "$alpha_name" \
            127.0.0.1 "$bravo" "Bravo Classic" 127.0.0.1 "$charlie" "$charlie_name"
    } >"$expected/after-undo"
    wait_for_bytes "$game/undofile.fud" "$expected/after-undo" \
        "Ctrl+Z did not undo the renaming in one step"
    keys ctrl+a

    step "the status window shows the list as Redo left it"
    {
        printf 'Blank\t255.255.255.255:27015\tcannot be asked\t\t\t\t\t\t\t\t\t\n'
        printf '%s\t127.0.0.1:%s\tanswering\t\t3/16 (2 bots)\tcrossfire\tHalf-Life\t%s\tno\tyes\t48\tvalve\n' \
            "$alpha_name" "$alpha" "$alpha_name"
        printf 'Bravo Classic\t127.0.0.1:%s\tanswering\t\t0/8\tstalkyard\tHalf-Life\tBravo Classic\tyes\tyes\t48\tvalve\n' \
            "$bravo"
        printf '%s\t127.0.0.1:%s\tanswering\t\t2/12\tboot_camp\tCounter-Strike\t%s\tno\tyes\t46\tcstrk13\n' \
            "$charlie_name" "$charlie" "$charlie_name"
    } >"$expected/redone"
    deadline=$((SECONDS + wait_limit))
    until rows_shown "$expected/redone"; do
        if ((SECONDS >= deadline)); then
            show_difference "$work/status/shown" "$expected/redone"
            fail "the status window does not show the list after Redo"
        fi
        sleep 0.5
    done

    # The list as the close saves it, with the quotes left out of a name, as
    # the game's file needs.
    {
        printf '{\r\n'
        server_block 9.9.9.9 27015 "Other" 0 1.1.0.4
        server_block 255.255.255.255 27015 "Blank" 1 1.1.0.4
        server_block 127.0.0.1 "$alpha" "Alpha Dust Server" 1 1.1.0.4
        server_block 127.0.0.1 "$bravo" "Bravo Classic" 1 1.1.0.4
        server_block 127.0.0.1 "$charlie" "Charlie's First Days" 1 1.1.0.4
        printf '}\r\n'
    } >"$expected/saved"

    step "select Charlie, which runs cstrk13, and press Join; Enter saves the list first"
    focus "$status" 120 70
    keys ctrl+Home Down Down Down alt+j
    box="$(wait_window '^I propose the following question:$')"
    answer_box "$box" Return
    {
        printf 'folder=%s\n' "$(realpath "$game")"
        printf 'WINEPREFIX=%s\n' "$work/status"
        printf 'argument=%s\n' "$game/hl.exe" -console -game cstrk13 +connect "127.0.0.1:$charlie"
    } >"$expected/joined"
    wait_for_bytes "$joined" "$expected/joined" \
        "Join did not start wine with -game cstrk13 +connect 127.0.0.1:$charlie"
    check_bytes "$work/status/read-by-game" "$expected/saved" \
        "the game did not start with the list saved in favsvrs.dat"

    step "File > Exit, Yes"
    focus_main
    keys alt+f x
    box="$(wait_window '^I propose the following question:$')"
    answer_box "$box" alt+y
    wait_for_end
    no_window '^Server status$' || fail "the status window outlived the program"
    check_bytes "$game/favsvrs.dat" "$expected/saved" \
        "favsvrs.dat does not hold the list after removing, renaming, Undo and Redo"
}

start_x
start_window_manager
for scenario in "${scenarios[@]}"; do
    case "$scenario" in
    window | emptied | firststart | keyboard | dialogs | twocopies | status) ;;
    *) fail "no scenario called $scenario" ;;
    esac
    echo "== $scenario"
    started=$SECONDS
    "scenario_$scenario"
    echo "== $scenario passed in $((SECONDS - started))s"
done
