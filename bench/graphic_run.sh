#!/usr/bin/env bash
# Recording with the graphic screen on the real program in a terminal:
# VX57alg under tmux (40 x 25, zoom 1), the display set to Graphic, Auto mode
# taking 10 readings a second, for SECONDS (60 by default). Prints the CPU the
# logger used (goal: at most 1% of one core) and the bytes it wrote to the
# terminal per reading once the screen was drawn (goal: under 100, small
# enough for a 9600-baud SSH link), and the longest the terminal went without
# a paint while the curve moved at every reading (goal: under a second, so
# that every reading is on the screen within a second).
#
# The meter is either a script on a pseudo-terminal playing a saw-tooth
# between 20 and 60 mS/m (every reading moves the curve: the hard case), or
# the built-in simulated meter walking a profile (a survey as it looks).
#
# Beside it in the same run: `cat` reading the same meter stream on a
# pseudo-terminal of its own (pty meter only), the yardstick for the CPU;
# and, given PEER (another build of the logger, say the one before a change),
# that build doing the same at the same time, with the ratios of the two.
#
# At the end the logger is paused and its screen compared with the same
# screen drawn whole (SIGCONT makes the program paint everything again): the
# cells changed one paint at a time must add up to the same picture.
#
# ZOOM=2 (3, 4) in the environment runs at that zoom in a terminal its size.
# KEEP=DIR keeps the bytes the logger wrote to the terminal, and when, in DIR
# (terminal.out, writes.log) and the screen at the end (painted.txt), to look into where they go.
#
#   bash bench/graphic_run.sh [PROGRAM] [SECONDS] [pty|sim] [PEER]
set -u
prog=$(realpath "${1:-build/VX57alg}")
secs=${2:-60}
meter=${3:-pty}
peer=${4:+$(realpath "$4")}
zoom=${ZOOM:-1}
case $zoom in 2) size="-x 80 -y 25" ;; 3) size="-x 80 -y 50" ;; 4) size="-x 160 -y 50" ;; *) zoom=1 size="-x 40 -y 25" ;; esac
pad=$(case $zoom in 2 | 3) echo " " ;; 4) echo "   " ;; esac)
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/e2e/lib.sh"
e2e_session graphic  # t, $work and the clean-up, which stops the meters in $players
root=$work
# Text as the text screens show it, or as the graphic screen does at the zoom
# (a character in the first of its terminal cells).
shows() {
  local spaced
  spaced=$(printf '%s' "$2" | sed "s/./&$pad/g")
  t capture-pane -p -t "$1" | grep -qF -e "$2" -e "${spaced%"$pad"}"
}
expect() {
  for ((i = 0; i < 100; i++)); do shows "$1" "$2" && return 0; sleep 0.1; done
  echo "$1: the screen never showed '$2'"; t capture-pane -p -t "$1"; exit 1
}

# Records when each piece of the terminal's output came and how big it was.
cat >"$root/stamp.py" <<'PY'
import os, sys, time
out = open(sys.argv[1], "wb")
log = open(sys.argv[2], "w")
while True:
    data = os.read(0, 65536)
    if not data:
        break
    out.write(data)
    log.write("%.4f %d\n" % (time.monotonic(), len(data)))
    out.flush()
    log.flush()
PY

# Starts one logger in tmux session $1 with its own meter, ready to record.
start() {
  local name=$1 exe=$2 work="$root/$1" com1
  mkdir -p "$work"
  # Survey setup 0: Auto, 0.05 s time increment (every string of ten a second).
  printf '0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$work/SUR570.INI"
  # Logger settings: the display Graphic, every channel, the range 0 to 100.
  printf '0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0.000000\r\n100.000000\r\n0\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >"$work/VX57.INI"
  if [ "$meter" = sim ]; then com1="sim:meter"; else com1="pty:$work/meter"; fi
  t new-session -d -s "$name" $size -c "$work" "exec '$exe' --zoom=$zoom --com1=$com1"
  if [ "$meter" != sim ]; then
    for ((i = 0; i < 100; i++)); do [ -e "$work/meter" ] && break; sleep 0.1; done
    local catpid=-
    [ "$name" = bench ] && catpid="$work/cat.pid"
    python3 "$here/bench/sawtooth_meter.py" "$work/meter" "$work/sent.log" 10 "$catpid" "$root/hold" &
    players="$players $!"
  fi
  expect "$name" "Terrola Limited"
  t send-keys -t "$name" Down Enter; expect "$name" "Create File"
  t send-keys -t "$name" Enter; expect "$name" "Create File Menu"
  t send-keys -t "$name" F1; expect "$name" ".R57"
  t send-keys -t "$name" Down Down Down Enter; expect "$name" "Stand By"
  t send-keys -t "$name" Enter; expect "$name" "Logging"
}

# CPU time in nanoseconds, from the scheduler's figures: clock ticks are far
# too coarse for what cat takes.
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
names=(bench)
start bench "$prog"
if [ -n "$peer" ]; then
  names+=(peer)
  start peer "$peer"
fi
sleep 2  # the recording screens are drawn
declare -A pid size0 c0 size1 c1
catpid=""
[ -f "$root/bench/cat.pid" ] && catpid=$(cat "$root/bench/cat.pid")
for n in "${names[@]}"; do
  pid[$n]=$(t display-message -p -t "$n" '#{pane_pid}')
  size0[$n]=$(stat -c %s "$(ls "$root/$n"/*.R57)")
  t pipe-pane -o -t "$n" "exec python3 '$root/stamp.py' '$root/$n/terminal.out' '$root/$n/writes.log'"
