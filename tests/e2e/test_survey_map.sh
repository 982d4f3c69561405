#!/usr/bin/env bash
# A survey of three lines recorded by the real VX57alg under tmux, COM1 on the
# simulated meter and COM2 on the simulated GPS receiver, each line begun with
# New Line as proposed (Alternate: walked back from the last station); from
# vxexport's positions alone the lines lie a metre apart over the same
# stretch and the meter's buried pipe shows at the same place on each; then
# vxexport to a GeoPackage (read back by ogrinfo: its layers, feature counts,
# UTM zone and date-and-time fields; checked by GDAL's validate_gpkg.py
# where it is installed; its eastings and northings against PROJ's cs2cs),
# to a GeoPackage in local coordinates (an undefined Cartesian system that
# ogr2ogr refuses to reproject), to a shapefile by GDAL's driver name, to a
# GeoTIFF (read back by gdalinfo: its system, cell size and bands), to a
# plan-view map (rendered by rsvg-convert), and standard input to standard
# output.
#
#   bash tests/e2e/test_survey_map.sh DIR   (DIR holds VX57alg and vxexport)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start survey_map "${1:-}" "tmux ogrinfo ogr2ogr gdalinfo cs2cs rsvg-convert" \
  "VX57alg vxexport vxexport-gis" 77
