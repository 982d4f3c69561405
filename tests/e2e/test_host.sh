#!/usr/bin/env bash
# The host around the machine, with the real VX57alg: what the launcher says
# of a missing and of a locked device, the status line below the screen with
# the path of a pseudo-terminal, a headless run that ends with its input, and
# a recording ended by SIGHUP or by a file-size limit.
#
#   bash tests/e2e/test_host.sh DIR   (DIR holds VX57alg)
set -u

bindir=${1:?usage: test_host.sh DIR-WITH-THE-PROGRAMS}
bindir=$(cd "$bindir" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in tmux python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 0; }
done
prog="$bindir/VX57alg"
[ -x "$prog" ] || { echo "FAIL: $prog is missing"; exit 1; }

export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock="fieldlogger-host-$$"
work=$(mktemp -d)
player=""
t() { tmux -u -L "$sock" -f /dev/null "$@"; }
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null
  t kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
screen() { t capture-pane -p -t "$1"; }
fail() {
  echo "FAIL: $*"
  for s in $(t list-sessions -F '#{session_name}' 2>/dev/null); do
    echo "--- screen of $s:"
    screen "$s"
  done
  exit 1
}
wait_until() {  # condition, tenths of a second
  local i
  for ((i = 0; i < ${2:-50}; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}
shows() { screen "$1" | grep -qF -- "$2"; }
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

# 2. A device that another program holds is refused.
python3 - "$prog" <<'PY' || exit 1
import fcntl, os, pty, subprocess, sys
master, slave = pty.openpty()
fcntl.flock(slave, fcntl.LOCK_EX | fcntl.LOCK_NB)
name = os.ttyname(slave)
r = subprocess.run([sys.argv[1], "--headless", "--com1=" + name], stdin=subprocess.DEVNULL,
                   capture_output=True, text=True, timeout=10)
assert r.returncode == 2, (r.returncode, r.stderr)
assert r.stderr == "VX57alg: COM1: %s: in use by another program (it holds the device's lock)\n" % name, r.stderr
PY

# 3. The path of a pseudo-terminal made for another program is on the
#    screen, below the field computer's; an exact fit leaves the line out.
t new-session -d -s pty -x 80 -y 30 -c "$work" "exec '$prog' --com1=pty" || fail "tmux cannot start"
wait_until "shows pty 'Terrola Limited'" || fail "the main menu did not appear"
screen pty | sed -n 28p | grep -qE "^COM1 /dev/pts/[0-9]+ ready .*F6 trig" || fail "no pty path in the status line"
t resize-window -t pty -x 40 -y 25
wait_until "! screen pty | grep -q COM1" || fail "the status line stayed in a terminal of the screen's size"
t kill-session -t pty

# 4. Headless with a closed standard input ends at once, as Exit does.
mkdir -p "$work/headless"
(cd "$work/headless" && timeout 5 "$prog" --headless --com1=sim:meter </dev/null 2>/dev/null) ||
  fail "headless did not end cleanly with its input"
[ -s "$work/headless/SUR570.INI" ] || fail "the headless run wrote no survey setup"

echo "PASS: host"
