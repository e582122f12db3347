"""A throwaway X desktop for end-to-end tests: Xvfb, openbox and trayer (an XEmbed tray), and
the X tools a test needs to look at it and act on it as a person would."""

import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xtest import (Failure, poll, start_xvfb, trayer_command,  # noqa: E402,F401 (tests take Failure)
                   window_manager_ready)

TOOLS = ["Xvfb", "openbox", "trayer", "xdotool", "wmctrl", "xwininfo", "xprop", "import"]


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def check(condition, what):
    """Prints what was checked; raises if it does not hold."""
    if not condition:
        raise Failure(what)
    print(f"ok   {what}", flush=True)


def wait_for(what, probe, timeout=15.0, interval=0.1):
    """Polls `probe` until it returns something true, within `timeout` seconds, and says so."""
    value = poll(what, probe, timeout, interval)
    print(f"ok   {what}", flush=True)
    return value


def swap_caption():
    """The caption the program must show, from `free -b`: used swap in Mb, one decimal, cut
    (not rounded), in the program's number text with its sign slot."""
    out = subprocess.run(["free", "-b"], capture_output=True, text=True, check=True).stdout
    fields = next(line for line in out.splitlines() if line.startswith("Swap:")).split()
    used = int(fields[2])
    mb = math.floor(used / 1048576 * 10) / 10
    text = str(int(mb)) if mb == int(mb) else f"{mb:.1f}"
    if text.startswith("0."):
        text = text[1:]
    return f" {text} Mb"


