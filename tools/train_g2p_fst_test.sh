#!/bin/sh
# Runs the G2P trainer on the fixture pairs twice (same bytes both times),
# on pairs it cannot learn and on bad input.
#   train_g2p_fst_test.sh <train_g2p_fst> <repo root> <scratch dir>
set -u
tool=$1
data=$2/testdata/voice_build
dir=$3
. "$(dirname "$0")/tool_test_lib.sh"

expect 0 "training time" "$data/g2p_pairs.txt" "$dir/a.fst"
expect 0 "21 pairs" --order 3 "$data/g2p_pairs.txt" "$dir/b.fst"
expect 0 "" --order 4 "$data/g2p_pairs.txt" "$dir/c.fst"
cmp -s "$dir/a.fst" "$dir/c.fst" || fail "two runs gave different FSTs"
cmp -s "$dir/a.fst" "$dir/b.fst" && fail "the order made no difference"

# 100 words whose phones do not follow their letters: the held-out words
# cannot be right, and the tool says so.
i=0
: >"$dir/random.txt"
while [ $i -lt 100 ]; do
  a=$(printf "\\$(printf '%03o' $((97 + i % 26)))")
  b=$(printf "\\$(printf '%03o' $((97 + (i / 26) % 26)))")
  printf '%s%s\tp%d q%d\n' "$a" "$b" $(((i * 7) % 13)) $(((i * 11) % 17)) \
    >>"$dir/random.txt"
  i=$((i + 1))
done
expect 1 "held-out error rates above" "$dir/random.txt" "$dir/r.fst"
grep -qF "held-out words: 2," "$dir/out" || fail "no held-out line: $(cat "$dir/out")"

expect 2 usage
expect 2 usage "$data/g2p_pairs.txt"
expect 2 "--order wants" --order 0 "$data/g2p_pairs.txt" "$dir/x.fst"
expect 1 "cannot read" "$dir/absent.txt" "$dir/x.fst"
: >"$dir/empty.txt"
expect 1 "holds no training pairs" "$dir/empty.txt" "$dir/x.fst"
printf 'x\teh k s\n' >"$dir/unalignable.txt"
expect 1 "No training pair can be aligned" "$dir/unalignable.txt" "$dir/x.fst"
i=0
: >"$dir/phones.txt"
while [ $i -lt 128 ]; do printf 'a\tp%d\n' $i >>"$dir/phones.txt"; i=$((i + 1)); done
expect 1 "at most 127" "$dir/phones.txt" "$dir/x.fst"
expect 1 "cannot write" "$data/g2p_pairs.txt" "$dir/absent/x.fst"

[ "$failures" = 0 ] || exit 1
echo "train_g2p_fst_test: all passed"
