#!/usr/bin/env bash
# The delivered programs under a real terminal (tmux): the main menu of both
# editions, keys as a terminal sends them, resizing, a screenshot, and the
# terminal left as it was found after Esc and after SIGTERM.
#
#   bash tests/e2e/test_main_menu.sh DIR   (DIR holds VX57alg and VX57pro)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start menu "${1:-}" "tmux" "VX57alg VX57pro"
term=tmux-256color
tput -T "$term" longname >/dev/null 2>&1 || term=screen
pane=""
row() { screen | sed -n "${1}p"; }
# Row $1 of the screen with attributes, as escape sequences.
row_e() { t capture-pane -p -e -t "$pane" | sed -n "${1}p"; }
reversed() { row_e "$1" | grep -qF -- $'\e[7m'"$2"; }
alive() { kill -0 "$(cat "$work/$1.pid")" 2>/dev/null; }

# Each program runs in a shell in its own window. The shell notes the terminal
# modes before and after it, and the program's pid and exit status; a marker
# line follows the program's end.
cat >"$work/run.sh" <<'EOF'
name=$1
shift
stty -g >"$name.before"
sh -c 'echo $$ >"$0.pid"; exec "$@"' "$name" "$@"
echo $? >"$name.status"
stty -g >"$name.after"
echo "AFTER-$name"
exec sleep 600
EOF

start() {  # name cols rows program
  t new-session -d -s "$1" -x "$2" -y "$3" -c "$work" "sh $work/run.sh $1 $4" ||
    fail "tmux cannot start"
  pane="$1"
}

ended_cleanly() {  # name
  wait_until "shows AFTER-$1" || fail "$1 did not end"
  [ "$(cat "$work/$1.status")" = 0 ] || fail "$1 ended with status $(cat "$work/$1.status")"
  cmp -s "$work/$1.before" "$work/$1.after" ||
    fail "$1 left the terminal modes changed: $(cat "$work/$1.before") / $(cat "$work/$1.after")"
  [ "$(t display -p -t "$pane" '#{alternate_on}')" = 0 ] || fail "$1 left the alternate screen on"
  [ "$(t display -p -t "$pane" '#{cursor_flag}')" = 1 ] || fail "$1 left the cursor hidden"
  ! shows "Monitoring" || fail "$1 left its menu on the screen"
}

t start-server \; set -g default-terminal "$term" \; set -g status off \; set -g exit-empty off ||
  fail "tmux cannot start"

# --- VX57alg in a 40 x 25 terminal: the Allegro screen fills it exactly ------
start alg 40 25 "$bindir/VX57alg"
wait_until "shows 'Terrola Limited'" || fail "the main menu did not appear"
r1=$(row 1)
[ "${r1:0:8}" = "        " ] || fail "row 1 does not start with 8 blanks: '$r1'"
[ "${r1:8:24}" = "╔═══ VX57alg  V1.26 ═══╗" ] || fail "the top border is '$r1'"
r16=$(row 16)
[ "${r16:8:24}" = "╚══════════════════════╝" ] || fail "the bottom border is '$r16'"
for text in "for Allegro Field PC" "Terrola Limited" Monitoring "Acquiring Data" "Setup Logger" \
  "Set Port for GPS" "Upload Files" "View Files" "Delete Files" Exit "↑↓Select ◄┘Execute"; do
  shows "$text" || fail "'$text' is not shown"
done
reversed 5 Monitoring || fail "Monitoring is not highlighted"
[ "$(t display -p -t "$pane" '#{cursor_flag}')" = 0 ] || fail "the cursor shows in the menu"

t send-keys -t "$pane" Up
wait_until "reversed 12 Exit" || fail "Up did not highlight Exit"
reversed 5 Monitoring && fail "Monitoring is still highlighted"

# Ctrl+C and Ctrl+Z neither end nor stop the program: it goes on reading keys.
t send-keys -t "$pane" C-c C-z Down
wait_until "reversed 5 Monitoring" || fail "the program stopped reading keys after Ctrl+C, Ctrl+Z"
alive alg || fail "Ctrl+C ended the program"

# A terminal too small says so; the screen comes back when it grows, centred.
t resize-window -t "$pane" -x 36 -y 20
wait_until "shows 'Terminal too small: 40 x 25 needed'" || fail "no message for a small terminal"
t resize-window -t "$pane" -x 60 -y 29
wait_until "shows 'Terrola Limited'" || fail "the menu did not come back after the resize"
r3=$(row 3)
[ "${r3:18:24}" = "╔═══ VX57alg  V1.26 ═══╗" ] || fail "not centred in 60 x 29: row 3 is '$r3'"
shows "Terminal too small" && fail "the message stayed after the resize"

t send-keys -t "$pane" F12
# Whole once it ends with the IEND chunk; the file appears before it is written.
wait_until "tail -c 8 $work/screen-*.png 2>/dev/null | grep -q IEND" || fail "F12 wrote no whole screenshot"
[ "$(head -c 4 "$work"/screen-*.png | tail -c 3)" = PNG ] || fail "the screenshot is not a PNG"

t send-keys -t "$pane" Escape
ended_cleanly alg
[ -s "$work/SUR570.INI" ] || fail "SUR570.INI was not written"
grep -qv $'\r$' "$work/SUR570.INI" && fail "SUR570.INI has a line without CR LF"

# --- VX57pro in a 24 x 16 terminal; SIGTERM ends it cleanly ------------------
start pro 24 16 "$bindir/VX57pro"
wait_until "shows 'Terrola Limited'" || fail "the main menu did not appear"
[ "$(row 1)" = "╔═══ VX57pro  V1.26 ═══╗" ] || fail "the top border is '$(row 1)'"
shows "for Pro4000 Field PC" || fail "'for Pro4000 Field PC' is not shown"
kill -TERM "$(cat "$work/pro.pid")"
ended_cleanly pro

echo "PASS: main menu end to end"
