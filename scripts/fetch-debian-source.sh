#!/usr/bin/env bash
# Fetches and unpacks a Debian source package into a folder with apt-get
# source through a private source list and private apt state, so that the
# machine's apt configuration stays as it is.
#   scripts/fetch-debian-source.sh <package> <folder>
# Prints the unpacked source folder; does nothing when it is there already.
set -euo pipefail
package=$1
dest=$2
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
found=$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | head -n 1)
if [ -n "$found" ] && [ -f "$found/.fetched" ]; then
  echo "$found"
  exit 0
fi

state="$dest/.apt"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/etc/sources.list.d" "$state/etc/preferences.d"
suite=$( (. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}") 2>/dev/null || echo bookworm)
cat > "$state/etc/sources.list" <<LIST
deb-src http://deb.debian.org/debian ${suite} main
LIST
options=(
  -o "Dir::Etc::SourceList=$state/etc/sources.list"
  -o "Dir::Etc::SourceParts=$state/etc/sources.list.d"
  -o "Dir::Etc::PreferencesParts=$state/etc/preferences.d"
  -o "Dir::State::Lists=$state/lists"
  -o "Dir::Cache=$state/cache"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
)
apt-get "${options[@]}" -q update >&2
(cd "$dest" && apt-get "${options[@]}" -q source "$package" >&2)
found=$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | head -n 1)
if [ -z "$found" ]; then
  echo "fetch-debian-source: no source folder of $package in $dest" >&2
  exit 1
fi
touch "$found/.fetched"
echo "$found"
