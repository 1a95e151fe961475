#!/usr/bin/env bash
# The amalgamation script without a fetch: a cache folder holding the three
# files and the stamp is printed as it is; one without the stamp counts as
# missing, and then the script goes to fetch (here a stand-in fetch script
# that records the call and fails, so nothing is downloaded or built).
#   amalgamation-script-test.sh <scripts/make-sqlite-amalgamation.sh>
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A copy of the script beside a stand-in fetch script.
mkdir -p "$work/scripts"
cp "$script" "$work/scripts/make-sqlite-amalgamation.sh"
cat > "$work/scripts/fetch-debian-source.sh" <<'FETCH'
#!/usr/bin/env bash
echo "$@" >> "$(dirname "$0")/fetch-calls"
exit 3
FETCH

# Complete: printed, nothing fetched or built.
cache="$work/cache"
mkdir -p "$cache/sqlite3-3.40.1"
for f in sqlite3.c sqlite3.h sqlite3ext.h; do echo "/* $f */" > "$cache/sqlite3-3.40.1/$f"; done
touch "$cache/sqlite3-3.40.1/.complete"
out=$(PATH=/usr/bin:/bin bash "$work/scripts/make-sqlite-amalgamation.sh" "$cache") || fail "complete cache refused"
[ "$out" = "$cache/sqlite3-3.40.1" ] || fail "printed '$out'"
[ ! -e "$work/scripts/fetch-calls" ] || fail "fetched with a complete cache"
[ ! -e "$cache/work" ] || fail "built with a complete cache"

# Without the stamp: missing, so the script fetches (and fails with the stand-in).
rm "$cache/sqlite3-3.40.1/.complete"
if out=$(bash "$work/scripts/make-sqlite-amalgamation.sh" "$cache" 2>/dev/null); then
  fail "a folder without its stamp was taken: '$out'"
fi
grep -q "^sqlite3 " "$work/scripts/fetch-calls" || fail "no fetch for a folder without its stamp"

# A stamp without the three files counts as missing too.
rm -f "$work/scripts/fetch-calls"
touch "$cache/sqlite3-3.40.1/.complete"
rm "$cache/sqlite3-3.40.1/sqlite3.c"
bash "$work/scripts/make-sqlite-amalgamation.sh" "$cache" >/dev/null 2>&1 && fail "an incomplete folder was taken"
[ -e "$work/scripts/fetch-calls" ] || fail "no fetch for an incomplete folder"
echo "PASS"
