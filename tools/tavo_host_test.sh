#!/bin/sh
# Runs the command-line host on page scripts and checks what it prints.
#   tavo_host_test.sh HOST HOST_WITH_TONE_ENGINE EXAMPLES_DIR WORK_DIR
set -u
host=$1
tone_host=$2
examples=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

expect_line() {  # file, exact line
  grep -qxF -- "$2" "$1" || fail "no line '$2' in $1"
}

# The example voice: the files load, then the engine cannot load the voice
# (no synthesizer data yet) and the start fails.
"$host" --cache "$work/cache" "$examples/speak.page" >"$work/first.out" 2>&1
[ $? -eq 1 ] || fail "the example did not end with status 1"
expect_line "$work/first.out" "< loading"
expect_line "$work/first.out" "< percent:100"
expect_line "$work/first.out" "< error"
grep -q "Fatal error in loading synthesizer data" "$work/first.out" ||
  fail "no word why the engine could not load the voice"
[ -f "$work/cache/en-us/voice.project" ] || fail "the project was not cached"

# The second run reads everything from the cache.
"$host" --cache "$work/cache" "$examples/speak.page" >"$work/second.out" 2>&1
grep -q "LoadFromNetwork" "$work/second.out" && fail "the second run fetched"
grep -q "< percent" "$work/second.out" && fail "the second run reported progress"
expect_line "$work/second.out" "< error"

# A damaged cached copy is fetched again.
printf 'damaged' >"$work/cache/en-us/engine.params"
"$host" --cache "$work/cache" "$examples/speak.page" >"$work/third.out" 2>&1
grep -q "LoadFromNetwork 1" "$work/third.out" || fail "the damaged copy was kept"
cmp -s "$work/cache/en-us/engine.params" "$examples/voice/en-us/engine.params" ||
  fail "the damaged copy was not replaced"

# With --log the page's lines stay on the output and the module's own lines
# go to the log file only.
"$host" --cache "$work/cache" --log "$work/module.log" "$examples/speak.page" \
  >"$work/logged.out" 2>"$work/logged.err"
[ $? -eq 1 ] || fail "the logged example did not end with status 1"
expect_line "$work/logged.out" "> startService"
expect_line "$work/logged.out" "< error"
grep -q "Initializing with path" "$work/logged.out" "$work/logged.err" &&
  fail "--log left module lines on the output"
grep -q "Fatal error in loading synthesizer data" "$work/module.log" ||
  fail "--log did not write the module's lines to the file"
"$host" --log "$work/no/such/dir/x.log" "$examples/speak.page" >/dev/null 2>&1
[ $? -eq 1 ] || fail "an unwritable log was accepted"
"$host" --quiet --log "$work/x.log" "$examples/speak.page" >/dev/null 2>&1
[ $? -eq 2 ] || fail "--quiet with --log was accepted"

# Speaking, with the tone engine in place of a real one.
cat >"$work/tone.page" <<'PAGE'
setProjectFileAndPrefix:en-us/voice.project:en-us
addDataFile:voice/en-us/engine.params:en-us/engine.params:a058e576500113c57db96ced85bbd887:61
startService
@wait idle
speak:1:1:1:7:22050:22050
@wait_end
status
@wait
speak:1:1:1:8:2205:2205
@wait end:8
stopService
status
@wait error
PAGE
"$tone_host" --quiet --cache "$work/cache2" --data "$examples" \
  --wav "$work/tone.wav" "$work/tone.page" >"$work/tone.out" 2>&1 ||
  fail "the tone script failed: $(cat "$work/tone.out")"
expect_line "$work/tone.out" "< busy"
expect_line "$work/tone.out" "< end:7"
expect_line "$work/tone.out" "< idle"
expect_line "$work/tone.out" "< end:8"
# 1.1 seconds at 44100 Hz, 4 bytes a frame, after a 44-byte header.
size=$(wc -c <"$work/tone.wav")
[ "$size" -ge $((44 + 4 * 48000)) ] || fail "the WAV file holds $size bytes"

"$tone_host" --quiet --raw --cache "$work/cache2" --data "$examples" \
  "$work/tone.page" >"$work/tone.pcm" 2>"$work/tone.err" ||
  fail "the raw run failed: $(cat "$work/tone.err")"
size=$(wc -c <"$work/tone.pcm")
[ "$size" -ge $((4 * 48000)) ] || fail "the raw output holds $size bytes"
expect_line "$work/tone.err" "< end:8"

# Bad scripts and options.
printf 'status\n@wait idle\n' >"$work/stopped.page"
"$host" --quiet --cache "$work/cache" "$work/stopped.page" >"$work/stopped.out" 2>&1
[ $? -eq 1 ] || fail "a wait that got error did not fail"
printf '@timeout 0.2\n@wait idle\n' >"$work/timeout.page"
"$host" --quiet --cache "$work/cache" "$work/timeout.page" >"$work/timeout.out" 2>&1
[ $? -eq 1 ] || fail "a wait that timed out did not fail"
expect_line "$work/timeout.out" '# no "idle" within 0.2 seconds'
for directive in '@timeout 1e308' '@timeout nan' '@sleep 9223372036854775807'; do
  printf '%s\n' "$directive" >"$work/huge.page"
  "$host" --quiet --cache "$work/cache" "$work/huge.page" >"$work/huge.out" 2>&1
  [ $? -eq 1 ] || fail "'$directive' was accepted"
done
printf '@frobnicate\n' >"$work/bad.page"
"$host" --quiet --cache "$work/cache" "$work/bad.page" >/dev/null 2>&1
[ $? -eq 1 ] || fail "an unknown directive was accepted"
"$host" --no-such-option >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown option was accepted"
"$host" "$work/missing.page" >/dev/null 2>&1
[ $? -eq 1 ] || fail "a missing script was accepted"
printf 'addDataFile:u:../../outside:0d13d3dbf60442092594452a7a64dfc6:1\nremoveDataFile:/etc/passwd\n' |
  "$host" --quiet --cache "$work/cache" >"$work/stdin.out" 2>&1
[ "$(grep -c '^< error$' "$work/stdin.out")" -eq 2 ] || fail "unsafe paths were accepted"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "tavo_host_test: all passed"
