#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build from its corpus in the repository.
#   scripts/fuzz.sh BUILD_DIR bounded   a fixed number of runs each, for make test
#   scripts/fuzz.sh BUILD_DIR long      FUZZ_SECONDS (default 300) seconds each
# New inputs go to BUILD_DIR/fuzz-corpus/<target>, never into the repository's
# seeds; a finding is written to BUILD_DIR/fuzz-findings/ and fails the script.
set -euo pipefail

build=${1:?build directory}
mode=${2:?bounded or long}
root=$(cd "$(dirname "$0")/.." && pwd)

# target, runs when bounded, longest input. A line reader input may stand
# for a file of hundreds of thousands of lines, so it gets fewer runs.
targets=(
  "line_reader 20000 4096"
  "program_run 8000 2048"
)

# The runs write and fsync files; on a tmpfs that costs next to nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

mkdir -p "$build/fuzz-findings"
for entry in "${targets[@]}"; do
  read -r target runs max_len <<<"$entry"
  work="$build/fuzz-corpus/$target"
  mkdir -p "$work"
  case "$mode" in
    bounded) limit=(-runs="$runs") ;;
    long) limit=(-max_total_time="${FUZZ_SECONDS:-300}") ;;
    *) echo "fuzz.sh: unknown mode $mode" >&2; exit 2 ;;
  esac
  echo "fuzz_$target: ${limit[*]} -max_len=$max_len"
  started=$(date +%s)
  "$build/fuzz/fuzz_$target" "${limit[@]}" -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$target-" \
    "$work" "$root/fuzz/corpus/$target" 2>"$build/fuzz-$target.log" || {
      tail -n 40 "$build/fuzz-$target.log" >&2
      echo "fuzz_$target: finding, see $build/fuzz-findings/ and $build/fuzz-$target.log" >&2
      exit 1
    }
  grep -E '^stat::number_of_executed_units' "$build/fuzz-$target.log" | sed "s/^/fuzz_$target: /"
  echo "fuzz_$target: no finding in $(( $(date +%s) - started )) s"
done
