#!/usr/bin/env bash
# Sets everything up and builds the Debian package of The Tallowmere from a
# Release build: the program, its desktop entry, icons and AppStream file.
# The package ends up in build/package/; install it with
#   sudo apt install ./build/package/tallowmere_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build/package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=OFF \
    -DTALLOWMERE_BENCH=OFF
cmake --build "$build" --target tallowmere
# cpack installs what the build made into its own staging folder and reads the
# package's dependencies from the program with dpkg-shlibdeps.
(cd "$build" && cpack -G DEB)
ls "$build"/tallowmere_*.deb
