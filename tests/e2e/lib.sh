# Steps shared by the end-to-end tests that run the real programs under tmux.
# A test sources this file, then calls e2e_start:
#
#   here=$(cd "$(dirname "$0")" && pwd)
#   . "$here/lib.sh"
#   e2e_start NAME "${1:-}" "tmux python3" "VX57alg vxupload"
#
# e2e_start checks the tools (a missing one skips the test: exit 77, which
# ctest reports as a skip; with FIELDLOGGER_REQUIRE_E2E=1, as CI sets it, a
# missing tool fails the test) and the programs (a missing one fails it),
# makes $work, a tmux server of the test's own ($sock), and cleans up on exit:
# the background players whose process ids are in $players, the tmux server,
# $work. The screen helpers look at the tmux pane named in $pane ("logger"
# unless the test sets another); a test may define on_fail to say more when
# it fails.

e2e_start() {  # name bindir tools programs
  local name=$1 tool p
  [ -n "$2" ] || { echo "usage: test_$name.sh DIR-WITH-THE-PROGRAMS"; exit 2; }
  bindir=$(cd "$2" && pwd)
  for tool in $3; do
    command -v "$tool" >/dev/null 2>&1 || e2e_missing "$tool"
  done
  for p in $4; do
    [ -x "$bindir/$p" ] || { echo "FAIL: $bindir/$p is missing"; exit 1; }
  done
  e2e_session "$name"
  pane=logger
}

# The tmux server, $work and the clean-up of e2e_start without its checks,
# for the benchmarks (bench/*.sh), which take the same steps; $pane is
# "bench".
e2e_session() {  # name
  export LANG=C.UTF-8 LC_ALL=C.UTF-8 PYTHONDONTWRITEBYTECODE=1
  sock="fieldlogger-$1-$$"
  work=$(mktemp -d)
  # The user's own configuration file plays no part in a test.
  export XDG_CONFIG_HOME=$work/.no-config
  players=""
  pane=bench
  trap e2e_cleanup EXIT
}

e2e_missing() {  # tool
  if [ "${FIELDLOGGER_REQUIRE_E2E:-0}" = 1 ]; then
    echo "FAIL: $1 is not installed (scripts/bootstrap installs it)"
    exit 1
  fi
  echo "SKIP: $1 is not installed"
  exit 77
}

e2e_cleanup() {
  local p
  for p in $players; do kill "$p" 2>/dev/null; done
  t kill-server >/dev/null 2>&1
  rm -rf "$work"
}

t() { tmux -u -L "$sock" -f /dev/null "$@"; }
screen() { t capture-pane -p -t "$pane"; }
fail() {
  echo "FAIL: $*"
  echo "--- screen of $pane:"
  screen 2>/dev/null
  if declare -F on_fail >/dev/null; then on_fail; fi
  exit 1
}
wait_until() {  # condition, tenths of a second (default 100)
  local i
  for ((i = 0; i < ${2:-100}; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}
shows() { screen | grep -qF -- "$1"; }
key() { t send-keys -t "$pane" "$@"; }
expect() { wait_until "shows '$1'" "${2:-100}" || fail "the screen never showed '$1'"; }
# Stops a background player and takes it off the list.
stop_player() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  players=$(echo " $players " | sed "s/ $1 / /")
}

# From the main menu: Acquiring Data, Create File with the proposed name,
# LOG DATA: the run waits in Stand-by (the text it shows there, "STAND BY"
# unless given: the graphic screen says "Stand By").
to_stand_by() {  # [stand-by text]
  key Down Enter
  expect "Create File"
  key Enter
  expect "Create File Menu"
  key F1
  expect ".R57"
  key Down Down Down Enter
  expect "${1:-STAND BY}"
}

# While recording: pause, then F5 and Y: back in the Acquire Data menu.
pause_and_exit() {  # [stand-by text]
  key p
  expect "${1:-STAND BY}"
  key F5
  expect "Exit Logging"
  key y
  expect "Acquiring Data"
}
