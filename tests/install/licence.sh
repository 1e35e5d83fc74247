#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, script and CMake file of the tree names its licence in its
# first lines, so that a file copied out of the project still says it.
#
#   licence.sh SOURCE_FOLDER
set -uo pipefail
root="$1"
missing=0
while IFS= read -r -d '' file; do
    if ! head -n 2 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
        echo "no licence line: ${file#"$root"/}" >&2
        missing=$((missing + 1))
    fi
done < <(find "$root" \( -name .git -o -name build -o -name data -o -name corpus \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.cmake' \
    -o -name CMakeLists.txt -o -name '*.nsi' -o -name '*.rc.in' -o -path "$root/.ci/run" \) \
    -print0)
if ((missing > 0)); then
    echo "$missing files without the licence line" >&2
    exit 1
fi
echo "every source, script and CMake file names its licence"