class Desktop:
    """Xvfb on a free display with openbox and trayer; everything ends with the object.

    With `session_bus`, the session bus the test runs in (under dbus-run-session) is kept for
    the programs started here; without it they get none, and Qt's tray speaks XEmbed. With
    `second_screen`, the X server has two screens and the desktop (window manager, tray, the
    programs and the tools) is on the second, ":N.1"; `xvfb` options replace the first
    screen's."""

    def __init__(self, with_tray=True, session_bus=False, second_screen=False, xvfb=()):
        self.processes = []
        self.panel = None
        self.trayer = None
        self.home = tempfile.mkdtemp(prefix="tarnlow-desktop-")
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        options = ["-dpi", "96", *xvfb]
        if second_screen:
            options += ["-screen", "1", "1024x768x24"]
        server, self.display = start_xvfb(*options)
        if second_screen:
            self.display += ".1"
        self.processes.append(server)
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.update({"DISPLAY": self.display, "XDG_RUNTIME_DIR": runtime,
                         "QT_QPA_PLATFORM": "xcb", "HOME": self.home,
                         "XDG_CONFIG_HOME": os.path.join(self.home, ".config")})
        if not session_bus:
            self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        elif not self.env.get("DBUS_SESSION_BUS_ADDRESS"):
            raise Failure("no session bus: run the test under dbus-run-session")
        self.start(["openbox"])
        wait_for("the window manager runs", lambda: window_manager_ready(self.run))
        if with_tray:
            self.start_trayer()

    def start_trayer(self):
        self.trayer = self.start(trayer_command(width=120) + ["--SetDockType", "true"])
        self.panel = wait_for("the XEmbed tray (trayer) runs",
                              lambda: self.window_by_name("^panel$"))

    def stop_trayer(self):
        """Ends trayer by its process id, as a crash of the tray panel would."""
        self.trayer.send_signal(signal.SIGTERM)
        self.trayer.wait(5)
        self.trayer = None
        wait_for("trayer has ended", lambda: self.window_by_name("^panel$") is None)

    def start(self, argv, cwd=None, env=None):
        process = subprocess.Popen(argv, cwd=cwd, env=env or self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def x(self, *argv):
        """Runs an X tool on this display; its output, or "" if it failed."""
        result = self.run(list(argv))
        return result.stdout if result.returncode == 0 else ""

    def run(self, argv):
        """Runs a command on this display: its completed process."""
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=10)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- Windows -------------------------------------------------------------------------------

    def window_by_name(self, pattern):
        """The first visible window whose title matches `pattern` (a regular expression)."""
        out = self.x("xdotool", "search", "--onlyvisible", "--name", pattern)
        ids = [int(line) for line in out.split()]
        return ids[0] if ids else None

    def title(self, window):
        out = self.x("xprop", "-id", str(window), "_NET_WM_NAME")
        match = re.search(r'= "(.*)"$', out.strip())
        return match.group(1) if match else None

    def client(self, window):
        """The client area's absolute x, y, width, height in pixels."""
        out = self.x("xwininfo", "-id", str(window))
        values = {}
        for key, name in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                          ("width", "Width"), ("height", "Height")):
            match = re.search(rf"{name}:\s+(-?\d+)", out)
            if not match:
                return None
            values[key] = int(match.group(1))
        values["viewable"] = "IsViewable" in out
        return values

    def frame_extents(self, window):
        out = self.x("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
        match = re.search(r"= (\d+), (\d+), (\d+), (\d+)", out)
        return tuple(int(v) for v in match.groups()) if match else (0, 0, 0, 0)

    def outer(self, window):
        """The outer bounds, frame included: x, y, width, height."""
        client = self.client(window)
        if client is None:
            return None
        left, right, top, bottom = self.frame_extents(window)
        return (client["x"] - left, client["y"] - top, client["width"] + left + right,
                client["height"] + top + bottom)

    def property(self, window, name):
        return self.x("xprop", "-id", str(window), name)

    def click(self, window, x, y, button=1):
        """Clicks at (x, y) pixels of the window's client area."""
        client = self.client(window)
        self.click_at(client["x"] + x, client["y"] + y, button)

    def click_at(self, x, y, button=1):
        self.move_pointer(x, y)
        self.x("xdotool", "click", str(button))

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) and waits until the server has it there, so a press sent
        next lands there. (xdotool's own --sync never returns when the pointer is there already.)"""
        self.x("xdotool", "mousemove", str(x), str(y))
        poll(f"the pointer at {x}, {y}",
             lambda: f"X={x}\nY={y}\n" in self.x("xdotool", "getmouselocation", "--shell"), 5)

    def hover_for_tooltip(self, class_name, x, y, timeout=15.0):
        """Rests the pointer on (x, y) until a tooltip of `class_name` shows: its bounds. A
        tooltip that is empty when the pointer comes to rest shows nothing (the tray icon's,
        until the first sampling tick sends the caption), so the pointer comes again, a pixel
        aside, each time the toolkit's delay has passed without one."""
        deadline = time.monotonic() + timeout
        step = 0
        while True:
            self.move_pointer(x + step % 2, y)
            step += 1
            rest = time.monotonic() + 1.5  # Qt shows a tooltip 0.7 s after the pointer rests
            while time.monotonic() < min(rest, deadline):
                tip = self.tooltip(class_name)
                if tip:
                    print(f"ok   hovering over the icon shows its tooltip at {tip}", flush=True)
                    return tip
                time.sleep(0.1)
            if time.monotonic() > deadline:
                raise Failure(f"timed out after {timeout} s: no tooltip over the icon")

    def steady(self, bounds, timeout=5.0):
        """Waits until the screen inside `bounds` (x, y, width, height) shows the same pixels
        twice 0.1 s apart: a window's drawing has ended, for a screenshot."""
        x, y, width, height = bounds
        last = None

        def same():
            nonlocal last
            pixels = self.x("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                            "+repage", "txt:-")
            settled = pixels and pixels == last
            last = pixels
            return settled
        wait_for("the window's drawing has settled", same, timeout=timeout)

    def key(self, window, key):
        self.x("xdotool", "windowactivate", "--sync", str(window))
        self.x("xdotool", "key", key)

    def screenshot(self, path, bounds):
        x, y, width, height = bounds
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        self.x("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", path)
        return os.path.exists(path)

    def colours(self, bounds):
        """How many different colours the screen shows inside `bounds` (x, y, width, height)."""
        x, y, width, height = bounds
        out = self.x("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                     "txt:-")
        return len(set(re.findall(r"#[0-9A-Fa-f]{6,}", out)))

    def tray_icon(self, class_name):
        """The tray icon embedded in trayer for `class_name`: its absolute x, y, width, height."""
        if not self.panel:
            return None
        panel = self.client(self.panel)
        if panel is None:
            return None
        tree = self.x("xwininfo", "-root", "-tree")
        for line in tree.splitlines():
            match = re.search(rf'\("{class_name}" "[^"]*"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)',
                              line)
            if not match:
                continue
            width, height, x, y = (int(v) for v in match.groups())
            inside = (panel["x"] <= x < panel["x"] + panel["width"] and
                      panel["y"] <= y < panel["y"] + panel["height"])
            if inside and width > 1 and height > 1:
                return (x, y, width, height)
        return None

    def windows_of_type(self, class_name, window_type):
        """The mapped windows of `class_name` with that _NET_WM_WINDOW_TYPE ("TOOLTIP"): their
        bounds."""
        found = []
        for window in self.x("xdotool", "search", "--onlyvisible", "--class", class_name).split():
            types = self.property(window, "_NET_WM_WINDOW_TYPE")
            if f"_NET_WM_WINDOW_TYPE_{window_type}" in types:
                client = self.client(int(window))
                if client and client["viewable"]:
                    found.append((client["x"], client["y"], client["width"], client["height"]))
        return found

    def popups(self, class_name):
        """The mapped pop-up windows (menus) of `class_name`: override-redirect windows that are
        neither tooltips nor tray icons. Qt marks its menus no more closely than that."""
        found = []
        panel = self.client(self.panel) if self.panel else None
        for window in self.x("xdotool", "search", "--onlyvisible", "--class", class_name).split():
            info = self.x("xwininfo", "-id", window)
            if "Override Redirect State: yes" not in info or "IsViewable" not in info:
                continue
            if "_NET_WM_WINDOW_TYPE_TOOLTIP" in self.property(window, "_NET_WM_WINDOW_TYPE"):
                continue
            client = self.client(int(window))
            in_panel = panel is not None and (
                panel["x"] <= client["x"] and
                client["x"] + client["width"] <= panel["x"] + panel["width"] and
                panel["y"] <= client["y"] and
                client["y"] + client["height"] <= panel["y"] + panel["height"])
            if not in_panel:
                found.append((client["x"], client["y"], client["width"], client["height"]))
        return found

    def tooltip(self, class_name):
        """A mapped tooltip window of `class_name`: its bounds, or None."""
        tips = self.windows_of_type(class_name, "TOOLTIP")
        return tips[0] if tips else None
