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
e2e_start vxlive_browser "${1:-}" "tmux python3 chromium gdal_create" \
  "VX57Dalg vxlive vxlive-background vxexport vxexport-gis"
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
readings() { cat "$work"/*.Q57 2>/dev/null | grep -c "^T"; }
# A first line with a comment at its end, then the next line (New Line).
key Enter
expect "to pause"
wait_until "[ \$(readings) -ge 12 ]" 100 || fail "no readings recorded"
key p
expect "STAND BY"
key F3
expect "Enter comment"
key -l "Fence"
key Enter
expect "STAND BY"
key F1
expect "New Line Menu"
key F1
expect "STAND BY"
key Enter
expect "to pause"
file=$(ls "$work"/*.Q57)

# vxlive on a free port of the loopback, and one beyond it (127.0.0.2, which
# asks for the token) with a background picture of the region (a plain
# GeoTIFF in degrees) and the file named, each printing the address to open.
gdal_create -q -of GTiff -outsize 64 64 -bands 3 -burn 200 -burn 230 -burn 190 -a_srs EPSG:4326 \
  -a_ullr 6 53 12 47 "$work/ortho.tif" || fail "gdal_create"
start_vxlive() {  # output, options
  "$bindir/vxlive" --dir "$work" "${@:2}" >"$1" 2>&1 &
  players="$players $!"
  wait_until "grep -q 'http://' '$1'" 50 || fail "vxlive printed no address"
}
start_vxlive "$work/vxlive.out" --listen 127.0.0.1:0
start_vxlive "$work/guarded.out" --listen 127.0.0.2:0 --background "$work/ortho.tif" "$(basename "$file")"
url=$(grep -o 'http://[^ ]*' "$work/vxlive.out")
guarded=$(grep -o 'http://[^ ]*' "$work/guarded.out")
case $guarded in *"?token="*) ;; *) fail "no token in the address to open: $guarded" ;; esac

python3 "$here/vxlive_page.py" "$url" "$guarded" "$file" "$bindir/vxexport" "$sock" "$out" ||
  fail "the page"
# The page paused the recording: the logger ends as the operator ends it.
key F5
expect "Exit Logging"
key y
expect "Acquiring Data"
key Down Down Down Down Down Enter  # End Program
wait_until "! t has-session -t logger 2>/dev/null" 50 || fail "the logger did not end"
echo "PASS: vxlive in Chromium"
