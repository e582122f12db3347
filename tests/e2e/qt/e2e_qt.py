#!/usr/bin/env python3
"""End-to-end tests of the Linux desktop program under Xvfb, openbox and trayer.

    e2e_qt.py session PROGRAM [--screenshot PATH]   a first run, from the first message to the
                                                    settings file written at the close box
    e2e_qt.py signals PROGRAM                       SIGTERM, SIGINT and SIGHUP save the records
    e2e_qt.py no-tray PROGRAM                       the tray option without a tray minimizes
                                                    to the taskbar

Positions inside windows are the program's layout at 96 dpi (15 twips a pixel), which the
test's X server is set to. Exit code 77 means the desktop tools are missing (skipped).
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Failure, check, missing_tools, swap_caption, wait_for  # noqa: E402
from xtest import holds, outcome  # noqa: E402

SKIP = 77
SCREEN = (1024, 768)

# Outer sizes of the windows as designed, frame included: the main window 3990 x 1320 and
# 3990 x 1935 twips, Setup 3825 x 1065, About 4350 x 3645. A window grows beyond them only as far
# as its client area must to hold its controls inside the window manager's frame, and is laid
# out wider as a whole where a text in the desktop's font would not fit its control (the main
# window's status lines at their widest figure, " 999999.9"): then every x below grows by the
# same factor, which the test reads from the window's width.
COLLAPSED = (266, 88)
EXPANDED = (266, 129)
SETUP = (255, 71)
ABOUT = (290, 243)
# What the controls need of each client area: their largest right and bottom edges.
MAIN_CONTROLS = (265, 57)       # Frame2, 3975 twips wide; Frame1's bottom is 97 once out
SETUP_CONTROLS = (249, 65)      # "Cancel"'s right edge, Frame1's bottom
ABOUT_CONTROLS = (289, 241)     # Frame1's right edge, "Okay"'s bottom
# Controls, in client pixels: x, y, width, height.
SETUP_CHECK2 = (8, 40, 137, 17)     # "Minimize to System Tray", in Frame1 at 0,0
ABOUT_OKAY = (208, 224, 73, 17)
# Points to click, in client pixels.
TOP_PANEL = (4, 30)            # Frame2's own surface, beside the status lines
SETUP_BUTTON = (40, 80)        # in Frame1, once the panel is out (Frame1 top 56)
RESET_BUTTON = (112, 80)
ABOUT_BUTTON = (244, 80)       # "?"
SETUP_OK = (212, 24)
SETUP_TRAY_CHECK = (14, 53)    # "Minimize to System Tray", low in it
CLASS = "tarnlow"


def start_program(desk, program, directory):
    process = desk.start([program], cwd=directory)
    print(f"...  started {program} in {directory} (pid {process.pid})", flush=True)
    return process


def settings_lines(path):
    with open(path, "rb") as file:
        data = file.read()
    parts = data.split(b"\r\n")
    check(len(parts) == 6 and parts[-1] == b"" and all(b"\n" not in p and b"\r" not in p
                                                       for p in parts),
          f"{os.path.basename(path)} holds five lines, each ended by CR LF: {data!r}")
    return [p.decode("ascii").strip() for p in parts[:5]]


def wait_exit(process, what, timeout=10):
    try:
        code = process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"timed out: {what}")
    check(code == 0, f"{what} (exit code {code})")


def main_window(desk):
    """The main window, once its caption shows the kernel's figure."""
    def probe():
        expected = swap_caption()
        window = desk.window_by_name(f"^{expected}$")
        return (window, expected) if window else None
    window, expected = wait_for("the caption shows the swap in use as `free -b` has it",
                                probe, timeout=20)
    print(f"...  caption {expected!r}", flush=True)
    return window


def holding(designed, controls, frame):
    """The outer size of a window designed `designed` whose client area must hold `controls`
    inside `frame` (left, right, top, bottom)."""
    left, right, top, bottom = frame
    return (max(designed[0], controls[0] + left + right),
            max(designed[1], controls[1] + top + bottom))


def stretch(desk, window, designed_width):
    """How much wider than designed the program laid the window out for its texts (1 or
    more)."""
    return max(1.0, desk.outer(window)[2] / designed_width)


def wider(rect, factor):
    """A rectangle or point of a window laid out `factor` times wider."""
    if len(rect) == 2:
        return (round(rect[0] * factor), rect[1])
    x, y, width, height = rect
    return (round(x * factor), y, round((x + width) * factor) - round(x * factor), height)


