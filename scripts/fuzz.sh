#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build from its corpus in the repository,
# the targets side by side.
#   scripts/fuzz.sh BUILD_DIR bounded   a fixed number of runs each, for make test
#   scripts/fuzz.sh BUILD_DIR long      FUZZ_SECONDS (default 300) seconds each
# New inputs go to BUILD_DIR/fuzz-corpus/<target>, never into the repository's
# seeds; a finding is written to BUILD_DIR/fuzz-findings/ and fails the script.
set -euo pipefail

build=$(cd "${1:?build directory}" && pwd)  # absolute: a target may change its directory
mode=${2:?bounded or long}
root=$(cd "$(dirname "$0")/.." && pwd)

# target, runs when bounded, longest input. An input of the line reader and
# of the matcher may stand for a file of a few hundred KiB, so a run of them
# costs more than one of the others' would.
targets=(
  "line_reader 20000 4096"
  "line_matcher 8000 4096"
  "program_run 8000 2048"
)

# The runs write and fsync files; on a tmpfs that costs next to nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

case "$mode" in
  bounded | long) ;;
  *) echo "fuzz.sh: unknown mode $mode" >&2; exit 2 ;;
esac

run_target() {
  local target=$1 runs=$2 max_len=$3 limit
  local work="$build/fuzz-corpus/$target" log="$build/fuzz-$target.log"
  mkdir -p "$work"
  if [ "$mode" = bounded ]; then limit=-runs="$runs"; else limit=-max_total_time="${FUZZ_SECONDS:-300}"; fi
  local started
  started=$(date +%s)
  if "$build/fuzz/fuzz_$target" "$limit" -max_len="$max_len" -print_final_stats=1 \
       -artifact_prefix="$build/fuzz-findings/$target-" \
       "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    local runs_done
    runs_done=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$target: $limit -max_len=$max_len: no finding in $runs_done runs, $(( $(date +%s) - started )) s"
  else
    tail -n 40 "$log" >&2
    echo "fuzz_$target: finding, see $build/fuzz-findings/ and $log" >&2
    return 1
  fi
}

mkdir -p "$build/fuzz-findings"
pids=()
for entry in "${targets[@]}"; do
  # shellcheck disable=SC2086
  run_target $entry &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit "$failed"
