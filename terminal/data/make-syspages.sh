#!/usr/bin/env bash
# Makes the program folder's system pages: for every name of SysPageNames.txt
# (UTF-8) the page of that name from the page folder when it has one (a page
# made by MakeQuotePages, UTF-8 file name), else a copy of the empty page,
# under its GBK file name, the form the terminal's file names take on disk
# here (the locale is zh_CN.GBK).
#   make-syspages.sh <SysPageNames.txt> <EmptyPage.pag> <folder> [<page folder>]
set -euo pipefail
# Lines are read as bytes: in a GBK locale the last byte of a UTF-8 name can
# pass for a lead byte and take the line's end with it.
export LC_ALL=C
names=$1 page=$2 folder=$3 pages=${4:-}
mkdir -p "$folder"
while IFS= read -r name || [ -n "$name" ]; do
  [ -n "$name" ] || continue
  gbk=$(printf '%s' "$name" | iconv -f UTF-8 -t GBK)
  if [ -n "$pages" ] && [ -f "$pages/$name.pag" ]; then
    cp "$pages/$name.pag" "$folder/$gbk.pag"
  else
    cp "$page" "$folder/$gbk.pag"
  fi
done < "$names"
