#!/usr/bin/env python3
"""End-to-end tests of Tarnlow in a terminal: the real program in tmux, read off the screen.

Usage: tty_e2e.py TARNLOW_BINARY CASE
"""

import os
import re
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_session import Failure, TmuxSession, button  # noqa: E402
from xtest import swap_mb, outcome  # noqa: E402 (tmux_session puts its folder on the path)

FIGURE = r"[ -]\d+(?:\.\d)?"
STATUS = re.compile(rf"Minimum Size: ({FIGURE}) Mb    Maximum Size: ({FIGURE}) Mb")
RECORDS = re.compile(rf"Record Min: ({FIGURE}) Mb    Record Max: ({FIGURE}) Mb")
TITLE = re.compile(r"┌─ (.*?) ─*F8\[_\]─F4\[X\]┐")
PLAIN_CAPTION = re.compile(rf"^({FIGURE}) Mb$")
TRAY = re.compile(rf"\[T\]({FIGURE}) Mb  F9:click F10:menu")


def say(text):
    print("ok:", text, flush=True)


def write_settings(directory, lines):
    with open(os.path.join(directory, "tarnlow.ini"), "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode())


def read_settings(directory):
    with open(os.path.join(directory, "tarnlow.ini"), "rb") as data:
        raw = data.read()
    text = raw.decode("ascii")
    if not text.endswith("\r\n"):
        raise Failure(f"tarnlow.ini does not end with CR LF: {raw!r}")
    lines = text[:-2].split("\r\n")
    if len(lines) != 5 or any("\n" in line or "\r" in line for line in lines):
        raise Failure(f"tarnlow.ini is not five CR LF lines: {raw!r}")
    for line in lines:
        if not re.fullmatch(rf"{FIGURE} ", line):
            raise Failure(f"tarnlow.ini line {line!r} is not a number in file text")
    return lines


class Run:
    """The program in a fresh directory, in its own tmux server."""

    def __init__(self, binary, name, directory=None, columns=80, lines=24):
        self.binary = binary
        self.directory = directory or tempfile.mkdtemp(prefix=f"tarnlow-tty-{name}-")
        self.session = TmuxSession(name, columns, lines)

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.session.close()

    def start(self):
        # The shell stays after the program, to show its exit code and the terminal's modes.
        command = (f"ulimit -c 0; env -u DISPLAY -u WAYLAND_DISPLAY '{self.binary}'; "
                   "echo \"EXIT=$?\"; stty -a; echo MODES-SHOWN; exec sleep 600")
        self.session.start(command, self.directory)

    def main_window(self, timeout=10.0):
        """Waits for the main window, once its first sample is shown; returns the caption's
        figure as text."""
        def shown(lines):
            for line in lines:
                title = TITLE.search(line)
                caption = title and PLAIN_CAPTION.match(title.group(1))
                if caption:
                    return caption.group(1)
            return None
        return self.session.wait_for("the main window with a sampled caption", shown, timeout)

    def status_lines(self):
        text = self.session.text()
        status, records = STATUS.search(text), RECORDS.search(text)
        if not status or not records:
            raise Failure("status lines missing; the screen was:\n" + text)
        return [float(v) for v in status.groups()], [float(v) for v in records.groups()]

    def wait_exit(self, timeout=10.0):
        found = self.session.wait_for("the program to end",
                                      lambda lines: re.search(r"EXIT=(\d+)", "\n".join(lines)),
                                      timeout)
        return int(found.group(1))

    def check_terminal_restored(self):
        # The shell shows the modes after the exit code: all of them once its marker is there.
        self.session.wait_for_text("MODES-SHOWN", timeout=5)
        text = self.session.text()
        if re.search(r"(^|\s)-icanon\b", text) or re.search(r"(^|\s)-echo\b", text):
            raise Failure("the terminal's modes were not given back:\n" + text)
        if not re.search(r"(^|\s)icanon\b", text) or not re.search(r"(^|\s)echo\b", text):
            raise Failure("stty output missing:\n" + text)
        if self.session.pane("alternate_on") != "0":
            raise Failure("the terminal was left in the full-screen mode")
        if self.session.pane("cursor_flag") != "1":
            raise Failure("the cursor was left hidden")
        if self.session.pane("mouse_any_flag") != "0" or self.session.pane("mouse_standard_flag") != "0":
            raise Failure("mouse reporting was left on")
        say("the terminal is restored: line editing and echo on, cursor shown, "
            "full-screen mode and mouse reporting off")

    def title_cell(self):
        """Screen column and row of the main window's top-left corner."""
        for row, line in enumerate(self.session.screen()):
            if TITLE.search(line):
                return line.index("┌"), row
        raise Failure("no main window on screen")


def close_and_check(run, state, tray_option, marquee):
    run.session.keys("F4")
    code = run.wait_exit()
    if code != 0:
        raise Failure(f"the program ended with {code}")
    settings = read_settings(run.directory)
    expected = [f" {state} ", f" {tray_option} ", f" {marquee} "]
    if settings[2:] != expected:
        raise Failure(f"tarnlow.ini lines 3-5 are {settings[2:]}, expected {expected}")
    say(f"closed; tarnlow.ini holds five CR LF lines {settings}")
    run.check_terminal_restored()
    return settings


def check_figures(run, caption):
    shown = float(caption)
    used, _ = swap_mb()
    if abs(shown - used) > max(2.0, used * 0.05):
        raise Failure(f"caption shows {shown} Mb but {used:.1f} Mb of swap are in use")
    (low, high), (record_low, record_high) = run.status_lines()
    if not (low <= shown <= high and record_low <= low and high <= record_high):
        raise Failure(f"figures out of order: run {low}..{high}, records "
                      f"{record_low}..{record_high}, current {shown}")
    say(f"caption '{caption} Mb' matches the swap in use ({used:.1f} Mb); status lines "
        f"'Minimum Size: {low} Mb  Maximum Size: {high} Mb', records {record_low}..{record_high}")


def expand_panel(run):
    column, row = run.title_cell()
    run.session.click(column + 5, row + 1)    # the top panel's frame, off its labels
    run.session.wait_for_match(button("Setup"), timeout=5)
    for caption in ("Setup", "Reset", "?"):
        if not run.session.shows(button(caption)):
            raise Failure(f"{caption} missing from the expanded panel:\n{run.session.text()}")
    say("a click on the top panel slides the button panel out: Setup, Reset and ? appear")


# -- Cases --------------------------------------------------------------------------------------

def case_first_run(binary):
    with Run(binary, "first-run") as run:
        run.start()
        run.session.wait_for_text("TARNLOW.INI not found.  Commencing setup.")
        run.session.wait_for_text("Bummer...")
        say("first run: message box 'Bummer...' says 'TARNLOW.INI not found.  Commencing setup.'")
        if TITLE.search(run.session.text()):
            raise Failure("the main window shows before the first-run dialogs are done")
        run.session.keys("Enter")
        run.session.wait_for_text("Minimize to System Tray")
        text = run.session.text()
        for part in ("Setup", "Options", "[ ] Marquee Mode", "[ ] Minimize to System Tray"):
            if part not in text:
                raise Failure(f"{part!r} missing from the Setup dialog:\n{text}")
        for caption in ("Ok", "Cancel"):
            if not button(caption).search(text):
                raise Failure(f"{caption!r} missing from the Setup dialog:\n{text}")
        say("OK opens Setup with both options unchecked, Ok and Cancel")
        run.session.keys("o")
        run.session.wait_without_text("Minimize to System Tray")
        caption = run.main_window()
        say(f"Ok closes Setup; the main window shows, its caption the live figure '{caption} Mb'")
        check_figures(run, caption)
        if f"[{run.main_window()} Mb]" not in run.session.screen()[-1]:
            raise Failure("the taskbar line does not carry the main window's caption")
        say("the taskbar line carries the caption")
        close_and_check(run, 0, 0, 0)


def case_panel_reset(binary):
    with Run(binary, "panel") as run:
        write_settings(run.directory, [" 0 ", " 99999 ", " 0 ", " 0 ", " 0 "])
        run.start()
        run.main_window()
        if run.session.shows(button("Setup")):
            raise Failure("the panel is out at start")
        _, records = run.status_lines()
        if records[1] != 99999:
            raise Failure(f"the saved record maximum was not loaded: {records}")
        say("settings loaded without dialogs; the panel starts collapsed; Record Max: 99999 Mb")
        expand_panel(run)
        run.session.keys("r")
        run.session.wait_for("the records to follow Reset",
                             lambda lines: RECORDS.search("\n".join(lines)) and
                             float(RECORDS.search("\n".join(lines)).group(2)) != 99999, 5)
        (low, high), (record_low, record_high) = run.status_lines()
        shown = float(run.main_window())
        if not (record_low <= low <= shown <= high <= record_high) or record_high - record_low > 2:
            raise Failure(f"after Reset: run {low}..{high}, records {record_low}..{record_high}")
        say(f"'r' presses Reset: the records start again from the current figure "
            f"({record_low}..{record_high} Mb)")
        column, row = run.title_cell()
        run.session.click(column + 2, row + 6)    # the button panel's frame, off its buttons
        run.session.wait_without_match(button("Setup"), timeout=5)
        say("a click on the button panel slides it back")
        run.session.keys("F8")
        run.session.wait_for("the taskbar button of the minimized window",
                             lambda lines: "[F8:" in lines[-1] and not TITLE.search("\n".join(lines)))
        if tray_line(run):
            raise Failure("minimizing with the tray option off put an icon in the tray")
        run.session.keys("F8")
        run.main_window()
        say("with the tray option off, F8 minimizes to the taskbar line and F8 brings it back")
        settings = close_and_check(run, 0, 0, 0)
        if float(settings[1]) == 99999:
            raise Failure("the reset record maximum was not saved")
        say(f"the reset records were saved ({settings[0].strip()}, {settings[1].strip()})")


def tray_line(run):
    return TRAY.search(run.session.screen()[-1])


def wait_in_tray(run):
    run.session.wait_for("the tray tooltip", lambda lines: TRAY.search(lines[-1]))
    if TITLE.search(run.session.text()):
        raise Failure("the main window is still on screen while in the tray")


def case_tray(binary):
    with Run(binary, "tray") as run:
        write_settings(run.directory, [" 0 ", " 0 ", " 0 ", " 0 ", " 0 "])
        run.start()
        run.main_window()
        expand_panel(run)
        run.session.keys("s")
        run.session.wait_for_text("[ ] Minimize to System Tray")
        # The focus starts on the hidden button; Ok, Cancel and Marquee Mode come before it.
        run.session.keys("Tab", "Tab", "Tab", "Tab", "Space")
        run.session.wait_for_text("[X] Minimize to System Tray")
        run.session.keys("o")
        run.session.wait_without_text("Minimize to System Tray")
        say("Setup: Tab reaches 'Minimize to System Tray', Space checks it, 'o' presses Ok")

        run.session.keys("F8")
        wait_in_tray(run)
        tip = tray_line(run).group(1)
        say(f"F8 minimizes to the tray: the window goes, the tray shows the tooltip {tip!r} Mb")
        run.session.keys("F9")
        run.main_window()
        if tray_line(run):
            raise Failure("the tray icon stays after restoring")
        say("F9 (a click on the icon) brings the window back and removes the icon")

        run.session.keys("F8")
        wait_in_tray(run)
        run.session.click(run.session.columns - 10, run.session.lines - 1)
        run.main_window()
        say("a mouse click on the tray line brings the window back too")

        run.session.keys("F8")
        wait_in_tray(run)
        run.session.keys("F10")
        run.session.wait_for_text("Restore")
        text = run.session.text()
        for item in ("About", "Restore", "Close"):
            if item not in text:
                raise Failure(f"tray menu item {item} missing:\n{text}")
        run.session.keys("r")
        run.main_window()
        say("F10 opens the tray menu (About, Restore, Close); 'r' restores the window")

        run.session.keys("F8")
        wait_in_tray(run)
        run.session.keys("F10")
        run.session.wait_for_text("Close")
        run.session.keys("c")
        if run.wait_exit() != 0:
            raise Failure("Close from the tray menu did not end the program cleanly")
        settings = read_settings(run.directory)
        if settings[2:] != [" 1 ", " 1 ", " 0 "]:
            raise Failure(f"closing from the tray saved {settings}")
        say(f"Close in the tray menu ends the program, saving state 1 and the option: {settings}")
        run.check_terminal_restored()

    with Run(binary, "tray-again", directory=run.directory) as again:
        again.start()
        wait_in_tray(again)
        say("the next start goes straight to the tray")
        again.session.keys("F9")
        again.main_window()
        close_and_check(again, 0, 1, 0)


def case_marquee(binary):
    with Run(binary, "marquee") as run:
        write_settings(run.directory, [" 0 ", " 0 ", " 0 ", " 0 ", " 1 "])
        run.start()

        def ticker(lines):
            for line in lines:
                title = re.search(r"┌─ (.*)F8\[_\]─F4\[X\]┐", line)
                if title and ("Mb" in title.group(1) or "Size" in title.group(1) or
                              "Record" in title.group(1)):
                    return title.group(1)
            return None
        first = run.session.wait_for("the ticker in the title", ticker)
        second = run.session.wait_for("the ticker to move",
                                      lambda lines: ticker(lines) not in (None, first) and
                                      ticker(lines))
        seen = set()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not {"Current size:", "Record Max:"} <= seen:
            title = ticker(run.session.screen()) or ""
            seen.update(part for part in ("Current size:", "Record Max:") if part in title)
            time.sleep(0.1)
        if not {"Current size:", "Record Max:"} <= seen:
            raise Failure(f"the ticker never showed all its parts; saw {seen}")
        say(f"the ticker scrolls through the title ({first.strip()!r} then {second.strip()!r})")
        close_and_check(run, 0, 0, 1)


def signal_case(binary, signal_number):
    name = signal.Signals(signal_number).name
    with Run(binary, name.lower()) as run:
        write_settings(run.directory, [" 777777 ", " 0 ", " 0 ", " 0 ", " 0 "])
        run.start()
        run.main_window()
        _, records = run.status_lines()
        if records[0] == 777777:
            raise Failure("the first sample did not lower the record minimum")
        os.kill(run.session.program_pid("tarnlow"), signal_number)
        code = run.wait_exit()
        if code != 0:
            raise Failure(f"{name} ended the program with {code}, not through its unload")
        settings = read_settings(run.directory)
        if float(settings[0]) == 777777:
            raise Failure(f"{name}: the settings were not saved: {settings}")
        say(f"{name} ends the program through its unload: tarnlow.ini saved as {settings}")
        run.check_terminal_restored()


def case_crash(binary):
    with Run(binary, "crash") as run:
        write_settings(run.directory, [" 0 ", " 0 ", " 0 ", " 0 ", " 0 "])
        run.start()
        run.main_window()
        os.kill(run.session.program_pid("tarnlow"), signal.SIGSEGV)
        code = run.wait_exit()
        if code != 128 + signal.SIGSEGV:
            raise Failure(f"a crash ended the program with {code}, not as the crash")
        say("a crash (SIGSEGV) still ends the program as a crash")
        run.check_terminal_restored()


def case_resize(binary):
    with Run(binary, "resize") as run:
        write_settings(run.directory, [" 0 ", " 0 ", " 0 ", " 0 ", " 0 "])
        run.start()
        run.main_window()
        run.session.tmux("resize-window", "-t", "e2e", "-x", "50", "-y", "20")
        run.session.wait_for_text("Terminal too small (50x20).", timeout=5)
        if TITLE.search(run.session.text()):
            raise Failure("windows drawn in a terminal too small for them")
        say("shrunk to 50x20, the screen says the terminal is too small instead of drawing")
        run.session.tmux("resize-window", "-t", "e2e", "-x", "100", "-y", "30")
        run.main_window(timeout=5)
        say("enlarged to 100x30, the windows are drawn again at once")
        close_and_check(run, 0, 0, 0)


CASES = {
    "first_run": case_first_run,
    "panel_reset": case_panel_reset,
    "tray": case_tray,
    "marquee": case_marquee,
    "sigterm": lambda binary: signal_case(binary, signal.SIGTERM),
    "sigint": lambda binary: signal_case(binary, signal.SIGINT),
    "sighup": lambda binary: signal_case(binary, signal.SIGHUP),
    "crash": case_crash,
    "resize": case_resize,
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(__doc__ + "CASE is one of: " + ", ".join(CASES), file=sys.stderr)
        return 2
    def case():
        CASES[sys.argv[2]](os.path.abspath(sys.argv[1]))

    return outcome(case)


if __name__ == "__main__":
    sys.exit(main())
