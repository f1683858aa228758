#!/usr/bin/env bash
# Installs what is needed, builds everything in release mode and runs the
# main job: the command-line host speaking the example page script, with the
# voice files cached in build/release/host_cache and the audio written to
# build/release/speak.wav. Further arguments go to the host (tavo_host
# --help). Until a synthesis engine is built into the module, the script
# stops with "error" once the voice files have loaded.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release

host="$root/build/release/tools/tavo_host"
if [ -x "$host" ] && [ -f "$root/examples/speak.page" ]; then
  exec "$host" --cache "$root/build/release/host_cache" \
    --wav "$root/build/release/speak.wav" "$@" "$root/examples/speak.page"
fi

echo "The command-line host is not built yet; nothing can speak."
echo "Built tools:"
find "$root/build/release/tools" -maxdepth 1 -type f -executable -printf '  %f\n' 2>/dev/null | sort
