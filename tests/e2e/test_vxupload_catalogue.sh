#!/usr/bin/env bash
# vxupload against a logger played by a script: catalogue names that try to
# leave the target directory are refused and nothing is written outside it;
# names with control characters or bytes above ASCII are shown and stored
# escaped, never raw; bytes the logger sends beyond a file's size or before a
# request are dropped and reported, never taken for the next file; a file
# the disk cannot take is not called fetched; an existing file is kept without --force
# and replaced with it; a file shorter than its catalogue size never appears
# under its name. On a terminal, without files named, the catalogue is
# listed and the files typed at the question are fetched in the same call;
# a directory that cannot be had stops it before the call; a logger that
# does not answer gets a message that says what to do.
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
ask() {  # catalogue, directory, then the answers typed at vxupload's question
  local catalogue=$1 dir=$2 answers=() a
  shift 2
  for a in "$@"; do answers+=(--answer "$a"); done
  python3 "$here/fake_logger.py" "$catalogue" "${answers[@]}" --screen "$work/screen.txt" -- \
    "$bindir/vxupload" --dir "$dir" {} >"$work/out.txt" 2>"$work/err.txt"
}

# 0. The command line: the option at fault is named; --help lists every
# option with its short form; --version.
while IFS='|' read -r args said; do
  # shellcheck disable=SC2086
  "$bindir/vxupload" $args >/dev/null 2>"$work/err.txt"
  rc=$?
  [ "$rc" = 2 ] || fail "vxupload $args: exit $rc, wanted 2"
  grep -qF -- "$said" "$work/err.txt" || fail "vxupload $args: $(cat "$work/err.txt")"
done <<'CASES'
--bogus /dev/null|unknown option '--bogus'
-qx /dev/null|unknown option '-x'
--all=1 /dev/null|option '--all' takes no value
/dev/null --dir|option '--dir' needs a value
--max-speed=1200 /dev/null|--max-speed takes 115200
--all /dev/null 1|--all or files by name or number, not both
CASES
help=$("$bindir/vxupload" --help) || fail "--help"
for o in "-a, --all" "-d, --dir=DIR" "-f, --force" "-s, --max-speed=BAUD" "-w, --wait=SECONDS" \
  "-q, --quiet" "-h, --help" "-V, --version"; do
  echo "$help" | grep -qF -- "$o" || fail "--help does not list $o"
done
"$bindir/vxupload" --version | grep -q "^vxupload [0-9]" || fail "--version"

# 1. Hostile names: those that name a path are refused; one with a control
# character is stored under its escaped form.
catalogue='[["../EVIL.R57 ", 4, "evil"], ["A/B.R57     ", 3, "abc"], ["\u0001X.R57      ", 2, "xx"],
       ["..          ", 1, "d"], ["GOOD.R57    ", 5, "good!"]]'
run "$catalogue" --all
rc=$?
[ "$rc" = 6 ] || fail "hostile names: exit $rc, wanted 6: $(cat "$work/err.txt")"
[ "$(cat "$work/in/out/GOOD.R57")" = "good!" ] || fail "the good file is missing"
[ "$(cat "$work/in/out/\x01X.R57")" = "xx" ] || fail "the control character's file: $(ls -A "$work/in/out")"
[ "$(ls -A "$work/in/out" | tr '\n' ' ')" = "GOOD.R57 \x01X.R57 " ] ||
  fail "more than the two safe files: $(ls -A "$work/in/out")"
[ "$(ls -A "$work/in")" = "out" ] || fail "something was written outside the target directory"
[ -e "$work/EVIL.R57" ] && fail "EVIL.R57 escaped"
grep -q 'not fetched: the name holds "\.\."' "$work/err.txt" || fail "no word on the .. name"
grep -q "not fetched: the name holds a path separator" "$work/err.txt" || fail "no word on the /"
rm -f "$work/in/out/\x01X.R57"

# Names that begin above ASCII (a C1 control 0x9B, a Latin-1 letter): every
# entry is read, and each is shown and stored escaped: no such byte reaches
# a terminal or the directory.
raw=$(printf '[\xc2\x9b]\|[\x80-\xff]')
catalogue='[["\u009b2J.R57     ", 3, "c1!"], ["\u00e9T\u00e9.R57     ", 2, "hi"], ["PLAIN.R57   ", 1, "p"]]'
mkdir -p "$work/high"
python3 "$here/fake_logger.py" "$catalogue" -- "$bindir/vxupload" --dir "$work/high" {} --all \
  >"$work/out.txt" 2>"$work/err.txt"
