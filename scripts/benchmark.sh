#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up, builds an optimised benchmark and prints its table of
# figures, each beside its reference and goal.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
# With the tests configured, for their status server, which the benchmark's
# status check asks; only the benchmark and what it needs are built.
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=ON \
    -DTALLOWMERE_BENCH=ON
cmake --build "$root/build/bench" --target tallowmere_bench
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "$root/build/bench/bench/tallowmere_bench"
