#!/usr/bin/env bash
# The upload between the real programs: VX57alg under tmux with COM1 on a
# pseudo-terminal, a survey logged through it from a script playing the
# meter, then vxupload on the other end fetching every data file of the
# directory byte for byte; Esc on the logger ends the exchange cleanly. Then
# Upload Files again and vxupload at a terminal: the catalogue, the question,
# and the file typed there fetched in the same call.
#
#   bash tests/e2e/test_upload.sh DIR   (DIR holds VX57alg and vxupload)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start upload "${1:-}" "tmux python3" "VX57alg vxupload"
on_fail() { [ -f "$work/vxupload.log" ] && { echo "--- vxupload:"; cat "$work/vxupload.log"; }; }

dir="$work/logger"
mkdir -p "$dir" "$work/pc"
t new-session -d -s logger -x 40 -y 25 -c "$dir" "exec '$bindir/VX57alg' --com1=pty:$dir/com1" ||
  fail "tmux cannot start"
wait_until "[ -e '$dir/com1' ]" || fail "the logger made no pseudo-terminal"
expect "Terrola Limited"

# A survey logged through the port, from the meter's strings.
python3 "$here/meter_player.py" "$dir/com1" "$dir/sent.log" &
player=$!
players="$players $player"
to_stand_by
key Enter
expect "to pause"
wait_until "[ \$(( \$(stat -c %s $dir/*.R57) / 22 )) -ge 30 ]" 150 || fail "no readings recorded"
key p
expect "STAND BY"
key F5
expect "Exit Logging"
key y
expect "LOG DATA"
stop_player "$player"
key Down Down Down Down Enter
expect "Upload Files"
# More files: one shorter than 100 bytes, an empty one; and one of another model.
head -c 57 /dev/urandom >"$dir/SHORT.R57"
: >"$dir/EMPTY.R57"
echo "not ours" >"$dir/OTHER.R42"

key Down Down Down Down Enter
expect "Waiting for PC"
timeout 90 "$bindir/vxupload" --all --dir "$work/pc" "$dir/com1" >"$work/fetched.txt" 2>"$work/vxupload.log"
rc=$?
[ "$rc" = 0 ] || fail "vxupload ended with $rc"
expect "Waiting for file"
for f in "$dir"/*.R57; do
  name=$(basename "$f")
  cmp -s "$f" "$work/pc/$name" || fail "$name did not arrive byte for byte"
done
[ "$(ls "$work/pc" | wc -l)" = 3 ] || fail "not three files fetched: $(ls -a "$work/pc")"
grep -q "line speed 115200 baud" "$work/vxupload.log" || fail "not at 115200 baud"
key Escape
expect "Delete Files"
[ -e "$dir/filename.\$\$\$" ] && fail "the list file was left behind"

key Down Down Down Down Enter
expect "Waiting for PC"
mkdir -p "$work/asked"
second=$(cd "$dir" && ls -S ./*.R57 | head -1 | sed 's|^\./||')  # the survey, typed in lower case
timeout 90 python3 "$here/on_terminal.py" "$work/screen.txt" "${second,,}" -- \
  "$bindir/vxupload" --dir "$work/asked" "$dir/com1"
rc=$?
[ "$rc" = 0 ] || fail "vxupload at a terminal ended with $rc: $(cat "$work/screen.txt")"
grep -q "Fetch which files?" "$work/screen.txt" || fail "no question: $(cat "$work/screen.txt")"
[ "$(ls "$work/asked")" = "$second" ] || fail "not $second fetched: $(ls -a "$work/asked")"
cmp -s "$dir/$second" "$work/asked/$second" || fail "$second did not arrive byte for byte"
expect "Waiting for file"
key Escape
expect "Delete Files"
echo "upload: $(ls "$work/pc" | tr '\n' ' ')byte for byte at 115200 baud; Esc ended it; $second asked for at a terminal"
