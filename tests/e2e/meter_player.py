#!/usr/bin/env python3
"""Plays a VX57 meter on a serial line (a pseudo-terminal made by the logger).

    meter_player.py PATH LOG [RATE [CATPID]]

Opens PATH (waiting for it to appear), sends a reading string RATE times a
second (10 by default) until killed, and appends every string it sent, with
the time it was sent, to LOG: "<unix time> <string>" a line. With CATPID,
the same stream also goes to `cat` on a pseudo-terminal of its own (a
yardstick for the cost of reading it), whose process id is written there.
"""
import os
import pty
import signal
import subprocess
import sys
import termios
import time
import tty


def main():
    path, log = sys.argv[1], sys.argv[2]
    rate = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    cat_master = None
    if len(sys.argv) > 4:
        cat_master, cat_slave = pty.openpty()
        tty.setraw(cat_slave)
        cat = subprocess.Popen(["cat"], stdin=cat_slave, stdout=subprocess.DEVNULL)
        with open(sys.argv[4], "w") as f:
            f.write("%d\n" % cat.pid)
    for _ in range(200):
        if os.path.exists(path):
            break
        time.sleep(0.05)
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = termios.B9600
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    running = True

    def stop(*_):
        nonlocal running
        running = False

    signal.signal(signal.SIGTERM, stop)
    out = open(log, "a", buffering=1)
    period = 1.0 / rate
    start = time.monotonic()
    i = 0
    while running:
        # Conductivity, vertical dipole, range 100: status 36 ("$"); the value wanders.
        value = -(200 + (i * 37) % 400)
        line = "T$%+05d" % value
        try:
            os.write(fd, (line + "\r\n").encode("latin-1"))
            if cat_master is not None:
                os.write(cat_master, (line + "\r\n").encode("latin-1"))
        except OSError:
            break
        out.write("%.3f %s\n" % (time.time(), line))
        i += 1
        next_at = start + i * period
        delay = next_at - time.monotonic()
        if delay > 0:
            time.sleep(delay)
    out.close()
    if cat_master is not None:
        cat.kill()


if __name__ == "__main__":
    main()
