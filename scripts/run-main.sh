#!/usr/bin/env bash
# Installs what is needed, builds everything in release mode and runs the
# main job: the command-line host speaking the example page script when the
# host exists; until then it lists the tools that were built.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release

host="$root/build/release/tools/tavo_host"
if [ -x "$host" ] && [ -f "$root/examples/speak.page" ]; then
  exec "$host" "$@" "$root/examples/speak.page"
fi

echo "The command-line host is not built yet; nothing can speak."
echo "Built tools:"
find "$root/build/release/tools" -maxdepth 1 -type f -executable -printf '  %f\n' 2>/dev/null | sort
