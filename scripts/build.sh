#!/usr/bin/env bash
# Configures and builds one flavour of the tree.
#   scripts/build.sh release   optimised build in build/release
#   scripts/build.sh asan      tests with AddressSanitizer and UBSan in build/asan
#   scripts/build.sh tsan      threaded tests with ThreadSanitizer in build/tsan
# Further arguments are passed to ninja (for example target names).
set -euo pipefail

flavour=${1:-release}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/$flavour"

case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=Release -DTAVO_BUILD_TESTS=OFF) ;;
  asan) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DTAVO_SANITIZE=address,undefined"
              -DTAVO_BUILD_BENCHMARKS=OFF) ;;
  tsan) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_SANITIZE=thread
              -DTAVO_BUILD_BENCHMARKS=OFF -DTAVO_BUILD_TOOLS=OFF) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
ninja -C "$dir" "$@"
