#!/usr/bin/env bash
# vxexport on a survey recorded by the real VX57alg under tmux, COM1 on the
# simulated meter and COM2 on a pseudo-terminal played by a script as the GPS
# receiver: the GeoJSON read back by GDAL's ogrinfo (feature count, geometry
# type, properties of the first feature and of the comment), the SVG rendered
# by rsvg-convert.
#
#   bash tests/e2e/test_vxexport.sh DIR   (DIR holds VX57alg and vxexport)
set -u

bindir=${1:?usage: test_vxexport.sh DIR-WITH-THE-PROGRAMS}
bindir=$(cd "$bindir" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in tmux python3 ogrinfo rsvg-convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
for p in VX57alg vxexport; do
  [ -x "$bindir/$p" ] || { echo "FAIL: $bindir/$p is missing"; exit 1; }
done

export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock="fieldlogger-export-$$"
work=$(mktemp -d)
player=""
t() { tmux -u -L "$sock" -f /dev/null "$@"; }
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null
  t kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

screen() { t capture-pane -p -t logger; }
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  screen 2>/dev/null
  exit 1
}
wait_until() {  # condition, tenths of a second
  local i
  for ((i = 0; i < ${2:-100}; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}
shows() { screen | grep -qF -- "$1"; }
key() { t send-keys -t logger "$@"; }
expect() { wait_until "shows '$1'" "${2:-100}" || fail "the screen never showed '$1'"; }
records() { cat "$dir"/*.R57 2>/dev/null | grep -c "^$1"; }

# GPS on COM2 at 9600 baud (the logger settings file, text display).
dir="$work/survey"
mkdir -p "$dir"
printf '0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >"$dir/VX57.INI"
t new-session -d -s logger -x 40 -y 25 -c "$dir" \
  "exec '$bindir/VX57alg' --com1=sim:meter --com2=pty:$dir/gps " || fail "tmux cannot start"
wait_until "[ -e '$dir/gps' ]" || fail "the logger made no pseudo-terminal"
python3 "$here/walk_player.py" "$dir/gps" 5 &
player=$!
expect "Terrola Limited"

key Down Enter
expect "Create File"
key Enter
expect "Create File Menu"
key F1
expect ".R57"
key Down Down Down Enter
expect "STAND BY"
key Enter
expect "to pause"
wait_until "[ \$(records T) -ge 20 ]" 150 || fail "no readings recorded"
key p
expect "STAND BY"
key F3
expect "Enter comment"
key -l "Pipe 2"
key Enter
expect "STAND BY"
key Enter
expect "to pause"
n=$(records T)
wait_until "[ \$(records T) -ge $((n + 20)) ]" 100 || fail "no readings after the comment"
key p
expect "STAND BY"
key F5
expect "Exit Logging"
key y
expect "Acquiring Data"
key Down Down Down Down Down Enter  # End Program
wait_until "! t has-session -t logger 2>/dev/null" 50 || fail "the logger did not end"
kill "$player" 2>/dev/null
wait "$player" 2>/dev/null
player=""

file=$(ls "$dir"/*.R57)
cd "$dir" || exit 1
base=$(basename "$file")
[ "$(records '!')" -gt 0 ] || fail "the logger stored no GPS records"
"$bindir/vxexport" -o survey.csv "$base" || fail "vxexport to CSV: exit $?"
"$bindir/vxexport" --format=geojson -o survey.geojson "$base" 2>export.err
status=$?
[ $status -eq 0 ] || { cat export.err; fail "vxexport to GeoJSON: exit $status"; }
placed=$(awk -F, 'NR > 1 && $19 != ""' survey.csv | wc -l)
readings=$(grep -c '^T' "$base")
[ "$placed" -ge $((readings - 10)) ] || fail "only $placed of $readings rows have a position"

info=$(ogrinfo -ro -al -so survey.geojson) || fail "ogrinfo cannot read the GeoJSON"
echo "$info" | grep -q "Geometry: Point" || fail "not a layer of points: $info"
echo "$info" | grep -q "Feature Count: $placed\$" || fail "feature count is not $placed: $info"
first=$(ogrinfo -ro -al -fid 0 survey.geojson)
echo "$first" | grep -q "kind (String) = reading" || fail "first feature: $first"
echo "$first" | grep -q "file (String) = $base" || fail "first feature's file: $first"
station=$(awk -F, 'NR > 1 && $19 != "" { print $7; exit }' survey.csv)
echo "$first" | grep -Eq "station \((Integer|Real)\) = $station\$" ||
  fail "first station is not $station: $first"
echo "$first" | grep -Eq "POINT \(-0\.(09|10)[0-9]* 51\.5" || fail "first position: $first"
note=$(ogrinfo -ro -al -where "kind = 'comment'" survey.geojson)
echo "$note" | grep -q "comment (String) = Pipe 2" || fail "the comment is not a feature: $note"

"$bindir/vxexport" -f svg -o survey.svg "$base" || fail "vxexport to SVG: exit $?"
rsvg-convert survey.svg -o survey.png || fail "rsvg-convert cannot render the SVG"
[ -s survey.png ] || fail "an empty rendering"
echo "PASS: vxexport: $readings readings, $placed placed; GeoJSON read by ogrinfo, SVG rendered"
