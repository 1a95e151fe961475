#!/bin/bash
# Makes the Traditional Chinese resource scripts of the terminal's language
# libraries from the Simplified ones:
#   terminal/lang/chs/<subsystem>.rc  ->  terminal/lang/cht/<subsystem>.rc
# with OpenCC (Simplified to Traditional). The main scripts of the two
# libraries (QuovexChinese.rc, QuovexTaiWan.rc) are written by hand and left
# alone. Font lines keep their Simplified face names, which are the names the
# font substitutes know.
#   scripts/lang-convert.sh            convert every subsystem script
#   scripts/lang-convert.sh --check    only tell whether the Traditional scripts are up to date
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
chs="$root/terminal/lang/chs"
cht="$root/terminal/lang/cht"
check=0
[ "${1:-}" = "--check" ] && check=1

if ! command -v opencc >/dev/null 2>&1; then
  echo "lang-convert: opencc is missing (Debian package opencc)" >&2
  exit 2
fi

stale=0
for source in "$chs"/*.rc; do
  name=$(basename "$source")
  [ "$name" = "QuovexChinese.rc" ] && continue
  converted=$(mktemp)
  opencc -c s2t.json -i "$source" -o "$converted"
  # Line for line: the face names of FONT lines stay as they were.
  result=$(mktemp)
  {
    printf '// Made from ../chs/%s by scripts/lang-convert.sh: do not edit, convert again.\n' "$name"
    paste -d '\n' "$source" "$converted" | awk 'NR % 2 == 1 { original = $0; next }
      { if (original ~ /^[ \t]*FONT[ \t]/) print original; else print $0 }'
  } > "$result"
  rm -f "$converted"
  if [ "$check" = 1 ]; then
    if ! cmp -s "$result" "$cht/$name"; then
      echo "lang-convert: $cht/$name is not up to date" >&2
      stale=1
    fi
    rm -f "$result"
  else
    mv "$result" "$cht/$name"
    echo "lang-convert: wrote terminal/lang/cht/$name"
  fi
done
exit $stale
