#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test program under Wine,
# side by side: TEST_JOBS tests at a time (default: one more than the number of
# processors, so that a test waiting for a program's timer leaves no processor
# idle), each in a Wine environment of its own (scripts/wine-env.sh,
# wine_slots_start).
# Arguments go to ctest (e.g. -R ShellTest).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# An absolute path: the tests run from other folders.
build=$(realpath -m "${BUILD_DIR:-$root/build}")
jobs=${TEST_JOBS:-$(( $(nproc 2>/dev/null || echo 2) + 1 ))}

bash "$root/scripts/setup.sh"
# Warnings in our own code stop the build here.
CMAKE_EXTRA_ARGS="-DQUOVEX_WARNINGS_AS_ERRORS=ON ${CMAKE_EXTRA_ARGS:-}" \
  bash "$root/scripts/build.sh" "$build" "${BUILD_TYPE:-Release}"

# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh" "$build" fresh
trap wine_env_stop EXIT
export QUOVEX_SIM_DIR="$build/sim"
wine_slots_start "$jobs"

cd "$build"
ctest --output-on-failure --timeout 1200 -j "$jobs" --resource-spec-file "$WINE_TEST_SLOTS/resources.json" "$@"
