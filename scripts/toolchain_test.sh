#!/usr/bin/env bash
# Checks the build scripts' toolchain choices (scripts/toolchain.sh) on a
# PATH of stand-ins: the compiler cache is used only when ccache is installed
# and its directory is outside the clone and writable, and a tree without
# clang or its libFuzzer runtime is told so.
#   toolchain_test.sh WORK_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
tool=true
. "$here/../tools/tool_test_lib.sh"
. "$here/toolchain.sh"

bin="$dir/bin"
mkdir -p "$bin" "$dir/clone"
for t in mkdir rm cat dirname; do ln -s "$(command -v "$t")" "$bin/$t"; done
ccache_on=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
ccache_off=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)

# cache_case <name> <expected: on|off> <CCACHE_DIR>: runs tavo_cache_args
# with $bin as the whole PATH.
cache_case() {
  local name=$1 want=$2 cache=$3 got
  got=$(PATH="$bin" CCACHE_DIR="$cache" TAVO_CCACHE=1 "$BASH" -c \
    '. "$1"; tavo_cache_args "$2" 2>"$3"; echo "${TAVO_CACHE_ARGS[*]}"' \
    _ "$here/toolchain.sh" "$dir/clone" "$dir/err")
  local -n expected="ccache_$want"
  [ "$got" = "${expected[*]}" ] || fail "$name: got \"$got\", want $want"
}

cache_case "no ccache installed" off "$dir/cache"
printf '#!/bin/sh\nexit 0\n' >"$bin/ccache" && chmod +x "$bin/ccache"
cache_case "ccache installed" on "$dir/cache"
[ -d "$dir/cache" ] || fail "the cache directory was not made"
cache_case "cache inside the clone" off "$dir/clone/.ccache"
grep -q "inside the clone" "$dir/err" || fail "no message for a cache inside the clone"
printf 'a file\n' >"$dir/not-a-dir"
cache_case "cache path not a directory" off "$dir/not-a-dir/cache"
grep -q "cannot be written" "$dir/err" || fail "no message for an unwritable cache"
got=$(PATH="$bin" CCACHE_DIR="$dir/cache" TAVO_CCACHE=0 "$BASH" -c \
  '. "$1"; tavo_cache_args /x; echo "${TAVO_CACHE_ARGS[*]}"' _ "$here/toolchain.sh")
[ "$got" = "${ccache_off[*]}" ] || fail "TAVO_CCACHE=0 kept the cache: $got"

# clang: absent, present without the libFuzzer runtime, present with it.
have() { PATH="$bin" "$BASH" -c '. "$1"; tavo_have_clang' _ "$here/toolchain.sh"; }
have && fail "clang found where there is none"
cat >"$bin/clang++" <<EOF
#!/bin/sh
echo "$dir/rt/\${1#-print-file-name=}"
EOF
chmod +x "$bin/clang++"
have && fail "clang without its libFuzzer runtime accepted"
mkdir -p "$dir/rt" && : >"$dir/rt/libclang_rt.fuzzer-x86_64.a"
have || fail "clang with its libFuzzer runtime not found"

finish toolchain_test
