"""The live map in headless Chromium while the logger records (see
test_vxlive_browser.sh, which starts the logger and vxlive): the page's count
of readings and its newest reading follow the data file within a second;
the channel picker recolours the dots; once the recording pauses, every
reading on the page lies where vxexport puts it, to the millimetre; bound
beyond the loopback, nothing is served without the token. Screenshots of
the page at a laptop's and a phone's size go to OUT.

    python3 vxlive_page.py URL GUARDED-URL DATAFILE VXEXPORT TMUX-SOCKET OUT
"""
import csv
import io
import os
import subprocess
import sys
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

RECORD = 22
FOLLOW_WITHIN = 1.0  # seconds from the file to the page


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def file_readings(path):
    """The readings of the data file as it stands: their count and the time
    of day of the last (hundredths), over whole records only."""
    with open(path, "rb") as f:
        data = f.read()
    whole = len(data) // RECORD * RECORD
    count, last = 0, None
    for pos in range(RECORD, whole, RECORD):
        kind = data[pos:pos + 1]
        if kind in (b"T", b"2", b"3", b"4", b"5", b"6"):
            count += 1
            t = data[pos + 13:pos + 21].decode("ascii", "replace")
            if t.isdigit():
                last = ((int(t[0:2]) * 60 + int(t[2:4])) * 60 + int(t[4:6])) * 100 + int(t[6:8])
    return count, last


def tmux(sock, *args):
    return subprocess.run(["tmux", "-L", sock, *args], capture_output=True, text=True).stdout


def status(url):
    """The status and body of a GET, and the cookie it sets."""
    try:
        with urllib.request.urlopen(url, timeout=5) as r:
            return r.status, r.read(), r.headers.get("Set-Cookie")
    except urllib.error.HTTPError as e:
        return e.code, e.read(), e.headers.get("Set-Cookie")


def follow(b, datafile):
    """Eight times: a reading that reaches the file is on the page within a second."""
    lags = []
    seen, _ = file_readings(datafile)
    for _ in range(8):
        deadline = time.monotonic() + 5
        while True:
            n, last = file_readings(datafile)
            if n > seen:
                break
            if time.monotonic() > deadline:
                fail("the logger wrote no reading for 5 s (%d in the file)" % n)
            time.sleep(0.01)
        reached = time.monotonic()
        seen = n
        got = b.wait_for("vxlive.state().readings >= %d && vxlive.state()" % n, timeout=5, step=0.01)
        lag = time.monotonic() - reached
        if not got:
            fail("the page never showed the file's %d readings" % n)
        if lag > FOLLOW_WITHIN:
            fail("reading %d was on the page %.2f s after it reached the file" % (n, lag))
        # Its newest reading is the file's newest, and has its place.
        tod = b.eval("vxlive.newestTimeOfDay()")
        if tod is None or tod < last:
            fail("the page's newest reading is of %s, the file's of %s (hundredths)" % (tod, last))
        if not got["newest"]:
            fail("the page shows no newest position")
        lags.append(lag)
    return lags


