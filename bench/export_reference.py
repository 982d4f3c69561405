#!/usr/bin/env python3
"""What a user would otherwise write: a VX57 data file to CSV with positions.

    export_reference.py FILE > out.csv

Reads the 22-byte records, decodes the conductivity and in-phase readings,
reassembles the GGA sentences of the GPS groups and gives each reading the
position of the last fix before it.
"""
import sys


def degrees(v, hemi):
    d = int(float(v) / 100)
    x = d + (float(v) - d * 100) / 60
    return -x if hemi in "SW" else x


def main():
    out = sys.stdout
    out.write("line,station,time,cond_mS_m,inph_ppt,dipole,latitude,longitude\n")
    line, station, inc, sentence, fix = "", 0.0, 1.0, "", ("", "")
    first = True
    with open(sys.argv[1], "rb") as f:
        f.read(44)
        while True:
            r = f.read(22)
            if len(r) < 22:
                break
            k = r[:1]
            if k == b"L":
                line = r[1:9].decode("latin-1").strip()
            elif k == b"B":
                station, first = float(r[1:12]), True
            elif k == b"A":
                inc = float(r[8:19])
            elif k == b"S":
                station, first = float(r[1:12]), True
            elif k in (b"@", b"#"):
                sentence = (sentence if k == b"#" else "") + r[1:21].decode("latin-1")
            elif k == b"!":
                f_ = sentence.strip().split(",")
                sentence = ""
                if len(f_) > 6 and f_[0].endswith("GGA") and f_[6] not in ("", "0"):
                    fix = ("%.8f" % degrees(f_[2], f_[3]), "%.8f" % degrees(f_[4], f_[5]))
            elif k == b"T":
                if not first:
                    station += inc
                first = False
                c = r[1] - 128 if r[1] >= 128 else r[1]
                c &= 63
                v = r[1] & 32 and "V" or "H"
                c &= 31
                s = 8.0 if c >= 16 else 1.0
                c &= 15
                cond = c >= 4
                c = c - 4 if cond else c
                g = (-1.0 if cond else -0.0288) if c == 3 else (-0.1 if cond else -0.00288)
                value = float(r[2:7]) * g / s
                t = r[13:21].decode()
                out.write("%s,%g,%s:%s:%s.%s,%s,%s,%s,%s,%s\n" % (
                    line, station, t[0:2], t[2:4], t[4:6], t[6:8],
                    "%.2f" % value if cond else "", "" if cond else "%.2f" % value, v, *fix))


if __name__ == "__main__":
    main()
