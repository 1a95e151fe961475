#!/usr/bin/env bash
# Configures and builds the programs (cross build) and, as a step of the same
# build, the simulators (native build, into <build-folder>/sim).
#   scripts/build.sh [build-folder] [Release|Debug]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
type=${2:-Release}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$build" -j"$jobs"
