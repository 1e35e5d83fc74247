#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds The Tallowmere for 64-bit Windows on this Debian (or Ubuntu) machine,
# from the distribution's packages only: the MinGW-w64 cross compiler, Qt
# cross-built from the distribution's own qt6-base source of the same version
# as the installed qt6-base-dev, Wine to run the tests, and NSIS for the
# installer.
#
#   scripts/windows.sh [--no-tests] [--tests-only] [--qt-only] [--if-cached]
#                      [--qt-cache DIR]
#
#   --no-tests     build and pack, but do not run the tests under Wine
#   --tests-only   build the program and the tests and run the tests; do not pack
#   --qt-only      build (or check) the Qt cache and stop
#   --if-cached    when Qt for Windows is not built yet, say so and stop
#                  (scripts/test.sh runs the Windows tests this way)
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
if_cached=0
qt_cache=""
while (($# > 0)); do
    case "$1" in
        --no-tests) run_tests=0 ;;
        --tests-only) pack=0 ;;
        --qt-only) qt_only=1 ;;
        --if-cached) if_cached=1 ;;
        --qt-cache)
            [[ $# -ge 2 ]] || { echo "windows.sh: --qt-cache needs a folder" >&2; exit 2; }
            qt_cache="$2"; shift ;;
        --qt-cache=*) qt_cache="${1#--qt-cache=}" ;;
        -h|--help) sed -n '3,22p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

qt_cache_path() {
    local version_full version
    version_full="$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null || true)"
    version="${version_full%%[+-]*}"
    if [[ -n "$qt_cache" ]]; then
        realpath -m "$qt_cache"
    else
        realpath -m "${XDG_CACHE_HOME:-$HOME/.cache}/tallowmere/qt-${version:-unknown}-mingw64"
    fi
}
if ((if_cached)) && [[ ! -f "$(qt_cache_path)/.tallowmere-qt-ready" ]]; then
    echo "Windows tests skipped: Qt for Windows is not built in $(qt_cache_path); build it once with ./scripts/windows.sh (about an hour on two cores)"
    exit 0
fi

# --- What the build needs, from the distribution's packages -----------------
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine nsis ninja-build cmake
          dpkg-dev qt6-base-dev fonts-dejavu-core zip unzip xz-utils
          xvfb xauth xdotool xclip)
# Debian 12 splits the 64-bit loader into its own package; without it `wine`
# cannot start a 64-bit program.
if apt-cache show wine64 >/dev/null 2>&1; then
    packages+=(wine64)
fi
# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
install_missing_packages "${packages[@]}"

qt_version_full="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"   # 6.4.2+dfsg-10
qt_version="${qt_version_full%%[+-]*}"                                   # 6.4.2
qt_cache="$(qt_cache_path)"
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
    # database and fails to link: DirectWrite 3 is off too. With Debian's
    # 6.4.2+dfsg-10 these two switches are all it takes: no patch to Qt and no
    # header from another package. OpenGL is switched off with INPUT_opengl,
    # the switch its configure check accepts.
    stamp "Configuring Qt $qt_version for Windows"
    "${nice[@]}" cmake -S "$work/src/qt6-base" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$qt_cache" \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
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

# --- The program and its tests -----------------------------------------------
version="$(sed -n 's/^project(Tallowmere VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
out="$root/build/windows"
build="$out/build"
gcc_dlls="$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")"
runtime_dirs=("$qt_cache/bin" "$gcc_dlls" "/usr/$triplet/lib")
tests_flag=ON
((run_tests || !pack)) || tests_flag=OFF

stamp "Building The Tallowmere $version for Windows"
"${nice[@]}" cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt_cache/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DTALLOWMERE_WERROR=ON -DTALLOWMERE_BENCH=OFF -DTALLOWMERE_TESTS="$tests_flag" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tests/wine/winerun.sh" >/dev/null
"${nice[@]}" cmake --build "$build" -j "$jobs"

