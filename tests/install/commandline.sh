#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program answers --help, --version and a mistyped command line on the
# terminal with no display at all, and leaves Qt's own options to Qt.
#
#   commandline.sh PROGRAM VERSION
set -uo pipefail
program="$1"
version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

# run ARGS...: runs the program without any display, into $out, $err, $status.
# An answer comes at once; the time limit only keeps a program that opened
# its window instead from holding up the suite.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$scratch/config" \
        timeout 30 "$program" "$@" >"$scratch/out" 2>"$scratch/err"
    status=$?
    out="$(cat "$scratch/out")"
    err="$(cat "$scratch/err")"
}

fail() {
    echo "FAIL: $*" >&2
    echo "  status $status; stdout: ${out:0:400}" >&2
    echo "  stderr: ${err:0:400}" >&2
    failures=$((failures + 1))
}

for option in --version -v; do
    run "$option"
    [[ $status -eq 0 && "$out" == "tallowmere $version" && -z "$err" ]] || fail "$option"
done

run --help
[[ $status -eq 0 && "$out" == Usage:* && "$out" == *--version* && -z "$err" ]] || fail "--help"

run --bogus
[[ $status -eq 2 && -z "$out" && "$err" == *"Unknown option 'bogus'"* && "$err" == *--help* ]] ||
    fail "--bogus"

run favsvrs.dat
[[ $status -eq 2 && "$err" == *"favsvrs.dat"* ]] || fail "a file name"

# Qt's options pass the program's own parser...
run -platform offscreen -geometry 640x480 -style fusion --version
[[ $status -eq 0 && "$out" == "tallowmere $version" ]] || fail "Qt's options before --version"

# ...and reach Qt, which starts the window with them: a first run waits at its
# message box until it is killed here.
run_window() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$scratch/config" \
        timeout 3 "$program" "$@" >"$scratch/out" 2>"$scratch/err"
    status=$?
    out="$(cat "$scratch/out")"
    err="$(cat "$scratch/err")"
}
run_window -platform offscreen -geometry 640x480 -style fusion -reverse
[[ $status -eq 124 && "$err" != *"Unknown option"* ]] || fail "the window with Qt's options"
# The same options written with "=" reach Qt too: without a display, Qt on its
# default platform would end the program at once instead.
run_window --platform=offscreen --geometry=640x480 -style=fusion
[[ $status -eq 124 && "$err" != *"Unknown option"* ]] || fail "the window with Qt's options and ="

if ((failures > 0)); then
    exit 1
fi
echo "command line: all answers as expected"
