#!/usr/bin/env bash
# The terminals a newcomer has, with the real VX57alg under tmux: an 80 x 24
# terminal (asked to grow, told what is needed, left with Ctrl+C, q or Esc),
# Esc then a digit as a function key, the status line, TERM=vt100 (no
# padding written as text), TERM=dumb refused, CR LF as one Enter, --dir
# for the files; a terminal that is not UTF-8 and at exactly 40 x 25 under
# tmux, and under pyte an xterm in the C locale (line drawing, Alt sending
# Esc asked for and put back) and TERM=ansi (the bottom right cell).
#
#   bash tests/e2e/test_terminal.sh DIR   (DIR holds VX57alg)
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_start terminal "${1:-}" "tmux" "VX57alg"
prog="$bindir/VX57alg"
pyte_python=""
for py in python3 /usr/bin/python3; do
  "$py" -c "import pyte" 2>/dev/null && { pyte_python=$py; break; }
done
[ -n "$pyte_python" ] || e2e_missing python3-pyte
gone() { ! t has-session -t "$pane" 2>/dev/null; }

# Each run is a session of its own whose output tmux copies to $work/NAME.out;
# the program starts once the copy is on.
start() {  # name cols rows [env...] -- args
  local name=$1 cols=$2 rows=$3
  shift 3
  t new-session -d -s "$name" -x "$cols" -y "$rows" -c "$work" \
    "sh -c 'while [ ! -e $work/$name.go ]; do sleep 0.05; done; exec env \"\$@\"' sh $*" ||
    fail "tmux cannot start"
  t pipe-pane -o -t "$name" "cat >>$work/$name.out"
  touch "$work/$name.go"
  pane=$name
}

t start-server \; set -g status off \; set -g exit-empty off \; set -g default-terminal screen ||
  fail "tmux cannot start"

# 1. 80 x 24, the usual default: the terminal is asked for 80 x 26 (the
#    screen and the status line's row), and the screen says what is needed,
#    what there is, how to change it and how to leave. Ctrl+C there ends the program at once; so do q and Esc, with
#    status 1: the terminal could not be used.
printf '"$@"\necho $? >"$STATUS"\n' >"$work/status.sh"
for leave in C-c q Escape; do
  start small 80 24 TERM=screen STATUS="$work/small.status" sh "$work/status.sh" "$prog" --dir="$work/small"
  expect "Terminal too small: 40 x 25 needed, 80 x 24 here."
  shows "Make the window larger" || fail "the message does not say how to change the size"
  shows "Ctrl+C, Esc or q ends the program." || fail "the message does not say how to leave"
  grep -qF $'\e[8;26;80t' "$work/small.out" || fail "the terminal was not asked to grow"
  key Down Enter  # dropped: nothing can be seen to choose
  key "$leave"
  wait_until gone 30 || fail "$leave did not end the program from the too-small screen"
  wait_until "[ -s '$work/small.status' ]" || fail "no exit status after $leave"
  [ "$(cat "$work/small.status")" = 1 ] || fail "$leave on the too-small screen exited $(cat "$work/small.status"), not 1"
  rm -f "$work/small.go" "$work/small.out" "$work/small.status"
done

