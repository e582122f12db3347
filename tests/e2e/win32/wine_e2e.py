#!/usr/bin/env python3
"""End-to-end tests of tarnlow.exe under Wine, on a private Xvfb with a window manager and an
XEmbed tray, driven the way a person would: by window titles, clicks and keys.

    wine_e2e.py TEST TARNLOW_EXE MEMINFO_EXE

TEST is one of: first_run, end_session, shell_restart, tray_menu, dialog_minimize,
window_layout. Each run gets a fresh X server, a fresh 32-bit Wine prefix and a fresh working
directory, and takes everything down again at the end.
"""

import math
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import STEP_TIMEOUT, TWIPS_PER_PIXEL, Failure, poll, run_case  # noqa: E402

START_TIMEOUT = 40
TRAY_HOST_CLASS = "TarnlowfrmTrayIcon"
CAPTION_FIGURE = re.compile(r"^ (\d+(?:\.\d)?) Mb$")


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


def native_rect(desktop, meminfo, window_class, text=None):
    """A window's outer and client rectangles, or a control's rectangle (found by its text),
    on the screen as the system has them: (left, top, right, bottom) each."""
    command = ["wine", meminfo, "rect", window_class] + ([text] if text is not None else [])
    result = desktop.run(command)
    if result.returncode != 0:
        raise Failure(f"meminfo rect {window_class} {text or ''} failed: {result.stderr}")
    values = [int(field) for field in result.stdout.split()]
    if text is not None:
        return tuple(values)
    return tuple(values[:4]), tuple(values[4:])


def contains(outer, inner):
    return (outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2]
            and inner[3] <= outer[3])


def size(rect):
    return rect[2] - rect[0], rect[3] - rect[1]