# Windows looks for a program's DLLs in its own folder and on PATH; under Wine
# the tests find Qt and the MinGW runtime through WINEPATH (drive Z: is /).
wine_path=""
for dir in "${runtime_dirs[@]}"; do
    wine_path+="${wine_path:+;}Z:$dir"
done
export TALLOWMERE_WINE_PATH="$wine_path"
export TALLOWMERE_WINE_DIR="$build/wine"

if ((run_tests)); then
    stamp "Running the tests under Wine"
    "${nice[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs"
fi
((pack)) || { stamp "Done"; exit 0; }

# --- The portable folder, the zip and the installer --------------------------
stamp "Packing"
name="tallowmere-$version-windows-x64"
stage="$out/stage/$name"
rm -rf "$out/stage"
mkdir -p "$stage/platforms" "$stage/styles"
# Every program of the build is in its top folder (qt_standard_project_setup).
cp "$build/tallowmere.exe" "$stage/"
# The plugins Qt loads from the program's folder: the windows platform and
# the native look of the widgets.
cp "$qt_cache/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt_cache/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# Every DLL the program and its plugins import, found where the build found
# it (qtbase has no windeployqt). System DLLs are not in these folders and so
# stay out.
deploy_imports() {
    local file="$1" dll dir
    while read -r dll; do
        [[ -e "$stage/$dll" ]] && continue
        for dir in "${runtime_dirs[@]}"; do
            if [[ -f "$dir/$dll" ]]; then
                cp "$dir/$dll" "$stage/"
                deploy_imports "$stage/$dll"
                break
            fi
        done
    done < <("$triplet-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
}
for binary in "$stage/tallowmere.exe" "$stage"/platforms/*.dll "$stage"/styles/*.dll; do
    deploy_imports "$binary"
done
"$triplet-strip" --strip-unneeded "$stage/tallowmere.exe" "$stage"/*.dll "$stage"/*/*.dll

rm -f "$out/$name.zip"
(cd "$out/stage" && zip -q -r -9 "$out/$name.zip" "$name")

# The installer's lists of files: what it puts in place is exactly what its
# uninstaller removes, so an uninstall leaves nothing behind.
files_nsh="$out/stage/files.nsh"
uninstall_nsh="$out/stage/uninstall.nsh"
: >"$files_nsh"
: >"$uninstall_nsh"
while read -r dir; do
    rel="${dir#"$stage"}"; rel="${rel#/}"; win="${rel//\//\\}"
    echo "SetOutPath \"\$INSTDIR${win:+\\$win}\"" >>"$files_nsh"
    for file in "$dir"/*; do
        [[ -f "$file" ]] || continue
        echo "File \"$file\"" >>"$files_nsh"
        echo "Delete \"\$INSTDIR\\${win:+$win\\}${file##*/}\"" >>"$uninstall_nsh"
    done
done < <(find "$stage" -type d | sort)
while read -r dir; do
    rel="${dir#"$stage"}"; rel="${rel#/}"
    echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$uninstall_nsh"
done < <(find "$stage" -mindepth 1 -type d | sort -r)
size_kb="$(du -sk "$stage" | cut -f1)"
makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DSIZE_KB="$size_kb" \
    -DFILES="$files_nsh" -DUNINSTALL_FILES="$uninstall_nsh" \
    -DICON="$root/resources/tallowmere.ico" \
    -DOUTFILE="$out/tallowmere-$version-setup.exe" \
    "$root/resources/windows/installer.nsi"

ls -l "$out/$name.zip" "$out/tallowmere-$version-setup.exe"

if ((run_tests)); then
    stamp "The downloads under Wine: the zip from any folder, silent install and uninstall"
    "${nice[@]}" "$root/tests/wine/packages.sh" "$out/$name.zip" "$out/tallowmere-$version-setup.exe"
    stamp "End to end under Wine and Xvfb, on the windows platform"
    "${nice[@]}" "$root/tests/wine/e2e.sh" "$stage"
fi
stamp "Done"
