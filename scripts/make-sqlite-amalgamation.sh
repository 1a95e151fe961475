#!/usr/bin/env bash
# Makes SQLite's one-file amalgamation (sqlite3.c, sqlite3.h, sqlite3ext.h)
# from Debian's sqlite3 source package, which ships the full source tree
# without it, and keeps it in a cache folder outside the build folder so a
# fresh build folder does not repeat the work.
#   scripts/make-sqlite-amalgamation.sh <cache-folder>
# Prints the folder holding the three files. A stamp file, written last,
# marks that folder complete; when it is there nothing else is done.
# Needs tclsh (Debian tcl): the tree's own "make sqlite3.c" runs Tcl scripts.
set -euo pipefail
cache=$1
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
stamp_name=.complete

complete_folder() {
  local folder
  for folder in "$cache"/sqlite3-*; do
    if [ -d "$folder" ] && [ -f "$folder/$stamp_name" ] && [ -f "$folder/sqlite3.c" ] \
       && [ -f "$folder/sqlite3.h" ] && [ -f "$folder/sqlite3ext.h" ]; then
      echo "$folder"
      return 0
    fi
  done
  return 1
}

if found=$(complete_folder); then
  echo "$found"
  exit 0
fi

if ! command -v tclsh >/dev/null 2>&1; then
  echo "make-sqlite-amalgamation: tclsh is missing (Debian package tcl; scripts/setup.sh installs it)" >&2
  exit 1
fi
# The amalgamation is made by programs built and run on this machine, so the
# step uses the machine's own compiler whatever the caller's environment holds:
# CMake hands the cross compiler to its child processes as CC, and a Windows
# program cannot be run here (no binfmt registration of Wine is assumed).
host_cc=${QUOVEX_HOST_CC:-}
if [ -z "$host_cc" ]; then
  for candidate in /usr/bin/gcc /usr/bin/cc gcc cc; do
    if command -v "$candidate" >/dev/null 2>&1; then
      host_cc=$(command -v "$candidate")
      break
    fi
  done
fi
if [ -z "$host_cc" ]; then
  echo "make-sqlite-amalgamation: the machine's own C compiler is missing (Debian package gcc; scripts/setup.sh installs it)" >&2
  exit 1
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$cache/work"
rm -rf "$work"
mkdir -p "$work"
source_tree=$(bash "$here/fetch-debian-source.sh" sqlite3 "$work/source")
# The Debian version without its revision: 3.40.1-2+deb12u2 -> 3.40.1.
version=$(basename "$source_tree")
version=${version#sqlite3-}

build="$work/build"
mkdir -p "$build"
(
  cd "$build"
  unset CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS LIBS CPP
  export CC="$host_cc"
  "$source_tree/configure" --build="$("$host_cc" -dumpmachine)" --host="$("$host_cc" -dumpmachine)" \
      --disable-tcl CC="$host_cc" >&2
  make -j"$(nproc)" CC="$host_cc" sqlite3.c >&2
)

target="$cache/sqlite3-$version"
rm -rf "$target"
mkdir -p "$target"
cp "$build/sqlite3.c" "$build/sqlite3.h" "$build/sqlite3ext.h" "$target/"
rm -rf "$work"
touch "$target/$stamp_name"
echo "$target"
