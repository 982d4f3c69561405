"""What the players of the end-to-end tests share: the line they play on, a
pace they keep, and SIGTERM ending them cleanly."""
import os
import signal
import termios
import time
import tty


def open_line(path):
    """The pseudo-terminal at path (waiting up to 10 s for it to appear),
    raw, at 9600 baud."""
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


def paced(rate):
    """Yields 0, 1, 2, ... rate times a second until SIGTERM comes."""
    running = [True]

    def stop(*_):
        running[0] = False

    signal.signal(signal.SIGTERM, stop)
    period = 1.0 / rate
    start = time.monotonic()
    i = 0
    while running[0]:
        yield i
        i += 1
        delay = start + i * period - time.monotonic()
        if delay > 0:
            time.sleep(delay)
