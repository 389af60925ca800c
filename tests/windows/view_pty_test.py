#!/usr/bin/env python3
"""zonpel.exe --view at a console: Wine gives a program started on a terminal a console
and passes its virtual terminal output on, so this runs the view's console path end to
end: the first screen, a key that goes to another sector (its owner in the top line), q,
status 0, and the screen left (the main screen back, the cursor shown).

    view_pty_test.py WINE_RUN ZONPEL_EXE SOURCE_DIR
"""
import os
import pty
import select
import sys
import time

WINE_RUN, EXE, SOURCE = sys.argv[1:4]
LEAVE = b"\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l"


def main():
    env = dict(os.environ, ZONPEL_DRIVE_A=os.path.join(SOURCE, "tests", "fixtures", "map", "map12.img"))
    env.pop("ZONPEL_CONSOLE", None)
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(WINE_RUN, [WINE_RUN, EXE, "--view", "A:"], env)
    out = b""

    def read_until(needle, seconds):
        nonlocal out
        end = time.time() + seconds
        while needle not in out and time.time() < end:
            if select.select([fd], [], [], 0.1)[0]:
                try:
                    out += os.read(fd, 65536)
                except OSError:
                    break
        return needle in out

    failures = []
    try:
        if not read_until(b"00FF  boot", 120):
            failures.append("no first screen")
        else:
            os.write(fd, b":2c\r")
            if not read_until(b"TXT, cluster B", 30):
                failures.append("the sector of :2c was not drawn with its owner")
            os.write(fd, b"q")
            status = None
            end = time.time() + 30
            while time.time() < end:
                done, wstatus = os.waitpid(pid, os.WNOHANG)
                if done:
                    status = os.waitstatus_to_exitcode(wstatus)
                    break
                read_until(b"\0never", 0.1)
            if status != 0:
                failures.append("status %r after q" % status)
            if LEAVE not in out:
                failures.append("the screen was not left")
    finally:
        try:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
        except OSError:
            pass
    for f in failures:
        print("FAILED:", f)
    if failures:
        print(repr(out[-2000:]))
        sys.exit(1)
    print("ok: the view at a Wine console")


main()
