#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up and builds the Debian package of The Tallowmere from a
# Release build with Debian's hardening flags: the program, its desktop
# entry, icons and AppStream file, its manual page, copyright and changelog.
# The package ends up in build/package/; install it with
#   sudo apt install ./build/package/tallowmere_*.deb
#
# The package's Maintainer field, and the signature of its changelog, come
# from DEBFULLNAME and DEBEMAIL as Debian's own tools take them (DEBEMAIL may
# also be "Name <address>" by itself). Without them they are
#   The Tallowmere authors <maintainer@tallowmere.invalid>
# The .invalid domain is reserved (RFC 2606) and can never receive mail, so
# the default promises no address that does not exist; lintian checks only
# that an address is well formed and accepts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build/package"

name="${DEBFULLNAME:-}"
address="${DEBEMAIL:-}"
name_and_address='^(.*[^[:space:]])[[:space:]]*<(.*)>$'
if [[ "$address" =~ $name_and_address ]]; then
    name="${name:-${BASH_REMATCH[1]}}"
    address="${BASH_REMATCH[2]}"
fi
maintainer="${name:-The Tallowmere authors} <${address:-maintainer@tallowmere.invalid}>"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=OFF \
    -DTALLOWMERE_BENCH=OFF -DTALLOWMERE_DEBIAN_FLAGS=ON -DTALLOWMERE_MAINTAINER="$maintainer"
cmake --build "$build" --target tallowmere
# cpack installs what the build made into its own staging folder, stripped,
# and reads the package's dependencies from the program with dpkg-shlibdeps.
(cd "$build" && cpack -G DEB)
ls "$build"/tallowmere_*.deb
