#!/usr/bin/env bash
# A recorded survey with the GPS receiver shared through the real gpsd: gpsd
# (started by gpsfake on a port of its own) plays real receivers' captures,
# the real VX57alg records with --com2=gpsd and COM1 on a pseudo-terminal
# played as the meter, and a witness client notes every sentence gpsd passes
# on. gpsd is stopped mid-recording and started again: the status line says
# so, no meter reading is lost, and every GGA sentence gpsd passed on while
# the logger was connected is in the data file, whole.
#
#   bash tests/e2e/test_gpsd.sh DIR   (DIR holds VX57alg)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start gpsd "${1:-}" "tmux python3 gpsfake" "VX57alg"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
captures="$here/../data/nmea"
start_gpsd() {  # capture
  gpsfake -q -P "$port" -c 0.05 "$captures/$1" >>"$work/gpsfake.log" 2>&1 &
  gpsd=$!
  players="$players $gpsd"
}
on_fail() {
  echo "--- gpsfake:"
  tail -5 "$work/gpsfake.log"
}
status() { screen | sed -n 26p; }

# Logger settings: GPS enabled on COM2 at 9600 baud (taken, and meaningless
# to gpsd); survey setup: Auto at 0.05 s, so that each of the meter's ten
# strings a second is a reading.
printf '0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >"$work/VX57.INI"
printf '0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$work/SUR570.INI"
start_gpsd mt3339.log
python3 "$here/gpsd_witness.py" "$port" "$work/passed.log" &
players="$players $!"
wait_until "[ -s '$work/passed.log' ]" 300 || fail "gpsd passes nothing on"
t new-session -d -s logger -x 80 -y 26 -c "$work" \
  "exec '$bindir/VX57alg' --com1=pty:meter --com2=gpsd:localhost:$port 2>$work/err" ||
  fail "tmux cannot start"
wait_until "[ -e '$work/meter' ]" || fail "the logger made no pseudo-terminal"
python3 "$here/meter_player.py" "$work/meter" "$work/sent.log" &
players="$players $!"
expect "Terrola Limited"
to_stand_by
key Enter
expect "to pause"
t0=$(date +%s.%N)
wait_until "shows '#6'" 300 || fail "no GPS groups stored through gpsd"
status | grep -q "gpsd:localhost:$port" || fail "the status line does not show the gpsd port"

# gpsd stops: the readings go on, the status line says the logger waits for
# it; it comes back with another receiver.
sleep 4
stop_player "$gpsd"
t1=$(date +%s.%N)
wait_until "status | grep -q waiting" 150 || fail "the status line does not say the logger waits for gpsd"
sleep 2
start_gpsd skytraq-dgps.log  # another receiver: a differential fix, longer sentences
t2=$(date +%s.%N)
wait_until "! status | grep -q waiting" 150 || fail "the logger did not connect to gpsd again"
before=$(screen | grep -o '#[0-9]*' | head -1)
sleep 6
t3=$(date +%s.%N)
[ "$(screen | grep -o '#[0-9]*' | head -1)" != "$before" ] || fail "no GPS groups stored after the restart"
pause_and_exit
key Escape
wait_until "! t has-session -t logger 2>/dev/null" || fail "the program did not end"
[ -s "$work/err" ] && fail "the logger complained: $(cat "$work/err")"

python3 - "$work" "$t0" "$t1" "$t2" "$t3" <<'PY' || exit 1
import glob, sys
d = sys.argv[1]
t0, t1, t2, t3 = map(float, sys.argv[2:6])
data = open(glob.glob(d + "/*.R57")[0], "rb").read()
assert len(data) % 22 == 0, len(data)
recs = [data[i:i + 22] for i in range(0, len(data), 22)]
assert recs[0].startswith(b"VX57S   V126GPS"), recs[0]
groups, cur, readings, stamps = [], b"", [], []
for r in recs:
    if r[:1] in (b"@", b"#"):
        cur += r[1:21]
    elif r[:1] == b"!":
        assert cur, "a time stamp without its sentence"
        groups.append(cur.rstrip(b" ").decode("ascii"))
        cur = b""
    elif r[:1] in b"T23456" and r[1:2] == b"$":
        readings.append(r[1:7].decode("latin-1"))
        hh, mm, ss, cc = (int(r[k:k + 2]) for k in (13, 15, 17, 19))
        stamps.append(hh * 3600 + mm * 60 + ss + cc / 100)
passed = [l.rstrip("\n").split(" ", 1) for l in open(d + "/passed.log")]
# Every GGA gpsd passed on while the logger was connected (a margin at each
# end of the recording, and the logger's second of retrying after the restart).
wanted = [s for t, s in passed if "GGA" in s and
          (t0 + 0.5 <= float(t) <= t1 - 0.5 or t2 + 2.5 <= float(t) <= t3 - 0.5)]
missing = [s for s in wanted if s not in groups]
assert len(wanted) >= 12 and not missing, "GGA sentences not in the file: %r of %d" % (missing[:3], len(wanted))
strangers = [g for g in groups if g not in set(s for _, s in passed)]
assert not strangers, "groups gpsd never passed on: %r" % strangers[:3]
# No meter reading lost across the restart: the file holds a run of the
# strings the meter sent, none missing.
sent = [l.rstrip("\n").split(" ", 1)[1][1:] for l in open(d + "/sent.log")]
assert readings, "no readings"
first = max(i for i in range(len(sent)) if sent[i:i + 20] == readings[:20])
assert sent[first:first + len(readings)] == readings, "readings lost or out of order"
gap = max(b - a for a, b in zip(stamps, stamps[1:]))
assert gap < 1.0, "the readings stopped for %.2f s" % gap
print("gpsd: %d readings in a row, %d GGA sentences passed on while connected, all in the file"
      % (len(readings), len(wanted)))
PY
echo "PASS: gpsd"
