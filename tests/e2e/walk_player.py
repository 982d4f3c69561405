#!/usr/bin/env python3
"""Plays a GPS receiver on a serial line (a pseudo-terminal made by the logger).

    walk_player.py PATH [RATE]

Opens PATH (waiting for it to appear) and sends a GGA and a GSA sentence RATE
times a second (5 by default) until killed: a walk east at 1 m/s from
51.5 N, 0.1 W, fix quality 1, 9 satellites.
"""
import math
import os
import signal
import sys
import termios
import time
import tty


def sentence(body):
    x = 0
    for c in body:
        x ^= ord(c)
    return "$%s*%02X\r\n" % (body, x)


def angle(v, digits):
    v = abs(v)
    deg = int(v)
    return "%0*d%08.5f" % (digits, deg, (v - deg) * 60)


def main():
    path = sys.argv[1]
    rate = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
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
    start = time.monotonic()
    i = 0
    while running:
        t = time.gmtime()
        walked = i / rate  # metres
        lat = 51.5
        lon = -0.1 + walked / (111320.0 * math.cos(math.radians(lat)))
        hhmmss = "%02d%02d%02d.%02d" % (t.tm_hour, t.tm_min, t.tm_sec, (i * 100 // int(rate)) % 100)
        gga = "GPGGA,%s,%s,N,%s,%s,1,09,0.9,45.0,M,47.0,M,," % (
            hhmmss, angle(lat, 2), angle(lon, 3), "W" if lon < 0 else "E")
        gsa = "GPGSA,A,3,04,05,09,12,24,25,29,31,32,,,,1.8,0.9,1.5"
        try:
            os.write(fd, (sentence(gga) + sentence(gsa)).encode("ascii"))
        except OSError:
            break
        i += 1
        delay = start + i / rate - time.monotonic()
        if delay > 0:
            time.sleep(delay)


if __name__ == "__main__":
    main()
