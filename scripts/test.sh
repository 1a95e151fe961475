#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test program once under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build" "${BUILD_TYPE:-Release}"

# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh" "$build" fresh
trap wine_env_stop EXIT
export QUOVEX_SIM_DIR="$build/sim"

cd "$build"
ctest --output-on-failure --timeout 1200
