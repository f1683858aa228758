#!/bin/sh
# Runs the English lexicon tool on the fixture dictionary twice (same bytes
# both times) and on bad input.
#   make_english_lexicon_test.sh <make_english_lexicon> <repo root> <scratch>
set -u
tool=$1
data=$2/testdata/voice_build
dir=$3
. "$(dirname "$0")/tool_test_lib.sh"
mkdir -p "$dir/a" "$dir/b" "$dir/bad" || exit 1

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

finish make_english_lexicon_test
