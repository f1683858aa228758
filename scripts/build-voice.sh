#!/usr/bin/env bash
# Builds the default English voice into build/voices/en-us from two pinned
# Debian packages (voices/en-us/sources.sha256) and the developer-written
# files of voices/en-us, with our own release-built tools:
#   convert_hts_voice    the open HMM voice -> flexible voice (voice.flexible)
#   reencode_hmm_voice   flexible -> lossless (voice.bin, "RunVoiceFile")
#   make_english_lexicon the pronouncing dictionary -> lexicon.bin
#                        ("ActiveLexicon"), lexicon.params, G2P pairs
#   train_g2p_fst        the G2P pairs -> g2p.fst ("G2pFstFile")
#   make_number_grammar  number_grammar.far ("TextNormNumberGrammar")
# and writes the parameter files, voice.project, NOTICE and speak.page (the
# page script that loads every file with its MD5 and size, for tools/tavo_host).
#
#   scripts/build-voice.sh [-jN]      (-jN: parallel jobs of the tool build)
#
# The voice is made in a temporary directory and renamed into place, so an
# interrupted or failed build never leaves a half-written voice. A stamp of
# the inputs (the pins, the tool binaries, voices/en-us and this script)
# skips a rebuild when nothing changed; the same inputs give the same bytes.
#
# Environment:
#   TAVO_DEB_DIR       a directory that may hold the pinned .deb files; a
#                      file there whose hash matches is used instead of
#                      downloading.
#   TAVO_VOICE_TOOLS   a directory holding the five tools already built; the
#                      release build is then skipped.
#   TAVO_VOICE_INPUT   the developer-written files (default voices/en-us).
#   TAVO_VOICE_WORK    where the packages, the unpacked files and the voice
#                      (en-us) go (default build/voices).
#   TAVO_APT_GET       the apt-get command (default apt-get).
#
# Exit status: 0 built or up to date; 1 failed (message on the standard
# error); 3 this tree lacks a tool or a voice data file the build needs yet
# (named in the message; nothing was written).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
voice_dir=${TAVO_VOICE_INPUT:-$root/voices/en-us}
work_root=${TAVO_VOICE_WORK:-$root/build/voices}
apt_get=${TAVO_APT_GET:-apt-get}
tools_dir=${TAVO_VOICE_TOOLS:-}
out="$work_root/en-us"
release="$root/build/release"
build_log="$work_root/build-tools.log"
rel() { echo "${1#"$root"/}"; }
say() { echo "build-voice: $*"; }
die() { echo "build-voice: ERROR: $*" >&2; exit 1; }

ninja_args=()
for arg in "$@"; do
  case "$arg" in
    -j*) ninja_args+=("$arg") ;;
    *) echo "usage: $0 [-jN]" >&2; exit 2 ;;
  esac
done

start=$(date +%s)
mkdir -p "$work_root"
# One build at a time (run-main.sh and test.sh may both call this).
exec 9>"$work_root/.lock"
flock 9

# What each step needs from the tree, and the issue that brings it.
tools=(make_number_grammar make_english_lexicon train_g2p_fst
       convert_hts_voice reencode_hmm_voice)
declare -A tool_origin=(
  [make_number_grammar]="the number-grammar generator"
  [make_english_lexicon]="the English lexicon tool"
  [train_g2p_fst]="the G2P trainer"
  [convert_hts_voice]="the HMM voice converter"
  [reencode_hmm_voice]="the voice re-encoding tool")
data_files=(sources.sha256 engine.params fixed_word_ids.txt function_words.txt
            contractions.txt language.params textnorm.params
            voice_labels.params)

missing=()
for f in "${data_files[@]}"; do
  [ -f "$voice_dir/$f" ] || missing+=("voices/en-us/$f")
done

if [ -n "$tools_dir" ]; then
  for t in "${tools[@]}"; do
    [ -x "$tools_dir/$t" ] || missing+=("the tool $t (${tool_origin[$t]})")
  done
else
  say "configuring the release tools"
  if ! "$root/scripts/build.sh" release -t targets all \
      >"$work_root/targets.txt" 2>"$build_log"; then
    tail -n 20 "$build_log" >&2
    die "the release tree could not be configured (see $(rel "$build_log"))"
  fi
  for t in "${tools[@]}"; do
    grep -q "^$t: " "$work_root/targets.txt" ||
      missing+=("the tool $t (${tool_origin[$t]})")
  done
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "build-voice: cannot build the voice: this tree lacks" >&2
  for m in "${missing[@]}"; do echo "  - $m" >&2; done
  echo "build-voice: nothing was written." >&2
  exit 3
fi

