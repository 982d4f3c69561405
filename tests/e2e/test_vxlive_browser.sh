#!/usr/bin/env bash
# The live map in a real browser while the logger records: the real VX57Dalg
# under tmux (COM1 on the simulated meter, two dipoles a reading; COM2 on the
# simulated GPS receiver) writes a data file, vxlive follows it, and headless
# Chromium (Debian's, driven over the DevTools protocol by vxlive_page.py)
# opens the page: its count of readings and newest reading follow the file
# within a second, the channel picker recolours, the positions are vxexport's
# to the millimetre, and bound beyond the loopback it asks for the token.
# Screenshots go to DIR/tests/e2e-vxlive/ (their paths are printed).
#
#   bash tests/e2e/test_vxlive_browser.sh DIR   (DIR holds VX57Dalg, vxlive and vxexport)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start vxlive_browser "${1:-}" "tmux python3 chromium" "VX57Dalg vxlive vxexport vxexport-gis"
out="$bindir/tests/e2e-vxlive"
on_fail() {
  echo "--- vxlive:"
  cat "$work/vxlive.out" "$work/guarded.out" 2>/dev/null
}

# GPS on COM2 at 9600 baud (the logger settings file, text display).
printf '0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >"$work/VX57D.INI"
t new-session -d -s logger -x 40 -y 25 -c "$work" \
  "exec '$bindir/VX57Dalg' --com1=sim:meter --com2=sim:gps" || fail "tmux cannot start"
expect "Terrola Limited"
key Down Enter
expect "Create File"
key Enter
expect "Create File Menu"
key F1
expect ".Q57"
key Down Down Down Enter
expect "STAND BY"
key Enter
expect "to pause"
file=$(ls "$work"/*.Q57)

# vxlive on a free port of the loopback, and one beyond it (127.0.0.2, which
# asks for the token), each printing the address to open.
start_vxlive() {  # listen, output
  "$bindir/vxlive" --dir "$work" --listen "$1" >"$2" 2>&1 &
  players="$players $!"
  wait_until "grep -q 'http://' '$2'" 50 || fail "vxlive printed no address"
}
start_vxlive 127.0.0.1:0 "$work/vxlive.out"
start_vxlive 127.0.0.2:0 "$work/guarded.out"
url=$(grep -o 'http://[^ ]*' "$work/vxlive.out")
guarded=$(grep -o 'http://[^ ]*' "$work/guarded.out")
case $guarded in *"?token="*) ;; *) fail "no token in the address to open: $guarded" ;; esac

python3 "$here/vxlive_page.py" "$url" "$guarded" "$file" "$bindir/vxexport" "$sock" "$out" ||
  fail "the page"
echo "PASS: vxlive in Chromium"
