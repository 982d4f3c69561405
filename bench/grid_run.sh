#!/usr/bin/env bash
# vxexport gridding a million readings at 1 m into a GeoTIFF (inverse
# distance squared to the 12 nearest readings within 3 m, then linear
# interpolation), beside gdal_grid on the same points with the same
# algorithm and radius, in one run: time, peak memory and the differences
# between the grids. The points
# reach gdal_grid as a GeoPackage that vxexport writes (full precision, the
# same eastings, northings and values). Goals: no slower than gdal_grid,
# values equal within 1e-4, memory well under the size of the input: the
# memory for the data at most half the input (the shared libraries' pages
# and their own heap, the same for any survey, are printed beside it).
#
#   bash bench/grid_run.sh [BUILD-DIR] [READINGS]
set -eu
status=0
build=$(realpath "${1:-build}")
readings=${2:-1000000}
for p in make_datafile vxexport grid_compare; do
  [ -x "$build/$p" ] || { echo "$build/$p is missing: build it first (make build)"; exit 1; }
done
for p in gdal_grid ogr2ogr gdal_translate; do
  command -v $p >/dev/null 2>&1 || { echo "$p is missing (apt-get install gdal-bin)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/BENCH.R57"
# Ten readings to a GPS group of about five records and a comment every 500.
"$build/make_datafile" "$data" "$(awk -v n="$readings" 'BEGIN { print n * 33.2 / 1048576 }')"
input=$(stat -c %s "$data")
"$build/vxexport" -f gpkg --crs utm -o "$work/points.gpkg" "$data" 2>/dev/null

# Peak RSS and time from /usr/bin/time; beside them, sampled every 10 ms
# from /proc, the peak of the program's own memory (RssAnon: its heap and
# stacks, and the libraries' writable data) and of the file-backed pages it
# maps (RssFile: mostly the shared libraries' code, the same whatever the
# input).
measure() {  # label command...
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" &
  local timer=$! pid="" anon=0 file=0 k v a f
  while [ -z "$pid" ] && kill -0 "$timer" 2>/dev/null; do pid=$(pgrep -P "$timer" || true); done
  while [ -n "$pid" ] && [ -r "/proc/$pid/status" ]; do
    a=0 f=0
    while read -r k v _; do
      case $k in RssAnon:) a=$v ;; RssFile:) f=$v ;; esac
    done <"/proc/$pid/status" 2>/dev/null || break
    [ "$a" -gt "$anon" ] && anon=$a
    [ "$f" -gt "$file" ] && file=$f
    sleep 0.01
  done
  wait "$timer" || { cat "$work/err"; echo "$label failed"; exit 1; }
  read -r secs kb <"$work/time"
  # A short run can end between two samples: its own peak is then at least
  # the peak RSS less the files it maps.
  [ $((kb - file)) -gt "$anon" ] && anon=$((kb - file))
  printf "%-10s %8.2f s %8.1f MB peak RSS: %6.1f MB its own (anonymous), %6.1f MB mapped files\n" \
    "$label" "$secs" "$(echo "$kb / 1024" | bc -l)" "$(echo "$anon / 1024" | bc -l)" \
    "$(echo "$file / 1024" | bc -l)"
  own=$anon files=$file rss=$kb took=$secs
}

count=$(ogrinfo -ro -q -sql "SELECT COUNT(*) AS n FROM readings" "$work/points.gpkg" |
  sed -n 's/.*n (Integer) = //p')
echo "$count readings in a $((input / 1048576)) MB data file" \
  "(as gdal_grid's GeoPackage: $(($(stat -c %s "$work/points.gpkg") / 1048576)) MB)"
measure vxexport "$build/vxexport" -f geotiff --cell 1 --radius 3 -o "$work/ours.tif" "$data"
ours_own=$own ours_files=$files ours_rss=$rss ours_secs=$took
# The same nodes: gdal_grid given our grid's extent and size.
read -r nx ny west north <<<"$(gdalinfo "$work/ours.tif" | awk '
  /^Size is/ { gsub(",", ""); nx = $3; ny = $4 }
  /^Origin =/ { gsub("[(),]", " "); west = $3; north = $4 }
  END { print nx, ny, west, north }')"
