#!/usr/bin/env bash
# Configures and builds the programs (cross build) and, as a step of the same
# build, the simulators (native build, into <build-folder>/sim).
#   scripts/build.sh [build-folder] [Release|Debug] [target...]
# With targets, only those (and what they need) are built; without, everything:
# the programs, the simulators, every test program and benchmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
type=${2:-Release}
shift $(( $# < 2 ? $# : 2 ))
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# A new build folder is made for Ninja when it is there: its check that
# nothing is to be made takes about a second, make's half a minute (make
# starts cmake for every target). A folder made earlier keeps its generator.
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
# CMAKE_EXTRA_ARGS: more configure arguments, e.g. -DQUOVEX_WARNINGS_AS_ERRORS=ON.
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE="$type" ${CMAKE_EXTRA_ARGS:-} >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j"$jobs" --target "$@"
else
  cmake --build "$build" -j"$jobs"
fi
