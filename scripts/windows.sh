#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds The Tallowmere for 64-bit Windows on this Debian (or Ubuntu) machine,
# from the distribution's packages only: the MinGW-w64 cross compiler, Qt
# cross-built from the distribution's own qt6-base source of the same version
# as the installed qt6-base-dev, Wine to run the tests, and NSIS for the
# installer.
#
#   scripts/windows.sh [--no-tests] [--tests-only] [--qt-only] [--qt-cache DIR]
#
#   --no-tests     build and pack, but do not run the tests under Wine
#   --tests-only   build the program and the tests and run the tests; do not pack
#   --qt-only      build (or check) the Qt cache and stop
#   --qt-cache DIR where the cross-built Qt lives (default
#                  ~/.cache/tallowmere/qt-<version>-mingw64); built once, then reused
#
# The results go to build/windows/: tallowmere-<version>-windows-x64.zip (a
# portable folder) and tallowmere-<version>-setup.exe (an installer for the
# current user, no administrator rights).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

run_tests=1
pack=1
qt_only=0
qt_cache=""
while (($# > 0)); do
    case "$1" in
        --no-tests) run_tests=0 ;;
        --tests-only) pack=0 ;;
        --qt-only) qt_only=1 ;;
        --qt-cache)
            [[ $# -ge 2 ]] || { echo "windows.sh: --qt-cache needs a folder" >&2; exit 2; }
            qt_cache="$2"; shift ;;
        --qt-cache=*) qt_cache="${1#--qt-cache=}" ;;
        -h|--help) sed -n '3,19p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "windows.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

triplet=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
# Everything heavy runs at the lowest priority: the machines this runs on are
# shared with other builds.
nice=(nice -n 19)
jobs="$(nproc)"
started=$SECONDS

stamp() { printf '== %s (%ds)\n' "$*" "$((SECONDS - started))"; }

# --- What the build needs, from the distribution's packages -----------------
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine nsis ninja-build cmake
          dpkg-dev qt6-base-dev fonts-dejavu-core zip unzip xz-utils)
# Debian 12 splits the 64-bit loader into its own package; without it `wine`
# cannot start a 64-bit program.
if apt-cache show wine64 >/dev/null 2>&1; then
    packages+=(wine64)
fi
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} > 0)); then
    sudo=()
    [[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

qt_version_full="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"   # 6.4.2+dfsg-10
qt_version="${qt_version_full%%[+-]*}"                                   # 6.4.2
[[ -n "$qt_cache" ]] || qt_cache="${XDG_CACHE_HOME:-$HOME/.cache}/tallowmere/qt-$qt_version-mingw64"
qt_cache="$(realpath -m "$qt_cache")"
case "$qt_cache/" in
    "$root"/*) echo "windows.sh: the Qt cache must be outside the repository ($qt_cache)" >&2; exit 2 ;;
esac
qt_ready="$qt_cache/.tallowmere-qt-ready"

# --- Qt for Windows, once ----------------------------------------------------
build_qt() {
    local work="$qt_cache.work"
    rm -rf "$work"
    mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

    # A private apt configuration with deb-src entries for the archives the
    # system already uses, so that the system's own lists stay untouched.
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' \
        | sort -u | while read -r uri suite component; do
            echo "deb-src $uri $suite $component"
        done >"$work/apt/sources.list"
    [[ -s "$work/apt/sources.list" ]] || { echo "windows.sh: no apt archive to fetch qt6-base from" >&2; exit 1; }
    local apt=(-o "Dir::Etc::sourcelist=$work/apt/sources.list" -o Dir::Etc::sourceparts=-
               -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
               -o APT::Get::List-Cleanup=0)
    stamp "Fetching qt6-base $qt_version_full source"
    apt-get "${apt[@]}" update
    (cd "$work/src" && apt-get "${apt[@]}" source --download-only "qt6-base=$qt_version_full")
    (cd "$work/src" && dpkg-source -x ./*.dsc qt6-base >/dev/null)

    # Only Core, Gui, Widgets, Network and Test, with the windows and offscreen
    # platform plugins and Qt's bundled third-party libraries. The +dfsg repack
    # lacks src/3rdparty/wintab, which only tablet events need: they are off.
    # With direct2d off, Qt 6.4.2 still refers to the DirectWrite 3 font
    # database and fails to link: DirectWrite 3 is off too (the plugin then
    # uses the GDI font database). OpenGL is switched off with INPUT_opengl,
    # the switch its configure check accepts.
    stamp "Configuring Qt $qt_version for Windows"
    "${nice[@]}" cmake -S "$work/src/qt6-base" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$qt_cache" \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DINPUT_opengl=no \
        -DFEATURE_tabletevent=OFF -DFEATURE_directwrite3=OFF -DFEATURE_direct2d=OFF \
        -DFEATURE_pkg_config=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_tuiotouch=OFF -DFEATURE_zstd=OFF \
        -DFEATURE_openssl=OFF -DFEATURE_brotli=OFF -DFEATURE_icu=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
        -DFEATURE_system_libb2=OFF -DFEATURE_system_textmarkdownreader=OFF \
        -DFEATURE_testlib=ON
    stamp "Building Qt $qt_version for Windows (the long part)"
    "${nice[@]}" cmake --build "$work/build" -j "$jobs"
    rm -rf "$qt_cache"
    "${nice[@]}" cmake --install "$work/build" >/dev/null
    echo "$qt_version_full" >"$qt_ready"
    rm -rf "$work"
    stamp "Qt is in $qt_cache"
}

if [[ -f "$qt_ready" && "$(cat "$qt_ready")" == "$qt_version_full" ]]; then
    stamp "Reusing Qt $qt_version for Windows from $qt_cache"
else
    build_qt
fi
((qt_only)) && exit 0