east=$(echo "$west + $nx" | bc -l)
south=$(echo "$north - $ny" | bc -l)
measure gdal_grid gdal_grid -q -l readings -zfield cond_V_mS_m \
  -a invdistnn:power=2.0:radius=3:max_points=12:min_points=0:nodata=nan \
  -txe "$west" "$east" -tye "$north" "$south" -outsize "$nx" "$ny" -ot Float32 \
  -co COMPRESS=DEFLATE -co PREDICTOR=3 "$work/points.gpkg" "$work/theirs.tif"
theirs_secs=$took
"$build/grid_compare" "$work/ours.tif" "$work/theirs.tif" || status=1
# What the data costs: the program's own memory beyond what the same export
# of a file of a thousand readings takes (PROJ's and GDAL's own heap, their
# threads). The shared libraries' pages come on top, whatever the input.
"$build/make_datafile" "$work/SMALL.R57" 0.032
measure small "$build/vxexport" -f geotiff --cell 1 --radius 3 -o "$work/small.tif" \
  "$work/SMALL.R57" >/dev/null
data=$((ours_own - own))
printf "memory: %.1f MB peak RSS: at most %.1f MB of mapped files (the libraries), %.1f MB its own;\n" \
  "$(echo "$ours_rss / 1024" | bc -l)" "$(echo "$ours_files / 1024" | bc -l)" \
  "$(echo "$ours_own / 1024" | bc -l)"
printf "        its own: %.1f MB for any survey + %.1f MB for the data and its grid, %.0f%% of the %.1f MB" \
  "$(echo "$own / 1024" | bc -l)" "$(echo "$data / 1024" | bc -l)" \
  "$(echo "100 * $data * 1024 / $input" | bc -l)" "$(echo "$input / 1048576" | bc -l)"
if [ $((data * 1024 * 2)) -le "$input" ]; then
  echo " data file: goal met (the data at most half the input)"
else
  echo " data file: GOAL MISSED (the data more than half the input)"
fi
printf "time: %s s beside gdal_grid's %s s: %s\n" "$ours_secs" "$theirs_secs" \
  "$(if [ "$(echo "$ours_secs <= $theirs_secs" | bc)" = 1 ]; then echo "goal met"; else
    echo "GOAL MISSED"
  fi)"

# Linear interpolation, a tile at a time from the readings around it,
# beside gdal_grid's one triangulation of all of them, given the same
# coordinates (from the grid's north-west corner, as vxexport gives them to
# GDAL: a triangulation of eastings and northings in the millions is
# decided differently where four readings lie nearly on a circle). Goals:
# under 300 MB peak RSS, and the values of one triangulation wherever the
# tiles overlap enough: all but a few nodes at the survey's ragged edge,
# where one triangulation spans gaps wider than the overlap (at most 0.1%).
measure linear "$build/vxexport" -f geotiff --cell 1 --radius 3 --algorithm linear \
  -o "$work/linear.tif" "$work/BENCH.R57"
lin_rss=$rss lin_secs=$took
ogr2ogr -f GPKG "$work/shifted.gpkg" "$work/points.gpkg" readings -select cond_V_mS_m \
  -ct "+proj=affine +xoff=-$west +yoff=-$north"
measure gdal_grid gdal_grid -q -l readings -zfield cond_V_mS_m -a linear:radius=3:nodata=nan \
  -txe 0 "$nx" -tye 0 "-$ny" -outsize "$nx" "$ny" -ot Float32 "$work/shifted.gpkg" \
  "$work/theirs_shifted.tif"
theirs_lin_rss=$rss theirs_lin_secs=$took
gdal_translate -q -a_ullr "$west" "$north" "$east" "$south" "$work/theirs_shifted.tif" \
  "$work/theirs_linear.tif"
"$build/grid_compare" "$work/linear.tif" "$work/theirs_linear.tif" 0.001 || status=1
printf "linear: %.1f MB peak RSS in %s s beside gdal_grid's %.1f MB in %s s: %s\n" \
  "$(echo "$lin_rss / 1024" | bc -l)" "$lin_secs" "$(echo "$theirs_lin_rss / 1024" | bc -l)" \
  "$theirs_lin_secs" "$(if [ "$lin_rss" -lt $((300 * 1024)) ]; then echo "goal met (under 300 MB)"; else
    echo "GOAL MISSED (300 MB)"
  fi)"
exit $status
