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
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from meter_player import play  # noqa: E402


def main():
    path, log, rate, catpid, hold = sys.argv[1:6]
    play(path, log, float(rate), None if catpid == "-" else catpid,
         lambda i: -400 if os.path.exists(hold) else -(200 + (i * 37) % 400))


if __name__ == "__main__":
    main()
