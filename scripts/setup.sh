#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and testing The Tallowmere needs, from the
# distribution's packages, skipping what is already there. Debian 12 or newer,
# Ubuntu 22.04 or newer. With --fuzz, also what the fuzz targets need.
set -euo pipefail

# The package test reviews the Debian package as a distribution would: lintian,
# hardening-check (devscripts) and man (man-db).
packages=(build-essential cmake ninja-build qt6-base-dev fonts-dejavu-core
          xvfb xauth xdotool xclip openbox x11-utils dpkg-dev desktop-file-utils appstream
          qstat lintian devscripts man-db qt6-tools-dev qt6-l10n-tools)
# The fuzz targets need clang and its runtime (libFuzzer and the sanitizers);
# only scripts/fuzz.sh asks for them, with --fuzz.
if [[ "${1:-}" == "--fuzz" ]]; then
    packages+=(clang libclang-rt-dev)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    sudo=()
    if [[ "$(id -u)" -ne 0 ]]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
