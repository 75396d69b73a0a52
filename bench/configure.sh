#!/usr/bin/env bash
# A whole configuration (LDAP over SSL) in a fresh sandbox, side by side with
# the same tool command lines started directly one after another. Prints the
# two times, the peak memory of each program and `ratio R` (the
# configuration's time over the tools' own time); then how one traced
# configuration's time splits between the programs' own code, the tools, the
# administration library and the service start, and last `own R` (the own
# code's share).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sandbox.sh
source bench/sandbox.sh
rounds="${BENCH_ROUNDS:-5}"

# Replays every logged tool run of a sandbox from a copy of its logs (each
# argument list ends with "--"; the tools log again as they run).
replay_tools() {
  local dir=$1 logs=$2 tool args line
  for tool in tlsprobe.exe rkconf.exe tlsbind.exe LedraInit.exe; do
    local path="$dir/runtime/sbin/$tool"
    [ "$tool" = tlsbind.exe ] && path="$dir/runtime/bin/$tool"
    [ -f "$logs/$tool.log" ] || continue
    args=()
    while IFS= read -r line; do
      if [ "$line" = "--" ]; then
        "$path" "${args[@]}" >/dev/null 2>&1 || true
        args=()
      else
        args+=("$line")
      fi
    done < "$logs/$tool.log"
  done
}

config_ns=0 tools_ns=0 peak_config=0 peak_unconfig=0
for ((i = 0; i < rounds; i++)); do
  dir="$work/s$i"
  fresh_sandbox "$dir"
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  printf '%s\n' "$password" | "$bin/qx-sandbox" admin-password "$dir" >/dev/null
  keypw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')

  start=$(now_ns)
  /usr/bin/time -f '%M' -o "$work/rss" "$bin/znweb_config" -m "$password" -Z yes -K "$dir/ldap.kdb" -N cert -W "$keypw" -q >/dev/null 2>"$work/err" || {
    cat "$work/err" >&2; echo "configuration failed" >&2; exit 1; }
  config_ns=$((config_ns + $(now_ns) - start))
  rss=$(tail -n 1 "$work/rss"); ((rss > peak_config)) && peak_config=$rss

  # The tools' own share: the same command lines, started directly.
  cp -r "$dir/logs" "$work/logs$i"
  start=$(now_ns)
  replay_tools "$dir" "$work/logs$i"
  tools_ns=$((tools_ns + $(now_ns) - start))

  /usr/bin/time -f '%M' -o "$work/rss" "$bin/znweb_unconfig" -deconfig -m "$password" -q >/dev/null 2>&1 || true
  rss=$(tail -n 1 "$work/rss"); ((rss > peak_unconfig)) && peak_unconfig=$rss
  "$bin/qx-sandbox" manager stop "$dir" >/dev/null
done

printf 'configuration (znweb_config, %d runs):  %d ms per run\n' "$rounds" $((config_ns / rounds / 1000000))
printf 'the same tools started directly:        %d ms per run\n' $((tools_ns / rounds / 1000000))
printf 'peak memory znweb_config:   %d KB\n' "$peak_config"
printf 'peak memory znweb_unconfig: %d KB\n' "$peak_unconfig"
awk -v a="$config_ns" -v b="$tools_ns" 'BEGIN { printf "ratio %.2f\n", a / b }'

# Where the time goes: one more configuration, traced with every process it
# starts, split between the programs' own code, the tools, the
# administration library and the service start (last line "own R").
dir="$work/s-traced"
fresh_sandbox "$dir"
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
printf '%s\n' "$password" | "$bin/qx-sandbox" admin-password "$dir" >/dev/null
keypw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
# Only the calls the split reads are stopped for (process events, the
# manager's connections, opening and renaming files): every other call runs
# at full speed, so that the tracing does not weigh on the programs' own code
# in proportion to its system calls.
strace -f -tt -T -q --seccomp-bpf -e trace=%process,connect,close,openat,rename,renameat,renameat2,unlink,unlinkat \
  -o "$work/trace" "$bin/znweb_config" -m "$password" -Z yes -K "$dir/ldap.kdb" -N cert -W "$keypw" -q \
  >/dev/null 2>"$work/err" &
tracer=$!
trap 'kill "$tracer" 2>/dev/null || true; cleanup' EXIT
# strace ends with the last process it follows, and the service it started
# goes on running: wait for the program's end in the trace, then stop the
# service.
program=""
for ((look = 0; look < 1200; look++)); do
  [ -n "$program" ] || program=$(head -n 1 "$work/trace" 2>/dev/null | cut -d' ' -f1 || true)
  [ -n "$program" ] && grep -q "^$program .*+++ exited with" "$work/trace" && break
  sleep 0.1
done
"$bin/znweb_unconfig" -deconfig -m "$password" -q >/dev/null 2>&1 || true
wait "$tracer" || true
grep -q "^$program .*+++ exited with 0 +++" "$work/trace" || {
  cat "$work/err" >&2; echo "traced configuration failed" >&2; exit 1; }
read -r _ port < "$dir/manager/port"
python3 bench/configure_split.py "$work/trace" "$port"
