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
import subprocess
import sys
import time
import tty

from serial_line import open_line, paced


def play(path, log, rate, catpid=None, value_of=lambda i: -(200 + (i * 37) % 400)):
    """Sends "T$" and value_of(i) as the i-th string; catpid as in the usage."""
    cat_master = None
    if catpid is not None:
        cat_master, cat_slave = pty.openpty()
        tty.setraw(cat_slave)
        cat = subprocess.Popen(["cat"], stdin=cat_slave, stdout=subprocess.DEVNULL)
        with open(catpid, "w") as f:
            f.write("%d\n" % cat.pid)
    fd = open_line(path)
    out = open(log, "a", buffering=1)
    for i in paced(rate):
        # Conductivity, vertical dipole, range 100: status 36 ("$"); the value wanders.
        line = "T$%+05d" % value_of(i)
        try:
            os.write(fd, (line + "\r\n").encode("latin-1"))
            if cat_master is not None:
                os.write(cat_master, (line + "\r\n").encode("latin-1"))
        except OSError:
            break
        out.write("%.3f %s\n" % (time.time(), line))
    out.close()
    if cat_master is not None:
        cat.kill()


def main():
    rate = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    play(sys.argv[1], sys.argv[2], rate, sys.argv[4] if len(sys.argv) > 4 else None)


if __name__ == "__main__":
    main()
