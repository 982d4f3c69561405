#!/usr/bin/env bash
# vxlive beside the logger: VX57alg under tmux records ten readings a second
# with GPS (the built-in simulated meter and receiver), first alone for
# SECONDS, then for SECONDS more with vxlive following its file while 50
# event streams are open and wrk asks for the page 1,000 times a second on
# the loopback. Prints for both stretches the readings taken, the gaps
# between their stamps and the delay from each stamp to the file (goal: the
# same with and without vxlive: no reading lost, no record later), the
# delay from the file to each of the 50 streams (goal: under a second) and
# vxlive's memory each second (goal: flat). Then a survey of 100,000
# readings (made by make_datafile) in headless Chromium at a laptop's and a
# phone's size: how long until the page has it drawn (goal: under a
# second) and how smoothly it pans (see vxlive_page.py).
#
#   bash bench/vxlive_run.sh [SECONDS] [BUILD]   (needs tmux, python3, wrk, chromium)
set -u
secs=${1:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${2:-$here/build}")
for tool in tmux python3 wrk chromium; do
  command -v $tool >/dev/null 2>&1 || { echo "vxlive_run: $tool is missing (apt-get install $tool)"; exit 1; }
done
for p in VX57alg vxlive make_datafile; do
  [ -x "$build/$p" ] || { echo "vxlive_run: $build/$p is missing (make build)"; exit 1; }
done
. "$here/tests/e2e/lib.sh"
e2e_session vxlivebench

# Survey setup 0: Auto, a reading each 0.1 s; logger settings: GPS on COM2 at 9600.
printf '0\r\n2\r\n0\r\n0.200000\r\n0.100000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$work/SUR570.INI"
printf '0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >"$work/VX57.INI"
t new-session -d -s bench -x 40 -y 25 -c "$work" "exec '$build/VX57alg' --com1=sim:meter --com2=sim:gps"
expect "Terrola Limited"
to_stand_by
key Enter
expect "to pause"
file=$(ls "$work"/*.R57)
logger=$(pgrep -f "^$build/VX57alg --com1=sim:meter" | head -n1)
cpu() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

echo "vxlive_run: the logger alone, $secs s"
c0=$(cpu "$logger")
python3 "$here/bench/vxlive_load.py" "$file" "$secs" "$work/alone.json"
c1=$(cpu "$logger")

echo "vxlive_run: beside vxlive, 50 streams and 1,000 requests a second, $secs s"
"$build/vxlive" --dir "$work" --listen 127.0.0.1:0 >"$work/vxlive.out" 2>&1 &
vx=$!
players="$players $vx"
wait_until "grep -q 'http://' '$work/vxlive.out'" 50 || fail "vxlive printed no address"
url=$(grep -o 'http://[^ ]*' "$work/vxlive.out")
# wrk's connections each wait 9 ms between requests (and the answer's own time): ten of
# them, about 1,000 a second.
printf 'function delay() return 9 end\n' >"$work/pace.lua"
wrk -t2 -c10 -d"${secs}s" -s "$work/pace.lua" "$url" >"$work/wrk.out" 2>&1 &
wrk=$!
c2=$(cpu "$logger")
python3 "$here/bench/vxlive_load.py" "$file" "$secs" "$work/load.json" --streams 50 --url "$url" --pid "$vx"
c3=$(cpu "$logger")
wait "$wrk"
vxcpu=$(cpu "$vx")
pause_and_exit

python3 - "$work/alone.json" "$work/load.json" "$secs" "$c0" "$c1" "$c2" "$c3" "$(getconf CLK_TCK)" "$vxcpu" <<'PY'
import json, sys
alone, load = (json.load(open(p)) for p in sys.argv[1:3])
secs, c0, c1, c2, c3, tck, vx = map(float, sys.argv[3:10])
def q(v, f):
    v = sorted(v)
    return v[min(len(v) - 1, int(f * len(v)))] if v else float("nan")
for name, d, cpu in (("alone", alone, c1 - c0), ("beside vxlive", load, c3 - c2)):
    late = sum(1 for g in d["gaps"] if g > 0.15)
    print("logger %s: %d readings in %.0f s (%.2f a second), %d gaps over 0.15 s, the longest %.2f s; "
          "stamp to file %.2f s (median), %.2f s (99th percentile), %.2f s at most; CPU %.1f%% of a core"
          % (name, d["readings"], secs, d["readings"] / secs, late, max(d["gaps"] or [0]),
             q(d["delays"], 0.5), q(d["delays"], 0.99), max(d["delays"] or [0]), 100 * cpu / tck / secs))
lags = load["stream_lags"]
print("50 streams: %d readings told, %d missing; file to stream %.0f ms (median), %.0f ms (99th "
      "percentile), %.0f ms at most (goal < 1000)"
      % (len(lags), load["stream_missing"], 1000 * q(lags, 0.5), 1000 * q(lags, 0.99), 1000 * max(lags or [0])))
m = [x for x in load["memory_kib"] if x]
if m:
    at = [m[min(len(m) - 1, len(m) * k // 4)] / 1024 for k in range(5)]
    print("vxlive resident memory: %.1f, %.1f, %.1f, %.1f and %.1f MB at the start, each quarter "
          "and the end, %.1f MB at most; CPU %.1f%% of a core" % (*at, max(m) / 1024, 100 * vx / tck / secs))
PY
sed -n 's/^Requests\/sec: *\(.*\)/wrk: \1 requests a second/p; /Socket errors\|Non-2xx/p' "$work/wrk.out"

echo "vxlive_run: a survey of 100,000 readings in Chromium"
mkdir -p "$work/big"
"$build/make_datafile" "$work/big/BIG.R57" 3.45 >/dev/null
"$build/vxlive" --dir "$work/big" --listen 127.0.0.1:0 >"$work/big.out" 2>&1 &
big=$!
players="$players $big"
wait_until "grep -q 'http://' '$work/big.out'" 100 || fail "vxlive printed no address"
python3 "$here/bench/vxlive_page.py" "$(grep -o 'http://[^ ]*' "$work/big.out")"
echo "vxlive with 100,000 readings: $(awk '/VmRSS/ {printf "%.1f MB resident", $2 / 1024}' /proc/$big/status)"
