#!/usr/bin/env bash
# The launcher's options as a user gives them: both forms of a value, a
# malformed number refused, a configuration file (its edition's section, a
# line it does not know) under the command line, and the options in force
# with where each came from, through an edition and the logger command.
#
#   bash tests/e2e/test_launch_options.sh DIR   (DIR holds VX57alg and fieldlogger)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start launch_options "${1:-}" "" "VX57alg fieldlogger"
prog=$bindir/VX57alg
cd "$work" || exit 1
# A headless run ends with its input: the survey setup it leaves shows the folder it used.
run() { timeout 10 "$prog" "$@" </dev/null >"$work/out.txt" 2>"$work/err.txt"; }

run --headless --com1 sim:meter --dir "$work/a" || fail "--dir DIR: $(cat err.txt)"
[ -f "$work/a/SUR570.INI" ] || fail "--dir DIR was not the folder"
run --headless --com1=sim:meter --dir="$work/b" --zoom 2 || fail "--dir=DIR --zoom 2: $(cat err.txt)"
[ -f "$work/b/SUR570.INI" ] || fail "--dir=DIR was not the folder"
while IFS='|' read -r args said; do
  # shellcheck disable=SC2086
  run $args
  rc=$?
  [ "$rc" = 2 ] || fail "VX57alg $args: exit $rc, wanted 2"
  grep -qF -- "$said" err.txt || fail "VX57alg $args: $(cat err.txt)"
done <<'CASES'
--zoom=2x|--zoom takes a whole number from 1 to 4, not '2x'
--zoom 5|--zoom takes a whole number from 1 to 4, not '5'
--zom=2|unknown option '--zom'
--headless=yes|option '--headless' takes no value
--dir|option '--dir' needs a value
--config=nothing-here|nothing-here: No such file or directory
CASES

# The file: its common lines, the edition's section, the command line over both.
mkdir -p "$work/config/fieldlogger"
export XDG_CONFIG_HOME=$work/config
cat >"$work/config/fieldlogger/config" <<CONFIG
# the field laptop
dir = $work/c
com1 = /dev/ttyUSB9

[VX57alg]
com1 = sim:meter
headless
[VX57pro]
zoom = 3
CONFIG
run || fail "a run configured by the file: $(cat err.txt)"
[ -f "$work/c/SUR570.INI" ] || fail "the file's dir was not the folder"
run --dir "$work/d" || fail "--dir over the file: $(cat err.txt)"
[ -f "$work/d/SUR570.INI" ] || fail "the command line's dir did not win over the file's"
"$prog" --com2 pty --help >out.txt || fail "--help"
grep -q "^  com1 = sim:meter  *$work/config/fieldlogger/config:6 \[VX57alg\]$" out.txt ||
  fail "--help does not say where com1 came from: $(sed -n '/^Options in force/,/^$/p' out.txt)"
grep -q "^  com2 = pty  *the command line$" out.txt || fail "--help: com2 from the command line"
grep -q "^  zoom = 1  *default$" out.txt || fail "--help: zoom's default"
"$bindir/fieldlogger" --list >out.txt || fail "fieldlogger --list"
grep -q "^VX57alg$" out.txt || fail "fieldlogger --list names no edition"
grep -q "^  com1 = /dev/ttyUSB9 .*config:3$" out.txt || fail "fieldlogger --list: $(cat out.txt)"
sed -n '/^For VX57pro:/,$p' out.txt | grep -q "^  zoom = 3 .*config:9 \[VX57pro\]$" ||
  fail "fieldlogger --list: VX57pro's section: $(cat out.txt)"
"$bindir/fieldlogger" vx57alg --config "$work/config/fieldlogger/config" --help | grep -q "config:6 \[VX57alg\]" ||
  fail "fieldlogger EDITION --config FILE --help"

echo "zom = 3" >>"$work/config/fieldlogger/config"
run
rc=$?
[ "$rc" = 2 ] || fail "a line the file does not know: exit $rc, wanted 2"
grep -qF "VX57alg: $work/config/fieldlogger/config:10: unknown option 'zom'" err.txt ||
  fail "a line the file does not know: $(cat err.txt)"
echo "PASS: launch options: both forms, bad values, the configuration file, the options in force"
