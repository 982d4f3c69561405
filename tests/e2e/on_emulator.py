#!/usr/bin/env python3
"""Runs a command on a terminal of COLS x ROWS that pyte emulates, as a
terminal of that type would show it, and types KEYS (Python string
escapes: "\\x1b1" is Esc then 1) once the screen shows TEXT; then, once the
screen shows the last TEXT, writes the screen's rows, its title and the
bytes the command wrote to OUT (OUT.screen, OUT.title, OUT.bytes) and ends
the command.

    on_emulator.py [--8bit] [--xterm] OUT COLS ROWS [TEXT KEYS]... TEXT -- COMMAND...

--8bit: the terminal takes a byte a character (a locale that is not
UTF-8), and its character sets (the line-drawing one) as a VT100 does.
--xterm: asked how Alt stands (DECRQM 1036), the terminal answers as a
default xterm does: not sending Esc.

Exits 0 when every TEXT showed, 1 when one did not within 20 seconds.
"""
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import time

import fcntl
import pyte
import termios


def main():
    args = sys.argv[1:]
    eight_bit = "--8bit" in args[:2]
    xterm = "--xterm" in args[:2]
    while args[0] in ("--8bit", "--xterm"):
        args = args[1:]
    split = args.index("--")
    out, cols, rows = args[0], int(args[1]), int(args[2])
    steps, cmd = args[3:split], args[split + 1:]
    waits = [(steps[i], steps[i + 1].encode().decode("unicode_escape").encode("latin-1"))
             for i in range(0, len(steps) - 1, 2)]
    waits.append((steps[-1], b""))

    screen = pyte.Screen(cols, rows)
    stream = pyte.ByteStream(screen)
    if eight_bit:
        stream.select_other_charset("@")
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    proc = subprocess.Popen(cmd, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    written = b""
    ok = True
    for text, keys in waits:
        deadline = time.monotonic() + 20
        while not any(text in line for line in screen.display):
            left = deadline - time.monotonic()
            if left <= 0:
                ok = False
                break
            ready, _, _ = select.select([master], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                ok = False
                break
            if xterm and b"\x1b[?1036$p" in written[-16:] + chunk:
                os.write(master, b"\x1b[?1036;2$y")
            written += chunk
            stream.feed(chunk)
        if not ok:
            break
        if keys:
            os.write(master, keys)
    os.killpg(proc.pid, signal.SIGTERM)
    # What the command writes on its way out (the terminal put back).
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.2)
        if not ready:
            if proc.poll() is not None:
                break
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        written += chunk
    with open(out + ".screen", "w", encoding="utf-8") as f:
        f.write("\n".join(screen.display) + "\n")
    with open(out + ".title", "w", encoding="utf-8") as f:
        f.write(screen.title + "\n")
    with open(out + ".bytes", "wb") as f:
        f.write(written)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
