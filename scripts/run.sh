#!/usr/bin/env bash
# Builds and runs the programs on this machine under Wine.
#   scripts/run.sh           both halves side by side: the quote terminal and the
#                            order-entry client, each with its simulator
#   scripts/run.sh quovex    the quote terminal alone (InfoSim and Quovex.exe)
#   scripts/run.sh cantrel   the order-entry client alone (TradeSim and Cantrel.exe)
# Each half stops what it started when its program ends.
set -euo pipefail
part=${1:-}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
# Only what the run starts: the two programs with their libraries and language
# files, the simulators and the drivers of a run without a display (the test
# command builds the test programs and benchmarks).
bash "$root/scripts/build.sh" "$build" "${BUILD_TYPE:-Release}" \
  QuovexProgram Cantrel Simulators QuovexDemoDriver CantrelDemoDriver WineDesktopKeeper

# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh" "$build"
trap wine_env_stop EXIT
# No display of the user's: the demo closes the client by itself.
if [ -n "${_wine_started_xvfb:-}" ]; then
  export RUN_SECONDS=${RUN_SECONDS:-20}
fi

# The login's local proxy relay listens on this address only (proxy.dll and the
# login library read it): never on an address other machines can reach.
export QUOVEX_LOCAL_IP=127.0.0.1

export QUOVEX_SIM_DIR="$build/sim"
case "$part" in
  quovex) bash "$root/scripts/run-quovex.sh" "$build" ;;
  cantrel) bash "$root/scripts/run-demo.sh" "$build" ;;
  "")
    # Side by side in one Wine session; the script ends when both have ended.
    bash "$root/scripts/run-quovex.sh" "$build" &
    quovex_pid=$!
    set +e
    bash "$root/scripts/run-demo.sh" "$build"
    cantrel_code=$?
    wait "$quovex_pid"
    quovex_code=$?
    set -e
    echo "run: terminal half ended with code $quovex_code, order-entry half with code $cantrel_code"
    [ "$quovex_code" -eq 0 ] && [ "$cantrel_code" -eq 0 ]
    ;;
  *) echo "run: unknown part '$part' (quovex or cantrel)" >&2; exit 2 ;;
esac
