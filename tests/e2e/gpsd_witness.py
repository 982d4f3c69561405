#!/usr/bin/env python3
"""Listens to gpsd as any client does, to witness what it passes on.

    gpsd_witness.py PORT LOG

Connects to gpsd on localhost:PORT (again whenever gpsd goes away), asks it
for NMEA, and appends every NMEA sentence it passes on to LOG with the time it
came: "<unix time> <sentence>" a line, until SIGTERM.
"""
import signal
import socket
import sys
import time

running = [True]


def stop(*_):
    running[0] = False


def main():
    port, log = int(sys.argv[1]), sys.argv[2]
    signal.signal(signal.SIGTERM, stop)
    out = open(log, "a", buffering=1)
    while running[0]:
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=0.5)
        except OSError:
            time.sleep(0.05)
            continue
        s.sendall(b'?WATCH={"enable":true,"nmea":true}\n')
        s.settimeout(0.2)
        rest = b""
        while running[0]:
            try:
                got = s.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                break
            if not got:
                break
            rest += got
            *lines, rest = rest.split(b"\n")
            for line in lines:
                line = line.rstrip(b"\r")
                if line.startswith(b"$"):
                    out.write("%.3f %s\n" % (time.time(), line.decode("ascii", "replace")))
        s.close()


if __name__ == "__main__":
    main()
