# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Wine prefixes for the Windows build's tests, sourced by winerun.sh and the
# end-to-end scripts. One template prefix is made once under $wine_dir (the
# first start of a prefix takes half a minute); each run then gets its own
# prefix, hard-linked from the template in a moment. Registry hives are
# copied, not linked: Wine rewrites them.

export WINEDEBUG=-all
# No Mono or Gecko installer may ask anything.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Every Wine command starts through this: Wine takes the ANSI code page from
# the Unix locale, and C.UTF-8 gives 1252, western Windows' own. (Set in the
# shell itself, a locale it lacks would make bash complain.)
wine_env=(env "LC_ALL=${TALLOWMERE_WINE_LOCALE:-C.UTF-8}")

# make_prefix WINE_DIR NEW_PREFIX
make_prefix() {
    local wine_dir="$1" prefix="$2" template="$1/template" hive wine_version
    mkdir -p "$wine_dir"
    wine_version="$(wine --version 2>/dev/null || echo unknown)"
    (
        flock 9
        if [[ ! -f "$template/.ready" || "$(cat "$template/.ready")" != "$wine_version" ]]; then
            rm -rf "$template"
            "${wine_env[@]}" WINEPREFIX="$template" DISPLAY='' wine wineboot --init >/dev/null 2>&1 || true
            WINEPREFIX="$template" wineserver --wait
            [[ -f "$template/system.reg" ]] || { echo "wineboot made no prefix in $template" >&2; exit 1; }
            echo "$wine_version" >"$template/.ready"
        fi
    ) 9>"$wine_dir/template.lock"
    rm -rf "$prefix"
    cp -al "$template" "$prefix"
    for hive in "$prefix"/*.reg; do
        rm -f "$hive"
        cp -p "$template/${hive##*/}" "$hive"
    done
}

# The Windows form of a Unix path: Wine shows / as drive Z:.
windows_path() {
    local path
    path="$(realpath -m "$1")"
    printf 'Z:%s' "${path//\//\\}"
}
