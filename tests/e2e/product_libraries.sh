#!/usr/bin/env bash
# The Windows programs under Wine with product libraries that cannot serve
# them beside them: a 32-bit library, a missing one, a file that is no
# library, a library that lacks a function. Each program must say so in one
# line on standard error and end with status 2 before it calls any library
# (nothing on standard output). The libraries that cannot serve are built
# here.
# Usage: product_libraries.sh BIN_DIR CC_X64 CC_X86. Skipped (77) without
# Wine or the 32-bit compiler.
set -euo pipefail

bin_dir=$1 cc_x64=$2 cc_x86=$3
command -v wine >/dev/null && command -v "$cc_x86" >/dev/null || exit 77
# shellcheck source=scripts/wine-env
source "$(dirname "$0")/../../scripts/wine-env"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A DLL that needs nothing, not even the C runtime; with a module-definition
# file it exports the given ordinals.
build_dll() {
  local cc=$1 output=$2 def=${3:-}
  local entry=DllMainCRTStartup
  [[ $cc == *i686* ]] && entry=_DllMainCRTStartup@12
  printf 'int __stdcall DllMainCRTStartup(void *m, unsigned r, void *p) { return 1; }\n' >"$work/empty.c"
  printf 'int lib_function(void) { return 0; }\n' >>"$work/empty.c"
  local sources=("$work/empty.c")
  [ -z "$def" ] || sources+=("$def")
  "$cc" -shared -nostdlib -e "$entry" "${sources[@]}" -o "$output"
}

build_dll "$cc_x86" "$work/x86.dll"
printf 'LIBRARY mbfmt1\nEXPORTS\n    lib_function @75 NONAME\n' >"$work/short.def"
build_dll "$cc_x64" "$work/short.dll" "$work/short.def"
printf 'This is no library.\n' >"$work/text.dll"

# One case: the library put in place (or "missing"), the line expected (a
# pattern: "*" stands for any text).
check() {
  local program=$1 library=$2 replacement=$3 line=$4 dir
  dir=$work/$program-$library-$(basename "$replacement")
  mkdir -p "$dir"
  cp "$bin_dir/$program.exe" "$bin_dir"/{nlcat32,ptlnote,mbfmt1,rkadminapi}.dll "$dir/"
  rm "$dir/$library.dll"
  [ "$replacement" = missing ] || cp "$replacement" "$dir/$library.dll"
  local status=0
  (cd "$dir" && wine "./$program.exe" -q -m Pw-1 >"$dir/out" 2>"$dir/err") || status=$?
  local err out
  err=$(tr -d '\r' <"$dir/err" | grep -v '^[0-9a-f]*:\(err\|fixme\|warn\):' || true)
  out=$(tr -d '\r' <"$dir/out")
  # shellcheck disable=SC2053 # the expected line is a pattern
  if [ "$status" != 2 ] || [[ $err != $line ]] || [ -n "$out" ]; then
    echo "FAIL: $program with $library.dll $replacement: status $status"
    echo "  standard error:  $err"
    echo "  expected:        $line"
    [ -z "$out" ] || echo "  standard output: $out"
    failed=1
  else
    echo "ok: $program with $library.dll $replacement: $err"
  fi
}

not_changed='.  Nothing was changed.'
for program in znweb_config znweb_unconfig; do
  check "$program" mbfmt1 "$work/x86.dll" \
    "ERROR:  mbfmt1.dll is a 32-bit (x86) library; this program is 64-bit (x64): use the znweb windows-x86 bundle$not_changed"
  check "$program" nlcat32 "$work/x86.dll" \
    "ERROR:  nlcat32.dll is a 32-bit (x86) library; this program is 64-bit (x64): use the znweb windows-x86 bundle$not_changed"
  check "$program" rkadminapi missing \
    "ERROR:  The product library rkadminapi.dll cannot be found beside this program, in the system folders or on PATH$not_changed"
  check "$program" ptlnote "$work/text.dll" \
    "ERROR:  The product library ptlnote.dll is not a Windows library: it has no Windows executable header$not_changed"
  check "$program" mbfmt1 "$work/short.dll" \
    "ERROR:  The product library mbfmt1.dll cannot be loaded: it lacks the function of ordinal *$not_changed"
done
exit "$failed"
