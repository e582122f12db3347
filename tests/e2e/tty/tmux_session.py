"""A program run in a private tmux server: keys in, the screen out, bounded waits."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xtest import Failure, need  # noqa: E402,F401 (the tests take Failure from here)


def button(caption):
    """A button as the terminal draws it: its caption centred between brackets at the edges of
    the cells that take its clicks ("[    Reset    ]")."""
    return re.compile(r"\[ +" + re.escape(caption) + r" +\]")


class TmuxSession:
    def __init__(self, name, columns=80, lines=24):
        need("tmux")
        self.socket = f"tarnlow-e2e-{os.getpid()}-{name}"
        self.columns = columns
        self.lines = lines

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-f", "/dev/null", "-u", "-L", self.socket, *args],
                                capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def start(self, command, cwd):
        """Runs `command` (a shell line) in a new pane; the pane's shell stays afterwards."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX")}
        env["LANG"] = "C.UTF-8"
        subprocess.run(["tmux", "-f", "/dev/null", "-u", "-L", self.socket, "new-session", "-d",
                        "-s", "e2e", "-x", str(self.columns), "-y", str(self.lines), "-c", cwd,
                        command], env=env, check=True, timeout=20)

    def close(self):
        self.tmux("kill-server", check=False)

    def resize(self, columns, lines):
        self.tmux("resize-window", "-t", "e2e", "-x", str(columns), "-y", str(lines))
        self.columns, self.lines = columns, lines

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e").split("\n")[: self.lines]

    def text(self):
        return "\n".join(self.screen())

    def pane(self, variable):
        return self.tmux("display-message", "-p", "-t", "e2e", "#{" + variable + "}").strip()

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def click(self, column, row, button=0):
        """A press and release at a 0-based cell, reported as an xterm-style terminal does."""
        if column > 94 or row > 94:
            raise Failure("click outside the range the mouse report can carry")
        cell = chr(33 + column) + chr(33 + row)
        self.tmux("send-keys", "-t", "e2e", "-l", "\x1b[M" + chr(32 + button) + cell)
        self.tmux("send-keys", "-t", "e2e", "-l", "\x1b[M" + chr(32 + 3) + cell)

    def wait_for(self, what, check, timeout=10.0):
        """Polls the screen until check(lines) gives a true value, which it returns."""
        deadline = time.monotonic() + timeout
        while True:
            lines = self.screen()
            found = check(lines)
            if found:
                return found
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}; the screen was:\n" + "\n".join(lines))
            time.sleep(0.1)

    def wait_for_text(self, text, timeout=10.0):
        return self.wait_for(repr(text), lambda lines: text in "\n".join(lines), timeout)

    def wait_without_text(self, text, timeout=10.0):
        return self.wait_for(f"{text!r} to go", lambda lines: text not in "\n".join(lines), timeout)

    def shows(self, pattern):
        """The first match of a compiled pattern on the screen, or None."""
        return pattern.search(self.text())

    def wait_for_match(self, pattern, timeout=10.0):
        return self.wait_for(pattern.pattern, lambda lines: pattern.search("\n".join(lines)),
                             timeout)

    def wait_without_match(self, pattern, timeout=10.0):
        return self.wait_for(f"{pattern.pattern} to go",
                             lambda lines: not pattern.search("\n".join(lines)), timeout)

    def program_pid(self, name):
        """The pid of the pane shell's child called `name`."""
        shell = self.pane("pane_pid")
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{entry}/comm") as comm:
                    command = comm.read().strip()
            except OSError:
                continue
            if fields[1] == shell and command == name:
                return int(entry)
        raise Failure(f"no {name} process under the pane")
