#!/usr/bin/env bash
# The Windows programs on a console under Wine: a pseudo-terminal from
# `script` makes Wine give the program console handles, so its lines go
# through the wide console output. German text and an "Ω" must reach the
# terminal byte for byte (UTF-8), on standard output and standard error.
# Usage: console_texts.sh BIN_DIR. Skipped (77) without `script` or Wine.
set -euo pipefail

bin_dir=$1
command -v script >/dev/null && command -v wine >/dev/null || exit 77
# shellcheck source=scripts/wine-env
source "$(dirname "$0")/../../scripts/wine-env"
# Wine writes a console's text in the terminal's character set.
export LC_CTYPE=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

on_console() {
  script -qec "$1" /dev/null | tr -d '\r'
}

expect() {
  local shown=$1 wanted=$2
  if [[ $shown != *"$wanted"* ]]; then
    echo "missing on the console: $wanted"
    printf '%s\n' "$shown" | od -c | head -20 || true
    failed=1
  fi
}

# Standard output: the usage listing names the program, here with an Omega.
# The copy takes the product's libraries along: Windows loads them from the
# program's own folder first.
cp "$bin_dir/znweb_unconfig.exe" "$work/znweb_unconfig Ω.exe"
cp "$bin_dir"/{nlcat32,ptlnote,mbfmt1,rkadminapi}.dll "$work/"
expect "$(on_console "wine '$work/znweb_unconfig Ω.exe' -?")" "Usage:  znweb_unconfig Ω   options"

# Standard error: a German message that repeats an option word with an Omega.
expect "$(LANG=de_DE.UTF-8 on_console "wine '$bin_dir/znweb_unconfig.exe' -q -Ω")" \
  "Ω ist keine gültige Option und kein gültiger Optionswert."

exit "$failed"
