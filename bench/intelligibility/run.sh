#!/usr/bin/env bash
# Intelligibility of the default English voice, with a speech recogniser as
# the listener: speaks every line of sentences.txt (words spelled out, one
# sentence a line) through the command-line host, converts each recording to
# 16 kHz mono with sox and transcribes it with pocketsphinx_continuous, then
# prints each hypothesis and the word error rate (word edit distance over
# reference words), with global variance ("hmms.use_gv") off and on.
#
#   bench/intelligibility/run.sh [SENTENCES]
#
# Installs pocketsphinx, pocketsphinx-en-us and sox when missing (through
# sudo when not root). Builds the release host and the voice first
# (scripts/build-voice.sh). The recogniser is only run as a command.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sentences=${1:-$here/sentences.txt}
voice="$root/build/voices/en-us"
work="$root/build/intelligibility"
host="$root/build/release/tools/tavo_host"

missing=()
for p in pocketsphinx pocketsphinx-en-us sox; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "intelligibility: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
fi

"$root/scripts/build.sh" release tavo_host >/dev/null
"$root/scripts/build-voice.sh"

# The voice's load commands (everything before "startService").
load_commands() {  # data dir
  sed -n '/^startService/q;/^[#@]/d;p' "$1/speak.page"
}

# A copy of the voice whose engine.params sets "hmms.use_gv" to $2.
make_variant() {  # dir, true|false
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$voice"/* "$dir"/
  sed -i 's/^hmms\.use_gv .*/hmms.use_gv '"$2"' ;/' "$dir/engine.params"
  grep -q "^hmms.use_gv $2 ;" "$dir/engine.params" ||
    echo "hmms.use_gv $2 ;" >>"$dir/engine.params"
  local md5 size
  md5=$(md5sum "$dir/engine.params" | cut -c1-32)
  size=$(stat -c %s "$dir/engine.params")
  sed -i "s|^addDataFile:engine.params:\([^:]*\):.*|addDataFile:engine.params:\1:$md5:$size|" \
    "$dir/speak.page"
}

# Word error rate of hypothesis files against the references, one line each.
wer() {  # references, hypotheses
  python3 - "$1" "$2" <<'PY'
import sys
refs = [l.split() for l in open(sys.argv[1])]
hyps = [l.split() for l in open(sys.argv[2])]
errors = words = 0
for ref, hyp in zip(refs, hyps):
    d = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        prev, d[0] = d[0], i
        for j, h in enumerate(hyp, 1):
            prev, d[j] = d[j], min(d[j] + 1, d[j - 1] + 1, prev + (r != h))
    errors += d[len(hyp)]
    words += len(ref)
print(f"{100.0 * errors / max(words, 1):.1f} % ({errors} errors in {words} words)")
PY
}

mkdir -p "$work"
summary=()
grep -v '^[[:space:]]*$' "$sentences" | tr 'A-Z' 'a-z' >"$work/references.txt"
for gv in false true; do
  dir="$work/voice-gv-$gv"
  make_variant "$dir" "$gv"
  : >"$work/hypotheses-gv-$gv.txt"
  n=0
  echo "== use_gv $gv"
  while read -r sentence; do
    n=$((n + 1))
    page="$dir/sentence.page"
    {
      load_commands "$dir"
      echo "startService"
      echo "@timeout 120"
      echo "@wait idle"
      echo "speak:1:1:1:$n:$sentence:$sentence"
      echo "@wait_end"
      echo "stopService"
    } >"$page"
    "$host" --quiet --cache "$work/cache-gv-$gv" --data "$dir" \
      --wav "$work/spoken.wav" "$page" >"$work/host.out" 2>&1 || {
      cat "$work/host.out" >&2
      echo "intelligibility: the host failed on line $n" >&2
      exit 1
    }
    sox "$work/spoken.wav" -r 16000 -c 1 -b 16 "$work/listen.wav"
    hyp=$(pocketsphinx_continuous -infile "$work/listen.wav" -logfn /dev/null |
      tr -s ' \n' ' ' | sed 's/^ //;s/ $//')
    echo "$hyp" >>"$work/hypotheses-gv-$gv.txt"
    printf '  ref: %s\n  hyp: %s\n' "$sentence" "$hyp"
  done <"$work/references.txt"
  summary+=("use_gv $gv: word error rate $(wer "$work/references.txt" "$work/hypotheses-gv-$gv.txt")")
  echo "${summary[-1]}"
done
echo "== summary"
printf '%s\n' "${summary[@]}"
