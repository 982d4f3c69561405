#!/usr/bin/env bash
# vxexport on a survey recorded by the real VX57alg under tmux, COM1 on the
# simulated meter and COM2 on a pseudo-terminal played by a script as the GPS
# receiver: the GeoJSON checked against RFC 7946 and read back by GDAL's
# ogrinfo (feature count, geometry type, properties of the first feature and
# of the comment) in WGS 84 and in local coordinates, the SVG rendered by
# rsvg-convert.
#
#   bash tests/e2e/test_vxexport.sh DIR   (DIR holds VX57alg and vxexport)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start vxexport "${1:-}" "tmux python3 ogrinfo rsvg-convert" "VX57alg vxexport"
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
players="$players $player"
expect "Terrola Limited"

to_stand_by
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
pause_and_exit
key Down Down Down Down Down Enter  # End Program
wait_until "! t has-session -t logger 2>/dev/null" 50 || fail "the logger did not end"
stop_player "$player"

file=$(ls "$dir"/*.R57)
cd "$dir" || exit 1
base=$(basename "$file")
[ "$(records '!')" -gt 0 ] || fail "the logger stored no GPS records"
"$bindir/vxexport" -o survey.csv "$base" || fail "vxexport to CSV: exit $?"
"$bindir/vxexport" --format=geojson -o survey.geojson "$base" 2>export.err
status=$?
[ $status -eq 0 ] || { cat export.err; fail "vxexport to GeoJSON: exit $status"; }
placed=$(awk -F, 'NR > 1 && $19 != ""' survey.csv | wc -l)
rows=$(($(wc -l <survey.csv) - 1))
readings=$(grep -c '^T' "$base")
[ "$placed" -ge $((readings - 10)) ] || fail "only $placed of $readings rows have a position"

# Every row a feature, those without a position with a null geometry.
check=$(python3 "$here/geojson_check.py" survey.geojson kind station) || fail "GeoJSON: $check"
[ "$check" = "$rows $placed" ] || fail "GeoJSON features and points: $check, not $rows $placed"
info=$(ogrinfo -ro -al -so survey.geojson) || fail "ogrinfo cannot read the GeoJSON"
echo "$info" | grep -q "Geometry: Point" || fail "not a layer of points: $info"
echo "$info" | grep -q "Feature Count: $rows\$" || fail "feature count is not $rows: $info"
first=$(ogrinfo -ro -al -where "position IS NOT NULL" survey.geojson | awk '/^OGRFeature/ { n++ } n == 1')
echo "$first" | grep -q "kind (String) = reading" || fail "first feature: $first"
echo "$first" | grep -q "file (String) = $base" || fail "first feature's file: $first"
station=$(awk -F, 'NR > 1 && $19 != "" { print $7; exit }' survey.csv)
echo "$first" | grep -Eq "station \((Integer|Real)\) = $station\$" ||
  fail "first station is not $station: $first"
echo "$first" | grep -Eq "POINT \(-0\.(09|10)[0-9]* 51\.5" || fail "first position: $first"
note=$(ogrinfo -ro -al -where "kind = 'comment'" survey.geojson)
echo "$note" | grep -q "comment (String) = Pipe 2" || fail "the comment is not a feature: $note"

# Local coordinates: still WGS 84 geometry, the metres as x and y; nothing
# for GDAL to take for degrees.
"$bindir/vxexport" --crs local -f geojson -o local.geojson "$base" 2>export.err ||
  { cat export.err; fail "vxexport --crs local to GeoJSON: exit $?"; }
check=$(python3 "$here/geojson_check.py" local.geojson x y) || fail "local GeoJSON: $check"
[ "$check" = "$rows $placed" ] || fail "local GeoJSON features and points: $check"
extent=$(ogrinfo -ro -al -so local.geojson | sed -n 's/^Extent: //p')
echo "$extent" | grep -Eq '^\(-0\.[0-9]+, 51\.[0-9]+\) - \(-0\.[0-9]+, 51\.[0-9]+\)$' ||
  fail "the local GeoJSON's extent is not WGS 84 degrees of the survey: $extent"

"$bindir/vxexport" -f svg -o survey.svg "$base" || fail "vxexport to SVG: exit $?"
rsvg-convert survey.svg -o survey.png || fail "rsvg-convert cannot render the SVG"
[ -s survey.png ] || fail "an empty rendering"
echo "PASS: vxexport: $readings readings, $placed placed; GeoJSON read by ogrinfo, SVG rendered"
