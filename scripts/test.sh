#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up, then builds and runs the whole test suite twice: once
# as it ships (warnings are errors, Debian's hardening flags as the package
# has them) and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Window tests run on the offscreen platform.
# Then, where Qt for Windows is already built, the Windows build's suite under
# Wine; elsewhere one line says how to build it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_suite() {
    local dir="$1"; shift
    cmake -S "$root" -B "$dir" -G Ninja -DTALLOWMERE_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== Test suite (release build) =="
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWMERE_DEBIAN_FLAGS=ON
echo "== Test suite (AddressSanitizer + UndefinedBehaviorSanitizer) =="
run_suite "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DTALLOWMERE_SANITIZE=ON
"$root/scripts/fuzz.sh" 60
# The Windows build's tests under Wine, where Qt for Windows is already built
# (scripts/windows.sh builds it once, in about an hour); elsewhere one line
# says how to build it.
echo "== Test suite (Windows build under Wine) =="
"$root/scripts/windows.sh" --tests-only --if-cached
