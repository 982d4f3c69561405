#!/usr/bin/env bash
# A recording run with GPS on the real program: VX57alg under tmux, COM1 on a
# pseudo-terminal fed with 10 meter strings a second, COM2 on a
# pseudo-terminal fed with 10 NMEA sentences a second (GGA and GSA by turns).
# Prints the CPU the logger used while recording (goal: at most 0.5 % of one
# core) and the GGA sentences sent while recording against the GPS groups in
# the file (goal: every one, byte for byte). Where gpsd is installed it reads
# the same sentences from a pseudo-terminal of its own during the same run,
# and the ratio of the two CPU figures is printed; without it that part is
# skipped.
#
#   bash bench/gps_recording_run.sh [PROGRAM] [SECONDS]
set -u
prog=$(realpath "${1:-build/VX57alg}")
secs=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/e2e/lib.sh"
e2e_session gpsbench
gpsd_pid=""

# Survey setup 0: Auto, 0.05 s time increment; logger settings: GPS on COM2 at 9600.
printf '0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$work/SUR570.INI"
printf '0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >"$work/VX57.INI"

t new-session -d -s bench -x 40 -y 25 -c "$work" \
  "exec '$prog' --com1=pty:$work/meter --com2=pty:$work/gps"
for ((i = 0; i < 100; i++)); do [ -e "$work/meter" ] && [ -e "$work/gps" ] && break; sleep 0.1; done
python3 "$here/tests/e2e/meter_player.py" "$work/meter" "$work/sent.log" 10 &
players=$!
# gpsd, where it is installed, reads a pseudo-terminal that the player makes.
if command -v gpsd >/dev/null 2>&1; then
  python3 "$here/tests/e2e/gps_player.py" "$work/nmea.log" 10 --pty "$work/gpsd.tty" "$work/gps" &
  players="$players $!"
  for ((i = 0; i < 100; i++)); do [ -e "$work/gpsd.tty" ] && break; sleep 0.1; done
  gpsd -N -n -b -S $((20000 + $$ % 10000)) -F "$work/gpsd.sock" "$(cat "$work/gpsd.tty")" \
    >/dev/null 2>&1 &
  gpsd_pid=$!
  players="$players $!"
else
  python3 "$here/tests/e2e/gps_player.py" "$work/nmea.log" 10 "$work/gps" &
  players="$players $!"
fi
expect "Terrola Limited"
to_stand_by

pid=$(pgrep -f "^$prog --com1=pty:$work/meter" | head -n1)
cpu() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
tck=$(getconf CLK_TCK)
sleep 2
key Enter
expect "to pause"
t0=$(date +%s.%N); c0=$(cpu "$pid"); g0=0
[ -n "$gpsd_pid" ] && g0=$(cpu "$gpsd_pid")
sleep "$secs"
c1=$(cpu "$pid"); t1=$(date +%s.%N); g1=0
[ -n "$gpsd_pid" ] && g1=$(cpu "$gpsd_pid" 2>/dev/null || echo 0)
pause_and_exit

file=$(ls "$work"/*.R57)
python3 - "$file" "$work/nmea.log" "$t0" "$t1" "$c0" "$c1" "$tck" "${gpsd_pid:+$g0}" "${gpsd_pid:+$g1}" <<'PY'
import sys
f, log = sys.argv[1], sys.argv[2]
t0, t1, c0, c1, tck = map(float, sys.argv[3:8])
gpsd = sys.argv[8:10] if len(sys.argv) > 9 and sys.argv[8] else None
data = open(f, "rb").read()
recs = [data[i:i + 22] for i in range(0, len(data) - len(data) % 22, 22)]
groups, cur = [], b""
for r in recs:
    if r[:1] in (b"@", b"#"):
        cur += r[1:21]
    elif r[:1] == b"!":
        groups.append(cur.rstrip(b" ").decode("latin-1"))
        cur = b""
sent = [l.rstrip("\n").split(" ", 1) for l in open(log)]
gga = [(float(t), s) for t, s in sent if "GGA" in s]
during = [s for t, s in gga if t0 + 0.3 <= t <= t1 - 0.3]
stored = set(groups)
missing = [s for s in during if s not in stored]
wall = t1 - t0
cpu = (c1 - c0) / tck
pct = 100.0 * cpu / wall
print("recording for %.1f s: logger CPU %.2f%% of one core (goal <= 0.5%%)" % (wall, pct))
print("GGA sentences sent while recording: %d; GPS groups in the file: %d; missing: %d (goal 0)"
      % (len(during), len(groups), len(missing)))
print("whole records: %s" % (len(data) % 22 == 0))
if gpsd:
    g = (float(gpsd[1]) - float(gpsd[0])) / tck
    gp = 100.0 * g / wall
    ratio = "%.2f" % (pct / gp) if gp > 0 else "n/a (gpsd used no measurable CPU)"
    print("gpsd reading the same sentences: CPU %.2f%% of one core; logger/gpsd: %s" % (gp, ratio))
else:
    print("gpsd is not installed: no comparison")
PY
