#!/usr/bin/env bash
# The demo run of a built tree: starts the trading simulator on a loopback
# port and the order-entry client Cantrel.exe configured against it (its own
# folder <build>/demo with a Cantrel.ini), and ends both.
#   scripts/run-demo.sh [build-folder]
# RUN_SECONDS: how long the client may run before the script closes it
# (default: 20 without a display of the user's, 0 = until it is closed).
# Uses the Wine environment of the caller when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
demo="$build/demo"

if [ -z "${WINEPREFIX:-}" ]; then
  # shellcheck source=wine-env.sh
  source "$root/scripts/wine-env.sh" "$build"
  trap wine_env_stop EXIT
fi
if [ -z "${RUN_SECONDS:-}" ]; then
  if [ -n "${_wine_started_xvfb:-}" ] || [ -z "${DISPLAY:-}" ]; then RUN_SECONDS=20; else RUN_SECONDS=0; fi
fi

for program in "$build/sim/TradeSim" "$build/bin/Cantrel.exe"; do
  [ -e "$program" ] || { echo "run-demo: $program is missing: build first (scripts/build.sh)" >&2; exit 1; }
done

# The run folder stays from run to run: the user's settings (the user name
# remembered, window position, columns) are kept; only the server is set.
mkdir -p "$demo"
rm -f "$demo/trade.port" "$demo/tradesim.log" "$demo/tradesim.before-restart.log" "$demo/restart.request" \
  "$demo/restart.done"

# The trading server: a generated account, on a free loopback port. Its
# statements come as the zip archives the client unpacks, and the account may
# use the reserved withdrawals ('Y') besides trading, batch groups and transfers.
start_sim() { # port (0: any free one)
  "$build/sim/TradeSim" --account --port "$1" --port-file "$demo/trade.port" --log "$demo/tradesim.log" \
    --connections 1000 --idle-timeout 600 --settle-format zip --rights ABCQY --batch-group 800001,800002 &
  sim_pid=$!
}
start_sim 0
cleanup() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}
trap 'cleanup; [ "$(type -t wine_env_stop)" = function ] && wine_env_stop || true' EXIT
for _ in $(seq 1 100); do
  [ -s "$demo/trade.port" ] && break
  sleep 0.1
done
[ -s "$demo/trade.port" ] || { echo "run-demo: the trading simulator did not start" >&2; exit 1; }
port=$(cat "$demo/trade.port")

# The client's settings: one site whose first server is the simulator; the
# other keys of an existing file are kept.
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
ini="$demo/Cantrel.ini"
set_key "$ini" Config "Client Mode" 0
set_key "$ini" Config SingleApp 1
# The position and fund pages ask the server whenever they are shown; the
# order page lists dealt orders too (the demo's order is dealt at once).
set_key "$ini" Config AutoFlushPosition 1
set_key "$ini" Config AutoFlushFund 1
set_key "$ini" Config OrderDealed 1
set_key "$ini" Login ServerSelect 1
set_key "$ini" Login ServerCount 1
set_key "$ini" ServerGroup1 ServerName demo
set_key "$ini" ServerGroup1 UseServer1 1
set_key "$ini" ServerGroup1 Server1IP 127.0.0.1
set_key "$ini" ServerGroup1 Server1Port "$port"
echo "run-demo: trading simulator on 127.0.0.1:$port (log $demo/tradesim.log)"
echo "run-demo: starting Cantrel.exe in $demo (account 80001234, password 888888)"

driven=""
if [ "$RUN_SECONDS" -gt 0 ] && [ -e "$build/bin/CantrelDemoDriver.exe" ]; then
  # Nobody at the screen: the driver types the account into the login
  # dialog, answers the boxes and closes the client after RUN_SECONDS.
  driven=1
  (cd "$demo" && exec wine "$build/bin/CantrelDemoDriver.exe" "$build/bin/Cantrel.exe" "$RUN_SECONDS" 80001234 888888) &
else
  (cd "$demo" && exec wine "$build/bin/Cantrel.exe") &
fi
client_pid=$!
waited=0
# The driver closes the client itself; the script only steps in when it hangs.
[ -n "$driven" ] && RUN_SECONDS=$((RUN_SECONDS + 30))
[ -n "$driven" ] && RUN_SECONDS=$((RUN_SECONDS + 120))
while kill -0 "$client_pid" 2>/dev/null; do
  if [ -f "$demo/restart.request" ]; then
    # The driver's restart of the trading server, on the same port.
    rm -f "$demo/restart.request"
    echo "run-demo: restarting the trading simulator"
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    mv -f "$demo/tradesim.log" "$demo/tradesim.before-restart.log"
    rm -f "$demo/trade.port"
    start_sim "$port"
    for _ in $(seq 1 100); do
      [ -s "$demo/trade.port" ] && break
      sleep 0.1
    done
    touch "$demo/restart.done"
  fi
  if [ "$RUN_SECONDS" -gt 0 ] && [ "$waited" -ge $((RUN_SECONDS * 10)) ]; then
    echo "run-demo: closing Cantrel.exe after $RUN_SECONDS s"
    (cd "$demo" && wine taskkill /im Cantrel.exe >/dev/null 2>&1) || true
    for _ in $(seq 1 50); do
      kill -0 "$client_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$client_pid" 2>/dev/null || true
    break
  fi
  sleep 0.1
  waited=$((waited + 1))
done
set +e
wait "$client_pid"
code=$?
set -e
echo "run-demo: Cantrel.exe ended with code $code"

# The client ran: it started its daily log in its folder.
if ! ls "$demo"/Log/Cantrel*.Log >/dev/null 2>&1; then
  echo "run-demo: Cantrel.exe wrote no daily log in $demo/Log" >&2
  exit 1
fi
echo "run-demo: the client's daily log: $(ls "$demo"/Log/Cantrel*.Log)"
logins=$(cat "$demo"/tradesim*.log | grep -c '^LOGIN ' || true)
echo "run-demo: logins the simulator saw: $logins"
if [ -n "$driven" ] && [ "${logins:-0}" -lt 1 ]; then
  echo "run-demo: the driven client did not log in" >&2
  exit 1
fi
if [ -n "$driven" ] && [ "$code" -ne 0 ]; then
  echo "run-demo: the driver's walk through the client failed (code $code)" >&2
  exit 1
fi
