#!/usr/bin/env python3
"""Runs a command with a terminal of its own for its standard input, output
and error, as a person at a terminal would: each ANSWER is typed, with Enter,
at the next question the command asks ("Fetch which files?"), and what the
command showed goes to SCREEN.

    on_terminal.py SCREEN [ANSWER]... -- COMMAND...

Exits with the command's exit status.
"""
import os
import pty
import subprocess
import sys
import threading

QUESTION = b"Fetch which files?"


def run_on_terminal(cmd, answers, screen_path):
    """Starts cmd on a terminal of its own; a thread types the answers and
    keeps what it shows. Returns the process and the thread."""
    answers = list(answers)
    master, slave = pty.openpty()
    proc = subprocess.Popen(cmd, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)

    def keep():
        seen = b""
        asked = 0
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
            while seen.count(QUESTION) > asked and answers:
                asked += 1
                os.write(master, answers.pop(0).encode() + b"\r")
        with open(screen_path, "wb") as f:
            f.write(seen)

    reader = threading.Thread(target=keep, daemon=True)
    reader.start()
    return proc, reader


def main():
    split = sys.argv.index("--")
    screen, answers, cmd = sys.argv[1], sys.argv[2:split], sys.argv[split + 1:]
    proc, reader = run_on_terminal(cmd, answers, screen)
    try:
        rc = proc.wait(timeout=120)
    except subprocess.TimeoutExpired:
        proc.kill()
        rc = 99
    reader.join(5)
    sys.exit(rc)


if __name__ == "__main__":
    main()
