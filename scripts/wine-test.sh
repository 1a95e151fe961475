#!/usr/bin/env bash
# Runs one test's command (wine with a test program, or a script that runs
# Windows programs) in the Wine environment CTest gave the test: when
# scripts/test.sh runs the tests side by side, CTest hands every test a slot of
# its "wine" resource (CTEST_RESOURCE_GROUP_0_WINE="id:<slot>,slots:1"), and
# <slots folder>/<slot>.env (wine_slots_start in scripts/wine-env.sh) names that
# slot's prefix and display. Without a slot the command runs in the caller's
# environment (scripts/wine-env.sh sourced), as in a run of one test at a time.
#   scripts/wine-test.sh <command> [arguments...]
# A command that fails is named here with its exit code, its time and the
# state of its Wine environment: Wine can end before the program starts
# without a word of its own (when it finds no wineserver and cannot start
# one), and the test's output would then be empty. The command is a child of
# this script, not exec'ed: CTest ends the whole tree at a time limit.
set -euo pipefail
slot=""
if [ -n "${CTEST_RESOURCE_GROUP_0_WINE:-}" ] && [ -n "${WINE_TEST_SLOTS:-}" ]; then
  slot=${CTEST_RESOURCE_GROUP_0_WINE#id:}
  slot=${slot%%,*}
  if [ ! -f "$WINE_TEST_SLOTS/$slot.env" ]; then
    echo "wine-test: Wine environment $slot has no $WINE_TEST_SLOTS/$slot.env (was wine_slots_start run?)" >&2
    exit 1
  fi
  # shellcheck source=/dev/null
  source "$WINE_TEST_SLOTS/$slot.env"
fi

# The socket of the prefix's wineserver: a folder named in <prefix>/wineserver
# (Debian's Wine) or /tmp/.wine-<uid>, then server-<device>-<inode of the prefix>.
server_socket() {
  local prefix=${WINEPREFIX:-$HOME/.wine} base id
  id=$(stat -c '%D %i' "$prefix" 2>/dev/null) || { echo "(no prefix $prefix)"; return; }
  if [ -f "$prefix/wineserver" ]; then
    base="/tmp/$(cat "$prefix/wineserver")"
  else
    base="/tmp/.wine-$(id -u)"
  fi
  # shellcheck disable=SC2086
  printf '%s/server-%s-%x/socket' "$base" ${id%% *} "${id##* }"
}

start=$(date +%s%N)
set +e
"$@"
code=$?
set -e
if [ "$code" -ne 0 ]; then
  ms=$((($(date +%s%N) - start) / 1000000))
  socket=$(server_socket)
  if [ -S "$socket" ]; then state="its wineserver's socket is there"; else state="no wineserver socket at $socket"; fi
  echo "wine-test: '$*' ended with exit code $code after $ms ms in" \
       "${slot:+Wine environment $slot, }WINEPREFIX=${WINEPREFIX:-} DISPLAY=${DISPLAY:-}; $state" >&2
fi
exit "$code"
