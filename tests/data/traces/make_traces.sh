#!/usr/bin/env bash
# Makes the traced sessions of this folder anew: each is a real run of a
# program (headless, keys from a script at their times, the built-in
# simulated meter on COM1) with --trace; the .expect beside each is what that
# run left. Run from the top of the tree after a build:
#
#   bash tests/data/traces/make_traces.sh [BUILD]
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
down=$'\e[B' enter=$'\r' f1=$'\eOP' f2=$'\eOQ' f3=$'\eOR' f5=$'\e[15~' del=$'\e[3~'

# keys: pairs of "seconds to wait" and "bytes to type"
session() {  # name program endpoint keys...
  local name=$1 prog=$2 endpoint=$3
  shift 3
  local dir
  dir=$(mktemp -d)
  (
    while [ $# -gt 0 ]; do
      sleep "$1"
      printf '%s' "$2"
      shift 2
    done
    sleep 0.5
  ) | (cd "$dir" && "$build/$prog" --headless --com1="$endpoint" --com2=pty --trace=t.trace \
    >/dev/null 2>&1)
  cp "$dir/t.trace" "$here/$name.trace"
  cp "$dir/t.trace.expect" "$here/$name.trace.expect"
  rm -rf "$dir"
  echo "$name: $(grep -c ' < ' "$here/$name.trace") pieces received"
}

to_stand_by=(0.5 "$down$enter" 0.5 "$enter" 0.5 "$f1" 1 "$down$down$down$enter")

# A VX57 survey in Auto mode with line noise every fifth string: recording,
# a pause, a comment, one reading deleted, a new station, recording again.
session vx57-auto-garbage VX57alg sim:meter:garble=5:seed=3 "${to_stand_by[@]}" \
  1 "$enter" 3 p 0.5 "$f3" 0.5 PIPE 0.3 "$enter" 0.5 "$del" 0.5 d 0.5 e \
  0.5 "$f2" 0.5 "$f1" 0.5 "$enter" 2 p 0.5 "$f5" 0.5 y

# The cable pulled during a VX57 recording: resynchronisation, then
# "NO CONNECTION"; a key, and the run is over.
session vx57-pulled-cable VX57alg sim:meter:cut=6-30:seed=5 "${to_stand_by[@]}" \
  1 "$enter" 12.5 "$enter" 1 "$down"

# A VX46 survey at its 10 m separation, with noise every ninth string.
session vx46-auto VX46alg sim:meter:garble=9:seed=11 "${to_stand_by[@]}" \
  1 "$enter" 2.5 p 0.5 "$f5" 0.5 y

# VX42 Monitoring: values shown, nothing stored.
session vx42-monitoring VX42alg sim:meter:seed=2 0.5 "$enter" 2.5 "$f2"
