#!/usr/bin/env python3
"""What a user would otherwise write: a data file of a single-dipole VX57 meter
to the CSV that vxexport writes, the same columns and rows.

    export_reference.py FILE OUT.csv

Reads the 22-byte records in file order, counts the stations as the logger
did (the line's start station, one increment at each first reading of a
station, stations set by hand), decodes the readings, dates them from the
line's "Z" record (a day more when the time runs back past midnight),
reassembles the GGA sentences of the GPS groups (checksum tested, fix
quality 1 to 5) and places the rows of each line once the line is read:
a comment or a station set by hand cuts the line into stretches unless the
fixes around it lie within 3 m; a reading between two fixes of its stretch
at most 5 s apart is interpolated between them, otherwise the nearer fix
within a second places it along the track there (that fix and the one
beyond it, at most 5 s apart) or alone. Numbers are written as vxexport
writes them, so the two outputs can be compared byte for byte.
"""
import math
import collections
import sys

MAX_GAP = 500  # hundredths of a second
NEAREST = 100
SLACK = 200
STILL = 3.0  # metres
DAY = 24 * 3600 * 100
HEADER = ("file,kind,deleted,line_no,line,direction,station,place,date,time,"
          "cond_V_mS_m,cond_H_mS_m,inph_V_ppt,inph_H_ppt,dipole,gain,marker,comment,"
          "latitude,longitude,altitude_m,fix_quality,satellites,hdop,position\n")


