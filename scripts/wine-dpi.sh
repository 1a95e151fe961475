#!/usr/bin/env bash
# Runs a command under a Wine prefix of its own whose screen has another
# resolution (dots per inch):
#   scripts/wine-dpi.sh <dpi> <command> [arguments...]
# The prefix is a copy of the current one (WINEPREFIX, as scripts/wine-env.sh
# or scripts/wine-test.sh set it; its system folder shared as hard links) with
# LogPixels set in its registry; it gets its own wineserver and its own Xvfb
# display, so nothing another test does in its prefix or on its display meets
# this run, and it is removed at the end. CANTREL_TEST_DPI tells the command
# the resolution it runs at.
set -euo pipefail
dpi=${1:?dots per inch}
shift
base=${WINEPREFIX:?no Wine prefix to copy: source scripts/wine-env.sh first}
[ -f "$base/system.reg" ] || { echo "wine-dpi: $base is no Wine prefix" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/wine-dpi-$dpi.XXXXXX")
prefix="$work/prefix"
xvfb_pid=""
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$prefix"
tar -C "$base" --exclude=./drive_c/windows/system32 --exclude=./keeper.ready -cf - . | tar -C "$prefix" -xf -
cp -al "$base/drive_c/windows/system32" "$prefix/drive_c/windows/"

fd_file="$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$fd_file" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _i in $(seq 1 100); do
  [ -s "$fd_file" ] && break
  sleep 0.1
done
[ -s "$fd_file" ] || { echo "wine-dpi: no Xvfb display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$fd_file")"
export WINEPREFIX="$prefix"

# The resolution, where the system and the X11 driver read it.
reg="$work/dpi.reg"
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n\r\n' "$dpi"
  printf '[HKEY_CURRENT_CONFIG\\Software\\Fonts]\r\n"LogPixels"=dword:%08x\r\n\r\n' "$dpi"
} >"$reg"
wineserver -p </dev/null >/dev/null 2>&1
wine regedit /s "$(winepath -w "$reg")" </dev/null >/dev/null 2>&1
# The prefix's services start now with no output of the command to hold open.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

export CANTREL_TEST_DPI="$dpi"
"$@"