def placed(desk, window, what, designed, controls):
    """The window's outer bounds: left and top as the program centred its designed size, the
    size just enough to hold its controls, laid out wider only for its texts. Returns its
    client area and the factor it was widened by."""
    x, y, width, height = desk.outer(window)
    factor = stretch(desk, window, designed[0])
    grown = (round(designed[0] * factor), designed[1])
    expected = holding(grown, wider((0, 0) + controls, factor)[2:], desk.frame_extents(window))
    print(f"...  {what}: outer {width}x{height} px, designed {designed[0]}x{designed[1]}, "
          f"laid out {factor:.3f} times wider", flush=True)
    check(abs(width - expected[0]) <= 2 and height == expected[1],
          f"{what}'s outer size {width}x{height} is its designed size, grown just enough to hold "
          f"its controls ({expected[0]}x{expected[1]})")
    dx = abs(x + width / 2 - SCREEN[0] / 2)
    dy = abs(y + designed[1] / 2 - SCREEN[1] / 2)
    check(dx <= 3 and dy <= 1.5, f"{what} is where the program centred it (outer {x},{y})")
    return desk.client(window), factor


def inside(client, rect):
    x, y, width, height = rect
    return 0 <= x and 0 <= y and x + width <= client["width"] and y + height <= client["height"]


