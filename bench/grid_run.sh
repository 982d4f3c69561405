#!/usr/bin/env bash
# vxexport gridding a million readings at 1 m into a GeoTIFF (inverse
# distance squared to the 12 nearest readings within 3 m), beside gdal_grid
# on the same points with the same algorithm and radius, in one run: time,
# peak memory and the largest difference between the two grids. The points
# reach gdal_grid as a GeoPackage that vxexport writes (full precision, the
# same eastings, northings and values). Goals: no slower than gdal_grid,
# values equal within 1e-4, memory well under the size of the input.
#
#   bash bench/grid_run.sh [BUILD-DIR] [READINGS]
set -eu
build=$(realpath "${1:-build}")
readings=${2:-1000000}
for p in make_datafile vxexport grid_compare; do
  [ -x "$build/$p" ] || { echo "$build/$p is missing: build it first (make build)"; exit 1; }
done
command -v gdal_grid >/dev/null 2>&1 || { echo "gdal_grid is missing (apt-get install gdal-bin)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/BENCH.R57"
# Ten readings to a GPS group of about five records and a comment every 500.
"$build/make_datafile" "$data" "$(awk -v n="$readings" 'BEGIN { print n * 33.2 / 1048576 }')"
input=$(stat -c %s "$data")
"$build/vxexport" -f gpkg --crs utm -o "$work/points.gpkg" "$data" 2>/dev/null

measure() {  # label command...
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
    { cat "$work/err"; echo "$label failed"; exit 1; }
  read -r secs kb <"$work/time"
  printf "%-10s %8.2f s %8.1f MB peak\n" "$label" "$secs" "$(echo "$kb / 1024" | bc -l)"
}

count=$(ogrinfo -ro -q -sql "SELECT COUNT(*) AS n FROM readings" "$work/points.gpkg" |
  sed -n 's/.*n (Integer) = //p')
echo "$count readings in a $((input / 1048576)) MB data file" \
  "(as gdal_grid's GeoPackage: $(($(stat -c %s "$work/points.gpkg") / 1048576)) MB)"
measure vxexport "$build/vxexport" -f geotiff --cell 1 --radius 3 -o "$work/ours.tif" "$data"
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
"$build/grid_compare" "$work/ours.tif" "$work/theirs.tif"
