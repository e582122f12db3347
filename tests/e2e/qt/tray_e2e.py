#!/usr/bin/env python3
"""End-to-end tests of the Linux desktop program's tray under a window manager (openbox), with
both kinds of tray: trayer (XEmbed) and xfce4-panel's notification area (D-Bus
StatusNotifierItem), and with none.

    tray_e2e.py xembed PROGRAM [--starts N] [--shim LIB]     the round trip under trayer, then
                                                              N starts in the tray
    tray_e2e.py dbus PROGRAM [--starts N] [--shim LIB] [--screenshot PATH]
                                                              the same under xfce4-panel
    tray_e2e.py xembed-gone PROGRAM [--shim LIB]             trayer ends while in the tray,
                                                              after a start there and after the
                                                              user minimized the window there
    tray_e2e.py xembed-setup PROGRAM [--shim LIB]            a restore from the tray with Setup
                                                              open shows Setup, with the keys
    tray_e2e.py xembed-screen1 PROGRAM [--shim LIB]          the same on an X server's second
                                                              screen
    tray_e2e.py dbus-gone PROGRAM [--shim LIB]               xfce4-panel ends while in the tray
    tray_e2e.py dbus-no-tray PROGRAM [--shim LIB]            a session bus and no tray at all

The D-Bus cases need a session bus of their own: run them under dbus-run-session. With the
swap test shim (LIB), the program shows figures the test chose. Exit code 77: tools missing.
"""

import argparse
import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import dbus_tray  # noqa: E402
from desktop import Desktop, Failure, check, missing_tools, swap_caption, wait_for  # noqa: E402
from xtest import SwapFigures, holds, outcome  # noqa: E402

SKIP = 77
CLASS = "tarnlow"
IN_TRAY = b" 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n"
SHOWN_TRAY_ON = b" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n"
# How long a start in the tray must stay in the tray: the window manager's report on the hidden
# window comes within a few hundred milliseconds of the start.
SETTLE = 1.5


class Run:
    """The program's directory and figures, and how to start it on a desktop."""

    def __init__(self, program, shim, directory):
        self.program = program
        self.directory = directory
        self.figures = SwapFigures(shim, directory, 1234.5) if shim else None

    def caption(self):
        return " 1234.5 Mb" if self.figures else swap_caption()

    def write(self, data):
        with open(os.path.join(self.directory, "tarnlow.ini"), "wb") as file:
            file.write(data)

    def state_saved(self):
        with open(os.path.join(self.directory, "tarnlow.ini"), "rb") as file:
            return file.read().split(b"\r\n")[2].strip().decode()

    def start(self, desk):
        env = dict(desk.env)
        if self.figures:
            env.update(self.figures.env)
        process = desk.start([self.program], cwd=self.directory, env=env)
        print(f"...  started the program (pid {process.pid})", flush=True)
        return process


def main_window(desk, run):
    """The program's main window, shown or not, once its caption shows the figure."""
    def probe():
        for window in desk.x("xdotool", "search", "--class", CLASS).split():
            if desk.title(int(window)) == run.caption():
                return int(window)
        return None
    return wait_for(f"the main window's caption shows {run.caption()!r}", probe, timeout=20)


def viewable(desk, window):
    client = desk.client(window)
    return bool(client and client["viewable"])


def on_taskbar(desk, window):
    """The window is one the window manager lists for its taskbar, minimized or not."""
    return hex(window) in desk.x("xprop", "-root", "_NET_CLIENT_LIST").replace("0x0", "0x")


def wait_exit(process, what, timeout=10):
    try:
        code = process.wait(timeout)
    except Exception:
        raise Failure(f"timed out: {what}") from None
    check(code == 0, f"{what} (exit code {code})")


def stays(what, probe, seconds=SETTLE):
    holds(what, probe, seconds)


# -- The XEmbed tray (trayer) ------------------------------------------------------------------