rc=$?
[ "$rc" = 0 ] || fail "names above ASCII: exit $rc: $(cat "$work/err.txt")"
[ "$(tr '\n' '|' <"$work/out.txt")" = '\x9B2J.R57|\xE9T\xE9.R57|PLAIN.R57|' ] ||
  fail "not every entry fetched, escaped: $(cat -v "$work/out.txt")"
LC_ALL=C grep -q "$raw" "$work/out.txt" "$work/err.txt" && fail "a raw byte above ASCII was shown: $(cat -v "$work/out.txt" "$work/err.txt")"
[ "$(cat "$work/high/\x9B2J.R57")" = "c1!" ] && [ "$(cat "$work/high/\xE9T\xE9.R57")" = "hi" ] ||
  fail "not stored escaped: $(ls -A "$work/high" | cat -v)"
[ "$(ls -A "$work/high" | LC_ALL=C grep -c "$raw")" = 0 ] || fail "a raw name on disk: $(ls -A "$work/high" | cat -v)"

# 1b. A logger that sends more than it announced, and bytes nobody asked
# for: dropped and said, never the next file's; the exit status says so.
# Each file reaches the disk before it takes its name, and its folder after
# (seen by strace where it is installed).
rm -rf "$work/more" && mkdir -p "$work/more"
catalogue='[["BIG.R57     ", 10, "0123456789EXTRA"], ["NEXT.R57    ", 4, "next"]]'
traced=()
if command -v strace >/dev/null 2>&1; then
  # LeakSanitizer cannot run under ptrace: a sanitizer build is traced without it.
  traced=(env ASAN_OPTIONS=detect_leaks=0 strace -f -o "$work/strace.txt"
    -e trace=fsync,fdatasync,rename,renameat,renameat2,linkat)
elif [ "${FIELDLOGGER_REQUIRE_E2E:-0}" = 1 ]; then
  fail "strace is not installed (scripts/bootstrap installs it)"
fi
python3 "$here/fake_logger.py" "$catalogue" --stray "junk" -- "${traced[@]}" "$bindir/vxupload" \
  --dir "$work/more" {} --all >"$work/out.txt" 2>"$work/err.txt"
rc=$?
[ "$rc" = 4 ] || fail "a file longer than announced: exit $rc, wanted 4: $(cat "$work/err.txt")"
[ "$(cat "$work/more/NEXT.R57")" = "next" ] || fail "NEXT.R57 holds $(cat "$work/more/NEXT.R57")"
[ "$(cat "$work/more/BIG.R57")" = "0123456789" ] || fail "BIG.R57 holds $(cat "$work/more/BIG.R57")"
grep -q "BIG.R57: the logger sent 5 bytes more than the catalogue's 10; dropped" "$work/err.txt" ||
  fail "no word on the bytes beyond BIG.R57: $(cat "$work/err.txt")"
grep -q "4 bytes came from the logger unasked after the catalogue; dropped" "$work/err.txt" ||
  fail "no word on the stray bytes: $(cat "$work/err.txt")"
