#!/usr/bin/env bash
# A recorded survey with the real VX57alg under tmux, COM1 on a pseudo-terminal
# played by a script as the meter: the data file checked byte for byte against
# the strings sent; then a run killed with SIGKILL mid-recording keeps every
# reading it had shown, in whole records; and one under a file-size limit
# ends with the last reading in the file on the screen, none beyond it.
#
#   bash tests/e2e/test_recorded_survey.sh DIR   (DIR holds VX57alg)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start survey "${1:-}" "tmux python3" "VX57alg"

start_logger() {  # directory [file-size limit]
  mkdir -p "$1"
  t new-session -d -s logger -x 40 -y 25 -c "$1" \
    "${2:+ulimit -f $2; }exec '$bindir/VX57alg' --com1=pty:$1/meter " || fail "tmux cannot start"
  wait_until "[ -e '$1/meter' ]" || fail "the logger made no pseudo-terminal"
  python3 "$here/meter_player.py" "$1/meter" "$1/sent.log" &
  player=$!
  players="$players $player"
  expect "Terrola Limited"
}


# 1. A short recorded survey -------------------------------------------------
dir="$work/survey"
start_logger "$dir"
to_stand_by
key Enter
expect "to pause"
wait_until "[ \$(( \$(stat -c %s $dir/*.R57) / 22 )) -ge 18 ]" 100 || fail "no readings recorded"
pause_and_exit
key Down Down Down Down Down Enter  # End Program
wait_until "! t has-session -t logger 2>/dev/null" 50 || fail "the logger did not end"
stop_player "$player"

python3 - "$dir" <<'PY' || exit 1
import glob, re, sys
d = sys.argv[1]
files = glob.glob(d + "/*.R57")
assert len(files) == 1, files
data = open(files[0], "rb").read()
base = files[0].rsplit("/", 1)[1].split(".")[0]
assert len(data) % 22 == 0, len(data)
recs = [data[i:i + 22] for i in range(0, len(data), 22)]
def check(i, want):
    assert recs[i] == want, "record %d: %r, wanted %r" % (i, recs[i], want)
check(0, b"VX57S   V126GRD0002  \n")
check(1, b"H " + base.ljust(9).encode() + b"  0.200" + b" " * 3 + b"\n")
check(2, b"L0       " + b" " * 12 + b"\n")
check(3, b"B       0.00" + b" " * 9 + b"\n")
check(4, b"AE      " + b"      1.000" + b"  \n")
assert re.fullmatch(rb"Z\d{8} \d\d:\d\d:\d\d\.[ \d]\d\n", recs[5]), recs[5]
sent = [l.split()[1].encode("latin-1") for l in open(d + "/sent.log")]
readings = recs[6:]
assert len(readings) >= 10, len(readings)
pos = 0
for r in readings:
    assert re.fullmatch(rb"T.{6} {6}\d{8}\n", r, re.S), r
    s = r[:7]
    while pos < len(sent) and sent[pos] != s:
        pos += 1
    assert pos < len(sent), "reading %r was never sent (or out of order)" % r
    pos += 1
ini = open(d + "/SUR570.INI", "rb").read()
assert ini.startswith(b"0\r\n2\r\n0\r\n"), ini
print("survey: %d readings, every one a string the meter sent, in order" % len(readings))
PY

# 2. SIGKILL in the middle of a recording ------------------------------------
dir="$work/killed"
start_logger "$dir"
to_stand_by
key Enter
expect "to pause"
sleep 2
pid=$(pgrep -f "^$bindir/VX57alg --com1=pty:$dir/meter" | head -n1)
[ -n "$pid" ] || fail "cannot find the logger's process"
shown=$(screen | sed -n '6p' | sed -E 's/.*Stn :[[:space:]]*([0-9.-]+).*/\1/')
kill -9 "$pid"
python3 - "$dir" "$shown" <<'PY' || exit 1
import glob, sys
d, shown = sys.argv[1], float(sys.argv[2])
data = open(glob.glob(d + "/*.R57")[0], "rb").read()
assert len(data) % 22 == 0, "a torn record: %d bytes" % len(data)
readings = [data[i:i + 22] for i in range(132, len(data), 22)]
assert all(r[0:1] == b"T" and r[21:22] == b"\n" for r in readings)
# Station k was shown for the (k+1)-th reading: every one of them is in the file.
assert len(readings) >= int(shown) + 1, (len(readings), shown)
print("killed: %d whole readings kept, station %.2f was on the screen" % (len(readings), shown))
PY
stop_player "$player"
t kill-server >/dev/null 2>&1

# 3. A file-size limit refuses a batch of records -----------------------------
# The records since the last paint go out with the next one; when the disk
# refuses them, that paint shows the last reading the file holds, and the
# disk-full box comes over it.
dir="$work/limited"
start_logger "$dir" 2
to_stand_by
key Enter
expect "to pause"
expect "OUT OF DISK SPACE" 300
shown=$(screen | sed -n '6p' | sed -E 's/.*Stn :[[:space:]]*([0-9.-]+).*/\1/')
python3 - "$dir" "$shown" <<'PY' || exit 1
import glob, sys
d, shown = sys.argv[1], float(sys.argv[2])
data = open(glob.glob(d + "/*.R57")[0], "rb").read()
assert len(data) % 22 == 0, "a torn record: %d bytes" % len(data)
readings = [data[i:i + 22] for i in range(132, len(data), 22)]
assert readings and all(r[0:1] == b"T" for r in readings)
assert len(readings) == int(shown) + 1, "the screen showed station %.2f, the file holds %d readings" % (shown, len(readings))
print("file-size limit: %d readings in the file, station %.2f on the screen under the box" % (len(readings), shown))
PY
key Enter
expect "Acquiring Data"
key Down Down Down Down Down Enter  # End Program
wait_until "! t has-session -t logger 2>/dev/null" 50 || fail "the logger did not end"
echo "PASS: recorded survey"
