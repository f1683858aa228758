#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) in
# build/fuzz and runs each for the given number of seconds (default 60) from
# its seeds: the committed ones in fuzz/seeds/<target> and fresh ones written
# by make_fuzz_seeds. What a run learns stays in build/fuzz/corpus/<target>.
#   scripts/fuzz.sh [seconds] [target ...]
# A crash, sanitizer report, input slower than FUZZ_TIMEOUT seconds (default
# 1) or allocation over 2 GiB fails the run; the input is left in
# build/fuzz/findings/<target>/.
# FUZZ_JOBS sets the build's parallelism (default: the number of cores).
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/fuzz"
t0=$(date +%s)

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DTAVO_SANITIZE=fuzzer-no-link,address,undefined" \
  -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_BENCHMARKS=OFF -DTAVO_BUILD_TOOLS=OFF \
  -DTAVO_BUILD_FUZZERS=ON >/dev/null
ninja -C "$dir" -j "${FUZZ_JOBS:-$(nproc)}" tavo_fuzz
rm -rf "$dir/seeds"
"$dir/fuzz/make_fuzz_seeds" "$dir/seeds"
t1=$(date +%s)

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$dir/fuzz_targets.txt"
fi

# Targets write every input to a scratch file: keep it in memory.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  [ -n "$target" ] || continue
  corpus="$dir/corpus/$target"
  findings="$dir/findings/$target"
  log="$dir/logs/$target.log"
  mkdir -p "$corpus" "$findings" "$dir/logs" "$dir/seeds/$target"
  seeds=("$dir/seeds/$target")
  [ -d "$root/fuzz/seeds/$target" ] && seeds+=("$root/fuzz/seeds/$target")
  if "$dir/fuzz/$target" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-1}" \
      -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz: $target: ${runs:-?} executions, no finding"
  else
    echo "fuzz: $target: FINDING (inputs in $findings, log in $log)"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -20 || true
    failed+=("$target")
  fi
done
t2=$(date +%s)

echo "timing: fuzz build $((t1 - t0))s, fuzzing $((t2 - t1))s (${#targets[@]} targets, ${seconds}s each)"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
