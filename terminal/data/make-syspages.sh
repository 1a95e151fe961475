#!/usr/bin/env bash
# Makes the program folder's system pages: one copy of the empty page for
# every name of SysPageNames.txt (UTF-8), under its GBK file name, the form
# the terminal's file names take on disk here (the locale is zh_CN.GBK).
#   make-syspages.sh <SysPageNames.txt> <EmptyPage.pag> <folder>
set -euo pipefail
# Lines are read as bytes: in a GBK locale the last byte of a UTF-8 name can
# pass for a lead byte and take the line's end with it.
export LC_ALL=C
names=$1 page=$2 folder=$3
mkdir -p "$folder"
while IFS= read -r name || [ -n "$name" ]; do
  [ -n "$name" ] || continue
  gbk=$(printf '%s' "$name" | iconv -f UTF-8 -t GBK)
  cp "$page" "$folder/$gbk.pag"
done < "$names"
