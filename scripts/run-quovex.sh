#!/usr/bin/env bash
# The terminal half of the run: starts the information simulator on free
# loopback ports and the quote terminal Quovex.exe from a copy of its program
# folder (<build>/quovex-run) set for an automatic login, and ends both.
#   scripts/run-quovex.sh [build-folder]
# RUN_SECONDS: how long the terminal is shown before the script closes it
# (default: 20 without a display of the user's, 0 = until the user closes it).
# Without a display of the user's a picture of the window is written to
# <build>/quovex-run/quovex.png once prices have moved.
# Uses the Wine environment of the caller when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
run="$build/quovex-run"

if [ -z "${WINEPREFIX:-}" ]; then
  # shellcheck source=wine-env.sh
  source "$root/scripts/wine-env.sh" "$build"
  trap wine_env_stop EXIT
fi
if [ -z "${RUN_SECONDS:-}" ]; then
  if [ -n "${_wine_started_xvfb:-}" ] || [ -z "${DISPLAY:-}" ]; then RUN_SECONDS=20; else RUN_SECONDS=0; fi
fi

for program in "$build/sim/InfoSim" "$build/Quovex/Quovex.exe"; do
  [ -e "$program" ] || { echo "run-quovex: $program is missing: build first (scripts/build.sh)" >&2; exit 1; }
done

# The program folder is copied over the run folder: the user's own folder
# (CFG) stays from run to run.
mkdir -p "$run"
cp -r "$build/Quovex/." "$run/"
rm -f "$run/info.port" "$run/infosim.log" "$run/quovex.bmp" "$run/quovex.png"

# The information server: prices that move, on a free pair of loopback ports.
"$build/sim/InfoSim" --port 0 --port-file "$run/info.port" --log "$run/infosim.log" --user demo: \
  --idle-timeout 600 --rate 40 --quiet &
sim_pid=$!
cleanup() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}
trap 'cleanup; [ "$(type -t wine_env_stop)" = function ] && wine_env_stop || true' EXIT
for _ in $(seq 1 100); do
  [ -s "$run/info.port" ] && break
  sleep 0.1
done
[ -s "$run/info.port" ] || { echo "run-quovex: the information simulator did not start" >&2; exit 1; }
port=$(cut -d' ' -f1 "$run/info.port")

set_key() { # file section key value
  local file=$1 section=$2 key=$3 value=$4
  [ -f "$file" ] || printf '' > "$file"
  awk -v section="[$section]" -v key="$key" -v value="$value" '
    BEGIN { ORS = "\r\n" }
    { sub(/\r$/, "") }
    /^\[/ { if (inside && !done) { print key "=" value; done = 1 } inside = ($0 == section) }
    inside && index($0, key "=") == 1 { if (!done) print key "=" value; done = 1; next }
    { print }
    END { if (!done) { if (!inside) print section; print key "=" value } }
  ' "$file" > "$file.new" && mv "$file.new" "$file"
}
ini="$run/Data/Quovex.ini"
set_key "$ini" login Server20 127.0.0.1
set_key "$ini" login UsrID20 demo
set_key "$ini" login Port "$port"
set_key "$ini" login AutoLogin 1
set_key "$ini" login LoginAVI 0
echo "run-quovex: information simulator on 127.0.0.1:$port (log $run/infosim.log)"
echo "run-quovex: starting Quovex.exe in $run (user demo)"

set +e
if [ "$RUN_SECONDS" -gt 0 ]; then
  exe=$(winepath -w "$run/Quovex.exe" 2>/dev/null)
  picture=$(winepath -w "$run/quovex.bmp" 2>/dev/null)
  (cd "$run" && wine "$build/bin/QuovexDemoDriver.exe" "$exe" "$RUN_SECONDS" "$picture")
  code=$?
else
  (cd "$run" && wine "$run/Quovex.exe")
  code=$?
fi
set -e
echo "run-quovex: Quovex.exe ended with code $code"

if [ -s "$run/quovex.bmp" ]; then
  python3 - "$run/quovex.bmp" "$run/quovex.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
offset, = struct.unpack_from('<I', data, 10)
width, height, _, bits = struct.unpack_from('<iiHH', data, 18)
stride = (width * 3 + 3) & ~3
rows = []
for y in range(abs(height)):
    source = height - 1 - y if height > 0 else y
    line = data[offset + source * stride: offset + source * stride + width * 3]
    rows.append(b'\0' + bytes(b for i in range(0, len(line), 3) for b in (line[i + 2], line[i + 1], line[i])))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, abs(height), 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
PY
  rm -f "$run/quovex.bmp"
  echo "run-quovex: picture of the window: $run/quovex.png"
fi

pushes=$(grep -c 'result=accepted' "$run/infosim.log" || true)
echo "run-quovex: push sessions the simulator saw: ${pushes:-0}"
if [ "$code" -ne 0 ] || [ "${pushes:-0}" -lt 1 ]; then
  echo "run-quovex: the terminal did not run through (code $code, push sessions ${pushes:-0})" >&2
  exit 1
fi
