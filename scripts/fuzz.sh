#!/usr/bin/env bash
# Builds the fuzz targets (in build/asan, which clang builds with libFuzzer's
# coverage instrumentation, AddressSanitizer and UBSan: scripts/build.sh) and
# runs them in parallel, one per core, within a total time that does not
# depend on how many targets there are (default 240 s): each target gets an
# equal share. Each starts from its seeds: the committed ones in
# fuzz/seeds/<target> and fresh ones written by make_fuzz_seeds. What a run
# learns stays in build/fuzz/corpus/<target>.
#   scripts/fuzz.sh [total-seconds] [target ...]
# Every target's executions are reported. A crash, sanitizer report, input
# slower than FUZZ_TIMEOUT seconds (default 1) or allocation over 2 GiB fails
# the run; the input is left in build/fuzz/findings/<target>/.
# FUZZ_JOBS sets how many targets run at once (default: the number of cores).
# Exit status: 0 no finding, 1 a finding or a failed build, 3 clang (or its
# libFuzzer runtime) is missing, so nothing was fuzzed.
set -euo pipefail

budget=${1:-240}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
tree="$root/build/asan"
dir="$root/build/fuzz"
jobs=${FUZZ_JOBS:-$(nproc)}
t0=$(date +%s)

# shellcheck source=scripts/toolchain.sh
. "$root/scripts/toolchain.sh"
if ! tavo_have_clang; then
  echo "fuzz: clang with its libFuzzer runtime is not installed: nothing fuzzed" >&2
  exit 3
fi
"$root/scripts/build.sh" asan tavo_fuzz
rm -rf "$dir/seeds"
mkdir -p "$dir"
"$tree/fuzz/make_fuzz_seeds" "$dir/seeds"
t1=$(date +%s)

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$tree/fuzz_targets.txt")
fi
count=${#targets[@]}
if [ "$count" = 0 ]; then
  echo "fuzz: no targets" >&2
  exit 1
fi
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$count" ] || jobs=$count
# Targets run in rounds of $jobs: the share of each is what fits the budget.
rounds=$(((count + jobs - 1) / jobs))
seconds=$((budget / rounds))
[ "$seconds" -ge 1 ] || seconds=1

# Targets write every input to a scratch file: keep it in memory.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one target; its status goes to logs/<target>.status.
run_target() {
  local target=$1 corpus="$dir/corpus/$1" findings="$dir/findings/$1"
  local log="$dir/logs/$1.log" seeds=("$dir/seeds/$1") status=0
  mkdir -p "$corpus" "$findings" "$dir/logs" "$dir/seeds/$target"
  [ -d "$root/fuzz/seeds/$target" ] && seeds+=("$root/fuzz/seeds/$target")
  "$tree/fuzz/$target" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-1}" \
    -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  echo "$status" >"$dir/logs/$target.status"
}

rm -f "$dir"/logs/*.status
running=0
for target in "${targets[@]}"; do
  if [ ! -x "$tree/fuzz/$target" ]; then
    echo "fuzz: $target: no such target" >&2
    exit 1
  fi
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait || true
t2=$(date +%s)

failed=()
for target in "${targets[@]}"; do
  log="$dir/logs/$target.log"
  status=$(cat "$dir/logs/$target.status" 2>/dev/null || echo "?")
  if [ "$status" = 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz: $target: ${runs:-?} executions, no finding"
  else
    echo "fuzz: $target: FINDING (inputs in build/fuzz/findings/$target, log in build/fuzz/logs/$target.log)"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -20 || true
    failed+=("$target")
  fi
done

echo "timing: fuzz build $((t1 - t0))s, fuzzing $((t2 - t1))s ($count targets, $jobs at once, ${seconds}s each)"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
