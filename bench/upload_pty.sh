#!/usr/bin/env bash
# The upload of a 1 MB data file between the real programs: VX57alg under
# tmux with COM1 on a pseudo-terminal, vxupload on its other end. Prints the
# time the file took and its bytes a second (a pseudo-terminal has no line
# speed: this is what the two programs and the kit manage), and the whole
# exchange's time with the handshake.
#
#   bash bench/upload_pty.sh [BUILD-DIR] [BYTES]
set -u
bindir=$(cd "${1:-build}" && pwd)
bytes=${2:-1048576}
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/e2e/lib.sh"
e2e_session upbench
mkdir -p "$work/logger" "$work/pc"
head -c "$bytes" /dev/urandom >"$work/logger/BENCH.R57"
t new-session -d -s bench -x 40 -y 25 -c "$work/logger" "exec '$bindir/VX57alg' --com1=pty:$work/logger/com1"
expect "Terrola Limited"
key Down Down Down Down Enter
expect "Waiting for PC"
t0=$(date +%s.%N)
"$bindir/vxupload" --dir "$work/pc" "$work/logger/com1" BENCH.R57 >/dev/null 2>"$work/log" ||
  { echo "vxupload failed:"; cat "$work/log"; exit 1; }
t1=$(date +%s.%N)
cmp -s "$work/logger/BENCH.R57" "$work/pc/BENCH.R57" || { echo "the file differs"; exit 1; }
line=$(grep "BENCH.R57: fetched" "$work/log")
python3 - "$bytes" "$t0" "$t1" "$line" <<'PY'
import re, sys
n, t0, t1, line = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
m = re.search(r"([\d.]+) kB/s, (\d+):(\d+) taken", line)
secs = int(m.group(2)) * 60 + int(m.group(3))
print("upload of %d bytes over a pseudo-terminal: %s kB/s for the file (about %d s), "
      "%.1f s with the handshake; byte for byte: yes" % (n, m.group(1), secs, t1 - t0))
PY
key Escape
