"""A private desktop for tests of tarnlow.exe: Xvfb, openbox and trayer (an XEmbed tray), a
fresh 32-bit Wine prefix on that display, and the X tools to look at it and act on it as a
person would."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xtest import (Failure, Skip, need, poll as poll_within, start_xvfb,  # noqa: E402
                   trayer_command, trayer_panel, window_manager_ready)

# Wine starts slowly on a busy machine: generous but bounded waits.
START_TIMEOUT = 60
STEP_TIMEOUT = 15
TWIPS_PER_PIXEL = 15  # Wine's default 96 dpi
ICON_LINE = re.compile(
    r"^\s*(0x[0-9a-f]+) .*\"explorer\.exe\".*?\s(\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)")


def poll(what, probe, timeout=STEP_TIMEOUT, interval=0.2):
    return poll_within(what, probe, timeout, interval)


class Desktop:
    """Xvfb, openbox and trayer, plus a private Wine prefix on that display."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        self.opened = False
        self.trayer = None
        # Nothing of the caller's display or Wine is used, or ended at the close.
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("DISPLAY", "WAYLAND", "WINE", "XAUTHORITY"))}

    def open(self):
        xvfb, display = start_xvfb()
        self.processes.append(xvfb)
        self.env.update({
            "DISPLAY": display,
            "WINEPREFIX": os.path.join(self.work, "prefix"),
            "WINEARCH": "win32",
            "WINEDEBUG": "-all",
            # No prompts to install .NET or HTML support into the fresh prefix.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.opened = True
        self.start(["openbox"])
        poll("the window manager", lambda: window_manager_ready(self.run), START_TIMEOUT)
        self.start_trayer()
        subprocess.run(["wineboot", "-i"], env=self.env, timeout=120, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def start_trayer(self):
        self.trayer = self.start(trayer_command())
        poll("the tray", self.tray_panel, START_TIMEOUT)

    def stop_trayer(self):
        self.trayer.terminate()
        self.trayer.wait(timeout=10)
        poll("the tray to go", lambda: self.tray_panel() is None)

    def start(self, command, **options):
        process = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, **options)
        self.processes.append(process)
        return process

    def close(self):
        if self.opened:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def run(self, command, timeout=30):
        return subprocess.run(command, env=self.env, timeout=timeout, capture_output=True,
                              text=True)

    def screenshot(self, name):
        self.run(["import", "-window", "root", name])

    # -- what is on the screen ----------------------------------------------------------------

    def windows(self, title_pattern):
        result = self.run(["xdotool", "search", "--onlyvisible", "--name", title_pattern])
        return [int(line) for line in result.stdout.split()]

    def window(self, title_pattern, timeout=STEP_TIMEOUT):
        return poll(f"a window titled {title_pattern!r}",
                    lambda: (self.windows(title_pattern) or [None])[0], timeout)

    def title(self, window):
        return self.run(["xdotool", "getwindowname", str(window)]).stdout.rstrip("\n")

    def geometry(self, window):
        """The window's client area on the screen: x, y, width, height. (xdotool's own answer
        is off by the window manager's frame for a reparented window; xwininfo's is not.)"""
        output = self.run(["xwininfo", "-id", str(window)]).stdout
        values = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("width", "Width"), ("height", "Height")):
            match = re.search(rf"^\s*{label}:\s*(-?\d+)", output, re.MULTILINE)
            if match is None:
                raise Failure(f"no geometry for window {window}")
            values[key] = int(match.group(1))
        return values["x"], values["y"], values["width"], values["height"]

    def keyboard_window(self):
        """The window that has the X keyboard focus, or 0."""
        return int(self.run(["xdotool", "getwindowfocus"]).stdout.strip() or 0)

    def active_window(self):
        """The window the window manager shows with an active title (_NET_ACTIVE_WINDOW), or 0."""
        output = self.run(["xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"]).stdout
        match = re.search(r"# (0x[0-9a-f]+)", output)
        return int(match.group(1), 16) if match else 0

    def wait_keyboard(self, window, what):
        """Waits, doing nothing to it, until `window` has the keyboard and an active title."""
        poll(f"{what} to have the keyboard and an active title",
             lambda: self.keyboard_window() == window and self.active_window() == window)

    def tray_panel(self):
        return trayer_panel(self.run)

    def tray_icons(self):
        """The Wine icons docked in the tray: (window id, centre x, centre y)."""
        panel = self.tray_panel()
        if panel is None:
            return []
        tree = self.run(["xwininfo", "-tree", "-id", panel]).stdout
        icons = []
        for line in tree.splitlines():
            match = ICON_LINE.match(line)
            if match and int(match.group(2)) > 1 and int(match.group(3)) > 1:
                width, height = int(match.group(2)), int(match.group(3))
                icons.append((match.group(1), int(match.group(4)) + width // 2,
                              int(match.group(5)) + height // 2))
        return icons

    # -- what a person does -------------------------------------------------------------------

    def click(self, x, y, button=1):
        self.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)])

    def click_client(self, window, twips_x, twips_y):
        """Clicks a point of a window's client area given in twips."""
        left, top, _, _ = self.geometry(window)
        self.click(left + round(twips_x / TWIPS_PER_PIXEL), top + round(twips_y / TWIPS_PER_PIXEL))

    def focus(self, window):
        self.run(["xdotool", "windowactivate", str(window)])
        poll("the keyboard focus", lambda: self.run(["xdotool", "getwindowfocus"]).stdout.strip()
             == str(window))

    def keys(self, *names):
        for name in names:
            self.run(["xdotool", "key", name])
            time.sleep(0.15)


def run_case(test, case):
    """Runs one test case in a desktop of its own and gives the script's exit code. `case` is
    called with the open desktop, an empty directory to run the program in and the work
    directory; a failure is reported with a screenshot, and the desktop always goes. Without
    the tools it needs the case is skipped (exit code 77)."""
    try:
        need("Xvfb", "openbox", "trayer", "wine", "wineboot", "wineserver", "xdotool", "xwininfo",
             "xprop", "wmctrl", "import")
    except Skip as reason:
        print(f"{test}: skipped: {reason}")
        return 77
    work = tempfile.mkdtemp(prefix="tarnlow-wine-")
    desktop = Desktop(work)
    # A test stopped from outside still takes its X server and Wine down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        desktop.open()
        directory = os.path.join(work, "run")
        os.mkdir(directory)
        case(desktop, directory, work)
        print(f"{test}: passed")
        return 0
    except (Failure, subprocess.SubprocessError) as error:
        print(f"{test}: FAILED: {error}", file=sys.stderr)
        if "DISPLAY" in desktop.env:  # the X server is up
            shot = os.path.abspath(f"{test}-failure.png")
            desktop.screenshot(shot)
            print(f"screen at the failure: {shot}", file=sys.stderr)
        return 1
    finally:
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)