def xembed_menu_choose(desk, icon, key):
    x, y, width, height = icon
    desk.click_at(x + width // 2, y + height // 2, button=3)
    wait_for("a right click on the icon opens the program's menu", lambda: desk.popups(CLASS))
    desk.x("xdotool", "key", key)


def xembed(program, shim, starts):
    with Desktop() as desk, tempfile.TemporaryDirectory(prefix="tarnlow-tray-") as directory:
        run = Run(program, shim, directory)
        run.write(SHOWN_TRAY_ON)
        process = run.start(desk)
        window = main_window(desk, run)
        desk.x("xdotool", "windowminimize", str(window))
        icon = wait_for("minimized, the icon is in the tray", lambda: desk.tray_icon(CLASS))
        wait_for("and the window has left the screen", lambda: not viewable(desk, window))
        x, y, width, height = icon
        tip = desk.hover_for_tooltip(CLASS, x + width // 2, y + height // 2)
        if run.figures:
            # A shorter figure while the pointer rests there: the tooltip is drawn anew, narrower.
            run.figures.set(9.5)
            wait_for("while the pointer rests on the icon, the tooltip follows the figure",
                     lambda: (desk.tooltip(CLASS) or tip)[2] < tip[2], timeout=5)
            run.figures.set(1234.5)
        desk.click_at(x + width // 2, y + height // 2)
        wait_for("a left click brings the window back", lambda: viewable(desk, window))
        wait_for("and takes the icon away", lambda: desk.tray_icon(CLASS) is None)
        desk.x("xdotool", "windowminimize", str(window))
        icon = wait_for("minimized again, the icon is back", lambda: desk.tray_icon(CLASS))
        xembed_menu_choose(desk, icon, "c")
        wait_exit(process, "Close from the menu ends the program")
        check(run.state_saved() == "1", "and saves the state minimized (1)")

        for number in range(1, starts + 1):
            process = run.start(desk)
            window = main_window(desk, run)
            icon = wait_for(f"start {number} of {starts} in the tray: the icon is there",
                            lambda: desk.tray_icon(CLASS))
            stays("the icon stays and the window stays hidden",
                  lambda: desk.tray_icon(CLASS) and not viewable(desk, window))
            if number == starts:
                x, y, width, height = icon
                desk.click_at(x + width // 2, y + height // 2)
                wait_for("the last start is reachable: a left click shows the window",
                         lambda: viewable(desk, window))
                desk.x("xdotool", "windowminimize", str(window))
                icon = wait_for("back to the tray", lambda: desk.tray_icon(CLASS))
            xembed_menu_choose(desk, icon, "c")
            wait_exit(process, "Close from the menu ends it")
            check(run.state_saved() == "1", "state 1 saved")


def xembed_gone(program, shim):
    with Desktop() as desk, tempfile.TemporaryDirectory(prefix="tarnlow-tray-") as directory:
        run = Run(program, shim, directory)
        run.write(IN_TRAY)
        process = run.start(desk)
        window = main_window(desk, run)
        wait_for("the start is in the tray", lambda: desk.tray_icon(CLASS))
        stays("and stays there", lambda: not viewable(desk, window))
        desk.stop_trayer()
        wait_for("trayer ended: the window is back on the taskbar, minimized",
                 lambda: on_taskbar(desk, window) and
                 "Iconic" in desk.property(window, "WM_STATE"))
        desk.start_trayer()
        stays("trayer restarted: no icon until the user minimizes again",
              lambda: desk.tray_icon(CLASS) is None, 2.0)
        desk.x("wmctrl", "-i", "-a", hex(window))
        wait_for("activated from the taskbar, the window shows", lambda: viewable(desk, window))
        desk.x("xdotool", "windowminimize", str(window))
        wait_for("minimized again, it goes to the new tray", lambda: desk.tray_icon(CLASS))
        wait_for("and leaves the screen", lambda: not viewable(desk, window))
        process.send_signal(signal.SIGTERM)
        wait_exit(process, "SIGTERM ends it")
        check(run.state_saved() == "1", "state 1 saved")

        # Into the tray by the user's minimize, from a start shown.
        run.write(SHOWN_TRAY_ON)
        process = run.start(desk)
        window = main_window(desk, run)
        wait_for("started shown", lambda: viewable(desk, window))
        desk.x("xdotool", "windowminimize", str(window))
        wait_for("the user minimizes it into the tray", lambda: desk.tray_icon(CLASS))
        wait_for("and it leaves the screen", lambda: not viewable(desk, window))
        desk.stop_trayer()
        wait_for("trayer ended: the window the user minimized comes back minimized too",
                 lambda: on_taskbar(desk, window) and
                 "Iconic" in desk.property(window, "WM_STATE"))
        stays("and stays minimized", lambda: "Iconic" in desk.property(window, "WM_STATE") and
              not viewable(desk, window))
        process.send_signal(signal.SIGTERM)
        wait_exit(process, "SIGTERM ends it")
        check(run.state_saved() == "1", "state 1 saved")


def xembed_second_screen(program, shim):
    """The desktop on the second screen of its X server (DISPLAY=:N.1), trayer there: the
    program docks in that screen's tray and sees it go."""
    with Desktop(second_screen=True) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-tray-") as directory:
        run = Run(program, shim, directory)
        run.write(IN_TRAY)
        process = run.start(desk)
        window = main_window(desk, run)
        wait_for(f"on {desk.display}, the start is in that screen's tray",
                 lambda: desk.tray_icon(CLASS))
        stays("and stays there", lambda: not viewable(desk, window))
        desk.stop_trayer()
        wait_for("trayer ended: the window is back on the taskbar, minimized",
                 lambda: on_taskbar(desk, window) and
                 "Iconic" in desk.property(window, "WM_STATE"))
        desk.x("wmctrl", "-i", "-a", hex(window))
        wait_for("activated from the taskbar, the window shows", lambda: viewable(desk, window))
        process.send_signal(signal.SIGTERM)
        wait_exit(process, "SIGTERM ends it")


def xembed_restore_with_setup(program, shim):
    """Setup open, the main window minimized into the tray (openbox iconifies Setup with it),
    then a click on the icon: Setup comes back above the main window, with the keys."""
    with Desktop() as desk, tempfile.TemporaryDirectory(prefix="tarnlow-tray-") as directory:
        run = Run(program, shim, directory)
        run.write(SHOWN_TRAY_ON)
        process = run.start(desk)
        window = main_window(desk, run)
        desk.key(window, "F2")
        wait_for("F2 slides the panel out", lambda: desk.outer(window)[3] > 100)
        factor = desk.client(window)["width"] / 264
        desk.click(window, round(40 * factor), 80)
        setup = wait_for('"Setup" opens Setup', lambda: desk.window_by_name("^Setup$"))
        desk.x("xdotool", "windowminimize", str(window))
        icon = wait_for("the main window minimized into the tray while Setup is open",
                        lambda: desk.tray_icon(CLASS))
        wait_for("and leaves the screen", lambda: not viewable(desk, window))
        x, y, width, height = icon
        desk.click_at(x + width // 2, y + height // 2)
        wait_for("a click on the icon brings the main window back",
                 lambda: viewable(desk, window))
        wait_for("and Setup with it, mapped and not iconified",
                 lambda: viewable(desk, setup) and "Normal" in desk.property(setup, "WM_STATE"))
        wait_for("with the focus",
                 lambda: desk.x("xdotool", "getwindowfocus").strip() == str(setup))
        for key in ("Tab", "Tab", "Return"):
            desk.x("xdotool", "key", key)
        wait_for('the keys reach it: Tab, Tab, Enter presses "Cancel"',
                 lambda: desk.window_by_name("^Setup$") is None)
        process.send_signal(signal.SIGTERM)
        wait_exit(process, "SIGTERM ends it")


# -- The D-Bus tray (xfce4-panel) --------------------------------------------------------------


def our_item(panel):
    items = panel.items()
    return items[0] if len(items) == 1 else None


def dbus_round_trip(program, shim, starts, screenshot=None):
    with Desktop(with_tray=False, session_bus=True) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-tray-") as directory:
        panel = dbus_tray.XfcePanel(desk)
        run = Run(program, shim, directory)
        run.write(SHOWN_TRAY_ON)
        process = run.start(desk)
        window = main_window(desk, run)
        check(not panel.items(), "shown, the program has no item in the tray")
        desk.x("xdotool", "windowminimize", str(window))
        item = wait_for("minimized, its StatusNotifierItem is registered", lambda: our_item(panel))
        wait_for("and the window has left the screen", lambda: not viewable(desk, window))
        wait_for("the item's tooltip is the figure",
                 lambda: panel.tooltip(item) == run.caption(), timeout=5)
        if run.figures:
            run.figures.set(2345.6)
            wait_for("and follows it", lambda: panel.tooltip(item) == " 2345.6 Mb", timeout=5)
            run.figures.set(1234.5)
        labels = [label for label, _ in panel.menu(item)]
        check(labels == ["_About", "-", "_Restore", "_Close"],
              f"the menu the panel draws on a right click is the program's own: {labels}")
        # The notification area is the panel's only plugin: the icon is at its left end.
        below = (4, 40, 90, 50)    # where the menu opens, the bare root window until then
        desk.click_at(*dbus_tray.FIRST_ICON, button=3)
        wait_for("a right click on the icon in the panel opens that menu",
                 lambda: desk.colours(below) > 3)
        if screenshot:
            desk.steady((0, 0, 200, 110))
            check(desk.screenshot(screenshot, (0, 0, 200, 110)), f"screenshot saved to {screenshot}")
        desk.x("xdotool", "key", "r")
        wait_for('"Restore" chosen there by its key brings the window back',
                 lambda: viewable(desk, window))
        wait_for("and takes the item away", lambda: not panel.items())
        desk.x("xdotool", "windowminimize", str(window))
        item = wait_for("minimized again, the item is back", lambda: our_item(panel))
        check(panel.activate(item), "a left click on the item is passed on")
        wait_for("and brings the window back", lambda: viewable(desk, window))
        wait_for("and takes the item away", lambda: not panel.items())
        desk.x("xdotool", "windowminimize", str(window))
        item = wait_for("minimized again, the item is back", lambda: our_item(panel))
        panel.click_menu_item(item, "_About")
        about = wait_for('"About" from the panel\'s menu opens About',
                         lambda: desk.window_by_name("^About Tarnlow$"))
        desk.x("wmctrl", "-i", "-c", hex(about))
        wait_for("About closes", lambda: desk.window_by_name("^About Tarnlow$") is None)
        check(not viewable(desk, window), "the window stayed in the tray meanwhile")
        panel.click_menu_item(item, "_Close")
        wait_exit(process, '"Close" from the panel\'s menu ends the program')
        check(run.state_saved() == "1", "and saves the state minimized (1)")

        for number in range(1, starts + 1):
            process = run.start(desk)
            window = main_window(desk, run)
            item = wait_for(f"start {number} of {starts} in the tray: the item is registered",
                            lambda: our_item(panel))
            stays("it stays and the window stays hidden",
                  lambda: our_item(panel) and not viewable(desk, window))
            if number == starts:
                panel.click_menu_item(item, "_Restore")
                wait_for('the last start is reachable: "Restore" shows the window',
                         lambda: viewable(desk, window))
                desk.x("xdotool", "windowminimize", str(window))
                item = wait_for("back to the tray", lambda: our_item(panel))
            panel.click_menu_item(item, "_Close")
            wait_exit(process, "Close ends it")
            check(run.state_saved() == "1", "state 1 saved")


def dbus_gone(program, shim):
    with Desktop(with_tray=False, session_bus=True) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-tray-") as directory:
        panel = dbus_tray.XfcePanel(desk)
        run = Run(program, shim, directory)
        run.write(IN_TRAY)
        process = run.start(desk)
        window = main_window(desk, run)
        wait_for("the start is in the tray", lambda: our_item(panel))
        stays("and stays there", lambda: not viewable(desk, window))
        panel.stop()
        wait_for("xfce4-panel ended: the window is back on the taskbar, minimized",
                 lambda: on_taskbar(desk, window) and
                 "Iconic" in desk.property(window, "WM_STATE"))
        process.send_signal(signal.SIGTERM)
        wait_exit(process, "SIGTERM ends it")
        check(run.state_saved() == "1", "state 1 saved")


def dbus_no_tray(program, shim):
    """A session bus but no tray (a stock GNOME-like desktop): never unreachable."""
    with Desktop(with_tray=False, session_bus=True) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-tray-") as directory:
        run = Run(program, shim, directory)
        run.write(IN_TRAY)
        process = run.start(desk)
        window = main_window(desk, run)
        wait_for("saved in the tray, it starts minimized on the taskbar instead",
                 lambda: on_taskbar(desk, window) and
                 "Iconic" in desk.property(window, "WM_STATE"))
        desk.x("wmctrl", "-i", "-a", hex(window))
        wait_for("activated, it shows", lambda: viewable(desk, window))
        desk.x("xdotool", "windowminimize", str(window))
        wait_for("minimized, it stays on the taskbar",
                 lambda: "Iconic" in desk.property(window, "WM_STATE"))
        stays("and is never withdrawn", lambda: on_taskbar(desk, window))
        process.send_signal(signal.SIGTERM)
        wait_exit(process, "SIGTERM ends it")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("test", choices=["xembed", "dbus", "xembed-gone", "xembed-screen1",
                                         "xembed-setup", "dbus-gone", "dbus-no-tray"])
    parser.add_argument("program")
    parser.add_argument("--starts", type=int, default=20)
    parser.add_argument("--shim")
    parser.add_argument("--screenshot", help="dbus: where to save the panel's menu")
    args = parser.parse_args()
    missing = missing_tools()
    if args.test.startswith("dbus"):
        missing += dbus_tray.missing_tools()
    if missing:
        print(f"skipped: missing {' '.join(missing)}")
        return SKIP
    program = os.path.abspath(args.program)
    def case():
        if args.test == "xembed":
            xembed(program, args.shim, args.starts)
        elif args.test == "dbus":
            dbus_round_trip(program, args.shim, args.starts, args.screenshot)
        elif args.test == "xembed-gone":
            xembed_gone(program, args.shim)
        elif args.test == "xembed-setup":
            xembed_restore_with_setup(program, args.shim)
        elif args.test == "xembed-screen1":
            xembed_second_screen(program, args.shim)
        elif args.test == "dbus-gone":
            dbus_gone(program, args.shim)
        else:
            dbus_no_tray(program, args.shim)

    return outcome(case)


if __name__ == "__main__":
    sys.exit(main())
