"""The page of a large survey in headless Chromium (bench/vxlive_run.sh):
how long from the start of the page's load until it has every reading and
has drawn them, at a laptop's and a phone's size, and how smoothly the map
pans (a drag of the mouse at 60 moves a second): the work of each frame and
the longest time between two frames.

    python3 vxlive_page.py URL
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import cdp  # noqa: E402


def pan(b, width, height):
    b.eval("vxlive.perf.frames.length = 0, vxlive.perf.stamps.length = 0")
    x, y = width / 2, height / 3
    b.mouse("mousePressed", x, y, buttons=1, button="left")
    for i in range(120):  # two seconds, back and forth
        x += 6 if (i // 30) % 2 == 0 else -6
        b.mouse("mouseMoved", x, y, buttons=1, button="left")
        time.sleep(1 / 60)
    b.mouse("mouseReleased", x, y, buttons=0, button="left")
    time.sleep(0.5)
    frames = b.eval("vxlive.perf.frames.slice()")
    stamps = b.eval("vxlive.perf.stamps.slice()")
    gaps = [b2 - a for a, b2 in zip(stamps, stamps[1:])]
    frames.sort()
    return len(frames), frames[len(frames) * 95 // 100] if frames else 0, max(frames or [0]), max(gaps or [0])


def main():
    url = sys.argv[1]
    with cdp.Browser() as b:
        for name, w, h, scale, mobile in (("laptop 1280x800", 1280, 800, 1, False),
                                          ("phone 390x844 x3", 390, 844, 3, True)):
            b.open(url, width=w, height=h, scale=scale, mobile=mobile)
            if not b.wait_for("window.vxlive && vxlive.perf.loadedAt", timeout=30):
                print("%s: the page never had the survey" % name)
                continue
            loaded = b.eval("vxlive.perf.loadedAt")
            readings = b.eval("vxlive.state().readings")
            n, p95, worst, gap = pan(b, w, h)
            print("%s: %d readings on the page %.0f ms after its load began (goal < 1000); "
                  "pan: %d frames, work %.1f ms at the 95th percentile, %.1f ms at most, "
                  "%.0f ms at most between frames" % (name, readings, loaded, n, p95, worst, gap))


if __name__ == "__main__":
    main()
