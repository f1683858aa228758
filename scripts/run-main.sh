#!/usr/bin/env bash
# The main job: installs what is needed, builds the release flavour, builds
# the default English voice (scripts/build-voice.sh: two pinned Debian
# packages converted by our tools into build/voices/en-us; skipped when up
# to date) and speaks the voice's page script (build/voices/en-us/speak.page)
# through the module in the command-line host (tools/tavo_host). Shows the
# page's own lines ("> " sent, "< " answered) and a one-line result; the
# module's own traces and every log line go to build/release/run-main.log,
# the build's output to build/release/run-main-build.log. The voice files
# are cached in build/release/host_cache and the audio (44.1 kHz stereo) is
# written to build/release/speak.wav. Further arguments go to the host
# (tavo_host --help). Exit status: 0 when something was spoken, 1 otherwise.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/release"
mkdir -p "$out"
build_log="$out/run-main-build.log"
module_log="$out/run-main.log"
wav="$out/speak.wav"
script="$root/build/voices/en-us/speak.page"
rel() { echo "${1#"$root"/}"; }

start=$(date +%s)
echo "Building the release flavour (output in $(rel "$build_log"))..."
if ! { "$root/scripts/install-deps.sh" && "$root/scripts/build.sh" release; } \
    >"$build_log" 2>&1; then
  tail -n 20 "$build_log"
  echo "Result: the build failed; the whole output is in $(rel "$build_log")."
  exit 1
fi
echo "Built in $(($(date +%s) - start)) s."

voice_status=0
"$root/scripts/build-voice.sh" || voice_status=$?
if [ "$voice_status" -ne 0 ]; then
  echo
  if [ "$voice_status" -eq 3 ]; then
    echo "Result: nothing spoken: this tree cannot build the default voice yet"
    echo "(the lines above name what it lacks)."
  else
    echo "Result: nothing spoken: the default voice could not be built (the"
    echo "lines above say why; nothing was left half-written)."
  fi
  exit 1
fi

host="$out/tools/tavo_host"
if [ ! -x "$host" ]; then
  echo "Result: the command-line host $(rel "$host") was not built."
  exit 1
fi

echo "Page script $(rel "$script"); module log $(rel "$module_log")."
echo
rm -f "$wav"
status=0
"$host" --cache "$out/host_cache" --wav "$wav" --log "$module_log" "$@" \
  "$script" || status=$?
echo

if [ "$status" -eq 0 ] && [ -s "$wav" ]; then
  bytes=$(stat -c %s "$wav")
  # 44-byte header, then 16-bit stereo at 44100 Hz.
  seconds=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", (b - 44) / 176400 }')
  echo "Result: spoke $seconds s of audio into $(rel "$wav")."
  exit 0
fi
if grep -q " E: speech/client/synthesis_service/virelle/" "$module_log"; then
  echo "Result: nothing spoken. The voice files were fetched, cached and"
  echo "verified, but the engine could not load or speak with the voice."
  echo "The engine's error lines in $(rel "$module_log"):"
  grep " E: " "$module_log" | tail -n 5 | sed 's/^/  /'
else
  echo "Result: the script stopped (host exit status $status) before anything"
  echo "was spoken. Last lines of $(rel "$module_log"):"
  tail -n 5 "$module_log" | sed 's/^/  /'
fi
exit 1
