# Shared by the tools' shell tests: source it after setting $tool (the
# program under test) and $dir (a scratch directory, emptied here).
rm -rf "$dir" && mkdir -p "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect <status> <text in output or ""> <args...>: runs the tool, checks its
# exit status and that its output holds the text.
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

# Ends the test with its verdict.
finish() {
  [ "$failures" = 0 ] || exit 1
  echo "$1: all passed"
}
