#!/usr/bin/env bash
# Installs what is needed, builds the default voice (scripts/build-voice.sh),
# builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them all; then builds the threaded tests (CTest label "threads") with
# ThreadSanitizer and runs them again.
#
# The tests labelled "voice" speak with the default voice. When the voice
# cannot be built they skip with a message; with CI=true a failed voice
# build fails the run, except when the tree lacks a tool or data file the
# voice needs (build-voice.sh exit status 3): then the "voice" tests are not
# run and the run says so.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

t0=$(date +%s)
"$root/scripts/install-deps.sh"
t1=$(date +%s)
voice_status=0
"$root/scripts/build-voice.sh" "-j$jobs" || voice_status=$?
tv=$(date +%s)
ctest_args=()
failed=0
case "$voice_status" in
  0) ;;
  3)
    echo "test.sh: the default voice cannot be built in this tree yet (see above);"
    echo "test.sh: the tests labelled \"voice\" are not run."
    ctest_args=(-LE voice) ;;
  *)
    if [ "${CI:-}" = "true" ]; then
      echo "test.sh: the default voice did not build (status $voice_status); this fails the run."
      failed=1
    else
      echo "test.sh: the default voice did not build (status $voice_status); the \"voice\" tests skip."
    fi ;;
esac
"$root/scripts/build.sh" asan
t2=$(date +%s)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build/asan" && ctest --output-on-failure -j "$jobs" "${ctest_args[@]}")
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

echo "timing: dependencies $((t1 - t0))s, voice $((tv - t1))s, build $((t2 - tv))s, tests $((t3 - t2))s, thread-sanitizer build and tests $((t4 - t3))s"
# Coverage-guided fuzzing of every reader, 30 s a target. An input counts as
# slow past 10 s here rather than 1 s: on a busy machine the sanitizer
# allocator can stall a single run for over a second.
FUZZ_TIMEOUT=10 "$root/scripts/fuzz.sh" 30
exit "$failed"
