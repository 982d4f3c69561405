#!/usr/bin/env bash
# The host around the machine, with the real VX57alg: what the launcher says
# of a missing device and of one held by another program (gpsd among them),
# the status line below the screen with the path of a pseudo-terminal, a
# headless run that ends with its input, a recording ended by SIGHUP or by a
# file-size limit, and --list-ports.
#
#   bash tests/e2e/test_host.sh DIR   (DIR holds VX57alg)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start host "${1:-}" "tmux python3" "VX57alg"
prog="$bindir/VX57alg"
# This test runs several sessions: the helpers take the session's name.
screen() { t capture-pane -p -t "$1"; }
fail() {
  echo "FAIL: $*"
  for s in $(t list-sessions -F '#{session_name}' 2>/dev/null); do
    echo "--- screen of $s:"
    screen "$s"
  done
  exit 1
}
shows() { screen "$1" | grep -qF -- "$2"; }
# The process has ended (a zombie that tmux has not reaped yet counts).
gone() { ! kill -0 "$1" 2>/dev/null || ps -o stat= -p "$1" | grep -q Z; }
t start-server \; set -g status off \; set -g exit-empty off || fail "tmux cannot start"

# 1. A device path that does not exist: one line on standard error, the same
#    in the status line, and the program runs on.
mkdir -p "$work/missing"
t new-session -d -s missing -x 80 -y 30 -c "$work/missing" \
  "exec '$prog' --com1=$work/ttyUSB0 2>$work/missing/err" || fail "tmux cannot start"
wait_until "shows missing 'Terrola Limited'" || fail "the main menu did not appear"
[ "$(cat "$work/missing/err")" = "COM1: $work/ttyUSB0: No such file or directory (waiting for it)" ] ||
  fail "standard error said: '$(cat "$work/missing/err")'"
screen missing | sed -n 28p | grep -qF "COM1 $work/ttyUSB0 waiting" || fail "no status line for the missing device"
screen missing | sed -n 3,27p | grep -qF "COM1" && fail "the status line is over the screen"
t send-keys -t missing Escape
wait_until "! t has-session -t missing 2>/dev/null" || fail "Esc did not end the program"

# 2. A device that another program holds is refused, naming the holder;
#    gpsd's exclusive hold comes with what to do about it.
python3 - "$prog" <<'PY' || exit 1
import ctypes, fcntl, os, pty, subprocess, sys, termios
def run(name):
    return subprocess.run([sys.argv[1], "--headless", "--com2=" + name], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=10)
master, slave = pty.openpty()
fcntl.flock(slave, fcntl.LOCK_EX | fcntl.LOCK_NB)
name = os.ttyname(slave)
r = run(name)
assert r.returncode == 2, (r.returncode, r.stderr)
assert r.stderr == "VX57alg: COM2: %s: in use by another program: python3 (pid %d) holds the device's lock\n" % (
    name, os.getpid()), r.stderr
master, slave = pty.openpty()
name = os.ttyname(slave)
ready, release = os.pipe(), os.pipe()
gpsd = os.fork()
if gpsd == 0:  # opens the device as gpsd does
    os.close(release[1])
    ctypes.CDLL(None).prctl(15, b"gpsd")
    fcntl.ioctl(slave, termios.TIOCEXCL)
    os.write(ready[1], b"1")
    os.read(release[0], 1)
    os._exit(0)
os.read(ready[0], 1)
os.close(slave)  # the holder alone has it open, as gpsd has its device
r = run(name)
os.close(release[1])
os.waitpid(gpsd, 0)
lines = r.stderr.splitlines()
assert r.returncode == 2, (r.returncode, r.stderr)
assert lines[0] == "VX57alg: COM2: %s: in use by another program: gpsd (pid %d) has it open exclusively" % (
    name, gpsd), r.stderr
assert "--com2=gpsd" in lines[1] and "sudo systemctl stop gpsd.socket gpsd" in lines[2], r.stderr
assert 'USBAUTO="false" in /etc/default/gpsd' in lines[3], r.stderr
PY

