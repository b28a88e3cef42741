#!/usr/bin/env bash
# `make run` builds kelpin without -Werror, so that a warning a newer
# compiler brings cannot stop a user's first build; `make test`, and so CI,
# keeps -Werror. Each target's own cmake configuration is run into a fresh
# build tree, and the compile commands of the program are looked at.
set -euo pipefail

root=${1:?usage: check_run_without_werror.sh SOURCE_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The compile commands of kelpin in a fresh tree configured as `make TARGET`
# configures it (only the cmake step: the setup step installs packages).
compile_commands() {
    local target=$1 tree="$scratch/$1"
    local configure
    configure=$(make -s -n -C "$root" "$target" BUILD="$tree" | grep '^cmake -S')
    [ -n "$configure" ] || { echo "make $target configures nothing with cmake" >&2; exit 1; }
    (cd "$root" && eval "$configure") >"$scratch/$target.log" 2>&1 || { cat "$scratch/$target.log" >&2; exit 1; }
    ninja -C "$tree" -t commands kelpin | grep -E '(c\+\+|g\+\+|clang\+\+).* -c '
}

run_commands=$(compile_commands configure-run)
if grep -q -- '-Werror' <<<"$run_commands"; then
    echo "make run compiles kelpin with -Werror:" >&2
    grep -m 1 -- '-Werror' <<<"$run_commands" >&2
    exit 1
fi
test_commands=$(compile_commands configure)
if grep -v -q -- '-Werror' <<<"$test_commands"; then
    echo "make test compiles kelpin without -Werror:" >&2
    grep -v -m 1 -- '-Werror' <<<"$test_commands" >&2
    exit 1
fi
echo "make run: $(wc -l <<<"$run_commands") compile commands without -Werror; make test: all with it"
