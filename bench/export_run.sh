#!/usr/bin/env bash
# vxexport on a 100 MB data file (readings at ten a second and a GPS group a
# second, as the logger writes them), to CSV and to GeoJSON on one core: time,
# records per second and peak memory, beside a short Python script reading
# the same records. Goals: at least 20 times the script's speed, and under
# 20 MB of memory.
#
#   bash bench/export_run.sh [BUILD-DIR] [MEGABYTES]
set -eu
build=$(realpath "${1:-build}")
mb=${2:-100}
here=$(cd "$(dirname "$0")" && pwd)
for p in make_datafile vxexport; do
  [ -x "$build/$p" ] || { echo "$build/$p is missing: build it first (make build)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/BENCH.R57"
"$build/make_datafile" "$data" "$mb"
records=$(($(stat -c %s "$data") / 22))
one="taskset -c 0"
command -v taskset >/dev/null 2>&1 || one=""

measure() {  # label command...
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" $one "$@" >/dev/null 2>"$work/err" ||
    { cat "$work/err"; echo "$label failed"; exit 1; }
  read -r secs kb <"$work/time"
  printf "%-28s %8.2f s %12.0f records/s %8.1f MB\n" "$label" "$secs" \
    "$(echo "$records / ($secs + 0.0001)" | bc -l)" "$(echo "$kb / 1024" | bc -l)"
  echo "$secs" >"$work/$label.secs"
}

echo "data file: $(($(stat -c %s "$data") / 1048576)) MB, $records records"
measure "vxexport csv" "$build/vxexport" -o "$work/out.csv" "$data"
measure "vxexport geojson" "$build/vxexport" -f geojson -o "$work/out.geojson" "$data"
measure "python script csv" python3 "$here/export_reference.py" "$data"
py=$(cat "$work/python script csv.secs")
for f in csv geojson; do
  printf "vxexport %s: %.1f times the script's speed\n" "$f" \
    "$(echo "$py / ($(cat "$work/vxexport $f.secs") + 0.0001)" | bc -l)"
done