# 3. The path of a pseudo-terminal made for another program is on the
#    screen, below the field computer's; an exact fit leaves the line out.
t new-session -d -s pty -x 80 -y 30 -c "$work" "exec '$prog' --com1=pty" || fail "tmux cannot start"
wait_until "shows pty 'Terrola Limited'" || fail "the main menu did not appear"
screen pty | sed -n 28p | grep -qE "^COM1 /dev/pts/[0-9]+ .*F6 trig" || fail "no pty path in the status line"
t resize-window -t pty -x 40 -y 25
wait_until "! screen pty | grep -q COM1" || fail "the status line stayed in a terminal of the screen's size"
t kill-session -t pty

# 4. Headless with a closed standard input ends at once, as Exit does.
mkdir -p "$work/headless"
(cd "$work/headless" && timeout 5 "$prog" --headless --com1=sim:meter </dev/null 2>/dev/null) ||
  fail "headless did not end cleanly with its input"
[ -s "$work/headless/SUR570.INI" ] || fail "the headless run wrote no survey setup"

# 5. SIGHUP in the middle of a recording (a closed terminal window): every
#    reading shown is in the file, in whole records, and the survey setup is
#    written, as when the operator leaves with F5 and Y.
start_recording() {  # directory, session, shell prefix
  mkdir -p "$1"
  t new-session -d -s "$2" -x 40 -y 25 -c "$1" \
    "$3 sh -c 'echo \$\$ >pid; exec \"\$0\" \"\$1\"' '$prog' --com1=pty:$1/meter" || fail "tmux cannot start"
  wait_until "[ -e '$1/meter' ]" || fail "the logger made no pseudo-terminal"
  python3 "$here/meter_player.py" "$1/meter" "$1/sent.log" &
  player=$!
  players="$players $player"
  wait_until "shows $2 'Terrola Limited'" || fail "the main menu did not appear"
  for step in "Down Enter:Create File" "Enter:Create File Menu" "F1:.R57" "Down Down Down Enter:STAND BY" \
    "Enter:to pause"; do
    t send-keys -t "$2" ${step%%:*}
    wait_until "shows $2 '${step#*:}'" || fail "the screen never showed '${step#*:}'"
  done
}
dir="$work/hangup"
start_recording "$dir" hangup ""
sleep 2
shown=$(screen hangup | sed -n '6p' | sed -E 's/.*Stn :[[:space:]]*([0-9.-]+).*/\1/')
kill -HUP "$(cat "$dir/pid")"
wait_until "gone $(cat "$dir/pid")" || fail "SIGHUP did not end the program"
stop_player "$player"
[ -s "$dir/SUR570.INI" ] || fail "SIGHUP left no survey setup"
python3 - "$dir" "$shown" <<'PY' || exit 1
import glob, sys
d, shown = sys.argv[1], float(sys.argv[2])
data = open(glob.glob(d + "/*.R57")[0], "rb").read()
assert len(data) % 22 == 0, "a torn record: %d bytes" % len(data)
readings = [data[i:i + 22] for i in range(132, len(data), 22)]
assert all(r[0:1] == b"T" and r[21:22] == b"\n" for r in readings)
assert len(readings) >= int(shown) + 1, (len(readings), shown)
PY

# 6. A file-size limit ends the run as a full disk does, with whole records.
dir="$work/limit"
mkdir -p "$dir"  # Auto mode at 0.05 s: a reading for each of the player's ten strings a second
printf '0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$dir/SUR570.INI"
start_recording "$dir" limit "ulimit -f 2;"
wait_until "shows limit 'OUT OF DISK SPACE'" 150 || fail "the file-size limit did not end the run"
gone "$(cat "$dir/pid")" && fail "the program died at the file-size limit"
size=$(stat -c %s "$dir"/*.R57)
[ $((size % 22)) = 0 ] && [ "$size" -gt 1900 ] || fail "the data file has $size bytes: not whole records"
stop_player "$player"

# 7. --list-ports lists and ends, here on a machine without serial ports.
mkdir -p "$work/bare/sys/class/tty" "$work/bare/dev"
out=$(FIELDLOGGER_PORTS_ROOT="$work/bare" "$prog" --list-ports) || fail "--list-ports failed"
[ "$out" = "No serial ports found (a USB adapter shows once it is plugged in)." ] ||
  fail "--list-ports said: $out"
[ -z "$(FIELDLOGGER_PORTS_ROOT="$work/bare" "$prog" --list-ports=plain)" ] || fail "--list-ports=plain said something"

echo "PASS: host"