def rounded(v, decimals):
    """At most `decimals` decimals, trailing zeros dropped, no "-0"."""
    m = int(abs(v) * 10 ** decimals + 0.5)
    s = "%d" % (m // 10 ** decimals)
    f = ("%0*d" % (decimals, m % 10 ** decimals)).rstrip("0") if decimals else ""
    s = s + "." + f if f else s
    return "-" + s if v < 0 and m else s


def fixed(v, decimals):
    m = int(abs(v) * 10 ** decimals + 0.5)
    s = "%d.%0*d" % (m // 10 ** decimals, decimals, m % 10 ** decimals)
    return "-" + s if v < 0 and m else s


def significant(v):
    """A channel value to seven significant digits."""
    return "0" if v == 0 else "%.7g" % v


def tod(b):
    """HHMMSScc as hundredths since midnight, or None."""
    if not b.isdigit():
        return None
    h, m, s, c = int(b[0:2]), int(b[2:4]), int(b[4:6]), int(b[6:8])
    if h > 23 or m > 59 or s > 59:
        return None
    return ((h * 60 + m) * 60 + s) * 100 + c


def civil(days):
    z = days + 719468
    era = (z if z >= 0 else z - 146096) // 146097
    doe = z - era * 146097
    yoe = (doe - doe // 1460 + doe // 36524 - doe // 146096) // 365
    doy = doe - (365 * yoe + yoe // 4 - yoe // 100)
    mp = (5 * doy + 2) // 153
    d = doy - (153 * mp + 2) // 5 + 1
    m = mp + 3 if mp < 10 else mp - 9
    return "%04d-%02d-%02d" % (yoe + era * 400 + (m <= 2), m, d)


def days_from_civil(y, m, d):
    y -= m <= 2
    era = (y if y >= 0 else y - 399) // 400
    yoe = y - era * 400
    doy = (153 * (m + (-3 if m > 2 else 9)) + 2) // 5 + d - 1
    return era * 146097 + yoe * 365 + yoe // 4 - yoe // 100 + doy - 719468


def gga(sentence):
    """(latitude, longitude, altitude, quality, satellites, hdop) or None."""
    body, _, check = sentence[1:].rpartition("*")
    x = 0
    for ch in body:
        x ^= ord(ch)
    if not sentence.startswith("$") or len(check) != 2 or "%02X" % x != check.upper():
        return None
    f = body.split(",")
    if len(f) < 10 or not f[0].endswith("GGA") or not f[2] or not f[4]:
        return None
    quality = int(f[6]) if f[6].isdigit() else 0
    if quality <= 0 or quality > 5:  # no fix, or no measured one
        return None
    if float(f[2]) % 100 >= 60 or float(f[4]) % 100 >= 60:  # no such minutes
        return None
    lat = float(f[2]) // 100 + float(f[2]) % 100 / 60
    lon = float(f[4]) // 100 + float(f[4]) % 100 / 60
    return ((-lat if f[3] == "S" else lat), (-lon if f[5] == "W" else lon),
            (float(f[9]) if f[9] else None), str(quality),
            (str(int(f[7])) if f[7] else ""), (rounded(float(f[8]), 2) if f[8] else ""))


def lerp_longitude(a, b, f):
    if b - a > 180.0:
        b -= 360.0
    if a - b > 180.0:
        b += 360.0
    v = a + (b - a) * f
    return v - 360.0 if v > 180.0 else v + 360.0 if v < -180.0 else v


def position(lat, lon, alt, near, how):
    return "%s,%s,%s,%s,%s,%s,%s" % (fixed(lat, 8), fixed(lon, 8),
                                     "" if alt is None else fixed(alt, 2), near[3], near[4],
                                     near[5], how)


def along(p, q, t, how):
    """The place at t on the track from fix p to fix q (at, gga tuple)."""
    span = q[0] - p[0]
    f = (t - p[0]) / span if span else 0.0
    a, b = p[1], q[1]
    near = a if f <= 0.5 else b
    alt = near[2]
    if a[2] is not None and b[2] is not None:
        alt = a[2] + (b[2] - a[2]) * f
    return position(a[0] + (b[0] - a[0]) * f, lerp_longitude(a[1], b[1], f), alt, near, how)


def alone(p):
    w = p[1]
    return position(w[0], w[1], w[2], w, "nearest")


def metres(a, b):
    d_lon = b[1] - a[1]
    d_lon = d_lon - 360.0 if d_lon > 180.0 else d_lon + 360.0 if d_lon < -180.0 else d_lon
    x = d_lon * (math.pi / 180.0) * math.cos((a[0] + b[0]) / 2 * (math.pi / 180.0))
    y = (b[0] - a[0]) * (math.pi / 180.0)
    return 6371008.8 * math.sqrt(x * x + y * y)


class Positions:
    """The rows and fixes of a line, placed when the line ends."""

    def __init__(self, out):
        self.out = out
        self.events = []  # [kind, at, text or gga tuple]: "row", "pause" (a row), "fix"
        self.now = None
        self.last_fix = None

    def step(self, t):
        """A time far back is the clock set back: what came before is done."""
        if self.now is not None and t < self.now - MAX_GAP - NEAREST - SLACK:
            self.finish()
        if self.now is None or t > self.now:
            self.now = t

    def row(self, at, text, pause=False):
        if at is not None:
            self.step(at)
        self.events.append(["pause" if pause else "row", at, text])

    def fix(self, at, where):
        self.step(at)
        if self.last_fix is not None and at < self.last_fix:
            self.finish()
            self.now = at
        self.last_fix = at
        self.events.append(["fix", at, where])

    def clock(self, t):
        self.step(t)

    def finish(self):
        self.place()
        self.events = []
        self.now = self.last_fix = None

    def line(self):
        self.place()
        self.events = []
        self.last_fix = None

    def place(self):
        ev = self.events
        stretch_of = [0] * len(ev)
        pause_of = [None] * len(ev)
        pauses = []  # [from, to, before, after, still]
        stretch, open_, walked, walked_at = 0, False, False, None

        def decide(after):
            nonlocal stretch
            q = pauses[-1]
            q[3] = after
            q[4] = bool(q[2] and after and metres(q[2][2], after[2]) <= STILL)
            if q[4]:
                for k in range(len(stretch_of)):
                    if stretch_of[k] == q[1]:
                        stretch_of[k] = q[0]
                stretch = q[0]

        for i, e in enumerate(ev):
            if e[0] == "row" and e[1] is not None:
                if open_ and not walked:
                    walked, walked_at = True, e[1]
            elif e[0] == "fix":
                if open_:
                    decide(None if walked and e[1] > walked_at + MAX_GAP else e)
                open_ = False
            elif e[0] == "pause" and e[1] is not None:
                if not open_ or walked:
                    if open_:
                        decide(None)
                    before = None
                    for k in range(i):
                        if ev[k][0] == "fix" and stretch_of[k] == stretch:
                            before = ev[k]
                    stretch += 1
                    pauses.append([stretch - 1, stretch, before, None, False])
                    open_, walked = True, False
                pause_of[i] = pauses[-1]
            stretch_of[i] = stretch
        if open_:
            decide(None)

        fixes = collections.defaultdict(list)
        for i, e in enumerate(ev):
            if e[0] == "fix":
                fixes[stretch_of[i]].append((e[1], e[2]))
        write = self.out.write
        for i, e in enumerate(ev):
            if e[0] == "fix":
                continue
            at, text, where = e[1], e[2], None
            if at is None:
                pass
            elif e[0] == "pause":
                where = self.pause_row(at, pause_of[i])
            else:
                where = self.reading(at, fixes[stretch_of[i]])
            write(text + (where or ",,,,,,") + "\n")

    @staticmethod
    def pause_row(at, q):
        before = (q[2][1], q[2][2]) if q[2] else None
        after = (q[3][1], q[3][2]) if q[3] else None
        if q[4]:
            return along(before, after, max(before[0], min(at, max(before[0], after[0]))),
                         "interpolated")
        best = None
        for fx in (before, after):
            if fx and abs(fx[0] - at) <= NEAREST and (
                    best is None or abs(fx[0] - at) < abs(best[0] - at)):
                best = fx
        return alone(best) if best else None

    @staticmethod
    def reading(t, f):
        b = a = None
        for k, fx in enumerate(f):
            if fx[0] <= t:
                b = k
            if fx[0] >= t and a is None:
                a = k
        before = f[b] if b is not None else None
        after = f[a] if a is not None else None
        if before and after and after[0] - before[0] <= MAX_GAP:
            return along(before, after, t, "interpolated")
        use_before = before and t - before[0] <= NEAREST and (
            not after or t - before[0] <= after[0] - t)
        use_after = not use_before and after and after[0] - t <= NEAREST
        if use_before:
            if b > 0 and 0 < before[0] - f[b - 1][0] <= MAX_GAP:
                return along(f[b - 1], before, t, "extrapolated")
            return alone(before)
        if use_after:
            if a + 1 < len(f) and 0 < f[a + 1][0] - after[0] <= MAX_GAP:
                return along(after, f[a + 1], t, "extrapolated")
            return alone(after)
        return None


def main():
    path, out_path = sys.argv[1], sys.argv[2]
    name = path  # as vxexport names the file: as given
    with open(path, "rb") as f, open(out_path, "w", encoding="utf-8", newline="") as out:
        out.write(HEADER)
        pos = Positions(out)
        data = f.read(44)  # the identification and header records
        line_no, line, direction = 0, "", ""
        base, inc, steps, begun, known = 0.0, 0.0, 0, False, False
        day, previous, dated = 0, -1, False
        sentence = None

        def at_time(t):
            nonlocal day, previous
            if previous >= 0 and t < previous - DAY // 2:
                day += 1
            previous = t
            return day * DAY + t

        def prefix(kind, place, t):
            """The columns up to the channels, and the row's time."""
            station = rounded(base + steps * inc, 3) if known else ""
            lead = "%s,%s,0,%s,%s,%s,%s,%s," % (name, kind, line_no, line, direction, station, place)
            if t is None:
                return lead + ",,", None
            at = at_time(t)
            return lead + "%s,%02d:%02d:%02d.%02d," % (
                civil(day) if dated else "", t // 360000, t // 6000 % 60, t // 100 % 60,
                t % 100), at

        while True:
            r = f.read(22)
            if len(r) < 22:
                break
            k = r[0:1]
            if k == b"T" or b"2" <= k <= b"6":
                place = 1 if k == b"T" else int(k)
                if begun and place == 1:
                    steps += 1
                begun = True
                c = r[1] - 128 if r[1] >= 128 else r[1]
                marker = "1" if c >= 64 else "0"
                c &= 63
                dipole = "V" if c >= 32 else "H"
                c &= 31
                sens = 8.0 if c >= 16 else 1.0
                c &= 7
                cond = c >= 4
                c &= 3
                gain = "1000" if c == 3 else "100"
                g = (-1.0 if cond else -0.0288) if c == 3 else (-0.1 if cond else -0.00288)
                value = significant(float(r[2:7]) * g / sens)
                channels = {("V", True): value + ",,,", ("H", True): "," + value + ",,",
                            ("V", False): ",," + value + ",", ("H", False): ",,," + value}
                text, at = prefix("reading", place, tod(r[13:21].decode("latin-1")))
                pos.row(at, "%s%s,%s,%s,%s,," % (
                    text, channels[(dipole, cond)], dipole, gain, marker))
            elif k == b"C":
                text, at = prefix("comment", "", tod(r[13:21].decode("latin-1")))
                comment = r[1:12].decode("cp437").rstrip(" ")
                if any(ch in comment for ch in ',"\r\n'):
                    comment = '"' + comment.replace('"', '""') + '"'
                pos.row(at, "%s,,,,,,,%s," % (text, comment), pause=True)
            elif k == b"S":
                base, steps, begun, known = float(r[1:12]), 0, False, True
                text, at = prefix("station", "", tod(r[13:21].decode("latin-1")))
                pos.row(at, "%s,,,,,,,," % text, pause=True)
            elif k == b"@":
                sentence = r[1:21].decode("latin-1")
            elif k == b"#" and sentence is not None:
                sentence += r[1:21].decode("latin-1")
            elif k == b"!":
                t = tod(r[13:21].decode("latin-1"))
                if sentence is not None and t is not None:
                    at = at_time(t)
                    where = gga(sentence.rstrip(" "))
                    if where:
                        pos.fix(at, where)
                    else:
                        pos.clock(at)
                sentence = None
            elif k == b"L":
                pos.line()
                line_no += 1
                line = r[1:9].decode("cp437").rstrip(" ")
            elif k == b"B":
                base, steps, begun, known = float(r[1:12]), 0, False, True
            elif k == b"A":
                direction = r[1:2].decode("cp437").strip()
                inc = float(r[8:19])
            elif k == b"Z":
                z = r.decode("latin-1")
                month, dd, year = int(z[1:3]), int(z[3:5]), int(z[5:9])
                t = ((int(z[10:12]) * 60 + int(z[13:15])) * 60 + int(z[16:18])) * 100 + int(z[19:21])
                dated = year >= 1980 and 1 <= month <= 12 and 1 <= dd <= 31
                if dated:
                    day = days_from_civil(year, month, dd)
                previous = t
                pos.clock(day * DAY + t)
        pos.finish()


if __name__ == "__main__":
    main()
