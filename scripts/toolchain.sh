# Choices shared by the build scripts (sourced, not run): which compiler a
# sanitizer tree uses and whether a compiler cache serves the build.
#
#   tavo_have_clang
#     Succeeds when clang++ and its sanitizer and libFuzzer runtimes are
#     installed: the AddressSanitizer tree then also builds the fuzz targets.
#   tavo_cache_args ROOT
#     Sets TAVO_CACHE_ARGS to the CMake arguments for the compiler cache: ccache
#     as the launcher when it is installed and its cache directory (CCACHE_DIR,
#     default ~/.cache/ccache) is outside ROOT and can be written; an empty
#     launcher otherwise, so that a tree configured with the cache once does
#     not keep calling it. TAVO_CCACHE=0 turns the cache off. Exports the
#     ccache settings that let clones at other paths share the cache: paths
#     under ROOT are hashed relative to it; a compile whose command names an
#     absolute path (the tests' testdata directory) still misses, never hits
#     wrongly.

tavo_have_clang() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local rt
  rt=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null) || return 1
  [ -f "$rt" ]
}

tavo_cache_args() {
  local root=$1 dir
  TAVO_CACHE_ARGS=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
  if [ "${TAVO_CCACHE:-1}" = 0 ] || ! command -v ccache >/dev/null 2>&1; then
    return
  fi
  dir=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
  case "$dir/" in
    "$root"/*)
      echo "build: the compiler cache $dir is inside the clone; building without it" >&2
      return ;;
  esac
  if ! mkdir -p "$dir" 2>/dev/null || ! [ -w "$dir" ] ||
      ! ( : >"$dir/.tavo_write_test" ) 2>/dev/null; then
    echo "build: the compiler cache $dir cannot be written; building without it" >&2
    return
  fi
  rm -f "$dir/.tavo_write_test"
  export CCACHE_DIR=$dir CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  # The precompiled test header needs these to be cached at all.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  TAVO_CACHE_ARGS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}
