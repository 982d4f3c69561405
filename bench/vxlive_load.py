"""The measuring side of bench/vxlive_run.sh: watches a data file as the
logger writes it (when each reading's record reaches the file, against the
time of day stamped in it), optionally holds N event streams of vxlive open
(when each reading reaches each of them), and samples vxlive's memory.

    python3 vxlive_load.py DATAFILE SECONDS OUT.json [--streams N --url URL --pid PID]

Writes OUT.json: readings in the file, the gaps between their stamps, the
delays from stamp to file, the delays from file to every stream, vxlive's
resident memory each second.
"""
import argparse
import json
import os
import selectors
import socket
import time
import urllib.parse

RECORD = 22


def tod(rec):
    t = rec[13:21].decode("ascii", "replace")
    if not t.isdigit():
        return None
    return ((int(t[0:2]) * 60 + int(t[2:4])) * 60 + int(t[4:6])) * 100 + int(t[6:8])


def now_tod():
    """The host's local time of day in hundredths, as the logger stamps."""
    t = time.time()
    lt = time.localtime(t)
    return ((lt.tm_hour * 60 + lt.tm_min) * 60 + lt.tm_sec) * 100 + (t % 1) * 100


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


class Stream:
    def __init__(self, url, sel):
        u = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((u.hostname, u.port))
        self.sock.sendall(("GET /events HTTP/1.0\r\nHost: %s:%d\r\n\r\n"
                           % (u.hostname, u.port)).encode())
        self.sock.setblocking(False)
        self.buf = b""
        self.head = False
        self.seen = {}  # time of day -> when it came
        sel.register(self.sock, selectors.EVENT_READ, self)

    def read(self, at):
        data = self.sock.recv(1 << 16)
        if not data:
            return False
        self.buf += data
        if not self.head:
            if b"\r\n\r\n" not in self.buf:
                return True
            self.buf = self.buf.split(b"\r\n\r\n", 1)[1]
            self.head = True
        while b"\n" in self.buf:
            line, self.buf = self.buf.split(b"\n", 1)
            if not line.startswith(b"data: "):
                continue
            for e in json.loads(line[6:]):
                if e[0] == "r" and e[4] is not None:
                    self.seen.setdefault(e[4] % 8640000, at)
        return True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("datafile")
    p.add_argument("seconds", type=float)
    p.add_argument("out")
    p.add_argument("--streams", type=int, default=0)
    p.add_argument("--url")
    p.add_argument("--pid", type=int)
    a = p.parse_args()

    sel = selectors.DefaultSelector()
    streams = [Stream(a.url, sel) for _ in range(a.streams)]
    reached = {}  # time of day -> when the record reached the file
    stamps, delays = [], []
    memory = []
    offset = os.path.getsize(a.datafile) // RECORD * RECORD
    begin = time.monotonic()
    next_sample = begin
    with open(a.datafile, "rb") as f:
        while time.monotonic() - begin < a.seconds:
            for key, _ in sel.select(timeout=0.002):
                if not key.data.read(time.monotonic()):
                    sel.unregister(key.fileobj)
            size = os.fstat(f.fileno()).st_size // RECORD * RECORD
            if size > offset:
                f.seek(offset)
                chunk = f.read(size - offset)
                at, wall = time.monotonic(), now_tod()
                for i in range(0, len(chunk) - RECORD + 1, RECORD):
                    rec = chunk[i:i + RECORD]
                    if rec[:1] in (b"T", b"2", b"3", b"4", b"5", b"6"):
                        t = tod(rec)
                        if t is not None:
                            reached[t] = at
                            stamps.append(t)
                            delays.append((wall - t) / 100.0)
                offset = size
            if a.pid and time.monotonic() >= next_sample:
                memory.append(rss_kib(a.pid))
                next_sample += 1.0
        # The last readings have a moment to reach the streams.
        end = time.monotonic() + 1.5
        while streams and time.monotonic() < end:
            for key, _ in sel.select(timeout=0.01):
                if not key.data.read(time.monotonic()):
                    sel.unregister(key.fileobj)
    lags, missing = [], 0
    for s in streams:
        for t, at in reached.items():
            if t in s.seen:
                lags.append(max(0.0, s.seen[t] - at))
            else:
                missing += 1
    gaps = [(b - a) / 100.0 for a, b in zip(stamps, stamps[1:])]
    json.dump({"readings": len(stamps), "gaps": gaps, "delays": delays, "stream_lags": lags,
               "stream_missing": missing, "streams": len(streams), "memory_kib": memory},
              open(a.out, "w"))


if __name__ == "__main__":
    main()
