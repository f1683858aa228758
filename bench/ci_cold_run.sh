#!/usr/bin/env bash
# What CI costs from nothing: clones the committed tree (HEAD) into a scratch
# directory and runs .ci/run there pinned to two cores (taskset -c 0,1, so
# nproc is 2), without the compiler cache, then prints the phase timings.
#   bench/ci_cold_run.sh [scratch-dir]     (default /tmp/tavo-ci-cold)
# The Debian packages of the default voice are taken from build/voices/debs
# when they are there (their hashes are still checked), else downloaded.
# The whole log stays in <scratch-dir>/ci.log.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
scratch=${1:-/tmp/tavo-ci-cold}
rm -rf "$scratch"
mkdir -p "$scratch"
git clone -q "$root" "$scratch/clone"
debs=""
[ -d "$root/build/voices/debs" ] && debs="$root/build/voices/debs"
status=0
(cd "$scratch/clone" &&
  TAVO_CCACHE=0 CI=true TAVO_DEB_DIR="$debs" taskset -c 0,1 .ci/run) \
  >"$scratch/ci.log" 2>&1 || status=$?
grep -E '^(timing|ci):|tests passed|tests failed' "$scratch/ci.log" || true
echo "ci_cold_run: .ci/run exited $status (log: $scratch/ci.log)"
exit "$status"
