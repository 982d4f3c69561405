#!/usr/bin/python3
"""The logger over a slow terminal line: how soon keys and readings show.

    slow_line.py PROGRAM [--term TYPE] [--zoom N | --text] [--rate BYTES]
                 [--seconds S] [--seed N] [--after-paint] [--json] [--keep DIR]

Runs PROGRAM (a VX57 edition for the Allegro) on a pseudo-terminal of its
own, TERM=TYPE (xterm-256color by default), the size of its screen at the
zoom and a row for the status line. The far side of that terminal is read
at RATE bytes a second (960 by default: a 9600-baud line, ten bits a byte),
a few bytes at a time, as a UART would take them, into an emulator (pyte),
so that the time each byte reaches the screen is known. RATE 0 reads as
fast as the bytes come (a local terminal).

COM1 is a pseudo-terminal on which a script plays the meter: a reading
string every 0.1 s, a saw-tooth between 20 and 60 mS/m whose values tell
the strings apart. The survey is set to Auto, every string a reading, the
display to the graphic screen (to the text screen with --text), and the
logger is driven as an operator would: a data file made and opened, then,
for S seconds (60 by default), recording for 2 to 4 s, a key to pause, 1 to
2 s in Stand-by, Enter to record again, the moments at random (SEED).
With --after-paint each key is pressed 0 to 300 ms after the terminal last
received a paint instead, the moments a paced paint would hold the answer.

Measured, from 5 s after the logging screen opened:
  - keys: from the key written to the moment its effect ("Stand By",
    "Logging") is on the emulated screen;
  - readings: from a string sent while recording to the moment the screen
    shows its value or that of a later string;
  - the line: the share of the time it carried bytes while recording, and
    the bytes a reading;
and at the end, paused with the meter holding one value, whether the screen
painted change by change is the screen painted whole (SIGCONT makes the
program paint everything again).
Prints them on one line (a JSON object with --json). --keep DIR keeps what
the terminal received (terminal.out), when (carried.log, seconds from the
logging screen's opening), and the keys, readings and values shown
(events.log: K, R, V lines, milliseconds from the program's start).
"""
import argparse
import fcntl
import json
import os
import pty
import random
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

import pyte

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from serial_line import open_line  # noqa: E402

DOWN, ENTER, F1, F5 = b"\x1b[B", b"\r", b"\x1bOP", b"\x1b[15~"
# Survey setup 0: Auto, a time increment of 0.05 s (every string of ten a second).
SURVEY = "0\r\n2\r\n0\r\n0.200000\r\n0.050000\r\n1\r\n0\r\n1.000000\r\n0\r\n3\r\n0.000000\r\n1.000000\r\n"
# Logger settings: the display graphic (text), every channel, the range 0 to 100.
GRAPHIC = "0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0.000000\r\n100.000000\r\n0\r\n1\r\n3\r\n1\r\n0\r\n0\r\n"
TEXT = "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n3\r\n1\r\n0\r\n0\r\n"
# Terminal cells a screen cell takes at each zoom (the text screen: zoom 0).
CELLS = {0: (1, 1), 1: (1, 1), 2: (2, 1), 3: (2, 2), 4: (4, 2)}
VALUE = re.compile(r"Cond:\s*(-?\d+\.\d\d)")


def value_count(i):
    """The saw-tooth: string i carries this many 0.1 mS/m."""
    return 200 + (i * 37) % 400


