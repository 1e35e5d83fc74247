# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Wine prefixes for the Windows build's tests, sourced by winerun.sh and the
# end-to-end scripts. One template prefix is made once under $wine_dir (the
# first start of a prefix takes half a minute); each run then gets its own
# prefix, hard-linked from the template in a moment. Registry hives are
# copied, not linked: Wine rewrites them.

export WINEDEBUG=-all
# No Mono or Gecko installer may ask anything, and Wine's menu writer, which
# puts menu entries, icons and MIME types into the host's desktop for every
# program installed, does not run.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
# Every Wine command starts through this: Wine takes the ANSI code page from
# the Unix locale, and C.UTF-8 gives 1252, western Windows' own. (Set in the
# shell itself, a locale it lacks would make bash complain.)
wine_env=(env "LC_ALL=${TALLOWMERE_WINE_LOCALE:-C.UTF-8}")

# use_home DIR
# Wine writes into the home folder of whoever runs it (~/.config/menus,
# ~/.local/share/applications and the like), and a prefix's Desktop,
# Documents and Downloads are links into it. Every Wine started after this
# has DIR (made here) as its home and XDG folders instead of the user's own.
use_home() {
    mkdir -p "$1/.config" "$1/.local/share" "$1/.cache"
    export HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share" \
        XDG_CACHE_HOME="$1/.cache" XDG_STATE_HOME="$1/.local/state"
}

# make_prefix WINE_DIR NEW_PREFIX
# The new prefix's links into a home folder lead into the current HOME, which
# the caller has set with use_home.
make_prefix() {
    local wine_dir="$1" prefix="$2" template="$1/template" hive wine_version link target
    local template_home="$1/template-home" stamp
    mkdir -p "$wine_dir"
    wine_version="$(wine --version 2>/dev/null || echo unknown)"
    # A template made before its home was its own links into the user's.
    stamp="$wine_version, home of its own"
    (
        flock 9
        if [[ ! -f "$template/.ready" || "$(cat "$template/.ready")" != "$stamp" ]]; then
            rm -rf "$template" "$template_home"
            use_home "$template_home"
            "${wine_env[@]}" WINEPREFIX="$template" DISPLAY='' wine wineboot --init >/dev/null 2>&1 || true
            WINEPREFIX="$template" wineserver --wait
            [[ -f "$template/system.reg" ]] || { echo "wineboot made no prefix in $template" >&2; exit 1; }
            echo "$stamp" >"$template/.ready"
        fi
    ) 9>"$wine_dir/template.lock"
    rm -rf "$prefix"
    cp -al "$template" "$prefix"
    for hive in "$prefix"/*.reg; do
        rm -f "$hive"
        cp -p "$template/${hive##*/}" "$hive"
    done
    # The user folders lead into this run's home, not the template's.
    while IFS= read -r -d '' link; do
        target="$(readlink "$link")"
        if [[ "$target" == "$template_home"* ]]; then
            mkdir -p "$HOME${target#"$template_home"}"
            ln -sfn "$HOME${target#"$template_home"}" "$link"
        fi
    done < <(find "$prefix/drive_c/users" -type l -print0 2>/dev/null)
}

# The Windows form of a Unix path: Wine shows / as drive Z:.
windows_path() {
    local path
    path="$(realpath -m "$1")"
    printf 'Z:%s' "${path//\//\\}"
}
