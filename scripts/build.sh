#!/usr/bin/env bash
# Configures and builds one flavour of the tree.
#   scripts/build.sh release   optimised build in build/release
#   scripts/build.sh asan      tests and tools with AddressSanitizer and UBSan
#                              in build/asan; with clang (when installed) the
#                              libraries also carry libFuzzer's coverage
#                              instrumentation and the tree builds the fuzz
#                              targets (target tavo_fuzz, not built by default)
#   scripts/build.sh tsan      threaded tests with ThreadSanitizer in build/tsan
#                              (clang when installed)
# Further arguments are passed to ninja (for example target names).
#
# Every flavour compiles its libraries as unity builds (several sources per
# compile); the sanitizer flavours precompile the tests' gtest/gmock header. A compiler cache (ccache) serves the build when it is installed
# and its directory can be written (scripts/toolchain.sh; TAVO_CCACHE=0 turns
# it off). With TAVO_QUIET=1, ninja's progress goes to <tree>/build.log and is
# shown (its end, from the first failed step) only when the build fails.
set -euo pipefail

flavour=${1:-release}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/$flavour"
# shellcheck source=scripts/toolchain.sh
. "$root/scripts/toolchain.sh"

compiler=()
case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=Release -DTAVO_BUILD_TESTS=OFF) ;;
  asan)
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_BUILD_BENCHMARKS=OFF
          -DTAVO_TEST_PCH=ON)
    if tavo_have_clang; then
      compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
      args+=("-DTAVO_SANITIZE=fuzzer-no-link,address,undefined" -DTAVO_BUILD_FUZZERS=ON)
    else
      echo "build: clang or its libFuzzer runtime is not installed: build/asan uses the" >&2
      echo "build: default compiler and has no fuzz targets" >&2
      compiler=(-DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++)
      args+=("-DTAVO_SANITIZE=address,undefined" -DTAVO_BUILD_FUZZERS=OFF)
    fi ;;
  tsan)
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_SANITIZE=thread
          -DTAVO_BUILD_BENCHMARKS=OFF -DTAVO_BUILD_TOOLS=OFF -DTAVO_TEST_PCH=ON)
    # clang compiles the unoptimised test sources in about half gcc's time.
    if command -v clang++ >/dev/null 2>&1; then
      compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    else
      compiler=(-DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++)
    fi ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac

# A tree keeps the compiler it was first configured with: start it afresh
# when another one is asked for.
if [ ${#compiler[@]} -gt 0 ] && [ -f "$dir/CMakeCache.txt" ]; then
  want=$(command -v "${compiler[1]#-DCMAKE_CXX_COMPILER=}" || true)
  have=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
  if [ -n "$want" ] && [ "$(readlink -f "$want")" != "$(readlink -f "${have:-none}")" ]; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
fi

tavo_cache_args "$root"
mkdir -p "$dir"
if ! cmake -S "$root" -B "$dir" -G Ninja "${compiler[@]}" \
    "${args[@]}" "${TAVO_CACHE_ARGS[@]}" >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log" >&2
  exit 1
fi

if [ "${TAVO_QUIET:-0}" != 1 ]; then
  exec ninja -C "$dir" "$@"
fi
if ! ninja -C "$dir" "$@" >"$dir/build.log" 2>&1; then
  first=$(grep -n -m1 '^FAILED: ' "$dir/build.log" | cut -d: -f1 || true)
  if [ -n "$first" ]; then
    tail -n "+$first" "$dir/build.log" | head -n 400
  else
    tail -n 100 "$dir/build.log"
  fi
  echo "build: building $flavour failed (whole output in ${dir#"$root"/}/build.log)" >&2
  exit 1
fi
