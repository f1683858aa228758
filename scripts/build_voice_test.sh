#!/usr/bin/env bash
# Checks scripts/build-voice.sh with stand-in tools and packages (no network,
# no real tools): a build writes every file and a page script whose MD5s and
# sizes match; an unchanged build is skipped and a rebuild gives the same
# bytes; a failing tool, a hash mismatch, a package that cannot be downloaded
# and a missing tool each fail with a message and leave the voice in place
# untouched.
#   build_voice_test.sh WORK_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
tool="$here/build-voice.sh"
dir=$1
work=$dir
. "$here/../tools/tool_test_lib.sh"

# Stand-in tools: each writes what the real one writes, from its arguments.
tools="$work/tools"
mkdir -p "$tools"
cat >"$tools/make_number_grammar" <<'EOF'
#!/bin/sh
printf 'grammar\n' >"$1"
EOF
cat >"$tools/make_english_lexicon" <<'EOF'
#!/bin/sh
[ -f "$1" ] && [ -f "$2/fixed_word_ids.txt" ] || exit 1
cat "$1" >"$3/lexicon.bin"
printf 'phone_defs.all { "aa" } ;\n' >"$3/lexicon.params"
printf 'a\taa\n' >"$3/g2p_pairs.txt"
echo "lexicon: 1 entry"
EOF
cat >"$tools/train_g2p_fst" <<'EOF'
#!/bin/sh
[ -n "${FAIL_G2P:-}" ] && { echo "phone error rate 99 %"; exit 1; }
cat "$1" >"$2"
EOF
cat >"$tools/convert_hts_voice" <<'EOF'
#!/bin/sh
[ "$1" = "--labels" ] && [ -f "$2" ] || exit 2
cat "$3" >"$4"
EOF
cat >"$tools/reencode_hmm_voice" <<'EOF'
#!/bin/sh
{ echo "$1"; cat "$2"; } >"$3"
EOF
chmod +x "$tools"/*

# Stand-in packages holding the files the build reads, pinned by hash.
input="$work/input"
mkdir -p "$input" "$work/debs"
for f in engine.params fixed_word_ids.txt function_words.txt contractions.txt \
         language.params textnorm.params voice_labels.params; do
  echo "# $f" >"$input/$f"
done
make_deb() {  # name, version, file inside, content
  local stage="$work/stage-$1"
  mkdir -p "$stage/DEBIAN" "$stage/$(dirname "$3")" \
    "$stage/usr/share/doc/$1"
  printf 'Package: %s\nVersion: %s\nArchitecture: all\nMaintainer: t <t@t>\nDescription: t\n' \
    "$1" "$2" >"$stage/DEBIAN/control"
  printf '%s\n' "$4" >"$stage/$3"
  echo "$1 copyright" >"$stage/usr/share/doc/$1/copyright"
  dpkg-deb -b -Zgzip "$stage" "$work/debs/$1_$2_all.deb" >/dev/null
}
make_deb festvox-us-slt-hts 1 \
  usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice voice
make_deb festlex-cmu 2 usr/share/festival/dicts/cmu/cmudict-0.4.out dictionary
(cd "$work/debs" && sha256sum festvox-us-slt-hts_1_all.deb festlex-cmu_2_all.deb) \
  >"$input/sources.sha256"

# No network: "apt-get" is a stand-in that always fails.
cat >"$tools/no-apt-get" <<'EOF'
#!/bin/sh
echo "E: Unable to locate package" >&2
exit 100
EOF
chmod +x "$tools/no-apt-get"

out="$work/voices/en-us"
export TAVO_VOICE_TOOLS="$tools" TAVO_VOICE_INPUT="$input" \
  TAVO_VOICE_WORK="$work/voices" TAVO_DEB_DIR="$work/debs" \
  TAVO_APT_GET="$tools/no-apt-get"

# A build: every file, and the page script's MD5s and sizes are right.
expect 0 "build-voice: built"
for f in voice.project engine.params data.params compile.params \
         textnorm.params voice.bin voice.flexible lexicon.bin g2p.fst \
         number_grammar.far NOTICE speak.page build.stamp; do
  [ -f "$out/$f" ] || fail "no $f"
done
pages=0
while IFS=: read -r command url path md5 size; do
  [ "$command" = addDataFile ] || continue
  pages=$((pages + 1))
  [ "$(md5sum <"$out/$url" | cut -c1-32)" = "$md5" ] || fail "MD5 of $url"
  [ "$(stat -c %s "$out/$url")" = "$size" ] || fail "size of $url"
  [ "$path" = "en-us/$url" ] || fail "path of $url: $path"
done <"$out/speak.page"
[ "$pages" -eq 9 ] || fail "the page script loads $pages files, not 9"
grep -q '^lossless' "$out/voice.bin" || fail "voice.bin is not the lossless one"
grep -q 'festlex-cmu copyright' "$out/NOTICE" || fail "NOTICE lacks a copyright"
grep -q '^gender "female" ;' "$out/data.params" || fail "no gender"
grep -q 'voice_labels.params' "$out/data.params" || fail "no label layout"
ls -d "$work/voices"/en-us.tmp.* >/dev/null 2>&1 && fail "a temporary voice was left"
cp -r "$out" "$work/first"

# Unchanged inputs: skipped; a forced rebuild gives the same bytes.
expect 0 "up to date"
rm "$out/build.stamp"
expect 0 "build-voice: built"
diff -r "$work/first" "$out" >/dev/null || fail "a rebuild changed bytes"

# A changed input rebuilds.
echo "# changed" >>"$input/engine.params"
expect 0 "build-voice: built"
cp -r "$out" "$work/before"

# A failing tool: a message naming the step, the voice in place untouched.
echo "# again" >>"$input/engine.params"
FAIL_G2P=1 expect 1 "G2P transducer failed"
diff -r "$work/before" "$out" >/dev/null || fail "a failed build changed the voice"
ls -d "$work/voices"/en-us.tmp.* >/dev/null 2>&1 && fail "a failed build left its files"

# A package whose hash does not match its pin.
cp "$input/sources.sha256" "$work/pins"
# Change the first hash digit (to 1 when it is already 0).
sed -i '1{s/^0/1/;t;s/^./0/}' "$input/sources.sha256"
rm -rf "$work/voices/debs"
expect 1 "SHA-256 MISMATCH"
diff -r "$work/before" "$out" >/dev/null || fail "a mismatch changed the voice"

# A package that cannot be downloaded (no network, no such package).
cp "$work/pins" "$input/sources.sha256"
rm -rf "$work/voices/debs"
TAVO_DEB_DIR= expect 1 "cannot download festvox-us-slt-hts"
diff -r "$work/before" "$out" >/dev/null || fail "a failed download changed the voice"

# A tool this tree lacks: status 3, naming it.
mv "$tools/train_g2p_fst" "$work/train_g2p_fst"
expect 3 "the tool train_g2p_fst"
mv "$work/train_g2p_fst" "$tools/train_g2p_fst"

finish build_voice_test
