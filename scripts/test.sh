#!/usr/bin/env bash
# Installs what is needed, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them all; then builds the threaded tests
# (CTest label "threads") with ThreadSanitizer and runs them again.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

t0=$(date +%s)
"$root/scripts/install-deps.sh"
t1=$(date +%s)
"$root/scripts/build.sh" asan
t2=$(date +%s)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build/asan" && ctest --output-on-failure -j "$jobs")
t3=$(date +%s)

# Threaded code runs again under ThreadSanitizer.
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVO_SANITIZE=thread -DTAVO_BUILD_BENCHMARKS=OFF -DTAVO_BUILD_TOOLS=OFF >/dev/null
tsan_tests=$(cd "$root/build/tsan" && ctest -N -L threads | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$tsan_tests" ]; then
  # shellcheck disable=SC2086
  ninja -C "$root/build/tsan" $tsan_tests
  export TSAN_OPTIONS=halt_on_error=1
  (cd "$root/build/tsan" && ctest --output-on-failure -j "$jobs" -L threads)
fi
t4=$(date +%s)

echo "timing: dependencies $((t1 - t0))s, build $((t2 - t1))s, tests $((t3 - t2))s, thread-sanitizer build and tests $((t4 - t3))s"
# Coverage-guided fuzzing of every reader, 30 s a target. An input counts as
# slow past 10 s here rather than 1 s: on a busy machine the sanitizer
# allocator can stall a single run for over a second.
FUZZ_TIMEOUT=10 "$root/scripts/fuzz.sh" 30
