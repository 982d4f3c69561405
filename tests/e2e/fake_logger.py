#!/usr/bin/env python3
"""Plays the logger's side of the upload on a pseudo-terminal for vxupload,
with a catalogue of the test's choosing (names that must not become paths,
sizes the files do not keep to).

    fake_logger.py CATALOGUE [--silent] [--stray TEXT] [--answer TEXT]... [--screen FILE] -- COMMAND...

CATALOGUE is a JSON list of [name field (12 characters, latin-1), size in the
catalogue, bytes to send (latin-1, or a number of bytes of a pattern)], what
is sent for a file being free to differ from its size. The command is run with
"{}" replaced by the pseudo-terminal's path; the script exits with the
command's exit status. --silent: the logger never answers the call. --stray:
TEXT is sent unasked just after the catalogue. --answer: the command runs with
a terminal of its own for its standard input and output (and error), each
TEXT is typed, with Enter, at the next question it asks there, and what it
showed there goes to the --screen FILE.
"""
import json
import os
import select
import subprocess
import sys
import time
import tty

from on_terminal import run_on_terminal

def main():
    catalogue = json.loads(sys.argv[1])
    ours = sys.argv[2:sys.argv.index("--")]
    cmd = sys.argv[sys.argv.index("--") + 1:]
    silent = "--silent" in ours
    answers = [ours[i + 1] for i, a in enumerate(ours) if a == "--answer"]
    screen = [ours[i + 1] for i, a in enumerate(ours) if a == "--screen"]
    stray = [ours[i + 1] for i, a in enumerate(ours) if a == "--stray"]
    master, slave = os.openpty()
    tty.setraw(master)
    path = os.ttyname(slave)
    cmd = [a.replace("{}", path) for a in cmd]
    reader = None
    if answers:
        proc, reader = run_on_terminal(cmd, answers, screen[0])
    else:
        proc = subprocess.Popen(cmd)
    buf = b""

    def read_until(pred, limit=20.0):
        nonlocal buf
        end = time.time() + limit
        while time.time() < end and proc.poll() is None:
            if pred(buf):
                return True
            r, _, _ = select.select([master], [], [], 0.05)
            if r:
                buf += os.read(master, 4096)
        return pred(buf)

    def take(ch, limit=20.0):
        nonlocal buf
        ok = read_until(lambda b: ch in b, limit)
        if ok:
            buf = buf[buf.index(ch) + 1:]
        return ok

    def send(b):
        os.write(master, b)

    if silent:
        while proc.poll() is None:
            read_until(lambda b: False, 0.2)
    elif take(b"$") and (send(b"$") or True) and take(b"C"):
        read_until(lambda b: any(c in b for c in b"12345"))
        buf = b""
        while not take(b"$", 0.1):
            send(b"1")
        buf = b""
        while not take(b"D", 0.1):
            send(b"G")
        time.sleep(0.3)
        buf = b""
        if take(b"$", 5):
            while not take(b"#", 0.1):
                send(b"$")
            time.sleep(0.5)  # the logger waits 5 s here; the PC only needs a pause
            for field, size, _ in catalogue:
                send(field.encode("latin-1") + b"%9d\n" % size)
            send(b"+")
            if stray:
                time.sleep(0.05)
                send(stray[0].encode("latin-1"))
            while proc.poll() is None:
                if read_until(lambda b: b"+" in b, 0.2):
                    req, buf = buf.split(b"+", 1)
                    n = int(req)
                    if 1 <= n <= len(catalogue):
                        body = catalogue[n - 1][2]
                        if isinstance(body, int):
                            send(bytes(i * 7 % 251 for i in range(body)))
                        else:
                            send(body.encode("latin-1"))
    try:
        rc = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        rc = 99
    if reader:
        reader.join(5)
    sys.exit(rc)


if __name__ == "__main__":
    main()
