#!/usr/bin/env python3
"""zonpel.exe at a console: Wine gives a program started on a terminal a console, so this
runs the real console path end to end. The page is written as Unicode (WriteConsoleW), the
prompt waits for one key, an arrow key is consumed whole, and Ctrl-C ends the run with
status 1; in a Japanese locale the line on standard error reaches the console in Japanese;
--raw draws its progress there, and Ctrl-C in the middle of it leaves no file behind.

    console_pty_test.py WINE_RUN ZONPEL_EXE SOURCE_DIR
"""
import os
import pty
import select
import shutil
import signal
import sys
import tempfile
import time

WINE_RUN, EXE, SOURCE = sys.argv[1:4]
PROMPT = "--- More ---".encode()
# The character column of the first line of SJIS.TXT on the sample floppy.
TEXT = "ぞんぺるの見本デ".encode("utf-8")
failures = []
checks = 0


class Run:
    """zonpel.exe A: -P (or the words given) on a pseudo-terminal; killed at the end whatever
    happens."""

    def __init__(self, words=("A:", "-P", "-B21", "-L2"), **more):
        env = dict(os.environ, ZONPEL_DRIVE_A=os.path.join(SOURCE, "samples", "floppy.img"))
        env.pop("ZONPEL_CONSOLE", None)
        env.update(more)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(WINE_RUN, [WINE_RUN, EXE, *words], env)
        self.out = b""
        self.status = None

    def read_for(self, text, seconds):
        """Reads until text has been shown; False on a timeout."""
        end = time.time() + seconds
        while text not in self.out and time.time() < end:
            if select.select([self.fd], [], [], 0.1)[0]:
                try:
                    self.out += os.read(self.fd, 65536)
                except OSError:
                    return False
        return text in self.out

    def read_until(self, count, seconds):
        """Reads until the prompt has been shown count times; False on a timeout."""
        end = time.time() + seconds
        while self.out.count(PROMPT) < count and time.time() < end:
            if select.select([self.fd], [], [], 0.1)[0]:
                try:
                    self.out += os.read(self.fd, 65536)
                except OSError:
                    return False
        return self.out.count(PROMPT) >= count

    def ended(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                return True
            if select.select([self.fd], [], [], 0.1)[0]:
                try:
                    self.out += os.read(self.fd, 65536)
                except OSError:
                    pass
        return False

    def press(self, key, count, seconds=30):
        """Types key until the prompt has been shown count times (keys typed before the wait
        has begun are dropped, as they must be, so a key may need typing again)."""
        end = time.time() + seconds
        while time.time() < end:
            os.write(self.fd, key)
            if self.read_until(count, 5):
                return True
        return False

    def press_to_end(self, key, seconds=30):
        end = time.time() + seconds
        while time.time() < end:
            os.write(self.fd, key)
            if self.ended(5):
                return True
        return False

    def kill(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def check(ok, what):
    global checks
    checks += 1
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        failures.append(what)


# Keys: an arrow (three bytes at the terminal, one key at the console), then two letters.
run = Run()
try:
    check(run.read_until(1, 90), "the first page and its prompt")
    check(TEXT in run.out, "the Japanese text reaches the console as Unicode")
    check(not run.ended(1), "the prompt waits for a key")
    check(run.press(b"\x1b[B", 2), "the arrow key shows the next page")
    check(not run.ended(1) and run.out.count(PROMPT) == 2,
          "nothing of the arrow key is left for the next prompt")
    check(run.press(b"x", 3), "a letter shows the next page")
    check(run.press_to_end(b"y") and run.status == 0, "the last key ends the run with status 0")
finally:
    run.kill()

run = Run()
try:
    check(run.read_until(1, 90), "the prompt of a run to interrupt")
    check(run.press_to_end(b"\x03") and run.status == 1,
          "Ctrl-C at the prompt ends the run with status 1")
    check(run.out.count(PROMPT) == 1, "nothing more is shown after Ctrl-C")
finally:
    run.kill()

# In Japanese, standard error at the console: UTF-16 through WriteConsoleW, which the terminal
# shows as UTF-8 (LANGUAGE asks for Japanese; C.UTF-8 keeps Wine's terminal in UTF-8, which a
# ja_JP locale that is not installed would not).
run = Run(("Q:",), LC_ALL="C.UTF-8", LANGUAGE="ja")
try:
    check(run.ended(90) and run.status == 1, "a refused drive ends the run with status 1")
    check("ZONPEL_DRIVE_Q も設定されていません".encode("utf-8") in run.out,
          "standard error reaches the console in Japanese")
finally:
    run.kill()

# --raw of 8 GiB of holes into a file: the progress line at the console after a second,
# and Ctrl-C on the way removes the file that was being written.
folder = tempfile.mkdtemp()
try:
    image = os.path.join(folder, "big.img")
    with open(image, "wb") as f:
        f.truncate(8 << 30)
    run = Run(("--raw", "A:", "-F" + os.path.join(folder, "out.img")), ZONPEL_DRIVE_A=image)
    try:
        check(run.read_for(b"--raw at sector", 120), "--raw shows its progress at the console")
        check(run.press_to_end(b"\x03") and run.status == 1,
              "Ctrl-C in the middle of --raw ends the run with status 1")
        check(sorted(os.listdir(folder)) == ["big.img"], "no file is left of the image cut off")
    finally:
        run.kill()
finally:
    shutil.rmtree(folder, ignore_errors=True)

print(f"{checks - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