def main():
    url, guarded, datafile, vxexport, sock, out = sys.argv[1:7]
    os.makedirs(out, exist_ok=True)
    with cdp.Browser() as b:
        b.open(url, width=1280, height=800)
        if not b.wait_for("window.vxlive && vxlive.state().caught", timeout=20):
            fail("the page never had the survey")
        lags = follow(b, datafile)
        state = b.eval("vxlive.state()")
        if state["lines"] != 2 or state["comments"] != 1:
            fail("the page has %d lines and %d comments, not 2 and 1" % (state["lines"], state["comments"]))

        # The picker: a second channel recolours the dots (a settled reading,
        # in the middle of what there is, as the canvas shows it).
        options = b.eval("Array.from(document.querySelectorAll('#channel option')).map(o => o.value)")
        if not options or len(options) < 2:
            fail("the channel picker offers %s" % options)
        b.eval("document.getElementById('fit').click()")
        time.sleep(0.4)
        # Readings spread over the survey: one whose two channels stand at the
        # same place on their scales keeps its colour, so not every one
        # need change, but some must, on the canvas as in the page's state.
        probe = """(() => {
          const placed = vxlive.state().placed, c = document.getElementById('map'), d = devicePixelRatio;
          const dots = [];
          for (let k = 1; k < 16; ++k) {
            const n = Math.floor(placed * k / 16), r = vxlive.reading(n);
            const p = c.getContext('2d').getImageData(Math.round(r.screen.x * d), Math.round(r.screen.y * d), 1, 1).data;
            dots.push({n, colour: r.colour, pixel: Array.from(p.slice(0, 3))});
          }
          return {dots, channel: vxlive.state().channel};
        })()"""
        before = b.eval(probe)
        b.eval("(() => { const s = document.getElementById('channel'); s.value = '%s'; "
               "s.dispatchEvent(new Event('change')); })()" % options[1])
        time.sleep(0.4)
        after = b.eval(probe.replace("Math.floor(placed * k / 16)", "[%s][k - 1]" % ",".join(str(d["n"]) for d in before["dots"])))
        if after["channel"] == before["channel"]:
            fail("the picker did not change the channel: %s" % after)
        changed = [a for a, o in zip(after["dots"], before["dots"])
                   if a["colour"] != o["colour"] and a["pixel"] != o["pixel"]]
        if not changed:
            fail("the dots kept their colours: %s then %s" % (before, after))
        b.screenshot(os.path.join(out, "vxlive-laptop.png"))

        # Paused: every reading where vxexport puts it, to the millimetre.
        tmux(sock, "send-keys", "-t", "logger", "p")
        deadline = time.monotonic() + 10
        while "STAND BY" not in tmux(sock, "capture-pane", "-p", "-t", "logger"):
            if time.monotonic() > deadline:
                fail("the logger did not pause")
            time.sleep(0.1)
        n, _ = file_readings(datafile)
        if not b.wait_for("vxlive.state().readings == %d" % n, timeout=3):
            fail("the page has %s readings, the file %d" % (b.eval("vxlive.state().readings"), n))
        time.sleep(0.5)
        page = b.eval("vxlive.positions()")
        r = subprocess.run([vxexport, "--crs", "utm", datafile], capture_output=True, text=True)
        if r.returncode != 0:
            fail("vxexport: %s" % r.stderr)
        rows = [row for row in csv.DictReader(io.StringIO(r.stdout)) if row["kind"] == "reading"]
        placed = [row for row in rows if row["easting"]]
        if len(page) != len(placed):
            fail("%d readings placed on the page, %d by vxexport" % (len(page), len(placed)))
        page.sort(key=lambda p: p[0])
        worst = 0.0
        for (number, _, x, y), row in zip(page, placed):
            worst = max(worst, abs(x - float(row["easting"])), abs(y - float(row["northing"])))
        if worst > 0.0005 + 1e-9:
            fail("a reading lies %.4f m from where vxexport puts it" % worst)

        # A phone's screen.
        b.open(url, width=390, height=844, scale=2, mobile=True)
        if not b.wait_for("window.vxlive && vxlive.state().caught", timeout=20):
            fail("the page never had the survey on a phone's screen")
        time.sleep(0.5)
        b.screenshot(os.path.join(out, "vxlive-phone.png"))

        # Beyond the loopback: 401 and nothing else without the token.
        base = guarded.split("?")[0]
        for path in ("", "events", "app.js", "no-such-path", "?token=0123"):
            code, body, cookie = status(base + path)
            if code != 401 or body or cookie:
                fail("%s without the token: %s %r %s" % (base + path, code, body[:40], cookie))
        code, body, cookie = status(guarded)
        if code != 200 or not cookie or "HttpOnly" not in cookie:
            fail("%s: %s, cookie %s" % (guarded, code, cookie))
        b.open(guarded, width=1280, height=800)
        if not b.wait_for("window.vxlive && vxlive.state().caught && vxlive.state().readings", timeout=20):
            fail("the page with the token never had the survey")
        if not b.wait_for("vxlive.state().background", timeout=10):
            fail("the page with the token shows no background picture")
    print("page: %d readings followed, %.0f ms at most from the file to the page; "
          "%d positions within %.1f mm of vxexport's" % (n, 1000 * max(lags), len(page), 1000 * worst))
    print("screenshots: %s, %s" % (os.path.join(out, "vxlive-laptop.png"),
                                   os.path.join(out, "vxlive-phone.png")))


if __name__ == "__main__":
    main()
