#!/usr/bin/env bash
# Builds and runs the programs on this machine under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build" "${BUILD_TYPE:-Release}"

# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh" "$build"
trap wine_env_stop EXIT

# The login's local proxy relay listens on this address only (proxy.dll and the
# login library read it): never on an address other machines can reach.
export QUOVEX_LOCAL_IP=127.0.0.1

cd "$build/bin"
wine SmokeWindow.exe "$@"
echo "run: the window program ended with code $?"
