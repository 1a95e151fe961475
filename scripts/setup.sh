#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the programs;
# does nothing when everything is present.
set -euo pipefail

packages=(
  cmake ninja-build ccache gcc g++ make pkg-config
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev libminizip-dev
  wine wine64 xvfb xauth x11-utils fonts-wqy-microhei
  fonts-wine
  googletest locales opencc libssl-dev libgnutls30
  dpkg-dev clang-format tcl libsqlite3-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes the ANSI code page from the locale: the programs run with GBK (936).
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.gbk$'; then
  echo "setup: generating the zh_CN.GBK locale"
  as_root localedef -i zh_CN -f GBK zh_CN.GBK
fi
exit 0