if [ -z "$tools_dir" ]; then
  say "building ${tools[*]} (release; output in $(rel "$build_log"))"
  if ! "$root/scripts/build.sh" release "${tools[@]}" "${ninja_args[@]}" \
      >"$build_log" 2>&1; then
    tail -n 20 "$build_log" >&2
    die "the tools did not build (see $(rel "$build_log"))"
  fi
  tools_dir="$release/tools"
fi
tool_path() { echo "$tools_dir/$1"; }
for t in "${tools[@]}"; do
  [ -x "$(tool_path "$t")" ] || die "the tool $(rel "$(tool_path "$t")") was not built"
done

# The stamp: every input's hash. Tool binaries stand for their sources (a
# source change that changes no tool rebuilds nothing).
stamp=$( {
  sha256sum <"$0"
  (cd "$voice_dir" && find . -type f -print0 | LC_ALL=C sort -z |
     xargs -0 sha256sum)
  for t in "${tools[@]}"; do sha256sum "$(tool_path "$t")" | sed "s| .*|  $t|"; done
} | sha256sum | cut -c1-64)
if [ -f "$out/build.stamp" ] && [ "$(cat "$out/build.stamp")" = "$stamp" ]; then
  say "$(rel "$out") is up to date ($(($(date +%s) - start)) s)"
  exit 0
fi

