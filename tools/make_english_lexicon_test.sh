#!/bin/sh
# Runs the English lexicon tool on the fixture dictionary twice (same bytes
# both times) and on bad input.
#   make_english_lexicon_test.sh <make_english_lexicon> <repo root> <scratch>
set -u
tool=$1
data=$2/testdata/voice_build
dir=$3
rm -rf "$dir" && mkdir -p "$dir/a" "$dir/b" "$dir/bad" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect <status> <text in output or ""> <args...>
expect() {
  want=$1 text=$2
  shift 2
  "$tool" "$@" >"$dir/out" 2>&1
  got=$?
  [ "$got" = "$want" ] || fail "$* exited $got, not $want: $(cat "$dir/out")"
  if [ -n "$text" ] && ! grep -qF -- "$text" "$dir/out"; then
    fail "$*: no \"$text\" in: $(cat "$dir/out")"
  fi
}

expect 0 "dictionary entries: 13 (lines skipped: 2)" \
  "$data/cmudict_fixture.out" "$data/en-us" "$dir/a"
grep -qF "list lines skipped: 2" "$dir/out" || fail "no skipped list lines"
expect 0 "G2P pairs: 10" --onset-threshold 1 "$data/cmudict_fixture.out" \
  "$data/en-us" "$dir/b"
for f in lexicon.txt lexicon.bin lexicon.params g2p_pairs.txt NOTICE.cmudict; do
  [ -s "$dir/a/$f" ] || fail "$f not written"
  cmp -s "$dir/a/$f" "$dir/b/$f" || fail "$f differs between two runs"
done
[ "$(head -c 26 "$dir/a/lexicon.bin")" = "$(printf 'VIRELLE lexicon\nFormat 05')" ] ||
  fail "lexicon.bin does not start with its header"
grep -q 'MODIFIED' "$dir/a/NOTICE.cmudict" || fail "notice not marked modified"

expect 2 usage
expect 2 usage "$data/cmudict_fixture.out" "$data/en-us"
expect 2 "onset-threshold" --onset-threshold x "$data/cmudict_fixture.out" \
  "$data/en-us" "$dir/a"
expect 1 "cannot read" "$dir/absent" "$data/en-us" "$dir/a"
expect 1 "cannot read" "$data/cmudict_fixture.out" "$dir/absent" "$dir/a"
expect 1 "cannot write" "$data/cmudict_fixture.out" "$data/en-us" \
  "$dir/absent"
printf 'not a dictionary\n' >"$dir/bad.out"
expect 1 "not a pronouncing dictionary" "$dir/bad.out" "$data/en-us" "$dir/a"
printf 'MNCL\n' >"$dir/empty.out"
expect 1 "incomplete" "$dir/empty.out" "$data/en-us" "$dir/a"
cp "$data/en-us/"*.txt "$dir/bad/"
printf 'of in\n' >>"$dir/bad/function_words.txt"
expect 1 "Function word \"of\" has no pronunciation" \
  "$data/cmudict_fixture.out" "$dir/bad" "$dir/a"

[ "$failures" = 0 ] || exit 1
echo "make_english_lexicon_test: all passed"
