#!/bin/sh
# Runs the lexicon build tool on the fixture lexicon and on broken input.
#   build_lexicon_test.sh <build_lexicon> <testdata/lexicon> <scratch dir>
set -u
tool=$1
data=$2
dir=$3
. "$(dirname "$0")/tool_test_lib.sh"

expect 0 "" --text "$data/fixture.txt" --combined "$dir/c.lex" \
  --compressed "$dir/m.lex"
head -c 27 "$dir/c.lex" | tail -c 25 | grep -qx 'header: "CombinedLexicon"' ||
  fail "combined file does not start with its header field"
[ "$(head -c 26 "$dir/m.lex")" = "$(printf 'VIRELLE lexicon\nFormat 05')" ] ||
  fail "compressed file does not start with its header"
expect 0 "" --text "$data/fixture.txt" --compressed "$dir/n.lex" --numeric_ids

expect 2 usage
expect 2 usage --text "$data/fixture.txt"
expect 2 usage --text "$data/fixture.txt" --combined
expect 1 "cannot read" --text "$dir/absent.txt" --combined "$dir/x.lex"
printf 'header: "CombinedLexicon"\nw { id: "a" c: "" }\nw { id: "a" c: "" }\n' \
  >"$dir/dup.txt"
expect 1 "Duplicate wordid a found" --text "$dir/dup.txt" --combined "$dir/x.lex"
printf 'w { id: "a" c: "" }\n' >"$dir/noheader.txt"
expect 1 "not a lexicon text" --text "$dir/noheader.txt" --combined "$dir/x.lex"
phones=$(i=0; while [ $i -lt 128 ]; do printf 'p%d ' $i; i=$((i + 1)); done)
printf 'header: "CombinedLexicon"\nw { id: "w" p { id: "0" v: "%s" } c: "" }\n' \
  "$phones" >"$dir/phones.txt"
expect 1 "Too many phones" --text "$dir/phones.txt" --compressed "$dir/x.lex"
printf 'header: "CombinedLexicon"\nw { id: "12" p { id: "0" v: "a" } c: "" }\n' \
  >"$dir/digits.txt"
expect 1 "holds only digits" --text "$dir/digits.txt" --compressed "$dir/x.lex"
expect 0 "" --text "$dir/digits.txt" --compressed "$dir/x.lex" --numeric_ids

finish build_lexicon_test
