#!/usr/bin/env bash
# Runs every benchmark of a build (or those named) one after another in the
# Wine environment of the build, with the simulators' folder for those that
# start one, and ends with a line per benchmark: its exit code and "failed"
# when it could not take a figure. Exits non-zero when any failed.
#   scripts/bench.sh [build-folder] [bench_name...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift $(( $# > 0 ? 1 : 0 ))
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for program in "$build"/bin/bench_*.exe; do
    [ -e "$program" ] && names+=("$(basename "$program" .exe)")
  done
fi
[ ${#names[@]} -gt 0 ] || { echo "bench: no benchmark in $build/bin (build first: scripts/build.sh)" >&2; exit 2; }

# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh" "$build"
trap wine_env_stop EXIT
export QUOVEX_SIM_DIR="$build/sim"
cd "$build/bin" || exit 2

summary=()
failures=0
for name in "${names[@]}"; do
  echo "== $name (load $(cut -d' ' -f1-3 /proc/loadavg))"
  wine "./$name.exe"
  code=$?
  if [ "$code" -eq 0 ]; then
    summary+=("$name: 0")
  else
    summary+=("$name: $code failed")
    failures=$((failures + 1))
  fi
done
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "bench: ${#names[@]} run, $failures failed"
[ "$failures" -eq 0 ]
