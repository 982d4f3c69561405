#!/usr/bin/env bash
# vxexport on a 100 MB data file (readings at ten a second and a GPS group a
# second, as the logger writes them), beside its peers in the same run, each
# on one core and all writing a file:
#   - bench/export_reference.py, a Python script that writes the same CSV
#     (the same columns and rows, byte for byte: checked here);
#   - cp of vxexport's own output file.
# Goals: the CSV at least 30 times the script's speed, within 5 times the
# copy's time, and under 20 MB of peak memory. Times are CPU seconds (user
# and system), the best of the runs (vxexport four, by turns with three of
# cp, one of them right after the script's), so that a busy machine does not
# decide the ratios; elapsed times are shown beside them.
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
# All three are single-threaded: they are left to the scheduler, which
# gives each an idle core on a shared machine (BENCH_CPU=N pins them to N).
one=""
[ -n "${BENCH_CPU:-}" ] && one="taskset -c $BENCH_CPU"

# once LABEL command...: one run; the best CPU time of the runs of LABEL so
# far is kept in $work/LABEL ("cpu elapsed kilobytes").
once() {
  local label=$1
  shift
  /usr/bin/time -f "%U %S %e %M" -o "$work/time" $one "$@" >/dev/null 2>"$work/err" ||
    { cat "$work/err"; echo "$label failed"; exit 1; }
  read -r user sys secs kb <"$work/time"
  cpu=$(echo "$user + $sys" | bc -l)
  if [ ! -e "$work/$label" ] || [ "$(echo "$cpu < $(cut -d' ' -f1 "$work/$label")" | bc -l)" = 1 ]; then
    echo "$cpu $secs $kb" >"$work/$label"
  fi
}
show() {
  local label=$1 cpu secs kb
  read -r cpu secs kb <"$work/$label"
  printf "%-22s %7.2f s CPU %7.2f s elapsed %12.0f records/s %7.1f MB peak\n" "$label" "$cpu" \
    "$secs" "$(echo "$records / ($cpu + 0.0001)" | bc -l)" "$(echo "$kb / 1024" | bc -l)"
}
cpu() { cut -d' ' -f1 "$work/$1"; }
ratio() { echo "$1 / ($2 + 0.0001)" | bc -l; }

echo "data file: $(($(stat -c %s "$data") / 1048576)) MB, $records records"
# vxexport and cp by turns, so that both see the same machine.
for i in 1 2 3; do
  once "vxexport csv" "$build/vxexport" -o "$work/out.csv" "$data"
  once "cp of the csv" cp "$work/out.csv" "$work/copy.csv"
done
once "python script csv" python3 "$here/export_reference.py" "$data" "$work/script.csv"
once "vxexport csv" "$build/vxexport" -o "$work/out.csv" "$data"
once "vxexport geojson" "$build/vxexport" -f geojson -o "$work/out.geojson" "$data"
echo "output: $(($(stat -c %s "$work/out.csv") / 1048576)) MB of CSV"
for label in "vxexport csv" "cp of the csv" "python script csv" "vxexport geojson"; do
  show "$label"
done

if cmp -s "$work/out.csv" "$work/script.csv"; then
  echo "the script's CSV and vxexport's are the same bytes"
else
  echo "the script's CSV differs from vxexport's: $(cmp "$work/out.csv" "$work/script.csv" | head -1)"
fi
speed=$(ratio "$(cpu "python script csv")" "$(cpu "vxexport csv")")
copy=$(ratio "$(cpu "vxexport csv")" "$(cpu "cp of the csv")")
peak=$(echo "$(cut -d' ' -f3 "$work/vxexport csv") / 1024" | bc -l)
verdict() { [ "$(echo "$1" | bc -l)" = 1 ] && echo "goal met" || echo "GOAL MISSED"; }
printf "vxexport csv: %5.1f times the script's speed (goal 30): %s\n" "$speed" \
  "$(verdict "$speed >= 30")"
printf "vxexport csv: %5.1f times the copy's time (goal at most 5): %s\n" "$copy" \
  "$(verdict "$copy <= 5")"
printf "vxexport csv: %5.1f MB peak memory (goal under 20): %s\n" "$peak" \
  "$(verdict "$peak < 20")"
