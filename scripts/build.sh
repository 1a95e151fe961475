#!/usr/bin/env bash
# Configures and builds the programs (cross build) and the simulators (native build).
#   scripts/build.sh [build-folder] [Release|Debug]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
type=${2:-Release}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$build" -j"$jobs"

if [ -f "$root/sim/CMakeLists.txt" ]; then
  cmake -S "$root/sim" -B "$build/sim" -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build "$build/sim" -j"$jobs"
fi
