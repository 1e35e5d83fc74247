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

# shellcheck source=scripts/packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"
install_missing_packages "${packages[@]}"
