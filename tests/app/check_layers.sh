#!/usr/bin/env bash
# The program's include direction. app/core/ holds the Qt-free layers, lowest first:
#   state < settings < lang < display < device < files < control < commands
# A file of a layer includes headers of its own layer and of lower layers only, never
# one of app/gui/, and no Qt header. app/gui/ may include every layer of the core.
# Usage: check_layers.sh APP_DIR; prints each wrong include and fails when there is one.
set -euo pipefail
app=${1:?usage: check_layers.sh APP_DIR}
layers=(state settings lang display device files control commands)

rank_of() {
    local i
    for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}

faults=0
for dir in "$app"/core/*/; do
    layer=$(basename "$dir")
    rank=$(rank_of "$layer")
    if [ "$rank" -lt 0 ]; then
        echo "app/core/$layer: not a known layer"; faults=$((faults + 1)); continue
    fi
    while IFS= read -r hit; do
        file=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}; text=${rest#*:}
        where="app/core/$layer/$(basename "$file"):$line"
        if [[ $text =~ \#include[[:space:]]*\<Q ]]; then
            echo "$where: Qt header in the core: $text"; faults=$((faults + 1))
        elif [[ $text =~ \#include[[:space:]]*\"gui/ ]]; then
            echo "$where: the core includes the Qt side: $text"; faults=$((faults + 1))
        elif [[ $text =~ \#include[[:space:]]*\"core/([a-z_]+)/ ]]; then
            target=${BASH_REMATCH[1]}
            if [ "$(rank_of "$target")" -gt "$rank" ] || [ "$(rank_of "$target")" -lt 0 ]; then
                echo "$where: $layer includes the higher layer $target: $text"; faults=$((faults + 1))
            fi
        fi
    done < <(grep -n '#include' "$dir"*.h "$dir"*.cpp 2>/dev/null /dev/null | sed 's/^\([^:]*\):\([0-9]*\):/\1:\2:/')
done
if [ "$faults" -ne 0 ]; then
    echo "$faults include(s) against the layer order"
    exit 1
fi
echo "include direction holds in $app/core"
