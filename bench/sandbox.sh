# Sourced by the benchmark scripts: the native build's programs ($bin), a
# work folder removed on exit with the managers of the sandboxes below it
# ($work/s*), a clock, and fresh sandboxes.
root=${QX_BUILD_ROOT:-build}
[[ $root = /* ]] || root="$PWD/$root"
bin="$root/linux/bin"

work=$(mktemp -d)
cleanup() {
  local d
  for d in "$work"/s*; do "$bin/qx-sandbox" manager stop "$d" >/dev/null 2>&1 || true; done
  rm -rf "$work"
}
trap cleanup EXIT

now_ns() { date +%s%N; }

# A fresh sandbox with its manager running; sets the environment for it.
fresh_sandbox() {
  local dir=$1
  while IFS='=' read -r name value; do export "$name=$value"; done < <("$bin/qx-sandbox" create "$dir" --computer-name BENCH01)
  "$bin/qx-sandbox" manager start "$dir" >/dev/null
}
