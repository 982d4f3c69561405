#!/usr/bin/env bash
# A recorded survey with GPS, with the real VX57alg under tmux: COM1 on a
# pseudo-terminal played as the meter, COM2 on a pseudo-terminal played as a
# GPS receiver (GGA and GSA by turns, 4 a second). The receiver's player is
# stopped for a while (its pseudo-terminal closed) and started again: the
# readings never stop, the status cells say there is no GPS, and every GGA
# sentence sent while recording is in the file, byte for byte.
#
#   bash tests/e2e/test_gps_survey.sh DIR   (DIR holds VX57alg)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start gps "${1:-}" "tmux python3" "VX57alg"
records() { echo $(($(stat -c %s "$work"/*.R57) / 22)); }
readings() { python3 -c "
import glob,sys
d=open(glob.glob('$work/*.R57')[0],'rb').read()
print(sum(1 for i in range(0,len(d)-21,22) if d[i:i+1]==b'T'))"; }
start_gps() {
  python3 "$here/gps_player.py" "$work/nmea.log" 4 "$work/gps" &
  gps=$!
  players="$players $gps"
}

# Logger settings: GPS enabled on COM2 at 9600 baud.
printf '0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n0\r\n0\r\n' >"$work/VX57.INI"
t new-session -d -s logger -x 40 -y 25 -c "$work" \
  "exec '$bindir/VX57alg' --com1=pty:$work/meter --com2=pty:$work/gps" || fail "tmux cannot start"
wait_until "[ -e '$work/meter' ] && [ -e '$work/gps' ]" || fail "the logger made no pseudo-terminals"
python3 "$here/meter_player.py" "$work/meter" "$work/sent.log" &
meter=$!
players="$players $meter"
start_gps
expect "Terrola Limited"
to_stand_by
expect "#0"
key Enter
expect "to pause"
t0=$(date +%s.%N)
wait_until "shows '#8'" 100 || fail "no GPS groups stored"

# The receiver goes away: its pseudo-terminal is closed.
stop_player "$gps"
before=$(readings)
expect "N/A " 50
sleep 4
after=$(readings)
[ "$after" -ge $((before + 12)) ] || fail "readings stopped without the receiver ($before, then $after)"
shows "PN/A  S0" || fail "the cells do not say there is no GPS"

# It comes back: its sentences are stored again.
start_gps
t2=$(date +%s.%N)
sleep 3
t1=$(date +%s.%N)
pause_and_exit

python3 - "$work" "$t0" "$t1" "$t2" <<'PY' || exit 1
import glob, sys
d, t0, t1, t2 = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
data = open(glob.glob(d + "/*.R57")[0], "rb").read()
assert len(data) % 22 == 0, len(data)
recs = [data[i:i + 22] for i in range(0, len(data), 22)]
assert recs[0].startswith(b"VX57S   V126GPS"), recs[0]
groups, cur = [], b""
for r in recs:
    if r[:1] in (b"@", b"#"):
        cur += r[1:21]
    elif r[:1] == b"!":
        assert cur, "a time stamp without its sentence"
        groups.append(cur.rstrip(b" ").decode("ascii"))
        cur = b""
sent = [l.rstrip("\n").split(" ", 1) for l in open(d + "/nmea.log")]
during = [s for t, s in sent if "GGA" in s and t0 + 0.5 <= float(t) <= t1 - 0.5]
missing = [s for s in during if s not in groups]
assert not missing, "GGA sentences not in the file: %r" % missing[:3]
back = [s for t, s in sent if "GGA" in s and t2 <= float(t) <= t1 - 0.5]
assert len(back) >= 3 and all(s in groups for s in back), "not stored once back: %r" % back
extra = [g for g in groups if g not in [s for _, s in sent]]
assert not extra, "groups that were never sent: %r" % extra[:3]
print("gps survey: %d GGA sentences sent while recording, all %d groups in the file as sent"
      % (len(during), len(groups)))
PY
