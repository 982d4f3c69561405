#!/usr/bin/env bash
# A recording run on the real program, side by side with `cat` of the same
# stream: VX57alg under tmux, COM1 on a pseudo-terminal fed by a script
# playing the meter at 10 strings a second, the same strings also going to
# `cat` on a pseudo-terminal of its own.
#
# Goals, measured in RUNS runs (5 by default), on their medians:
#   - CPU while recording at most 2.5 times cat's (both read from
#     /proc/PID/schedstat, in nanoseconds);
#   - at most 2.5 system calls a reading (strace -c -f attached for a while;
#     strace is installed with apt-get where it is missing): the wake-up
#     (epoll_wait), the read of the string, and at every paint (two or
#     three a second) the screen's write and that of the records it shows;
#     what the data file's reopen point every 100 records and the
#     free-space look take is shown beside them and held below 0.1 a
#     reading;
# and in every run:
#   - every reading the screen showed is in the file after SIGKILL;
#   - no reading lost: the readings in the file against the strings sent;
# then once with the meter at the full line rate (about 106 strings a
# second at 9600 baud), paused and left as an operator does, where the
# screen and the file must agree exactly; and what a power cut can lose: a
# recording at 10 readings a second with strace -tt -T on it for SYNC_SECS
# (60 by default) gives the longest time from a record's write to the end
# of the data sync that covers it (goal at most 1 s) and the syncs a
# second; its CPU is shown beside the same recording with the syncs taken
# out (fdatasync made a no-op by a preloaded shim built here), both
# measured without strace.
#
# In Auto mode a reading is the first whole string after each time increment;
# with an increment of 0.05 s and a string every 0.1 s that is every string,
# so the logger records 10 readings a second.
#
#   bash bench/recording_run.sh [PROGRAM] [SECONDS] [RUNS]
#   SYNC_SECS=60 bash bench/recording_run.sh
#   SYNCS=off bash bench/recording_run.sh
# SYNCS=off makes the data syncs no-ops in the runs against cat as well, to
# tell the logger's own work from what the kernel does for the syncs.
# Exits 1 when a goal is missed.
set -u
prog=$(realpath "${1:-build/VX57alg}")
secs=${2:-30}  # the meter's strings repeat every 40 s: the lost count looks at up to that
runs=${3:-5}
sync_secs=${SYNC_SECS:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/e2e/lib.sh"
e2e_session bench
[ -n "${KEEP:-}" ] && trap "t kill-server >/dev/null 2>&1; echo kept $work" EXIT
player=""
printf 'int fdatasync(int fd) { (void)fd; return 0; }\n' >"$work/nosync.c"
${CC:-cc} -shared -fPIC -o "$work/nosync.so" "$work/nosync.c" || { echo "recording_run: cannot build the no-sync shim"; exit 2; }
measured_env=""
[ "${SYNCS:-on}" = off ] && measured_env="LD_PRELOAD=$work/nosync.so" && echo "the data syncs are no-ops in the runs against cat (SYNCS=off)"
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
switches() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
goal=0
if ! command -v strace >/dev/null && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  apt-get install -y -qq strace >/dev/null 2>&1 || true
fi
command -v strace >/dev/null || echo "strace is missing: the system calls are not counted"

# One recording session in directory $1 with the meter at $2 strings a
# second for $3 seconds; with $4 = measure, also the CPU against cat and the
# system calls.
session() {
  local dir=$1 rate=$2 run=$3 measure=${4:-}
  mkdir -p "$dir"
  # Survey setup 0: Auto, 0.05 s time increment.
  printf '0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$dir/SUR570.INI"
  local preload=""
  [ -n "$measure" ] && preload=$measured_env
  t new-session -d -s bench -x 40 -y 25 -c "$dir" "exec env $preload '$prog' --com1=pty:$dir/meter"
  for ((i = 0; i < 100; i++)); do [ -e "$dir/meter" ] && break; sleep 0.1; done
  if [ -n "$measure" ]; then
    python3 "$here/tests/e2e/meter_player.py" "$dir/meter" "$dir/sent.log" "$rate" "$dir/cat.pid" &
  else
    python3 "$here/tests/e2e/meter_player.py" "$dir/meter" "$dir/sent.log" "$rate" &
  fi
  player=$!
  players=$player
  expect "Terrola Limited"
  t send-keys -t bench Down Enter; expect "Create File"
  t send-keys -t bench Enter; expect "Create File Menu"
  t send-keys -t bench F1; expect ".R57"
  t send-keys -t bench Down Down Down Enter; expect "STAND BY"
  local pid
  pid=$(pgrep -f "^$prog --com1=pty:$dir/meter" | head -n1)
  t send-keys -t bench Enter; expect "to pause"
  sleep 1
  local t0 t1 c0 c1 k0 k1 s0 s1
  t0=$(date +%s.%N); c0=$(cpu_ns "$pid"); s0=$(switches "$pid")
  [ -n "$measure" ] && { k0=$(cpu_ns "$(cat "$dir/cat.pid")"); s0="$s0 $(switches "$(cat "$dir/cat.pid")")"; }
  sleep "$run"
  c1=$(cpu_ns "$pid"); t1=$(date +%s.%N); s1=$(switches "$pid")
  [ -n "$measure" ] && { k1=$(cpu_ns "$(cat "$dir/cat.pid")"); s1="$s1 $(switches "$(cat "$dir/cat.pid")")"; }
  if [ -n "$measure" ] && command -v strace >/dev/null; then
    local before after
    before=$(($(stat -c %s "$dir"/*.R57) / 22))
    timeout -s INT 10 strace -c -f -p "$pid" -o "$dir/strace.txt" >/dev/null 2>&1
    after=$(($(stat -c %s "$dir"/*.R57) / 22))
    echo "$((after - before))" >"$dir/calls"
  fi
  if [ -n "$measure" ]; then
    # What the screen shows, then the program killed at once, mid-run.
    t capture-pane -p -t bench | sed -n '6p' | sed -E 's/.*Stn :[[:space:]]*([0-9.-]+).*/\1/' >"$dir/shown"
    kill -KILL "$pid"
    touch "$dir/killed"
    for ((i = 0; i < 50; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  else
    t send-keys -t bench p; expect "STAND BY"
    t capture-pane -p -t bench | sed -n '6p' | sed -E 's/.*Stn :[[:space:]]*([0-9.-]+).*/\1/' >"$dir/shown"
    t send-keys -t bench F5; expect "Exit Logging"
    t send-keys -t bench y; expect "Acquiring Data"
  fi
  kill "$player" 2>/dev/null; wait "$player" 2>/dev/null; player=""
  t kill-server >/dev/null 2>&1
  python3 - "$dir" "$rate" "$t0" "$t1" "$c0" "$c1" "${k0:-0}" "${k1:-0}" "$s0" "$s1" <<'PY' || goal=1
import glob, json, os, sys
d, rate = sys.argv[1], float(sys.argv[2])
figures = {}
t0, t1, c0, c1, k0, k1 = map(float, sys.argv[3:9])
s0, s1 = [list(map(int, a.split())) for a in sys.argv[9:11]]
data = open(glob.glob(d + "/*.R57")[0], "rb").read()
readings = [data[i:i + 22] for i in range(132, len(data), 22) if data[i:i + 1] == b"T"]
sent = [l.split() for l in open(d + "/sent.log")]
strings = [s[1].encode() for s in sent]
during = sum(1 for s in sent if t0 <= float(s[0]) <= t1)
wall = t1 - t0
shown = int(float(open(d + "/shown").read() or -1)) + 1
ok = True
print("meter at %g strings a second, recording for %.1f s" % (rate, wall))
cpu = (c1 - c0) / 1e9
print("  logger: %.2f%% of one core, %.1f context switches a string"
      % (100 * cpu / wall, (s1[0] - s0[0]) / max(1, during)))
if k1 > k0:
    cat = (k1 - k0) / 1e9
    ratio = cpu / cat
    print("  cat of the same stream: %.3f%% of one core, %.1f context switches a string; logger/cat CPU %.2f, switches %.1f"
          % (100 * cat / wall, (s1[1] - s0[1]) / max(1, during), ratio, (s1[0] - s0[0]) / max(1, s1[1] - s0[1])))
    figures["ratio"] = ratio
if os.path.exists(d + "/calls"):
    n = max(1, int(open(d + "/calls").read()))
    counts = {}
    for line in open(d + "/strace.txt"):
        f = line.split()
        if len(f) >= 5 and f[0][0].isdigit() and f[-1] != "total":
            counts[f[-1]] = int(f[3])
    counts.pop("restart_syscall", None)  # strace's own attaching: the wait it broke is restarted
    waits = ("epoll_wait", "epoll_pwait", "poll", "ppoll", "read", "write")
    path = sum(counts.get(k, 0) for k in waits)
    # The data syncs (about one a second) are counted apart: what a power
    # cut can lose is their own goal (the sync session below).
    syncs = counts.pop("fdatasync", 0)
    rest = sum(counts.values()) - path
    print("  system calls: %d for %d readings, %.2f a reading: %s"
          % (path, n, path / n, ", ".join("%s %d" % (k, counts[k]) for k in waits if k in counts)))
    print("    data syncs: %d, %.2f a reading" % (syncs, syncs / n))
    print("    besides: %d, %.2f a reading (goal < 0.1): %s"
          % (rest, rest / n, ", ".join("%s %d" % (k, v) for k, v in sorted(counts.items()) if k not in waits) or "none"))
    figures["calls"] = path / n
    figures["all_calls"] = (path + rest + syncs) / n
    ok = ok and rest / n < 0.1
# Every stored reading is a string the meter sent, in order.
pos = 0
for r in readings:
    while pos < len(strings) and strings[pos] != r[:7]:
        pos += 1
    if pos == len(strings):
        print("  reading %r was never sent (or out of order)" % r)
        ok = False
        break
    pos += 1
if rate <= 10:
    stored = set(r[:7] for r in readings)
    lost = sum(1 for s in sent if t0 <= float(s[0]) <= t1 and s[1].encode() not in stored)
    print("  strings sent while measured: %d, of them not in the file: %d (goal 0)" % (during, lost))
    ok = ok and lost == 0
if os.path.exists(d + "/killed"):
    print("  after SIGKILL: the screen showed %d readings, the file holds %d (goal: every one shown); whole records: %s"
          % (shown, len(readings), len(data) % 22 == 0))
    ok = ok and 0 < shown <= len(readings) and len(data) % 22 == 0
else:
    print("  readings the screen showed: %d; in the file: %d (goal: the same); whole records: %s"
          % (shown, len(readings), len(data) % 22 == 0))
    ok = ok and shown == len(readings) and len(data) % 22 == 0
if figures:
    open(d + "/figures", "w").write(json.dumps(figures))
sys.exit(0 if ok else 1)
PY
}

for ((r = 1; r <= runs; r++)); do
  echo "run $r of $runs"
  session "$work/10-$r" 10 "$secs" measure
done
python3 - "$work" "$runs" <<'PY' || goal=1
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
figures = [json.load(open("%s/10-%d/figures" % (work, r))) for r in range(1, runs + 1)]
ratio = statistics.median(f["ratio"] for f in figures if "ratio" in f)
calls = [f for f in figures if "calls" in f]
print("median of %d runs: logger/cat CPU %.2f (goal <= 2.5)" % (runs, ratio), end="")
ok = ratio <= 2.5
if calls:
    c = statistics.median(f["calls"] for f in calls)
    a = statistics.median(f["all_calls"] for f in calls)
    print(", %.2f system calls a reading (goal <= 2.5), %.2f with the others and the data syncs" % (c, a), end="")
    ok = ok and c <= 2.5
print()
sys.exit(0 if ok else 1)
PY
# A recording at 10 readings a second in directory $1, with the syncs ($2 =
# sync: strace -tt -T attached for sync_secs after the CPU is measured) or
# without them ($2 = nosync: fdatasync a no-op); the CPU share of secs
# seconds goes to $1/cpu.
sync_session() {
  local dir=$1 mode=$2 preload=""
  mkdir -p "$dir"
  [ "$mode" = nosync ] && preload="LD_PRELOAD=$work/nosync.so"
  printf '0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$dir/SUR570.INI"
  t new-session -d -s bench -x 40 -y 25 -c "$dir" "exec env $preload '$prog' --com1=pty:$dir/meter"
  for ((i = 0; i < 100; i++)); do [ -e "$dir/meter" ] && break; sleep 0.1; done
  python3 "$here/tests/e2e/meter_player.py" "$dir/meter" "$dir/sent.log" 10 &
  player=$!
  players=$player
  expect "Terrola Limited"
  t send-keys -t bench Down Enter; expect "Create File"
  t send-keys -t bench Enter; expect "Create File Menu"
  t send-keys -t bench F1; expect ".R57"
  t send-keys -t bench Down Down Down Enter; expect "STAND BY"
  local pid c0 c1 t0 t1
  pid=$(pgrep -f "^$prog --com1=pty:$dir/meter" | head -n1)
  t send-keys -t bench Enter; expect "to pause"
  sleep 1
  t0=$(date +%s.%N); c0=$(cpu_ns "$pid")
  sleep "$secs"
  c1=$(cpu_ns "$pid"); t1=$(date +%s.%N)
  python3 -c "import sys; print(100 * (float(sys.argv[2]) - float(sys.argv[1])) / 1e9 / (float(sys.argv[4]) - float(sys.argv[3])))" \
    "$c0" "$c1" "$t0" "$t1" >"$dir/cpu"
  if [ "$mode" = sync ]; then
    timeout -s INT "$sync_secs" strace -f -tt -T -e trace=write,fdatasync,fsync -p "$pid" \
      -o "$dir/sync.txt" >/dev/null 2>&1
  fi
  t send-keys -t bench p; expect "STAND BY"
  t send-keys -t bench F5; expect "Exit Logging"
  t send-keys -t bench y; expect "Acquiring Data"
  kill "$player" 2>/dev/null; wait "$player" 2>/dev/null; player=""
  t kill-server >/dev/null 2>&1
}

session "$work/full" 106 "$((secs / 2))"

if command -v strace >/dev/null; then
  sync_session "$work/sync" sync
  sync_session "$work/nosync" nosync
  python3 - "$work/sync" "$work/nosync" "$sync_secs" <<'PY' || goal=1
import re, sys
d, nd, secs = sys.argv[1], sys.argv[2], float(sys.argv[3])
call = re.compile(r"^(?:\d+ +)?(\d\d):(\d\d):(\d\d\.\d+) (write|fdatasync|fsync)\((\d+)[,)].*= (-?\d+)(?: [A-Z]+ .*)? <([\d.]+)>$")
events = []
for line in open(d + "/sync.txt"):
    m = call.match(line.strip())
    if m:
        h, mi, s, name, fd, ret, dur = m.groups()
        events.append((int(h) * 3600 + int(mi) * 60 + float(s), name, int(fd), float(dur)))
synced_fds = {fd for _, name, fd, _ in events if name != "write"}
syncs = [e for e in events if e[1] != "write"]
writes = [e for e in events if e[1] == "write" and e[2] in synced_fds]
ok = True
if not events or not syncs or not writes:
    print("sync session: nothing traced (strace could not attach?)")
    sys.exit(1)
span = events[-1][0] - events[0][0]
longest, covered, open_at_end = 0.0, 0, 0
for t, _, fd, _ in writes:
    after = [s for s in syncs if s[2] == fd and s[0] >= t]
    if not after:
        open_at_end += 1  # the trace ended before its sync
        continue
    s = after[0]
    longest = max(longest, s[0] + s[3] - t)
    covered += 1
print("at 10 readings a second, traced for %.1f s: %d writes of the data file, %d syncs (%.2f a second)"
      % (span, len(writes), len(syncs), len(syncs) / span))
print("  longest from a write to the end of the sync that covers it: %.3f s (goal <= 1); %d writes covered, %d not yet when the trace ended"
      % (longest, covered, open_at_end))
print("  longest sync: %.1f ms" % (1000 * max(s[3] for s in syncs)))
ok = ok and longest <= 1.0
cpu, nocpu = float(open(d + "/cpu").read()), float(open(nd + "/cpu").read())
print("  CPU with the syncs %.3f%% of one core, without them %.3f%%" % (cpu, nocpu))
sys.exit(0 if ok else 1)
PY
else
  echo "strace or a C compiler is missing: the syncs are not measured"
fi
[ "$goal" = 0 ] && echo "recording_run: every goal met" || echo "recording_run: a goal was missed"
exit "$goal"
