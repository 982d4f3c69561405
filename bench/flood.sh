#!/usr/bin/env bash
# A flood of bytes far faster than any meter sends (about half a megabyte a
# second of reading strings into the pseudo-terminal of COM1) while VX57alg
# records under tmux: the keys and the screen must still be served at least
# every 50 ms. Prints how long the pause key takes to show Stand-by (goal:
# under 0.5 s each time, as tmux itself takes some of it), how often the
# screen changed in two seconds of the flood, and whether the file holds
# whole records only.
#
#   bash bench/flood.sh [PROGRAM]      Exits 1 when a goal is missed.
set -u
prog=$(realpath "${1:-build/VX57alg}")
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/e2e/lib.sh"
e2e_session flood
printf '0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n' >"$work/SUR570.INI"
t new-session -d -s bench -x 40 -y 25 -c "$work" "exec '$prog' --com1=pty:$work/meter"
for ((i = 0; i < 100; i++)); do [ -e "$work/meter" ] && break; sleep 0.1; done
python3 - "$work/meter" <<'PY' &
import os, sys, time, tty
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
chunk = b"T$-0123\r\nT$-0124\r\n" * 500  # 9 kB
while True:
    t = time.monotonic()
    os.write(fd, chunk)
    rest = 0.018 - (time.monotonic() - t)  # about 0.5 MB a second
    if rest > 0:
        time.sleep(rest)
PY
players=$!
expect "Terrola Limited"
to_stand_by
worst=0
for round in 1 2 3; do
  key Enter
  expect "to pause"
  changes=0 last=""
  for ((i = 0; i < 40; i++)); do
    now=$(screen | sed -n 6p)
    [ "$now" != "$last" ] && changes=$((changes + 1))
    last=$now
    sleep 0.05
  done
  t0=$(date +%s%N)
  key p
  for ((i = 0; i < 200; i++)); do shows "STAND BY" && break; sleep 0.05; done
  shows "STAND BY" || fail "the pause key was never answered"
  ms=$((($(date +%s%N) - t0) / 1000000))
  echo "round $round: the station changed $changes times in 2 s of flood; the pause key took $ms ms"
  [ "$ms" -gt "$worst" ] && worst=$ms
done
key F5
expect "Exit Logging"
key y
expect "Acquiring Data"
size=$(stat -c %s "$work"/*.R57)
echo "data file: $size bytes, whole records: $([ $((size % 22)) = 0 ] && echo yes || echo NO)"
[ "$worst" -lt 500 ] && [ $((size % 22)) = 0 ]