# 2. Grown to the size needed, the menus come, with the status line below
#    naming the pseudo-terminal by its link; F12 says there which file it
#    wrote (in the --dir folder); Esc then 1 is F1 in the menus.
start grow 80 24 TERM=screen "$prog" --dir="$work/grow" --com1=pty:link
expect "Terminal too small"
t resize-window -t grow -x 80 -y 26
expect "Terrola Limited"
screen | sed -n 26p | grep -qE "^COM1 link .*Esc\+n Fn F6 trig" || fail "no link or Esc hint in the status line"
key F12
expect "F12: wrote grow/screen-"
ls "$work"/grow/screen-*.png >/dev/null 2>&1 || fail "F12 wrote no screenshot in the --dir folder"
key Down Enter
expect "Create File"
key Enter
expect "Create File Menu"
ls "$work"/grow/*.R57 >/dev/null 2>&1 && fail "a data file before F1"
key Escape 1
wait_until "ls '$work'/grow/*.R57 >/dev/null 2>&1" || fail "Esc 1 did not act as F1 (no file created)"
t kill-session -t grow

# 3. TERM=vt100 and vt102: their padding is worked out, never shown as text.
for term in vt100 vt102; do
  start "$term" 40 25 TERM=$term "$prog" --dir="$work/$term"
  expect "Terrola Limited"
  key Up Down
  sleep 0.3
  shows '$<' && fail "$term: padding written as text"
  grep -qF '$<' "$work/$term.out" && fail "$term: padding in the bytes written"
  t kill-session -t "$term"
done

# 4. A terminal that cannot place the cursor is refused as an unknown one is.
for term in dumb no-such-terminal; do
  t new-session -d -s "$term" -x 80 -y 25 -c "$work" \
    "TERM=$term '$prog' --dir='$work/refused' 2>$work/$term.err; echo \$? >$work/$term.status" ||
    fail "tmux cannot start"
  wait_until "[ -s $work/$term.status ]" || fail "TERM=$term: the program did not end"
  [ "$(cat "$work/$term.status")" = 1 ] || fail "TERM=$term: exit status $(cat "$work/$term.status")"
  grep -qF "cannot use the terminal type '$term'" "$work/$term.err" ||
    fail "TERM=$term was not refused: '$(cat "$work/$term.err")'"
done

# 5. A Return sent as CR LF is one Enter: in Stand-by it starts the recording
#    and no second Enter stops it again.
start crlf 40 25 TERM=screen "$prog" --dir="$work/crlf" --com1=sim:meter
expect "Terrola Limited"
to_stand_by
t send-keys -t crlf -H 0d 0a
expect "to pause"
sleep 1
shows "to pause" || fail "CR LF counted as two Enters: the recording stopped"
pause_and_exit
t kill-session -t crlf

# 6. --dir holds the settings and data files; nothing lands where it started.
wait_until "[ -s $work/crlf/SUR570.INI ]" || fail "no survey setup in the --dir folder"
ls "$work/crlf"/*.R57 >/dev/null 2>&1 || fail "no data file in the --dir folder"
ls "$work"/*.INI "$work"/*.R57 >/dev/null 2>&1 && fail "files written outside the --dir folder"

# 7. The C locale at exactly 40 x 25, a named device missing: a line says
#    so before the screen and waits (a key ends the wait); the title, which
#    the terminal has, says the states, the status line having no row; box
#    lines come from the line-drawing set, and no byte beyond ASCII is sent.
start exact 40 25 LC_ALL=C TERM=tmux-256color "$prog" --dir="$work/exact" --com1="$work/no-such-device"
joined() { t capture-pane -p -J -t "$pane" | grep -qF -- "$1"; }  # the wrapped line as one
wait_until "joined 'COM1 $work/no-such-device waiting for the device (the screen starts in'" ||
  fail "no line before the screen: $(screen)"
sleep 1
shows "Terrola Limited" && fail "the screen came without waiting"
key Space
expect "Terrola Limited"
wait_until "t display -p -t exact '#{pane_title}' | grep -qF 'VX57alg: COM1 $work/no-such-device waiting for the device'" ||
  fail "the title does not say the states: '$(t display -p -t exact '#{pane_title}')'"
LC_ALL=C grep -q $'[\x80-\xff]' "$work/exact.out" && fail "C locale: bytes beyond ASCII written"
grep -qF $'\x0elqqq' "$work/exact.out" || fail "C locale: the box is not drawn in the line-drawing set"
t kill-session -t exact

# 8. An xterm in the C locale, as pyte shows it: the box's lines, the Enter
#    key's glyph; Alt sending Esc asked about, set, and put back at the end.
emulate() {  # name [--8bit] [--xterm] cols rows text -- env...
  local name=$1 flags=()
  shift
  while [ "$1" = --8bit ] || [ "$1" = --xterm ]; do flags+=("$1") && shift; done
  "$pyte_python" "$here/on_emulator.py" "${flags[@]}" "$work/$name" "$@"
}
env_of() { echo env -i PATH="$PATH" HOME="$work" XDG_CONFIG_HOME="$work/.no-config" "$@"; }
emulate xterm --8bit --xterm 40 26 "Exit" -- $(env_of LC_ALL=C TERM=xterm) "$prog" --dir="$work/xterm" ||
  fail "xterm, C locale: no main menu: $(cat "$work/xterm.screen")"
grep -qF "┌─── VX57alg" "$work/xterm.screen" || fail "xterm, C locale: no box lines: $(cat "$work/xterm.screen")"
grep -qF "Select <┘Execute" "$work/xterm.screen" || fail "xterm, C locale: the keys' glyphs: $(cat "$work/xterm.screen")"
LC_ALL=C grep -q $'[\x80-\xff]' "$work/xterm.bytes" && fail "xterm, C locale: bytes beyond ASCII written"
grep -qF $'\e[?1036h' "$work/xterm.bytes" || fail "xterm: Alt was not asked to send Esc"
tail -c 40 "$work/xterm.bytes" | grep -qF $'\e[?1036l' || fail "xterm: Alt sending Esc not put back at the end"

# 9. TERM=ansi wraps at once after the last column: the status line, on the
#    last row, leaves the bottom right cell alone.
emulate ansi 80 26 "Terrola Limited" -- $(env_of LC_ALL=C.UTF-8 TERM=ansi) "$prog" --dir="$work/ansi" --com1=sim:meter ||
  fail "TERM=ansi: no main menu"
last=$(sed -n 26p "$work/ansi.screen")
[ "${last: -1}" = " " ] && [ "${last: -2:1}" != " " ] ||
  fail "TERM=ansi: the status line '$last' writes the bottom right cell, or stops short"

echo "PASS: terminals"
