#!/usr/bin/env python3
"""Plays a GPS receiver on serial lines (pseudo-terminals), NMEA at a fixed rate.

    gps_player.py LOG RATE [--pty NAMEFILE] PATH...

Opens each PATH (a pseudo-terminal made by the logger, waiting for it to
appear) and, with --pty, makes a pseudo-terminal of its own for another
reader and writes its path into NAMEFILE; then sends RATE sentences a second,
GGA and GSA by turns, with correct checksums, the same bytes to every line,
until killed. Every sentence goes into LOG with the time it was sent: "<unix time>
<sentence>" a line.
"""
import os
import signal
import sys
import termios
import time
import tty


def checksum(body):
    c = 0
    for ch in body.encode("ascii"):
        c ^= ch
    return "$%s*%02X" % (body, c)


def sentence(i):
    if i % 2:
        return checksum("GPGSA,A,3,04,05,09,12,17,24,25,29,,,,,1.%d,0.9,1.3" % (i % 10))
    t = 36000 + i / 10.0
    hh, mm, ss = int(t // 3600), int(t // 60 % 60), t % 60
    lat = 4600.0 + i * 0.00054  # walking north
    return checksum("GPGGA,%02d%02d%05.2f,%010.5f,N,00700.00000,E,1,%02d,0.9,412.%d,M,47.0,M,,"
                    % (hh, mm, ss, lat, 7 + i // 20 % 4, i % 10))


def open_line(path):
    for _ in range(200):
        if os.path.exists(path):
            break
        time.sleep(0.05)
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = termios.B9600
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    return fd


def main():
    log, rate, paths = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
    fds = []
    if paths[:1] == ["--pty"]:
        master, slave = os.openpty()
        tty.setraw(slave)
        with open(paths[1] + ".tmp", "w") as f:
            f.write(os.ttyname(slave) + "\n")
        os.rename(paths[1] + ".tmp", paths[1])
        os.set_blocking(master, False)
        fds.append(master)
        paths = paths[2:]
    fds += [open_line(p) for p in paths]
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
        s = sentence(i)
        for fd in fds:
            try:
                os.write(fd, (s + "\r\n").encode("ascii"))
            except OSError:
                pass
        out.write("%.3f %s\n" % (time.time(), s))
        i += 1
        delay = start + i * period - time.monotonic()
        if delay > 0:
            time.sleep(delay)
    out.close()


if __name__ == "__main__":
    main()