# The packages: the pinned versions, checked against their hashes.
debs="$work_root/debs"
mkdir -p "$debs"
SUDO=""
if [ "$(id -u)" -ne 0 ] && [ -z "${TAVO_APT_GET:-}" ]; then SUDO="sudo"; fi
updated=false
fetch() {  # file name of a pinned package
  local file=$1 name version
  name=${file%%_*}
  version=${file#*_}
  version=${version%_*}
  if [ -n "${TAVO_DEB_DIR:-}" ] && [ -f "$TAVO_DEB_DIR/$file" ]; then
    cp "$TAVO_DEB_DIR/$file" "$debs/$file.part"
    mv "$debs/$file.part" "$debs/$file"
    return 0
  fi
  say "downloading $name $version"
  if ! (cd "$debs" && $apt_get download "$name=$version") >"$debs/apt.log" 2>&1; then
    if ! $updated; then
      say "$name not found; updating the package lists"
      updated=true
      $SUDO $apt_get update -qq >>"$debs/apt.log" 2>&1 ||
        say "apt-get update failed (see $(rel "$debs/apt.log"))"
      if (cd "$debs" && $apt_get download "$name=$version") >>"$debs/apt.log" 2>&1; then
        return 0
      fi
    fi
    cat "$debs/apt.log" >&2
    die "cannot download $name $version (no network, or no such package in the configured sources)"
  fi
}
extract="$work_root/src.tmp"
tmp=""
# Whatever a failed run leaves half made goes; the voice in place stays.
trap 'rm -rf "$extract" ${tmp:+"$tmp"}' EXIT
rm -rf "$extract"
mkdir -p "$extract"
while read -r hash file; do
  [ -n "$hash" ] || continue
  case "$hash" in \#*) continue ;; esac
  if [ ! -f "$debs/$file" ] || ! echo "$hash  $debs/$file" | sha256sum -c --status; then
    fetch "$file"
  fi
  if ! echo "$hash  $debs/$file" | sha256sum -c --status; then
    actual=$(sha256sum "$debs/$file" | cut -c1-64)
    mv "$debs/$file" "$debs/$file.mismatch"
    echo "build-voice: ERROR: SHA-256 MISMATCH for $file" >&2
    echo "  pinned in voices/en-us/sources.sha256: $hash" >&2
    echo "  got:                                   $actual" >&2
    die "refusing the package (kept as $(rel "$debs/$file.mismatch")); nothing was written"
  fi
  dpkg-deb -x "$debs/$file" "$extract" || die "cannot unpack $file"
done <"$voice_dir/sources.sha256"
rm -rf "$work_root/src"
mv "$extract" "$work_root/src"
src="$work_root/src"
htsvoice="$src/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice"
cmudict="$src/usr/share/festival/dicts/cmu/cmudict-0.4.out"
[ -f "$htsvoice" ] || die "the package holds no $(rel "$htsvoice")"
[ -f "$cmudict" ] || die "the package holds no $(rel "$cmudict")"

tmp=$(mktemp -d "$work_root/en-us.tmp.XXXXXX")
step() {  # name, command...: runs one tool, its output indented
  local name=$1 t0
  shift
  t0=$(date +%s)
  say "$name"
  if ! "$@" 2>&1 | sed 's/^/    /'; then
    die "$name failed ($(basename "$1")); nothing was written"
  fi
  say "  $name: $(($(date +%s) - t0)) s"
}
mkdir -p "$tmp/work"
step "number grammar" "$(tool_path make_number_grammar)" "$tmp/number_grammar.far"
step "lexicon" "$(tool_path make_english_lexicon)" "$cmudict" "$voice_dir" "$tmp/work"
cp "$tmp/work/lexicon.bin" "$tmp/lexicon.bin"
step "G2P transducer" "$(tool_path train_g2p_fst)" "$tmp/work/g2p_pairs.txt" "$tmp/g2p.fst"
step "voice conversion" "$(tool_path convert_hts_voice)" \
  --labels "$voice_dir/voice_labels.params" "$htsvoice" "$tmp/voice.flexible"
step "lossless encoding" "$(tool_path reencode_hmm_voice)" lossless \
  "$tmp/voice.flexible" "$tmp/voice.bin"

# Parameter files.
cp "$voice_dir/engine.params" "$tmp/engine.params"
cp "$voice_dir/textnorm.params" "$tmp/textnorm.params"
{
  echo "# The default English voice's data parameters: language, lexicon and"
  echo "# phonotactics, and the voice's full-context label layout."
  echo "gender \"female\" ;"
  for f in "$voice_dir/language.params" "$tmp/work/lexicon.params" \
           "$voice_dir/voice_labels.params"; do
    echo
    echo "# ---- $(basename "$f")"
    cat "$f"
  done
} >"$tmp/data.params"
{
  echo "# How this voice was compiled: the sources it was converted from."
  while read -r hash file; do
    [ -n "$hash" ] || continue
    case "$hash" in \#*) continue ;; esac
    echo "voice_build.sources.${file%%_*} \"$file sha256:$hash\" ;"
  done <"$voice_dir/sources.sha256"
} >"$tmp/compile.params"
cat >"$tmp/voice.project" <<'EOF'
VirelleFile Project
# The default English voice, built by scripts/build-voice.sh.
VoiceDescription "Tavo US English, female (converted from festvox-us-slt-hts)" ;
ServerVoiceName "tavo-en-us-slt" ;
EngineParamsFile "engine.params" ;
DataParamsFile "data.params" ;
CompileParamsFile "compile.params" ;
TextNormParamsFile "textnorm.params" ;
RunVoiceFile "voice.bin" ;
ActiveLexicon "lexicon.bin" ;
G2pFstFile "g2p.fst" ;
TextNormNumberGrammar "number_grammar.far" ;
EOF

# The licences of what the voice was made from.
{
  echo "The default English voice of Tavo is converted from open data."
  echo
  echo "voice.bin and voice.flexible were converted by Tavo's tools from"
  echo "the HMM voice cmu_us_slt_arctic_hts.htsvoice of the Debian package"
  echo "festvox-us-slt-hts (16 kHz mel-cepstra, rewritten tree questions)."
  echo "lexicon.bin and g2p.fst were made by Tavo's tools from cmudict-0.4.out"
  echo "of the Debian package festlex-cmu (re-syllabified and re-indexed; the"
  echo "G2P transducer is trained on it). These files are modified versions"
  echo "of the originals. The packages' copyright files follow."
  for pkg in festvox-us-slt-hts festlex-cmu; do
    echo
    echo "======== $pkg: usr/share/doc/$pkg/copyright"
    echo
    cat "$src/usr/share/doc/$pkg/copyright" ||
      die "the package $pkg holds no copyright file"
  done
} >"$tmp/NOTICE"

# The page script: every file the engine reads, with its MD5 and size.
page_files=(voice.project engine.params data.params compile.params
            textnorm.params voice.bin lexicon.bin g2p.fst number_grammar.far)
{
  echo "# The default English voice for tools/tavo_host (scripts/run-main.sh):"
  echo "# loads every file of the voice, then speaks a sentence. URLs are"
  echo "# relative to this file's directory."
  echo "setProjectFileAndPrefix:en-us/voice.project:en-us"
  for f in "${page_files[@]}"; do
    md5=$(md5sum "$tmp/$f" | cut -c1-32)
    size=$(stat -c %s "$tmp/$f")
    echo "addDataFile:$f:en-us/$f:$md5:$size"
  done
  echo "startService"
  echo "@wait idle"
  echo "speak:1:1:1:1:Hello from Tavo\\: this sentence is spoken by the default English voice.:hello from tavo\\: this sentence is spoken by the default english voice."
  echo "@timeout 120"
  echo "@wait_end"
  echo "stopService"
} >"$tmp/speak.page"

rm -rf "$tmp/work"
echo "$stamp" >"$tmp/build.stamp"
chmod 755 "$tmp"
rm -rf "$out.old"
[ -e "$out" ] && mv "$out" "$out.old"
mv "$tmp" "$out"
trap - EXIT
rm -rf "$out.old"
say "built $(rel "$out") ($(du -sh "$out" | cut -f1)) in $(($(date +%s) - start)) s"