if [ ${#traced[@]} -gt 0 ]; then
  order=$(sed -n 's/^[0-9]* *\(fsync\|fdatasync\|rename[a-z0-9]*\|linkat\)(.*/\1/p' "$work/strace.txt" | tr '\n' ' ')
  [ "$order" = "fsync renameat fsync fsync renameat fsync " ] ||
    [ "$order" = "fsync renameat2 fsync fsync renameat2 fsync " ] ||
    fail "not synced, renamed, folder synced for each file: $order"
fi

# 1c. A disk that takes no more (a file size limit): the file is not kept,
# and nothing says it was fetched.
rm -rf "$work/more" && mkdir -p "$work/more"
(
  ulimit -f 40
  exec python3 "$here/fake_logger.py" '[["HUGE.R57    ", 100000, 100000], ["SMALL.R57   ", 5, "small"]]' -- \
    "$bindir/vxupload" --dir "$work/more" {} --all
) >"$work/out.txt" 2>"$work/err.txt"
rc=$?
[ "$rc" = 1 ] || fail "a file the disk cannot take: exit $rc, wanted 1: $(cat "$work/err.txt")"
grep -q "HUGE.R57: fetched" "$work/err.txt" && fail "said fetched: $(cat "$work/err.txt")"
grep -q "HUGE.R57: not kept (100000/100000" "$work/err.txt" || fail "no 'not kept': $(cat "$work/err.txt")"
grep -q "more/HUGE.R57: cannot write: File too large" "$work/err.txt" || fail "no reason: $(cat "$work/err.txt")"
[ "$(ls -A "$work/more")" = "SMALL.R57" ] || fail "not just SMALL.R57 kept: $(ls -A "$work/more")"

# 2. An existing file: kept without --force, replaced with it.
catalogue='[["GOOD.R57    ", 5, "new!!"]]'
run "$catalogue" GOOD.R57
rc=$?
[ "$rc" = 5 ] || fail "overwrite: exit $rc, wanted 5"
[ "$(cat "$work/in/out/GOOD.R57")" = "good!" ] || fail "the existing file was changed"
run "$catalogue" --force --quiet 1
rc=$?
[ "$rc" = 0 ] || fail "--force: exit $rc: $(cat "$work/err.txt")"
[ -s "$work/err.txt" ] && fail "--quiet said: $(cat "$work/err.txt")"
[ "$(cat "$work/out.txt")" = "GOOD.R57" ] || fail "--quiet: the name fetched is not on standard output"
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

# 5. On a terminal: the catalogue, then the question; a number not in it is
# said and asked again; the files typed go into a directory made for them.
catalogue='[["ONE.R57     ", 3, "one"], ["TWO.R57     ", 3, "two"], ["THREE.R57   ", 5, "three"],
       ["FOUR.R57    ", 4, "four"]]'
ask "$catalogue" "$work/new/day1" "9" "1 3-4"
rc=$?
screen=$(tr -d '\r' <"$work/screen.txt")
[ "$rc" = 0 ] || fail "asked: exit $rc: $screen"
echo "$screen" | grep -q "^   3  THREE.R57            5$" || fail "no catalogue line for THREE.R57: $screen"
echo "$screen" | grep -q " $" && fail "a line with trailing blanks: $screen"
echo "$screen" | grep -q "catalogue of 4 files" || fail "no word on the catalogue: $screen"
echo "$screen" | grep -q "9 is not in the catalogue (files 1 to 4)" || fail "9 was not refused: $screen"
[ "$(echo "$screen" | grep -c "Fetch which files?")" = 2 ] || fail "not asked again: $screen"
[ "$(ls "$work/new/day1" | tr '\n' ' ')" = "FOUR.R57 ONE.R57 THREE.R57 " ] ||
  fail "not files 1, 3 and 4: $(ls -A "$work/new/day1")"
[ "$(cat "$work/new/day1/THREE.R57")" = "three" ] || fail "THREE.R57 is not whole"
echo "$screen" | grep -q "Esc there ends it" || fail "no word on the logger still waiting: $screen"
# Enter for none: nothing is fetched.
ask '[["ONE.R57     ", 1, "1"]]' "$work/none" ""
rc=$?
[ "$rc" = 0 ] || fail "nothing asked for: exit $rc: $(cat "$work/screen.txt")"
grep -q "catalogue of 1 file$(printf '\r')*$" "$work/screen.txt" || fail "not '1 file': $(cat "$work/screen.txt")"
[ -z "$(ls -A "$work/none")" ] || fail "a file fetched when none was asked for"

# 6. A directory that cannot be had stops vxupload before it calls, and a
# logger that never answers is told how to be called again.
: >"$work/plain"
start=$(date +%s)
run '[]' --dir "$work/plain/sub" --all
rc=$?
[ "$rc" = 1 ] || fail "a directory under a file: exit $rc"
grep -q "plain/sub: Not a directory" "$work/err.txt" || fail "no word on the directory: $(cat "$work/err.txt")"
grep -q "calling" "$work/err.txt" && fail "it called the logger before the directory was checked"
python3 "$here/fake_logger.py" '[]' --silent -- "$bindir/vxupload" --wait 1 {} >"$work/out.txt" \
  2>"$work/err.txt"
rc=$?
[ "$rc" = 3 ] || fail "no answer: exit $rc"
grep -q "still waiting for file selections .* needs Esc, then Upload Files again" "$work/err.txt" ||
  fail "no word on a logger still waiting: $(cat "$work/err.txt")"
# 7. A device this user may not open: the group that owns it and how to join
# it, as the logger says it (needs root, to play a user outside the group).
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1 && getent group dialout >/dev/null; then
  chmod 711 "$work"
  : >"$work/ttyUSB9"
  chown root:dialout "$work/ttyUSB9"
  chmod 660 "$work/ttyUSB9"
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$bindir/vxupload" "$work/ttyUSB9" \
    >/dev/null 2>"$work/err.txt"
  rc=$?
  [ "$rc" = 1 ] || fail "a device closed to the user: exit $rc"
  grep -q "belongs to the group 'dialout': join it with 'sudo usermod -aG dialout \$USER' and log in again" \
    "$work/err.txt" || fail "no word on the group: $(cat "$work/err.txt")"
fi
echo "vxupload: hostile names refused, names above ASCII escaped, unasked bytes dropped and said, a full disk not called fetched, synced before renamed, nothing outside the directory, no overwrite without --force, no short file, names told apart by case; asked on a terminal"
