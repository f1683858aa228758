#!/usr/bin/env bash
# Installs what is needed and runs every test:
#   1. builds build/asan (AddressSanitizer and UndefinedBehaviorSanitizer;
#      with clang the same tree also builds the fuzz targets),
#   2. builds the default voice (scripts/build-voice.sh) with that tree's tools,
#   3. runs every test there,
#   4. builds the threaded tests (CTest label "threads") with ThreadSanitizer
#      in build/tsan and runs them again,
#   5. fuzzes every reader in parallel within a fixed total time
#      (scripts/fuzz.sh, TAVO_FUZZ_BUDGET seconds, default 240).
# Then prints each phase's time.
#
#   scripts/test.sh --quick   the inner loop: steps 1 and 3 only, without the
#                             fuzz targets and the tests labelled "voice"
#
# The tests labelled "voice" speak with the default voice. When the voice
# cannot be built they skip with a message; with CI=true a failed voice
# build fails the run, except when the tree lacks a tool or data file the
# voice needs (build-voice.sh exit status 3): then the "voice" tests are not
# run and the run says so. Without clang the fuzz step is skipped with a
# message and the run passes or fails on the tests alone.
#
# Builds print ninja's progress only when a step fails (TAVO_QUIET=1, see
# scripts/build.sh); a compiler cache is used when present.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
export TAVO_QUIET=1
phases=()
phase_start=$(date +%s)
end_phase() {
  local now
  now=$(date +%s)
  phases+=("$1 $((now - phase_start))s")
  phase_start=$now
}
report_timing() { local IFS=','; echo "timing:${phases[*]/#/ }"; }

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev ||
  "$root/scripts/install-deps.sh"
end_phase dependencies

failed=0
# shellcheck source=scripts/toolchain.sh
. "$root/scripts/toolchain.sh"
build_targets=(all)
# The fuzz targets exist only in a clang tree (scripts/build.sh).
if [ "$quick" = 0 ] && tavo_have_clang; then build_targets+=(tavo_fuzz); fi
if ! "$root/scripts/build.sh" asan "${build_targets[@]}"; then
  end_phase build
  report_timing
  exit 1
fi
end_phase build

ctest_args=()
if [ "$quick" = 1 ]; then
  ctest_args=(-LE voice)
else
  voice_status=0
  TAVO_VOICE_TOOLS="$root/build/asan/tools" "$root/scripts/build-voice.sh" || voice_status=$?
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
  end_phase voice
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build/asan" && ctest --output-on-failure -j "$jobs" "${ctest_args[@]}") || failed=1
end_phase tests

if [ "$quick" = 1 ]; then
  report_timing
  exit "$failed"
fi

# Threaded code runs again under ThreadSanitizer: only the targets of the
# tests labelled "threads" are built.
"$root/scripts/build.sh" tsan -t targets all >/dev/null 2>&1 || true
tsan_tests=$(cd "$root/build/tsan" && ctest -N -L threads | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$tsan_tests" ]; then
  # shellcheck disable=SC2086
  if "$root/scripts/build.sh" tsan $tsan_tests; then
    (cd "$root/build/tsan" && TSAN_OPTIONS=halt_on_error=1 \
      ctest --output-on-failure -j "$jobs" -L threads) || failed=1
  else
    failed=1
  fi
fi
end_phase "thread-sanitizer build and tests"

# Coverage-guided fuzzing of every reader. An input counts as slow past 10 s
# here rather than 1 s: on a busy machine the sanitizer allocator can stall a
# single run for over a second.
fuzz_status=0
FUZZ_TIMEOUT=10 "$root/scripts/fuzz.sh" "${TAVO_FUZZ_BUDGET:-240}" || fuzz_status=$?
case "$fuzz_status" in
  0) ;;
  3) echo "test.sh: no fuzzing without clang (see above); the tests decide the run." ;;
  *) failed=1 ;;
esac
end_phase fuzzing

report_timing
exit "$failed"