def session(program, screenshot):
    with Desktop() as desk, tempfile.TemporaryDirectory(prefix="tarnlow-e2e-") as directory:
        process = start_program(desk, program, directory)

        box = wait_for('the first-run message box "Bummer..." appears',
                       lambda: desk.window_by_name(r"^Bummer\.\.\.$"))
        check("_NET_WM_WINDOW_TYPE_DIALOG" in desk.property(box, "_NET_WM_WINDOW_TYPE"),
              "the message box is a dialog")
        desk.key(box, "Return")
        wait_for("OK closes it", lambda: desk.window_by_name(r"^Bummer\.\.\.$") is None)

        setup = wait_for('the Setup dialog "Setup" follows', lambda: desk.window_by_name("^Setup$"))
        check("WM_TRANSIENT_FOR" in desk.property(setup, "WM_TRANSIENT_FOR") and
              "not found" not in desk.property(setup, "WM_TRANSIENT_FOR"),
              "Setup is a transient dialog, kept off the taskbar")
        client, factor = placed(desk, setup, "Setup", SETUP, SETUP_CONTROLS)
        check(inside(client, wider(SETUP_CHECK2, factor)),
              f'"Minimize to System Tray" lies wholly inside Setup ({client["width"]}x'
              f'{client["height"]})')
        desk.click(setup, *wider(SETUP_OK, factor))
        wait_for('"Ok" accepts it', lambda: desk.window_by_name("^Setup$") is None)

        window = main_window(desk)
        frame = desk.frame_extents(window)
        # Its controls fit in the designed heights: only the width may grow, for the status
        # lines and to show Frame2's right edge inside the side borders.
        factor = stretch(desk, window, COLLAPSED[0])
        print(f"...  the main window is laid out {factor:.3f} times wider", flush=True)
        width = holding(wider((0, 0) + COLLAPSED, factor)[2:],
                        wider((0, 0) + MAIN_CONTROLS, factor)[2:], frame)[0]
        width = desk.outer(window)[2] if abs(desk.outer(window)[2] - width) <= 2 else width
        expanded = (width, EXPANDED[1])
        check(abs(desk.outer(window)[2] - width) <= 2 and desk.outer(window)[3] == COLLAPSED[1],
              f"the main window's outer size is {width}x{COLLAPSED[1]} px (1320 twips high)")
        actions = desk.property(window, "_NET_WM_ALLOWED_ACTIONS")
        check("MAXIMIZE" not in actions and "RESIZE" not in actions,
              "the main window can be neither maximized nor resized")

        desk.click(window, *TOP_PANEL)
        wait_for(f"a click on the top panel slides the buttons out: outer height {EXPANDED[1]} px "
                 "(1935 twips)", lambda: desk.outer(window)[2:] == expanded)
        if screenshot:
            desk.steady(desk.outer(window))
            check(desk.screenshot(screenshot, desk.outer(window)),
                  f"screenshot of the expanded window saved to {screenshot}")

        desk.click(window, *wider(RESET_BUTTON, factor))
        holds('"Reset" is pressed; the program runs on, the panel still out',
              lambda: process.poll() is None and desk.outer(window)[2:] == expanded, 0.5)

        desk.click(window, *wider(SETUP_BUTTON, factor))
        setup = wait_for('"Setup" opens the Setup dialog', lambda: desk.window_by_name("^Setup$"))
        setup_factor = stretch(desk, setup, SETUP[0])
        # The two clicks reach the dialog in order; the file checked at the end holds the tick.
        desk.click(setup, *wider(SETUP_TRAY_CHECK, setup_factor))
        desk.click(setup, *wider(SETUP_OK, setup_factor))
        wait_for('"Minimize to System Tray" ticked and accepted',
                 lambda: desk.window_by_name("^Setup$") is None)

        desk.x("xdotool", "windowminimize", str(window))
        icon = wait_for("minimized, the program's icon appears in the tray",
                        lambda: desk.tray_icon(CLASS))
        wait_for("and the window leaves the screen",
                 lambda: not desk.client(window)["viewable"])
        x, y, width, height = icon
        desk.hover_for_tooltip(CLASS, x + width // 2, y + height // 2)

        # The right button: the program's own menu, once; About from it while the window
        # stays in the tray.
        desk.click_at(x + width // 2, y + height // 2, button=3)
        wait_for("a right click on the icon opens the tray menu",
                 lambda: desk.popups(CLASS))
        holds("exactly one menu is shown", lambda: len(desk.popups(CLASS)) == 1, 0.5)
        desk.x("xdotool", "key", "a")
        about = wait_for('"About" from it opens "About Tarnlow"',
                         lambda: desk.window_by_name("^About Tarnlow$"))
        check(not desk.client(window)["viewable"] and desk.tray_icon(CLASS) is not None,
              "the main window stays in the tray meanwhile")
        wait_for("About, opened from the tray, is transient for the hidden main window (so it "
                 "gets no taskbar button of its own)",
                 lambda: f"{window:#x}" in desk.property(about, "WM_TRANSIENT_FOR"), timeout=5)
        placed(desk, about, "About Tarnlow", ABOUT, ABOUT_CONTROLS)
        desk.x("wmctrl", "-i", "-c", hex(about))
        wait_for("About closes", lambda: desk.window_by_name("^About Tarnlow$") is None)

        desk.click_at(x + width // 2, y + height // 2)
        wait_for("a click on the icon brings the window back",
                 lambda: desk.client(window)["viewable"])
        wait_for("and the icon goes", lambda: desk.tray_icon(CLASS) is None)
        wait_for("the caption still shows the figure",
                 lambda: desk.title(window) == swap_caption(), timeout=5)

        desk.click(window, *wider(ABOUT_BUTTON, factor))
        about = wait_for('"?" opens "About Tarnlow"', lambda: desk.window_by_name("^About Tarnlow$"))
        client, about_factor = placed(desk, about, "About Tarnlow", ABOUT, ABOUT_CONTROLS)
        okay_rect = wider(ABOUT_OKAY, about_factor)
        check(inside(client, okay_rect),
              f'"Okay" lies wholly inside About ({client["width"]}x{client["height"]})')
        left, top, width, height = okay_rect
        okay = (client["x"] + left, client["y"] + top, width, height)

        def drawn():
            count = desk.colours(okay)
            return count if count > 4 else None
        colours = wait_for('"Okay" is drawn there (face, edge and text: more than a few colours)',
                           drawn, timeout=5)
        print(f"...  {colours} colours", flush=True)
        desk.click(about, left + width // 2, top + height // 2)
        wait_for('a click on "Okay" closes About',
                 lambda: desk.window_by_name("^About Tarnlow$") is None)

        desk.x("wmctrl", "-i", "-c", hex(window))
        wait_exit(process, "`wmctrl -c` closes the program as its close box does")
        lines = settings_lines(os.path.join(directory, "tarnlow.ini"))
        check(lines[2] == "0" and lines[3] == "1" and lines[4] == "0",
              f"the settings file holds state 0, the tray option on, the ticker off: {lines}")


def no_tray(program):
    """With the tray option on but no notification area at all, minimizing goes to the
    taskbar: the window stays reachable."""
    with Desktop(with_tray=False) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-e2e-") as directory:
        with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
            file.write(b" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n")
        process = start_program(desk, program, directory)
        window = main_window(desk)
        desk.x("xdotool", "windowminimize", str(window))
        wait_for("minimized with the tray option on and no tray, the window is iconified",
                 lambda: "Iconic" in desk.property(window, "WM_STATE"))
        holds("and stays iconified, not withdrawn: the taskbar still has it",
              lambda: "Iconic" in desk.property(window, "WM_STATE"), 1)
        desk.x("wmctrl", "-i", "-a", hex(window))
        wait_for("activating it from the taskbar brings it back",
                 lambda: desk.client(window)["viewable"] and
                 "Normal" in desk.property(window, "WM_STATE"))
        desk.x("wmctrl", "-i", "-c", hex(window))
        wait_exit(process, "the close box ends the program")
        lines = settings_lines(os.path.join(directory, "tarnlow.ini"))
        check(lines[2] == "0", f"the state saved is normal: {lines}")


def signals(program):
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        name = signal.Signals(number).name
        with Desktop(with_tray=False) as desk, \
                tempfile.TemporaryDirectory(prefix="tarnlow-e2e-") as directory:
            path = os.path.join(directory, "tarnlow.ini")
            with open(path, "wb") as file:
                file.write(b" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n")
            process = start_program(desk, program, directory)
            main_window(desk)
            os.remove(path)    # read at the start; only the program's save brings it back
            process.send_signal(number)
            wait_exit(process, f"{name} ends the program")
            settings_lines(path)
            print(f"ok   {name} saved the records", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("test", choices=["session", "signals", "no-tray"])
    parser.add_argument("program")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    missing = missing_tools()
    if missing:
        print(f"skipped: missing {' '.join(missing)}")
        return SKIP
    program = os.path.abspath(args.program)
    def case():
        if args.test == "session":
            session(program, args.screenshot)
        elif args.test == "signals":
            signals(program)
        else:
            no_tray(program)

    return outcome(case)


if __name__ == "__main__":
    sys.exit(main())
