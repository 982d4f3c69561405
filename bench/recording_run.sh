#!/usr/bin/env bash
# A recording run on the real program: VX57alg under tmux, COM1 on a
# pseudo-terminal fed by a script playing the meter at 10 strings a second.
# Prints the CPU the logger used while recording (goal: at most 2% of one
# core), the readings in the file against the strings the meter sent while
# recording and against the readings the screen showed (goal: none lost).
#
# In Auto mode a reading is the first whole string after each time increment;
# with an increment of 0.05 s and a string every 0.1 s that is every string,
# so the logger records 10 readings a second. (At 0.1 s it takes every other
# string: the increment is measured from the end of one wait to the end of
# the next, and the wait ends on the next string.)
#
#   bash bench/recording_run.sh [PROGRAM] [SECONDS]
set -u
prog=$(realpath "${1:-build/VX57alg}")
secs=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock="fieldlogger-bench-$$"
work=$(mktemp -d)
t() { tmux -u -L "$sock" -f /dev/null "$@"; }
player=""
cleanup() { [ -n "$player" ] && kill "$player" 2>/dev/null; t kill-server >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT
shows() { t capture-pane -p -t bench | grep -qF -- "$1"; }
expect() {
  for ((i = 0; i < 100; i++)); do shows "$1" && return 0; sleep 0.1; done
  echo "the screen never showed '$1'"; t capture-pane -p -t bench; exit 1
}

# Survey setup 0: Auto, 0.05 s time increment.
printf '0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$work/SUR570.INI"
t new-session -d -s bench -x 40 -y 25 -c "$work" "exec '$prog' --com1=pty:$work/meter"
for ((i = 0; i < 100; i++)); do [ -e "$work/meter" ] && break; sleep 0.1; done
python3 "$here/tests/e2e/meter_player.py" "$work/meter" "$work/sent.log" 10 &
player=$!
expect "Terrola Limited"
t send-keys -t bench Down Enter; expect "Create File"
t send-keys -t bench Enter; expect "Create File Menu"
t send-keys -t bench F1; expect ".R57"
t send-keys -t bench Down Down Down Enter; expect "STAND BY"

pid=$(pgrep -f "^$prog --com1=pty:$work/meter" | head -n1)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
tck=$(getconf CLK_TCK)
t send-keys -t bench Enter; expect "to pause"
t0=$(date +%s.%N); c0=$(cpu)
sleep "$secs"
c1=$(cpu); t1=$(date +%s.%N)
t send-keys -t bench p; expect "STAND BY"
shown=$(t capture-pane -p -t bench | sed -n '6p' | sed -E 's/.*Stn :[[:space:]]*([0-9.-]+).*/\1/')
t send-keys -t bench F5; expect "Exit Logging"
t send-keys -t bench y; expect "Acquiring Data"

file=$(ls "$work"/*.R57)
python3 - "$file" "$work/sent.log" "$t0" "$t1" "$c0" "$c1" "$tck" "$shown" <<'PY'
import sys
f, log, t0, t1, c0, c1, tck, shown = sys.argv[1], sys.argv[2], *map(float, sys.argv[3:])
data = open(f, "rb").read()
readings = [data[i:i + 22] for i in range(132, len(data), 22) if data[i:i + 1] == b"T"]
sent = [float(l.split()[0]) for l in open(log)]
during = sum(1 for s in sent if t0 <= s <= t1)
wall = t1 - t0
cpu = (c1 - c0) / tck
print("recording for %.1f s: CPU %.2f%% of one core (goal <= 2%%)" % (wall, 100.0 * cpu / wall))
print("strings sent while recording: %d; readings in the file: %d; lost: %d (goal 0)"
      % (during, len(readings), max(0, during - len(readings))))
print("readings the screen showed: %d; in the file: %d (goal: the same)" % (int(shown) + 1, len(readings)))
print("whole records: %s" % (len(data) % 22 == 0))
PY
