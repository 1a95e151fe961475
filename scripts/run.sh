#!/usr/bin/env bash
# Builds and runs the programs on this machine under Wine.
#   scripts/run.sh           the window program, then the order-entry client
#   scripts/run.sh cantrel   the order-entry client alone (simulator and Cantrel.exe)
set -euo pipefail
part=${1:-}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build" "${BUILD_TYPE:-Release}"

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

if [ "$part" != cantrel ]; then
  (cd "$build/bin" && wine SmokeWindow.exe "$@")
  echo "run: the window program ended with code $?"
fi

# The trading simulator and the order-entry client configured against it.
export QUOVEX_SIM_DIR="$build/sim"
bash "$root/scripts/run-demo.sh" "$build"
