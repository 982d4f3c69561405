#!/usr/bin/env bash
# Recording with the graphic screen on the real program in a terminal:
# VX57alg under tmux (40 x 25, zoom 1), the display set to Graphic, Auto mode
# taking 10 readings a second, for SECONDS (60 by default). Prints the CPU the
# logger used (goal: at most 2% of one core) and the bytes it wrote to the
# terminal per reading once the screen was drawn (goal: under 100, small
# enough for a 9600-baud SSH link).
#
# The meter is either a script on a pseudo-terminal playing a saw-tooth
# between 20 and 60 mS/m (every reading moves the curve: the hard case), or
# the built-in simulated meter walking a profile (a survey as it looks).
#
#   bash bench/graphic_run.sh [PROGRAM] [SECONDS] [pty|sim]
set -u
prog=$(realpath "${1:-build/VX57alg}")
secs=${2:-60}
meter=${3:-pty}
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/e2e/lib.sh"
e2e_session graphic

# Survey setup 0: Auto, 0.05 s time increment (every string of ten a second).
printf '0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$work/SUR570.INI"
# Logger settings: the display Graphic, every channel, the range 0 to 100.
printf '0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0.000000\r\n100.000000\r\n0\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >"$work/VX57.INI"
if [ "$meter" = sim ]; then
  com1="sim:meter"
else
  com1="pty:$work/meter"
fi
t new-session -d -s bench -x 40 -y 25 -c "$work" "exec '$prog' --com1=$com1"
if [ "$meter" != sim ]; then
  for ((i = 0; i < 100; i++)); do [ -e "$work/meter" ] && break; sleep 0.1; done
  python3 "$here/tests/e2e/meter_player.py" "$work/meter" "$work/sent.log" 10 &
  players=$!
fi
expect "Terrola Limited"
to_stand_by "Stand By"

pid=$(t display-message -p -t bench '#{pane_pid}')
cpu() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
tck=$(getconf CLK_TCK)
file=$(ls "$work"/*.R57)
key Enter
expect "Logging"
sleep 2  # the recording screen is drawn
size0=$(stat -c %s "$file")
t pipe-pane -o -t bench "cat >'$work/terminal.out'"
t0=$(date +%s.%N); c0=$(cpu)
sleep "$secs"
c1=$(cpu); t1=$(date +%s.%N)
t pipe-pane -t bench
size1=$(stat -c %s "$file")
pause_and_exit "Stand By"
bytes=$(stat -c %s "$work/terminal.out")

python3 - "$t0" "$t1" "$c0" "$c1" "$tck" "$size0" "$size1" "$bytes" "$meter" <<'PY'
import sys
t0, t1, c0, c1, tck, size0, size1, out = map(float, sys.argv[1:9])
meter = sys.argv[9]
wall = t1 - t0
readings = (size1 - size0) / 22
cpu = 100.0 * (c1 - c0) / tck / wall
per = out / readings if readings else float("inf")
print("graphic screen, %s meter, %.1f s: %d readings (%.1f a second)" % (meter, wall, readings, readings / wall))
print("CPU %.2f%% of one core (goal <= 2%%)" % cpu)
print("terminal output %d bytes: %.1f bytes per reading (goal < 100)" % (out, per))
PY