def click_centre(desktop, rect):
    desktop.click((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)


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
    """No settings file: the message, Setup (tray option turned on from the keyboard, with no
    click to give it the focus), live figures, the tray, and the five-line file at the close."""
    program = Program(desktop, exe, directory)

    # Nothing but keys: the message box and then Setup each have the keyboard as they open.
    bummer = desktop.window(r"^Bummer\.\.\.$", START_TIMEOUT)
    desktop.wait_keyboard(bummer, "the first-run message box")
    desktop.keys("Return")  # OK, the message box's one button
    poll("the message box to close", lambda: not desktop.windows(r"^Bummer\.\.\.$"))

    setup = desktop.window(r"^Setup$")
    desktop.wait_keyboard(setup, "Setup after the message box")
    # Setup opens with no control focused; the tab order goes Ok, Cancel, Marquee Mode,
    # Minimize to System Tray, then round to Ok again.
    desktop.keys("Tab", "Tab", "Tab", "Tab", "space", "Tab", "Return")
    poll("Setup to close from the keyboard", lambda: not desktop.windows(r"^Setup$"))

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


def menu_open(desktop, meminfo):
    return desktop.run(["wine", meminfo, "menu"]).returncode == 0


# Keys typed into the tray icon's menu, opened with a right click and given no focus by the
# test, and what a person then sees.
TRAY_MENU_KEYS = [
    (["Escape"], "nothing"),
    (["a"], "About"),
    (["r"], "the window"),
    (["Down", "Down", "Return"], "the window"),  # About, then Restore past the separator
    (["Up", "Return"], "the end"),  # from nothing chosen, up goes round to Close
]


def tray_menu(desktop, exe, meminfo, directory):
    """The tray icon's menu takes its mnemonics and arrows: each set of keys of a table, typed
    into the menu as soon as it is open, does what its item says."""
    write_settings(directory, [" 99999 ", " 0 ", " 1 ", " 1 ", " 0 "])
    program = Program(desktop, exe, directory)
    poll("the icon in the tray at start", desktop.tray_icons, START_TIMEOUT)
    for keys, outcome in TRAY_MENU_KEYS:
        what = f"{' '.join(keys)} in the tray menu"
        _, x, y = poll("the icon in the tray", desktop.tray_icons)[0]
        time.sleep(0.6)  # two clicks within the double-click time are a double click
        desktop.click(x, y, 3)
        poll("the tray menu to open", lambda: menu_open(desktop, meminfo))
        desktop.keys(*keys)
        if outcome == "the end":
            program.wait_exit()
            break
        poll(f"{what} to close the menu", lambda: not menu_open(desktop, meminfo))
        if outcome == "About":
            about = desktop.window(r"^About Tarnlow$")
            desktop.wait_keyboard(about, f"About opened by {what}")
            desktop.keys("Tab", "Return")  # Okay
            poll("About to close", lambda: not desktop.windows(r"^About Tarnlow$"))
        elif outcome == "the window":
            window = program.main_window()
            desktop.wait_keyboard(window, f"the window brought back by {what}")
            poll("the icon to leave the tray", lambda: not desktop.tray_icons())
            desktop.run(["xdotool", "windowminimize", str(window)])
            poll("the window to go to the tray again",
                 lambda: not desktop.windows(r"^ [0-9.]+ Mb$") and desktop.tray_icons())
        if outcome != "the window" and desktop.windows(r"^ [0-9.]+ Mb$"):
            raise Failure(f"{what} brought the window back")
        print(f"ok   {what}: {outcome}")
    else:
        raise Failure("the table does not end with Close")
    print("ok   Up, Enter in the tray menu: the end")
    lines = settings_lines(program.settings())
    if lines[2:] != [" 1 ", " 1 ", " 0 "]:
        raise Failure(f"closed from the tray, yet not saved to start there: {lines}")


def wm_state(desktop, window):
    """The ICCCM state the window manager gives a window: "Normal", "Iconic" or ""."""
    match = re.search(r"window state: (\w+)", desktop.run(["xprop", "-id", str(window),
                                                             "WM_STATE"]).stdout)
    return match.group(1) if match else ""


# Each dialog as a person opens it, for the window manager's minimize: what it is, whether the
# program starts in the tray (the dialog then opened from the tray menu, with the main window
# hidden), the keys that open it, its title, and the keys that press its Okay or Cancel.
DIALOG_MINIMIZE_CASES = [
    ("About from the main window", False, ["F2", "Tab", "Tab", "Tab", "Return"],
     "About Tarnlow", ["Tab", "Return"]),
    ("Setup from the main window", False, ["F2", "Tab", "Return"], "Setup",
     ["Tab", "Tab", "Return"]),
    ("About from the tray menu", True, ["a"], "About Tarnlow", ["Tab", "Return"]),
]


def dialog_minimize(desktop, exe, meminfo, directory):
    """The window manager's minimize on a dialog (openbox offers it on every window, as it does
    xdotool's request) never hides the program: the dialog is back at once, with the keyboard,
    and the main window with it, or the tray icon where the program was in the tray; then the
    dialog's buttons still work."""
    main_title = r"^ [0-9.]+ Mb$"
    for what, in_tray, opener, title, closer in DIALOG_MINIMIZE_CASES:
        pattern = rf"^{re.escape(title)}$"
        write_settings(directory, [" 99999 ", " 0 ", " 1 " if in_tray else " 0 ", " 1 ", " 0 "])
        program = Program(desktop, exe, directory)
        if in_tray:
            _, x, y = poll("the icon in the tray at start", desktop.tray_icons, START_TIMEOUT)[0]
            desktop.click(x, y, 3)
            poll("the tray menu to open", lambda: menu_open(desktop, meminfo))
            main = None
        else:
            main = program.main_window(START_TIMEOUT)
            desktop.wait_keyboard(main, "the main window at start")
        desktop.keys(*opener)
        dialog = desktop.window(pattern)
        desktop.wait_keyboard(dialog, what)
        desktop.run(["xdotool", "windowminimize", str(dialog)])
        time.sleep(1)  # time for the window manager to iconify it, had nothing undone that
        if in_tray:
            poll(f"{what} to be on the screen after the minimize, the program still in the tray",
                 lambda: wm_state(desktop, dialog) == "Normal" and desktop.windows(pattern)
                 and desktop.tray_icons() and not desktop.windows(main_title))
        else:
            poll(f"{what} and the main window to be on the screen after the minimize",
                 lambda: wm_state(desktop, dialog) == wm_state(desktop, main) == "Normal"
                 and desktop.windows(pattern) and desktop.windows(main_title))
        desktop.wait_keyboard(dialog, f"{what} after the minimize")
        desktop.keys(*closer)
        poll(f"{what} to close with its button", lambda: not desktop.windows(pattern))
        if in_tray:
            _, x, y = poll("the icon in the tray", desktop.tray_icons)[0]
            time.sleep(0.6)  # two clicks within the double-click time are a double click
            desktop.click(x, y, 3)
            poll("the tray menu to open", lambda: menu_open(desktop, meminfo))
            desktop.keys("Up", "Return")  # Close
        else:
            desktop.wait_keyboard(main, f"the main window after {what}")
            desktop.run(["wmctrl", "-i", "-c", hex(main)])
        program.wait_exit()
        print(f"ok   {what}: back after the window manager's minimize, and closed by its button")


def pixels(twips):
    return round(twips / TWIPS_PER_PIXEL)


def window_layout(desktop, exe, meminfo, directory):
    """Each window keeps the program's outer size, except that a dialog whose client area
    would cut off its controls inside this system's caption and frame grows just enough to
    hold them: About's "Okay" can be clicked, Setup's second check box is wholly shown.
    Then the program still works as usual: the caption's figure, the tray, the file saved."""
    write_settings(directory, [" 99999 ", " 0 ", " 0 ", " 1 ", " 0 "])
    program = Program(desktop, exe, directory)
    main = program.main_window(START_TIMEOUT)

    # The main window's controls fit its outer heights (collapsed and with the panel out).
    outer, client = native_rect(desktop, meminfo, "TarnlowForm1")
    if size(outer)[1] != pixels(1320):
        raise Failure(f"main window {size(outer)} px, not {pixels(1320)} px high")
    left, top, width, height = desktop.geometry(main)
    desktop.click(left + 4, top + 4)  # the top panel's frame, beside its labels
    poll("the panel to slide out",
         lambda: size(native_rect(desktop, meminfo, "TarnlowForm1")[0])[1] == pixels(1935))
    print(f"main window: {size(outer)} px collapsed, "
          f"{size(native_rect(desktop, meminfo, 'TarnlowForm1')[0])} px with the panel out")

    # Each dialog, opened from the main window, is at least its design size and shows the
    # control that would be cut off first wholly inside its client area; then it is closed.
    for title, window_class, opener, design, control, closer in (
            ("About Tarnlow", "TarnlowForm3", "?", (4350, 3645), "Okay", "Okay"),
            ("Setup", "TarnlowForm2", "Setup", (3825, 1065), "Minimize to System Tray",
             "Cancel")):
        click_centre(desktop, native_rect(desktop, meminfo, "TarnlowForm1", opener))
        window = desktop.window(rf"^{re.escape(title)}$")
        outer, client = native_rect(desktop, meminfo, window_class)
        shown = native_rect(desktop, meminfo, window_class, control)
        print(f"{title}: outer {size(outer)} px, client {size(client)} px")
        if size(outer)[0] < pixels(design[0]) or size(outer)[1] < pixels(design[1]):
            raise Failure(f"{title} {size(outer)} px is smaller than the program made it")
        left, top, width, height = desktop.geometry(window)
        if not contains(client, shown) or not contains((left, top, left + width, top + height),
                                                       shown):
            raise Failure(f"{title}'s {control!r} {shown} lies outside its client area {client}")
        click_centre(desktop, native_rect(desktop, meminfo, window_class, closer))
        poll(f"{title} to close", lambda: not desktop.windows(rf"^{re.escape(title)}$"))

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


TESTS = {"first_run": first_run, "end_session": end_session, "shell_restart": shell_restart,
         "tray_menu": tray_menu, "dialog_minimize": dialog_minimize,
         "window_layout": window_layout}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in TESTS:
        print(__doc__, file=sys.stderr)
        return 2
    test, exe, meminfo = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    return run_case(test, lambda desktop, directory, _work:
                    TESTS[test](desktop, exe, meminfo, directory))


if __name__ == "__main__":
    sys.exit(main())
