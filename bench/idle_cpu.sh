#!/usr/bin/env bash
# What the program costs while it rests in its main menu in a real terminal:
# the process's CPU time over 10 s, as percent of one core (goal: at most 1 %).
#
#   bash bench/idle_cpu.sh [PROGRAM]      (default build/VX57alg)
#
# Exits 1 when the goal is missed.
set -eu

prog=${1:-build/VX57alg}
seconds=10
[ -x "$prog" ] || { echo "idle_cpu: $prog is not a program (build it first)" >&2; exit 2; }
command -v tmux >/dev/null || { echo "idle_cpu: tmux is needed" >&2; exit 2; }
prog=$(cd "$(dirname "$prog")" && pwd)/$(basename "$prog")

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/e2e/lib.sh"
e2e_session idle

t new-session -d -s bench -x 80 -y 25 -c "$work" "sh -c 'echo \$\$ >pid; exec \"\$0\"' '$prog'"
wait_until "shows 'Terrola Limited'" || { echo "idle_cpu: the main menu did not appear" >&2; exit 2; }
pid=$(cat "$work/pid")

# utime + stime in clock ticks (fields 14 and 15; the name in field 2 may hold blanks).
cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
sleep 1  # let start-up settle
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
hz=$(getconf CLK_TCK)

awk -v d="$((after - before))" -v hz="$hz" -v s="$seconds" -v prog="$(basename "$prog")" 'BEGIN {
  pct = d / hz / s * 100
  printf "%s idle in the main menu: %.2f %% of one core over %d s (goal: at most 1 %%)\n", prog, pct, s
  exit pct > 1 ? 1 : 0
}'