readings() { cat "$work"/*.R57 2>/dev/null | grep -c "^T"; }

# GPS on COM2 at 9600 baud (the logger settings file, text display).
printf '0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >"$work/VX57.INI"
t new-session -d -s logger -x 40 -y 25 -c "$work" \
  "exec '$bindir/VX57alg' --com1=sim:meter --com2=sim:gps" || fail "tmux cannot start"
expect "Terrola Limited"
to_stand_by
for line in 1 2 3; do
  if [ "$line" -gt 1 ]; then
    key F1
    expect "New Line Menu"
    key F1
    expect "STAND BY"
  fi
  n=$(readings)
  key Enter
  expect "to pause"
  # 40 readings, a station (a metre) each: the pipe at 20 m lies mid-line.
  wait_until "[ \$(readings) -ge $((n + 40)) ]" 150 || fail "no readings on line $line"
  key p
  expect "STAND BY"
done
key F5
expect "Exit Logging"
key y
expect "Acquiring Data"
key Down Down Down Down Down Enter  # End Program
wait_until "! t has-session -t logger 2>/dev/null" 50 || fail "the logger did not end"

cd "$work" || exit 1
base=$(basename "$(ls ./*.R57)")
"$bindir/vxexport" --crs utm -o survey.csv "$base" 2>export.err ||
  { rc=$?; cat export.err; fail "vxexport to CSV: exit $rc"; }
python3 - survey.csv <<'PY' || fail "the lines do not line up"
import csv, sys
lines = {}
for r in csv.DictReader(open(sys.argv[1])):
    if r["kind"] == "reading" and r["easting"] and r["cond_V_mS_m"]:
        lines.setdefault(int(r["line_no"]), []).append(
            (float(r["easting"]), float(r["northing"]), float(r["cond_V_mS_m"])))
assert sorted(lines) == [1, 2, 3], sorted(lines)
said = []
for n, rows in sorted(lines.items()):
    mean = sum(v for _, _, v in rows) / len(rows)
    peak = max(rows, key=lambda r: abs(r[2] - mean))[0]
    east = [e for e, _, _ in rows]
    north = sum(n for _, n, _ in rows) / len(rows)
    said.append((n, min(east), max(east), north, peak))
    print("line %d: %d readings, %.1f to %.1f E at %.1f N, the pipe at %.1f E"
          % (n, len(rows), min(east), max(east), north, peak))
first = said[0]
for n, west, east, north, peak in said[1:]:
    # A metre to the side; over the same stretch (an end placed at the
    # nearest fix may be a second's walk, 5 m, off); the pipe within 2 m.
    assert abs(abs(north - first[3]) - (n - 1)) < 0.3, "line %d lies %.2f m off" % (n, north - first[3])
    assert abs(west - first[1]) < 6 and abs(east - first[2]) < 6, "line %d covers another stretch" % n
    assert abs(peak - first[4]) <= 2.0, "line %d: the pipe at %.1f, line 1: %.1f" % (n, peak, first[4])
PY
"$bindir/vxexport" -f gpkg -o survey.gpkg --crs utm "$base" 2>export.err ||
  { rc=$?; cat export.err; fail "vxexport to GeoPackage: exit $rc"; }
info=$(ogrinfo -ro -so survey.gpkg readings) || fail "ogrinfo cannot read the GeoPackage"
echo "$info" | grep -q "Geometry: Point" || fail "readings are not points: $info"
echo "$info" | grep -q 'ID\["EPSG",32632\]' || fail "not in UTM zone 32N: $info"
echo "$info" | grep -q "easting: Real" || fail "no easting field: $info"
count=$(echo "$info" | sed -n 's/^Feature Count: //p')
total=$(readings)
[ "$count" -ge $((total - 5)) ] && [ "$count" -le "$total" ] ||
  fail "$count of $total readings in the GeoPackage"
lines=$(ogrinfo -ro -so survey.gpkg lines | sed -n 's/^Feature Count: //p')
[ "$lines" = 3 ] || fail "$lines survey lines in the GeoPackage, not 3"
ogrinfo -ro -so survey.gpkg comments | grep -q "Feature Count: 0" || fail "comments layer"
echo "$info" | grep -q "datetime: DateTime" || fail "no date-and-time field: $info"
echo "$info" | grep -q "gps_time: DateTime" || fail "no GPS time field: $info"
# GDAL's own check of the GeoPackage, where Debian ships it (python3-gdal).
validate=/usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py
if [ -f "$validate" ] && /usr/bin/python3 -c "import osgeo" 2>/dev/null; then
  /usr/bin/python3 "$validate" survey.gpkg >validate.out 2>&1 ||
    { cat validate.out; fail "validate_gpkg.py finds the GeoPackage invalid"; }
fi
# A shapefile by GDAL's driver name: the same readings, its lines beside it.
"$bindir/vxexport" -f "ESRI Shapefile" --crs utm -o survey.shp "$base" 2>export.err ||
  { rc=$?; cat export.err; fail "vxexport to a shapefile: exit $rc"; }
shp=$(ogrinfo -ro -so survey.shp survey) || fail "ogrinfo cannot read the shapefile"
echo "$shp" | grep -q "Feature Count: $count\$" || fail "the shapefile's readings: $shp"
ogrinfo -ro -so survey_lines.shp survey_lines | grep -q "Feature Count: 3" ||
  fail "the shapefile's lines"

# The projected coordinates as PROJ's own tool has them from the CSV's
# degrees (8 decimals, a millimetre), to two millimetres.
awk -F, 'NR > 1 && $21 != "" { print $19, $20 }' survey.csv >lat-lon.txt
awk -F, 'NR > 1 && $21 != "" { print $21, $22 }' survey.csv >ours.txt
[ -s ours.txt ] || fail "no eastings in the CSV"
cs2cs -f %.4f EPSG:4326 EPSG:32632 <lat-lon.txt | awk '{ print $1, $2 }' >proj.txt
worst=$(paste -d' ' ours.txt proj.txt | awk '{ d = $1 - $3; e = $2 - $4; d = d < 0 ? -d : d;
  e = e < 0 ? -e : e; if (d > w) w = d; if (e > w) w = e } END { printf "%.4f", w }')
awk -v w="$worst" 'BEGIN { exit !(w <= 0.002) }' || fail "eastings and northings $worst m from cs2cs"

# Local coordinates: an undefined Cartesian system, which no tool projects.
"$bindir/vxexport" -f gpkg --crs local -o local.gpkg "$base" 2>export.err ||
  { rc=$?; cat export.err; fail "vxexport --crs local to GeoPackage: exit $rc"; }
srs=$(ogrinfo -ro -q local.gpkg -sql "SELECT DISTINCT srs_id FROM gpkg_geometry_columns" |
  sed -n 's/^ *srs_id (Integer64) = //p')
[ "$srs" = "-1" ] || fail "local GeoPackage layers in srs_id '$srs', not -1 (undefined Cartesian)"
if ogr2ogr -t_srs EPSG:3857 moved.gpkg local.gpkg 2>/dev/null; then
  fail "ogr2ogr reprojected local metres to Web Mercator"
fi

"$bindir/vxexport" -f geotiff --cell 0.5 -o survey.tif "$base" 2>export.err ||
  { rc=$?; cat export.err; fail "vxexport to GeoTIFF: exit $rc"; }
grid=$(gdalinfo -stats survey.tif) || fail "gdalinfo cannot read the GeoTIFF"
echo "$grid" | grep -q 'ID\["EPSG",32632\]' || fail "the grid is not in UTM zone 32N: $grid"
echo "$grid" | grep -q "Pixel Size = (0.500000000000000,-0.500000000000000)" ||
  fail "cell size: $grid"
echo "$grid" | grep -q "Description = cond_V_mS_m" || fail "no conductivity band: $grid"
echo "$grid" | grep -q "Type=Float32" || fail "not 32-bit floats: $grid"
echo "$grid" | grep -q "NoData Value=nan" || fail "no no-data value: $grid"

"$bindir/vxexport" -f map -o survey.svg "$base" || fail "vxexport to a map: exit $?"
rsvg-convert survey.svg -o survey.png || fail "rsvg-convert cannot render the map"
[ -s survey.png ] || fail "an empty rendering"
grep -q "WGS 84 / UTM zone 32N" survey.svg || fail "the map does not name its system"

# Standard input to standard output, the same as from the file.
"$bindir/vxexport" -f xyz --crs utm - -o - <"$base" >stdin.xyz || fail "vxexport - -o -: exit $?"
"$bindir/vxexport" -f xyz --crs utm "$base" >file.xyz || fail "vxexport to XYZ: exit $?"
diff <(tail -n +2 stdin.xyz) <(tail -n +2 file.xyz) >/dev/null || fail "standard input differs"
[ "$(grep -c '^Line ' file.xyz)" = 3 ] || fail "not three line sections in the XYZ"
grep -q "^/ easting northing station time_s " file.xyz || fail "the XYZ's columns: $(head -4 file.xyz)"
echo "PASS: survey map: $total readings on 3 lines, their pipe anomalies lined up; GeoPackage, GeoTIFF and map read back; within $worst m of cs2cs"
