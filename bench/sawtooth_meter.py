#!/usr/bin/env python3
"""The benchmarks' meter: a saw-tooth between 20 and 60 mS/m on a serial line.

    sawtooth_meter.py PATH LOG RATE CATPID HOLD

As tests/e2e/meter_player.py (a reading string RATE times a second on PATH,
every string sent logged to LOG, the same stream to `cat` on a
pseudo-terminal of its own, whose process id goes to CATPID, "-" for none),
except that while the file HOLD exists every reading is 40.00 mS/m: the
screen then stays as it is while the meter keeps talking.
"""
import os
import pty
import subprocess
import sys
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from serial_line import open_line, paced  # noqa: E402


def main():
    path, log, rate, catpid, hold = sys.argv[1:6]
    cat_master = None
    if catpid != "-":
        cat_master, cat_slave = pty.openpty()
        tty.setraw(cat_slave)
        cat = subprocess.Popen(["cat"], stdin=cat_slave, stdout=subprocess.DEVNULL)
        with open(catpid, "w") as f:
            f.write("%d\n" % cat.pid)
    fd = open_line(path)
    out = open(log, "a", buffering=1)
    for i in paced(float(rate)):
        value = -400 if os.path.exists(hold) else -(200 + (i * 37) % 400)
        line = "T$%+05d" % value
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


if __name__ == "__main__":
    main()
