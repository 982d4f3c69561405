#!/usr/bin/env bash
# Keys and readings over a 9600-baud terminal line, for every terminal type
# and zoom: bench/slow_line.py (the terminal's far side read at 960 bytes a
# second into an emulator) for each, one line of figures each, then the
# goals, from 5 s after the logging screen opens:
#   - a key's effect on the screen within 0.3 s (median) and 1 s (worst);
#   - every reading on the screen within 1 s;
#   - the line busy at most three quarters of the time while recording;
#   - the screen painted change by change is the screen painted whole.
# Then the same on a line without pace (a local terminal), graphic and text
# screens, where a key's answer must be on the screen within 50 ms, pressed
# 0 to 300 ms after a paint.
#
#   bash bench/slow_line_run.sh [PROGRAM] [SECONDS] [TYPES] [ZOOMS]
# TYPES defaults to "xterm xterm-256color screen linux vt100", ZOOMS to
# "1 2 3 4 text". Needs Debian's python3-pyte (scripts/bootstrap installs it).
# Exits 1 when a goal is missed.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
prog=$(realpath "${1:-$here/build/VX57alg}")
secs=${2:-60}
types=${3:-xterm xterm-256color screen linux vt100}
zooms=${4:-1 2 3 4 text}
py=/usr/bin/python3
$py -c 'import pyte' 2>/dev/null || { echo "slow_line_run: python3-pyte is missing (scripts/bootstrap)"; exit 2; }
goal=0
results=$(mktemp)
trap 'rm -f "$results" "$results.local"' EXIT
for term in $types; do
  for zoom in $zooms; do
    if [ "$zoom" = text ]; then z=(--text); else z=(--zoom "$zoom"); fi
    $py "$here/bench/slow_line.py" "$prog" --term "$term" "${z[@]}" --seconds "$secs" --json >>"$results" || goal=1
    echo "slow_line_run: TERM=$term zoom $zoom measured" >&2
  done
done
for z in "--zoom 2" --text; do
  # shellcheck disable=SC2086
  $py "$here/bench/slow_line.py" "$prog" --term xterm-256color $z --rate 0 --after-paint \
    --seconds "$secs" --json >>"$results.local" || goal=1
done
$py - "$results" "$results.local" <<'PY' || goal=1
import json, sys
ok = True
def s(x):
    return "-" if x is None else "%.2f" % x
print("%-16s %-5s %22s %30s %6s %9s %s" % ("TERM", "zoom", "key median/worst s", "reading median/worst s, late", "busy", "B/reading", "as whole"))
for line in open(sys.argv[1]):
    if not line.startswith("{"):
        continue
    r = json.loads(line)
    met = (r["key_median"] is not None and r["key_median"] <= 0.3 and r["key_max"] <= 1
           and r["reading_max"] is not None and r["reading_max"] <= 1 and r["busy"] <= 0.75
           and r["same_as_whole"] == "yes")
    ok = ok and met
    print("%-16s %-5s %10s / %9s %13s / %6s, %3d %5.0f%% %9s %s %s"
          % (r["term"], r["zoom"], s(r["key_median"]), s(r["key_max"]), s(r["reading_median"]),
             s(r["reading_max"]), r["late_readings"], 100 * r["busy"], s(r["bytes_a_reading"]),
             r["same_as_whole"][:3], "" if met else "MISSED"))
for line in open(sys.argv[2]):
    if not line.startswith("{"):
        continue
    r = json.loads(line)
    met = r["key_max"] is not None and r["key_max"] <= 0.05
    ok = ok and met
    print("a line without pace, zoom %s, keys 0 to 300 ms after a paint: median %s s, worst %s s (goal <= 0.05) %s"
          % (r["zoom"], s(r["key_median"]), s(r["key_max"]), "met" if met else "MISSED"))
sys.exit(0 if ok else 1)
PY
[ "$goal" = 0 ] && echo "slow_line_run: every goal met" || echo "slow_line_run: a goal was missed"
exit "$goal"
