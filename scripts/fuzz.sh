#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for the given number of seconds
# (default 60), starting from a copy of its seed corpus so that the corpus in
# the repository does not grow. Fails when any target finds anything; the
# input that did it is kept in build/fuzz/findings/<target>/ and can be
# replayed with build/fuzz/fuzz/fuzz_<target> <file>.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/setup.sh" --fuzz

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALLOWMERE_FUZZ=ON -DTALLOWMERE_TESTS=OFF
targets=(favfile entryblocks scanner statusreply detailsreply splitreply masterreply)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

failed=()
for target in "${targets[@]}"; do
    echo "== fuzz_$target for $seconds s =="
    corpus="$scratch/$target"
    cp -r "$root/fuzz/corpus/$target" "$corpus"
    findings="$build/findings/$target"
    mkdir -p "$findings"
    options=(-max_total_time="$seconds" -timeout=20 -print_final_stats=1
             -artifact_prefix="$findings/")
    if [[ -f "$root/fuzz/$target.dict" ]]; then
        options+=(-dict="$root/fuzz/$target.dict")
    fi
    # The favourites target writes files for every input; on a memory file
    # system their sync at commit costs nothing.
    tmp="${TMPDIR:-/tmp}"
    if [[ -d /dev/shm && -w /dev/shm ]]; then
        tmp=/dev/shm
    fi
    if ! TMPDIR="$tmp" "$build/fuzz/fuzz_$target" "${options[@]}" "$corpus"; then
        failed+=("fuzz_$target")
    fi
done

if ((${#failed[@]} > 0)); then
    echo "Findings in: ${failed[*]} (inputs in $build/findings/)" >&2
    exit 1
fi
