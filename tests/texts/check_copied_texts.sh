#!/usr/bin/env bash
# Fails when a test copies a text the program shows on its screens as a
# literal of its own. Tests take those texts from the product's constants
# (the screens' headers) or from tests/e2e/screen_prompts.h, so a reword is
# one edit in the product and fails only the wording test of its screen,
# which alone writes the texts out.
#
# The texts are the string literals of the screens' sources and of the lock
# notice. A test literal copies one when it holds a stretch of it: a text
# shorter than `window` characters whole, or of a longer one the `window`
# characters from the start of any of its words.
set -euo pipefail

root=${1:?usage: check_copied_texts.sh SOURCE_DIR}
cd "$root"

window=10
# Shorter texts (" K!", "<", the letters of answers) say nothing on their own.
shortest=6
text_sources=(src/screens src/files/file_lock.h)
test_sources=(tests fuzz)
wording_test=tests/screens/wording_test.cpp

mapfile -d '' texts < <(find "${text_sources[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
mapfile -d '' tests < <(find "${test_sources[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) \
    ! -path "$wording_test" -print0)
[ "${#texts[@]}" -gt 0 ] || { echo "no text sources found under ${text_sources[*]}" >&2; exit 1; }

awk -v window="$window" -v shortest="$shortest" -v textFiles="${#texts[@]}" '
# Every string literal on the line, as written in the source (escapes kept).
function literals(line, found,    count, rest, at) {
    count = 0
    rest = line
    while (match(rest, /"([^"\\]|\\.)*"/)) {
        found[++count] = substr(rest, RSTART + 1, RLENGTH - 2)
        rest = substr(rest, RSTART + RLENGTH)
    }
    return count
}
function trimmed(text) {
    sub(/^ +/, "", text)
    sub(/ +$/, "", text)
    return text
}
function addStretches(text,    i) {
    if (length(text) < window) {
        stretch[text] = text
        return
    }
    for (i = 1; i + window - 1 <= length(text); ++i) {
        if (i == 1 || (substr(text, i - 1, 1) == " " && substr(text, i, 1) != " "))
            stretch[substr(text, i, window)] = text
    }
}
FNR == 1 { ++fileIndex }
fileIndex <= textFiles {
    if ($0 ~ /^[[:space:]]*#[[:space:]]*(include|error)/) next
    n = literals($0, found)
    for (i = 1; i <= n; ++i) {
        text = trimmed(found[i])
        if (length(text) >= shortest && !(text in seen)) { seen[text] = 1; addStretches(text); ++textCount }
    }
    next
}
{
    n = literals($0, found)
    for (i = 1; i <= n; ++i) {
        # Named after the text it shares the most stretches with.
        split("", shared)
        best = ""
        for (s in stretch) {
            if (index(found[i], s) && ++shared[stretch[s]] > shared[best]) best = stretch[s]
        }
        if (best != "") {
            printf "%s:%d: \"%s\" copies the screen text \"%s\"\n", FILENAME, FNR, found[i], best > "/dev/stderr"
            ++copies
        }
    }
}
END {
    if (textCount == 0) { print "no screen texts found" > "/dev/stderr"; exit 1 }
    if (copies > 0) {
        printf "%d copied screen texts: take them from the screens'"'"' constants or tests/e2e/screen_prompts.h\n", copies > "/dev/stderr"
        exit 1
    }
    printf "%d screen texts, copied by no test\n", textCount
}
' "${texts[@]}" "${tests[@]}"