class Meter(threading.Thread):
    """Plays the meter on the logger's COM1 at ten strings a second."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.sent = []  # (monotonic time, index)
        self.running = True
        self.hold = False  # every string 40.00 mS/m

    def run(self):
        fd = open_line(self.path)
        start = time.monotonic()
        i = 0
        while self.running:
            line = "T$%+05d\r\n" % (-400 if self.hold else -value_count(i))
            try:
                os.write(fd, line.encode())
            except OSError:
                return
            self.sent.append((time.monotonic(), i))
            i += 1
            delay = start + i * 0.1 - time.monotonic()
            if delay > 0:
                time.sleep(delay)

    def index_of(self, count):
        """The newest string sent with this value."""
        residue = ((count - 200) * 173) % 400  # 173 is 37's inverse modulo 400
        last = self.sent[-1][1] if self.sent else 0
        i = last - ((last - residue) % 400)
        return i if i >= 0 else None


class Screen(pyte.Screen):
    """pyte's screen, erasing the whole display in the background in force
    (as xterm and the Linux console do: bce) where pyte leaves the cells it
    has not written yet as they were."""

    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        rows = {0: range(self.cursor.y + 1, self.lines), 1: range(self.cursor.y)}.get(how, range(self.lines))
        for y in rows:
            line = self.buffer[y]
            for x in range(self.columns):
                line[x] = self.cursor.attrs


class Line:
    """The terminal's line: the pseudo-terminal read at its pace into pyte."""

    def __init__(self, master, cols, rows, rate, hx, meter):
        self.master, self.rate, self.hx, self.meter = master, rate, hx, meter
        self.screen = Screen(cols, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.rows = [""] * rows
        self.free_at = time.monotonic()
        self.carried = []  # (time, bytes)
        self.last_bytes_at = 0.0
        self.closed = False
        self.received = bytearray()
        self.values = []  # (time, index of the string whose value the screen showed)
        self.last_value = None
        self.pending = set()  # rows written to, not yet read

    def pump(self, until, stop=False):
        """Carries bytes until the monotonic time until (with stop, until the
        screen changes); returns True when the screen changed."""
        changed = False
        while True:
            now = time.monotonic()
            if now >= until or (stop and changed):
                return changed
            wait = max(0.0, min(until, self.free_at) - now)
            r, _, _ = select.select([self.master], [], [], wait if wait > 0 else until - now)
            now = time.monotonic()
            if not r or now < self.free_at:
                continue
            want = 4096 if self.rate == 0 else 4
            try:
                data = os.read(self.master, want)
            except OSError:
                self.closed = True
                return changed
            if not data:
                self.closed = True
                return changed
            start = max(now, self.free_at)
            self.free_at = start + (len(data) / self.rate if self.rate else 0)
            self.carried.append((start, len(data)))
            self.last_bytes_at = now
            self.received += data
            self.stream.feed(data)
            for r in self.screen.dirty:
                line = self.screen.buffer[r]
                self.rows[r] = "".join(line[c].data for c in range(self.screen.columns))
                self.pending.add(r)
            # A row is read once the cursor has left it, or nothing more waits
            # on the line: the paint is done with it.
            idle = not select.select([self.master], [], [], 0)[0]
            for r in [r for r in self.pending if idle or r != self.screen.cursor.y]:
                self.pending.discard(r)
                m = VALUE.search(self.rows[r][:: self.hx])
                if m and m.group(1) != self.last_value:
                    self.last_value = m.group(1)
                    i = self.meter.index_of(round(float(m.group(1)) * 10))
                    if i is not None:
                        self.values.append((self.free_at, i))
            changed = changed or bool(self.screen.dirty)
            self.screen.dirty.clear()

    def settled(self, quiet=2.0):
        """What the screen shows once nothing has come for quiet seconds:
        every cell's character and colours."""
        while True:
            seen = self.last_bytes_at
            self.pump(time.monotonic() + quiet)
            if self.last_bytes_at == seen or self.closed:
                break
        return [[(c.data, None if c.data == " " and not c.reverse else c.fg, c.bg, c.reverse) for c in
                 (self.screen.buffer[r][x] for x in range(self.screen.columns))]
                for r in range(self.screen.lines)]

    def text(self):
        """The screen's characters, a character a screen cell (the first terminal cell of its block)."""
        return ["".join(row[:: self.hx]) for row in self.rows]

    def shows(self, what):
        """Whether the text shows: on a text screen (a cell a character) or the graphic one."""
        return any(what in row for row in self.rows) or any(what in row for row in self.text())

    def busy(self, spans):
        """Seconds the line carried bytes within the spans [(a, b)]."""
        total = 0.0
        for t, n in self.carried:
            if any(a <= t < b for a, b in spans):
                total += n / self.rate if self.rate else 0
        return total

    def bytes_within(self, spans):
        return sum(n for t, n in self.carried if any(a <= t < b for a, b in spans))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--term", default="xterm-256color")
    ap.add_argument("--zoom", type=int, default=1)
    ap.add_argument("--text", action="store_true")
    ap.add_argument("--rate", type=float, default=960)
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--after-paint", action="store_true")
    ap.add_argument("--json", action="store_true")
    ap.add_argument("--keep", help="a folder for the bytes the terminal received")
    a = ap.parse_args()
    zoom = 0 if a.text else max(1, min(4, a.zoom))
    hx, hy = CELLS[zoom]
    cols, rows = 40 * hx, 25 * hy + 1
    rng = random.Random(a.seed)

    work = tempfile.mkdtemp(prefix="slow-line-")
    try:
        run(a, zoom, hx, cols, rows, rng, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(a, zoom, hx, cols, rows, rng, work):
    with open(os.path.join(work, "SUR570.INI"), "w", newline="") as f:
        f.write(SURVEY)
    with open(os.path.join(work, "VX57.INI"), "w", newline="") as f:
        f.write(TEXT if a.text else GRAPHIC)
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    env = dict(os.environ, TERM=a.term, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    meter_link = os.path.join(work, "meter")
    cmd = [os.path.abspath(a.program), "--dir", work, "--com1=pty:" + meter_link]
    if not a.text:
        cmd.append("--zoom=%d" % zoom)
    started_at = time.monotonic()
    proc = subprocess.Popen(cmd, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env,
                            start_new_session=True, cwd=work)
    os.close(slave)
    meter = Meter(meter_link)
    line = Line(master, cols, rows, a.rate, hx, meter)
    meter.start()

    def fail(why):
        print("slow_line: %s (TERM=%s, zoom %s); the screen:" % (why, a.term, "text" if a.text else zoom),
              file=sys.stderr)
        print("\n".join(line.rows), file=sys.stderr)
        proc.kill()
        proc.wait()
        sys.exit(1)

    def expect(what, timeout=60):
        until = time.monotonic() + timeout
        while not line.shows(what):
            if time.monotonic() >= until or line.closed:
                fail("the screen never showed %r" % what)
            line.pump(min(until, time.monotonic() + 0.05), stop=True)
        return time.monotonic()

    def send(keys):
        os.write(master, keys)
        return time.monotonic()

    paused_text = "STAND BY" if a.text else "Stand By"
    recording_text = "to pause" if a.text else "Logging"
    expect("Terrola Limited")
    send(DOWN + ENTER)
    expect("Create File")
    send(ENTER)
    expect("Create File Menu")
    send(F1)
    expect(".R57")
    send(DOWN + DOWN + DOWN)
    line.pump(time.monotonic() + 0.3)
    opened = send(ENTER)
    expect(paused_text)
    counted_from = opened + 5
    end = opened + 5 + a.seconds

    keys = []  # (what, sent, shown)
    recording = []  # spans of time the logger recorded
    delays = [0.0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3]

    def press(key, effect, label):
        if a.after_paint:
            # The moment after a paint: wait for one to come, then the delay.
            seen = line.last_bytes_at
            until = time.monotonic() + 5
            while line.last_bytes_at == seen and time.monotonic() < until:
                line.pump(time.monotonic() + 0.005)
            line.pump(line.last_bytes_at + delays[len(keys) % len(delays)])
        t = send(key)
        shown = expect(effect, 60)
        if t >= counted_from:
            keys.append((label, t, shown))
        return t

    started = press(ENTER, recording_text, "record")
    while time.monotonic() < end and not line.closed:
        line.pump(time.monotonic() + rng.uniform(2.0, 4.0))
        stopped = press(b"p", paused_text, "pause")
        recording.append((started, stopped))
        line.pump(time.monotonic() + rng.uniform(1.0, 2.0))
        started = press(ENTER, recording_text, "record")
    line.pump(time.monotonic() + 1.5)
    # The screen painted change by change against the same screen painted
    # whole (SIGCONT makes the program paint everything again), the meter
    # holding one value and the logger paused.
    meter.hold = True
    press(b"p", paused_text, "pause")
    painted = line.settled()
    proc.send_signal(signal.SIGCONT)
    line.pump(time.monotonic() + 0.5)
    whole = line.settled()
    same = [r for r in range(rows) if painted[r] != whole[r]]
    for r in same[:3]:
        diff = [(x, painted[r][x], whole[r][x]) for x in range(cols) if painted[r][x] != whole[r][x]]
        print("row %d: %s" % (r + 1, diff[:6]), file=sys.stderr)
    meter.running = False
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
        with open(os.path.join(a.keep, "terminal.out"), "wb") as f:
            f.write(line.received)
        with open(os.path.join(a.keep, "carried.log"), "w") as f:
            for t, n in line.carried:
                f.write("%.4f %d\n" % (t - opened, n))
    result, latencies = summarise(a, zoom, line, meter, keys, recording, counted_from)
    result["same_as_whole"] = "yes" if not same else "no (rows %s differ)" % " ".join(str(r + 1) for r in same)
    if a.keep:
        def ms(t):
            return int((t - started_at) * 1000)

        with open(os.path.join(a.keep, "events.log"), "w") as f:
            for label, t, shown in keys:
                f.write("K %d %d %s\n" % (ms(t), ms(shown) - ms(t), label))
            for t, i, lat in latencies:
                f.write("R %d %d %d\n" % (ms(t), lat * 1000, i))
            for t, i in line.values:
                f.write("V %d %d\n" % (ms(t), i))
    print(json.dumps(result) if a.json else format_result(result))


def summarise(a, zoom, line, meter, keys, recording, counted_from):
    # The readings: strings sent while recording, from counted_from on;
    # each shown when the screen showed it or a later one.
    spans = [(max(s, counted_from), e) for s, e in recording if e > counted_from]
    shown = sorted(line.values)  # (time, index)
    lat = []
    kept = []  # (sent, index, latency) for --keep
    j = 0
    best, at = -1, 0.0
    for t, i in meter.sent:
        if not any(s <= t < e for s, e in spans):
            continue
        while j < len(shown) and best < i:
            best = max(best, shown[j][1])
            at = shown[j][0]
            j += 1
        lat.append(at - t if best >= i else float("inf"))
        kept.append((t, i, min(lat[-1], 99)))
    key_lat = [s - t for _, t, s in keys]
    recorded = sum(e - s for s, e in spans)
    n_readings = len(lat)
    return {
        "term": a.term,
        "zoom": "text" if a.text else zoom,
        "rate": a.rate,
        "keys": len(key_lat),
        "key_median": statistics.median(key_lat) if key_lat else None,
        "key_max": max(key_lat) if key_lat else None,
        "readings": n_readings,
        "reading_median": statistics.median(lat) if lat else None,
        "reading_max": max(lat) if lat else None,
        "late_readings": sum(1 for x in lat if x > 1),
        "busy": line.busy(spans) / recorded if recorded and a.rate else None,
        "bytes_a_reading": line.bytes_within(spans) / n_readings if n_readings else None,
    }, kept


def format_result(r):
    def s(x):
        return "-" if x is None else ("inf" if x == float("inf") else "%.2f" % x)

    return ("TERM=%s zoom %s: keys %d, median %s s, worst %s s; readings %d, median %s s, worst %s s, "
            "%d later than 1 s; line busy %s, %s bytes a reading; painted change by change as painted whole: %s"
            % (r["term"], r["zoom"], r["keys"], s(r["key_median"]), s(r["key_max"]), r["readings"],
               s(r["reading_median"]), s(r["reading_max"]), r["late_readings"],
               "-" if r["busy"] is None else "%.0f%%" % (100 * r["busy"]), s(r["bytes_a_reading"]),
               r["same_as_whole"]))


if __name__ == "__main__":
    main()