done
t0=$(date +%s.%N)
for n in "${names[@]}"; do c0[$n]=$(cpu_ns "${pid[$n]}"); done
cat0=0; [ -n "$catpid" ] && cat0=$(cpu_ns "$catpid")
sleep "$secs"
for n in "${names[@]}"; do c1[$n]=$(cpu_ns "${pid[$n]}"); done
cat1=0; [ -n "$catpid" ] && cat1=$(cpu_ns "$catpid")
t1=$(date +%s.%N)
for n in "${names[@]}"; do
  t pipe-pane -t "$n"
  size1[$n]=$(stat -c %s "$(ls "$root/$n"/*.R57)")
done
sleep 0.5

# The screen painted a change at a time against the same screen painted
# whole, paused with the meter reading the same value: the same characters
# in the same colours (a blank's text colour aside, which does not show).
# The simulated meter's values keep changing: no comparison there.
touch "$root/hold"
t send-keys -t bench p; expect bench "Stand By"
for ((i = 0; i < 10; i++)); do  # until the screen stays as it is
  t capture-pane -e -N -p -t bench >"$root/painted.txt"
  sleep 1
  t capture-pane -e -N -p -t bench | cmp -s - "$root/painted.txt" && break
done
kill -CONT "${pid[bench]}"
sleep 1
t capture-pane -e -N -p -t bench >"$root/whole.txt"
same=$(python3 - "$root/painted.txt" "$root/whole.txt" <<'PY'
import re, sys
def cells(path):
    out = []
    fg, bg, rev, bold = 39, 49, False, False  # tmux carries them from line to line
    for line in open(path, encoding="utf-8"):
        row = []
        for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line.rstrip("\n")):
            if m.group(2) is not None:
                row.append((m.group(2), None if m.group(2) == " " and not rev else fg, bg, rev, bold))
                continue
            codes = [int(c) for c in m.group(1).split(";") if c] or [0]
            for c in codes:
                if c == 0: fg, bg, rev, bold = 39, 49, False, False
                elif c == 1: bold = True
                elif c == 7: rev = True
                elif 30 <= c <= 39 or 90 <= c <= 97: fg = c
                elif 40 <= c <= 49 or 100 <= c <= 107: bg = c
        out.append(row)
    return out
a, b = cells(sys.argv[1]), cells(sys.argv[2])
bad = [r for r in range(max(len(a), len(b))) if (a[r] if r < len(a) else None) != (b[r] if r < len(b) else None)]
print("yes" if not bad else "no (rows %s differ)" % " ".join(str(r + 1) for r in bad))
PY
)
[ "$meter" = sim ] && same="not compared (the simulated meter's values keep changing)"
t send-keys -t bench F5; expect bench "Exit Logging"
t send-keys -t bench y; expect bench "Acquiring Data"

if [ -n "${KEEP:-}" ]; then
  mkdir -p "$KEEP" && cp "$root/bench/terminal.out" "$root/bench/writes.log" "$root/painted.txt" "$KEEP/"
fi
for n in "${names[@]}"; do
  echo "$n ${c0[$n]} ${c1[$n]} ${size0[$n]} ${size1[$n]} $(stat -c %s "$root/$n/terminal.out") $root/$n/writes.log"
done >"$root/results"
python3 - "$t0" "$t1" "1e9" "$meter" "$cat0" "$cat1" "$same" "$root/results" "$zoom" <<'PY'
import sys
t0, t1, tck = map(float, sys.argv[1:4])  # tck: CPU time units a second (nanoseconds)
meter, cat0, cat1, same = sys.argv[4], float(sys.argv[5]), float(sys.argv[6]), sys.argv[7]
wall = t1 - t0
runs = {}
for line in open(sys.argv[8]):
    name, c0, c1, s0, s1, out, log = line.split()
    readings = (float(s1) - float(s0)) / 22
    times = [float(l.split()[0]) for l in open(log)]
    gaps = [b - a for a, b in zip(times, times[1:])]
    runs[name] = {
        "readings": readings,
        "cpu": 100.0 * (float(c1) - float(c0)) / tck / wall,
        "per": float(out) / readings if readings else float("inf"),
        "bytes": float(out),
        "paints": len(times),
        "gap": max(gaps) if gaps else float("inf"),
    }
print("graphic screen, %s meter, %.1f s, zoom %s in tmux" % (meter, wall, sys.argv[9]))
for name, r in runs.items():
    label = "logger" if name == "bench" else "peer  "
    print("%s %d readings (%.1f a second): CPU %.2f%% of one core, %d bytes to the terminal, "
          "%.1f a reading, %.1f paints a second, longest without a paint %.2f s"
          % (label, r["readings"], r["readings"] / wall, r["cpu"], r["bytes"], r["per"],
             r["paints"] / wall, r["gap"]))
b = runs["bench"]
if meter != "sim":
    cat = 100.0 * (cat1 - cat0) / tck / wall
    ratio = b["cpu"] / cat if cat > 0 else float("inf")
    print("cat reading the same meter stream: CPU %.3f%% of one core; logger/cat %.1f" % (cat, ratio))
if "peer" in runs:
    p = runs["peer"]
    print("logger/peer: bytes a reading %.2f, CPU %.2f"
          % (b["per"] / p["per"], b["cpu"] / p["cpu"] if p["cpu"] else float("inf")))
print("goals: bytes a reading %.1f < 100 %s; CPU %.2f%% <= 1%% %s; longest without a paint "
      "%.2f s < 1 s %s" % (b["per"], "met" if b["per"] < 100 else "MISSED",
                           b["cpu"], "met" if b["cpu"] <= 1 else "MISSED",
                           b["gap"], "met" if b["gap"] < 1 else "MISSED"))
print("the screen painted change by change is the screen painted whole: %s" % same)
PY
