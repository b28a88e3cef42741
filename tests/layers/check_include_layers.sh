#!/usr/bin/env bash
# Fails when a source file includes a folder of a layer above its own. The
# layers, from the bottom up; a file may include its own layer and those below.
#   console  the cell model, terminal backends, code page, colours, signals
#   files    text files, the line reader, the line rules, the appender, the
#            printer, names
#   discs    folders, images and archives as one list of areas
#   search   the case-blind matcher, the line-length scan, the list scanner,
#            the vector widths
#   state    the state record, the page buffer, the tag file's rules, texts
#   screens  every screen and command (browse/, tagfile/ among them)
#   program  the screen loop with its dispatch, and main
set -euo pipefail

src=${1:?usage: check_include_layers.sh SRC_DIR}
layers=(console files discs search state screens program)

rank_of() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

status=0
checked=0
while IFS= read -r -d '' file; do
    relative=${file#"$src"/}
    own=$(rank_of "${relative%%/*}")
    if [ "$own" -lt 0 ]; then
        echo "$relative: not in any layer (${layers[*]})" >&2
        status=1
        continue
    fi
    checked=$((checked + 1))
    while IFS=: read -r line included; do
        target=$(rank_of "${included%%/*}")
        if [ "$target" -lt 0 ]; then
            echo "$relative:$line: includes \"$included\", which is in no layer" >&2
            status=1
        elif [ "$target" -gt "$own" ]; then
            echo "$relative:$line: includes \"$included\" from ${layers[$target]}, above ${layers[$own]}" >&2
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
        sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [ "$checked" -eq 0 ]; then
    echo "no source files found under $src" >&2
    exit 1
fi
[ "$status" -eq 0 ] && echo "$checked source files include only their own layer and those below"
exit "$status"
