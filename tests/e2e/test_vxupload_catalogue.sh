#!/usr/bin/env bash
# vxupload against a logger played by a script: catalogue names that try to
# leave the target directory or hold control characters are refused and
# nothing is written outside it; an existing file is kept without --force
# and replaced with it; a file shorter than its catalogue size never appears
# under its name.
#
#   bash tests/e2e/test_vxupload_catalogue.sh DIR   (DIR holds vxupload)
set -u
bindir=${1:?usage: test_vxupload_catalogue.sh DIR-WITH-THE-PROGRAMS}
bindir=$(cd "$bindir" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
command -v python3 >/dev/null 2>&1 || e2e_missing python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; ls -la "$work" "$work/in/out" 2>/dev/null; exit 1; }
mkdir -p "$work/in/out"
run() {  # catalogue, then vxupload's arguments after the device
  local catalogue=$1
  shift
  python3 "$here/fake_logger.py" "$catalogue" -- "$bindir/vxupload" --dir "$work/in/out" {} "$@" \
    >"$work/out.txt" 2>"$work/err.txt"
}

# 1. Hostile names.
catalogue='[["../EVIL.R57 ", 4, "evil"], ["A/B.R57     ", 3, "abc"], ["\u0001X.R57      ", 2, "xx"],
       ["..          ", 1, "d"], ["GOOD.R57    ", 5, "good!"]]'
run "$catalogue" --all
rc=$?
[ "$rc" = 6 ] || fail "hostile names: exit $rc, wanted 6: $(cat "$work/err.txt")"
[ "$(cat "$work/in/out/GOOD.R57")" = "good!" ] || fail "the good file is missing"
[ "$(ls -A "$work/in/out")" = "GOOD.R57" ] || fail "more than the good file: $(ls -A "$work/in/out")"
[ "$(ls -A "$work/in")" = "out" ] || fail "something was written outside the target directory"
[ -e "$work/EVIL.R57" ] && fail "EVIL.R57 escaped"
grep -q 'not fetched: the name holds "\.\."' "$work/err.txt" || fail "no word on the .. name"
grep -q "not fetched: the name holds a path separator" "$work/err.txt" || fail "no word on the /"
grep -q "control character" "$work/err.txt" || fail "no word on the control character"

# 2. An existing file: kept without --force, replaced with it.
catalogue='[["GOOD.R57    ", 5, "new!!"]]'
run "$catalogue" GOOD.R57
rc=$?
[ "$rc" = 5 ] || fail "overwrite: exit $rc, wanted 5"
[ "$(cat "$work/in/out/GOOD.R57")" = "good!" ] || fail "the existing file was changed"
run "$catalogue" --force 1
rc=$?
[ "$rc" = 0 ] || fail "--force: exit $rc: $(cat "$work/err.txt")"
[ "$(cat "$work/in/out/GOOD.R57")" = "new!!" ] || fail "--force did not replace the file"

# 3. A short file and a number not in the catalogue.
catalogue='[["SHORT.R57   ", 100, "only forty bytes of the hundred promised"]]'
run "$catalogue" SHORT.R57
rc=$?
[ "$rc" = 4 ] || fail "short file: exit $rc, wanted 4"
grep -q "stopped after 40 of 100 bytes" "$work/err.txt" || fail "no word on the short file"
[ -e "$work/in/out/SHORT.R57" ] && fail "a short file under the real name"
[ "$(ls -A "$work/in/out")" = "GOOD.R57" ] || fail "a temporary file was left: $(ls -A "$work/in/out")"
run "$catalogue" 7
rc=$?
[ "$rc" = 2 ] || fail "a number not in the catalogue: exit $rc, wanted 2"
# 4. Two names that differ only in case: the name as written is fetched; one
# that matches both only without regard to case is refused.
rm -f "$work/in/out/"*
catalogue='[["A.R57       ", 4, "UPPR"], ["a.r57       ", 3, "low"]]'
run "$catalogue" a.r57
rc=$?
[ "$rc" = 0 ] || fail "a.r57: exit $rc: $(cat "$work/err.txt")"
[ "$(ls -A "$work/in/out")" = "a.r57" ] || fail "a.r57 fetched as: $(ls -A "$work/in/out")"
[ "$(cat "$work/in/out/a.r57")" = "low" ] || fail "a.r57 holds another file's bytes"
run "$catalogue" A.r57
rc=$?
[ "$rc" = 2 ] || fail "A.r57: exit $rc, wanted 2"
grep -q "names more than one file" "$work/err.txt" || fail "no word on the ambiguous name"
[ "$(ls -A "$work/in/out")" = "a.r57" ] || fail "A.r57 fetched something: $(ls -A "$work/in/out")"
echo "vxupload: hostile names refused, nothing outside the directory, no overwrite without --force, no short file, names told apart by case"
