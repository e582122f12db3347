#!/usr/bin/env python3
"""End-to-end tests of tarnlow.exe under Wine, on a private Xvfb with a window manager and an
XEmbed tray, driven the way a person would: by window titles, clicks and keys.

    wine_e2e.py TEST TARNLOW_EXE MEMINFO_EXE

TEST is one of: first_run, end_session, shell_restart. Each run gets a fresh X server, a fresh
32-bit Wine prefix and a fresh working directory, and takes everything down again at the end.
"""

import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Wine starts slowly on a busy machine: generous but bounded waits.
START_TIMEOUT = 40
STEP_TIMEOUT = 15
TWIPS_PER_PIXEL = 15  # Wine's default 96 dpi

TRAY_HOST_CLASS = "TarnlowfrmTrayIcon"
CAPTION_FIGURE = re.compile(r"^ (\d+(?:\.\d)?) Mb$")
ICON_LINE = re.compile(
    r"^\s*(0x[0-9a-f]+) .*\"explorer\.exe\".*?\s(\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)")


class Failure(Exception):
    pass


def poll(what, probe, timeout=STEP_TIMEOUT, interval=0.2):
    """Calls probe until it returns something true; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Desktop:
    """Xvfb, openbox and trayer, plus a private Wine prefix on that display."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        self.opened = False
        # Nothing of the caller's display or Wine is used, or ended at the close.
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("DISPLAY", "WAYLAND", "WINE", "XAUTHORITY"))}

    def open(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise Failure("Xvfb did not start")
        self.env.update({
            "DISPLAY": f":{display}",
            "WINEPREFIX": os.path.join(self.work, "prefix"),
            "WINEARCH": "win32",
            "WINEDEBUG": "-all",
            # No prompts to install .NET or HTML support into the fresh prefix.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.opened = True
        self.start(["openbox"])
        self.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                    "--width", "200", "--height", "24"])
        poll("the tray", lambda: self.tray_panel(), START_TIMEOUT)
        subprocess.run(["wineboot", "-i"], env=self.env, timeout=60, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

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

    def tray_panel(self):
        result = self.run(["xdotool", "search", "--class", "trayer"])
        for window in result.stdout.split():
            if self.run(["xdotool", "getwindowname", window]).stdout.strip() == "panel":
                return window
        return None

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


class Program:
    """tarnlow.exe running in its own fresh directory."""

    def __init__(self, desktop, exe, directory):
        self.desktop = desktop
        self.directory = directory
        self.process = desktop.start(["wine", exe], cwd=directory)

    def settings(self):
        with open(os.path.join(self.directory, "tarnlow.ini"), "rb") as file:
            return file.read()

    def wait_exit(self, timeout=STEP_TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("tarnlow.exe did not end") from None

    def main_window(self, timeout=STEP_TIMEOUT):
        return self.desktop.window(r"^ [0-9.]+ Mb$", timeout)


def write_settings(directory, lines):
    with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
        file.write(b"".join(line.encode() + b"\r\n" for line in lines))


def settings_lines(data):
    """The five lines of a settings file, checking its CR LF form."""
    if not data.endswith(b"\r\n"):
        raise Failure(f"tarnlow.ini does not end with CR LF: {data!r}")
    lines = data[:-2].split(b"\r\n")
    if len(lines) != 5 or any(b"\r" in line or b"\n" in line for line in lines):
        raise Failure(f"tarnlow.ini is not five CR LF lines: {data!r}")
    return [line.decode() for line in lines]


def expected_figure(desktop, meminfo):
    """Page-file use in Mb as the program shows it, from GlobalMemoryStatusEx."""
    result = desktop.run(["wine", meminfo])
    total, avail = (int(field) for field in result.stdout.split())
    used = max(0, total - avail)  # a total below the available figure counts as nothing used
    return math.floor(used / 1024 / 1024 * 10) / 10


def check_caption_agrees(desktop, program, meminfo):
    """The caption's figure agrees with the helper's reading taken between two looks at it.

    The figure moves with the machine's memory use, so each try brackets the helper's reading
    with two captions and allows a small drift; a few tries ride out a busy moment."""
    window = program.main_window()
    seen = []
    for _ in range(8):
        before = CAPTION_FIGURE.match(desktop.title(window))
        expected = expected_figure(desktop, meminfo)
        after = CAPTION_FIGURE.match(desktop.title(window))
        if before and after:
            low, high = sorted((float(before.group(1)), float(after.group(1))))
            drift = 32 + 0.02 * expected
            seen.append((before.group(0), expected, after.group(0)))
            if expected == 0 and low == high == 0:
                return
            if low - drift <= expected <= high + drift:
                return
        time.sleep(0.6)
    raise Failure(f"caption and GlobalMemoryStatusEx disagree: {seen}")


def minimize_to_tray_and_back(desktop, program):
    window = program.main_window()
    desktop.run(["xdotool", "windowminimize", str(window)])
    poll("the main window to leave the screen", lambda: not desktop.windows(r"^ [0-9.]+ Mb$"))
    icons = poll("the icon in the tray", desktop.tray_icons)
    _, x, y = icons[0]
    desktop.click(x, y)
    program.main_window()
    poll("the icon to leave the tray", lambda: not desktop.tray_icons())


# -- the tests ----------------------------------------------------------------------------------


def first_run(desktop, exe, meminfo, directory):
    """No settings file: the message, Setup (tray option turned on), live figures, the tray,
    and the five-line file at the close."""
    program = Program(desktop, exe, directory)

    bummer = desktop.window(r"^Bummer\.\.\.$", START_TIMEOUT)
    desktop.focus(bummer)
    desktop.keys("Return")  # OK, the message box's one button
    poll("the message box to close", lambda: not desktop.windows(r"^Bummer\.\.\.$"))

    setup = desktop.window(r"^Setup$")
    desktop.focus(setup)
    # The hidden Command2 has the focus; the tab order goes Ok, Cancel, Marquee Mode, Minimize
    # to System Tray.
    desktop.keys("Tab", "Tab", "Tab", "Tab", "space")
    desktop.click_client(setup, 2640 + 1095 / 2, 240 + 255 / 2)  # "Ok"
    poll("Setup to close", lambda: not desktop.windows(r"^Setup$"))

    check_caption_agrees(desktop, program, meminfo)
    minimize_to_tray_and_back(desktop, program)

    desktop.run(["wmctrl", "-i", "-c", hex(program.main_window())])
    program.wait_exit()
    lines = settings_lines(program.settings())
    if lines[2:] != [" 0 ", " 1 ", " 0 "]:
        raise Failure(f"state and options not saved as set: {lines}")
    low, high = float(lines[0]), float(lines[1])
    if not 0 <= low <= high < 100000:
        raise Failure(f"records not saved from the run: {lines}")


def end_session(desktop, exe, meminfo, directory):
    """Logging off ends the program through its unload: the records of the run are saved."""
    write_settings(directory, [" 99999 ", " 0 ", " 0 ", " 0 ", " 0 "])
    program = Program(desktop, exe, directory)
    program.main_window(START_TIMEOUT)
    check_caption_agrees(desktop, program, meminfo)
    result = desktop.run(["wineboot", "--end-session", "--shutdown"], timeout=60)
    if result.returncode != 0:
        raise Failure(f"wineboot --end-session failed: {result.stderr}")
    program.wait_exit()
    lines = settings_lines(program.settings())
    if not float(lines[0]) < 99999 or not float(lines[1]) > 0:
        raise Failure(f"the run's records were not saved at the end of the session: {lines}")


def shell_restart(desktop, exe, meminfo, directory):
    """A shell that restarts loses every icon and broadcasts "TaskbarCreated": the program's
    icon comes back, and still brings the window back when clicked."""
    write_settings(directory, [" 99999 ", " 0 ", " 1 ", " 1 ", " 0 "])
    program = Program(desktop, exe, directory)
    first = poll("the icon in the tray at start", desktop.tray_icons, START_TIMEOUT)
    if desktop.windows(r"^ [0-9.]+ Mb$"):
        raise Failure("saved minimized in tray mode, yet the window is on the screen")
    result = desktop.run(["wine", meminfo, "restart-shell", TRAY_HOST_CLASS])
    if result.returncode != 0:
        raise Failure(f"restart-shell failed: {result.stderr}")
    old = {icon[0] for icon in first}
    icons = poll("the icon to come back",
                 lambda: [icon for icon in desktop.tray_icons() if icon[0] not in old])
    _, x, y = icons[0]
    desktop.click(x, y)
    program.main_window()


TESTS = {"first_run": first_run, "end_session": end_session, "shell_restart": shell_restart}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in TESTS:
        print(__doc__, file=sys.stderr)
        return 2
    test, exe, meminfo = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    work = tempfile.mkdtemp(prefix="tarnlow-wine-")
    desktop = Desktop(work)
    # A test stopped from outside still takes its X server and Wine down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        desktop.open()
        directory = os.path.join(work, "run")
        os.mkdir(directory)
        TESTS[test](desktop, exe, meminfo, directory)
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


if __name__ == "__main__":
    sys.exit(main())
