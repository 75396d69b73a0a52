#!/usr/bin/env bash
# A whole configuration (LDAP over SSL) and its removal on an emulated
# machine whose registry hive holds 100,000 more keys (a real machine's
# SOFTWARE hive holds that many), against the same on a bare hive. Prints
# both times and last `ratio R` (the large hive's time over the bare one's).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sandbox.sh
source bench/sandbox.sh
extra_keys="${BENCH_KEYS:-100000}"

# Appends `count` keys of two values each, in the form the hive keeps.
pad_hive() {
  local hive=$1 count=$2
  awk -v n="$count" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Padding\\Vendor%d\\Product%d]\n\"Version\"=\"1.%d\"\n\"Flags\"=dword:%08x\n", i % 100, i, i, i
  }' >>"$hive"
}

# Configures and unconfigures a fresh sandbox with `count` extra keys; prints
# the nanoseconds each run took.
timed_round() {
  local dir=$1 count=$2 start middle end
  fresh_sandbox "$dir"
  printf 'Bench-Password1\n' | "$bin/qx-sandbox" admin-password "$dir"
  pad_hive "$QX_SYSTEM_ROOT/registry.reg" "$count"
  start=$(now_ns)
  "$bin/znweb_config" -m Bench-Password1 -Z yes -K "$dir/runtime/etc/ldapkey.kdb" -N ldapcert -W Bench-Keyfile1 -q >/dev/null
  middle=$(now_ns)
  "$bin/znweb_unconfig" -deconfig -m Bench-Password1 -q >/dev/null
  end=$(now_ns)
  "$bin/qx-sandbox" manager stop "$dir" >/dev/null
  echo "$((middle - start)) $((end - middle))"
}

read -r bare_config bare_unconfig < <(timed_round "$work/s0" 0)
read -r large_config large_unconfig < <(timed_round "$work/s1" "$extra_keys")
ms() { echo $(($1 / 1000000)); }
printf '%-28s %12s %14s\n' "" znweb_config znweb_unconfig
printf '%-28s %9d ms %11d ms\n' "bare hive" "$(ms "$bare_config")" "$(ms "$bare_unconfig")"
printf '%-28s %9d ms %11d ms\n' "$extra_keys more keys" "$(ms "$large_config")" "$(ms "$large_unconfig")"
awk -v a="$((large_config + large_unconfig))" -v b="$((bare_config + bare_unconfig))" 'BEGIN { printf "ratio %.2f\n", a / b }'
