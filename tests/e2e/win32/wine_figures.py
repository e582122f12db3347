#!/usr/bin/env python3
"""tarnlow.exe under Wine with real figures, and from the keyboard.

    wine_figures.py TEST TARNLOW_EXE MEMINFO_EXE MEMINFO_SHIM

TEST is one of:

    figures    for each figure of a table (fed to Wine's memory status through the 32-bit
               meminfo shim), at 96 and at 144 dpi, Reset from the keyboard makes all four
               figures that one; each status line's text, read back from its control, must be
               that figure's line and fit its control's width in the control's own font, and
               the window keep its size
    keyboard   no key reaches the buttons hidden under the collapsed panel; F2 slides it out
               and back; Enter presses the focused button; Setup and About opened from the
               main window have the keyboard and an active title; under Setup the main window
               takes no click and the keyboard stays with Setup
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_desktop import Failure, poll, run_case  # noqa: E402
from wine_e2e import (START_TIMEOUT, Program, click_centre, native_rect, size,  # noqa: E402
                      write_settings)
from xtest import SwapFigures, holds  # noqa: E402

FIGURES = [0, 11.7, 123.4, 1234.5, 12345.6, 65535.9, 999999.9]
MAIN = "TarnlowForm1"


def say(text):
    print(f"ok   {text}", flush=True)


def figure_text(mb):
    text = str(int(mb)) if mb == int(mb) else f"{mb:.1f}"
    return " " + (text[1:] if text.startswith("0.") else text)


def shown_buttons(desktop, meminfo, window_class):
    """The texts of the window's shown buttons and check boxes, sorted: what a screen reader
    finds there."""
    result = desktop.run(["wine", meminfo, "buttons", window_class])
    if result.returncode != 0:
        raise Failure(f"meminfo buttons {window_class} failed: {result.stderr}")
    return sorted(line.replace("&", "") for line in result.stdout.splitlines() if line)


def read_line(desktop, meminfo, prefix):
    """A status line as its control holds it: (text, text width, control width) in pixels."""
    result = desktop.run(["wine", meminfo, "line", MAIN, prefix])
    if result.returncode != 0:
        raise Failure(f"meminfo line {prefix}: {result.stderr.strip()}")
    widths, _, text = result.stdout.rstrip("\r\n").partition("|")
    text_width, control_width = (int(field) for field in widths.split())
    return text, text_width, control_width


def set_dpi(desktop, dpi):
    desktop.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                 "REG_DWORD", "/d", str(dpi), "/f"])


def wait_caption(desktop, mb):
    return desktop.window(rf"^{re.escape(figure_text(mb))} Mb$", START_TIMEOUT)


def figures_at(desktop, exe, meminfo, directory, figures, dpi):
    set_dpi(desktop, dpi)
    write_settings(directory, [figure_text(FIGURES[0]) + " "] * 2 + [" 0 ", " 0 ", " 0 "])
    figures.set(FIGURES[0])
    program = Program(desktop, exe, directory)
    main = wait_caption(desktop, FIGURES[0])
    desktop.focus(main)
    collapsed = size(native_rect(desktop, meminfo, MAIN)[0])
    desktop.keys("F2")
    poll("F2 to slide the panel out",
         lambda: size(native_rect(desktop, meminfo, MAIN)[0])[1] > collapsed[1])
    outer = size(native_rect(desktop, meminfo, MAIN)[0])
    say(f"{dpi} dpi: the main window is {outer[0]}x{outer[1]} px with the panel out")
    desktop.keys("Tab", "Tab")
    for number, mb in enumerate(FIGURES):
        figures.set(mb)
        wait_caption(desktop, mb)
        desktop.keys("Return" if number % 2 else "space")
        value = figure_text(mb)
        expected = {"Minimum Size:": f"Minimum Size: {value} Mb    Maximum Size: {value} Mb",
                    "Record Min:": f"Record Min: {value} Mb    Record Max: {value} Mb"}
        for prefix, line in expected.items():
            text, text_width, control_width = poll(
                f"the line {line!r}",
                lambda: (lambda read: read if read[0] == line else None)(
                    read_line(desktop, meminfo, prefix)))
            if text_width + 2 > control_width:
                raise Failure(f"{dpi} dpi: {line!r} is {text_width} px in a {control_width} px "
                              "control: it does not fit on one line")
            say(f"{dpi} dpi, {value} Mb: {line!r}, {text_width} px in {control_width} px")
        now = size(native_rect(desktop, meminfo, MAIN)[0])
        if now != outer:
            raise Failure(f"the window changed its size with the figures: {outer}, then {now}")
    desktop.run(["wmctrl", "-i", "-c", hex(main)])
    program.wait_exit()


def figures_test(desktop, exe, meminfo, directory, figures):
    for dpi in (96, 144):
        figures_at(desktop, exe, meminfo, directory, figures, dpi)


def keyboard_test(desktop, exe, meminfo, directory, figures):
    figures.set(500)
    write_settings(directory, [" 5 ", " 99999.9 ", " 0 ", " 0 ", " 0 "])
    records = "Record Min:  5 Mb    Record Max:  99999.9 Mb"
    program = Program(desktop, exe, directory)
    main = wait_caption(desktop, 500)
    desktop.focus(main)
    poll("the records", lambda: read_line(desktop, meminfo, "Record Min:")[0] == records)
    collapsed = size(native_rect(desktop, meminfo, MAIN)[0])
    collapsed_client = desktop.geometry(main)[2:]
    desktop.keys("Tab", "space", "Tab", "Return", "Tab", "Tab", "space", "Return")
    holds("with the panel collapsed, Tab, Space and Enter press nothing",
          lambda: not desktop.windows(r"^(Setup|About Tarnlow)$") and
          read_line(desktop, meminfo, "Record Min:")[0] == records, 1)

    # Only what shows is there for a screen reader: with the panel in, no button at all.
    if shown_buttons(desktop, meminfo, MAIN):
        raise Failure("buttons under the collapsed panel are shown: "
                      f"{shown_buttons(desktop, meminfo, MAIN)}")
    desktop.keys("F2")
    poll("F2 to slide the panel out",
         lambda: size(native_rect(desktop, meminfo, MAIN)[0])[1] > collapsed[1])
    poll("the panel's buttons shown once it is out",
         lambda: shown_buttons(desktop, meminfo, MAIN) == ["?", "Reset", "Setup"])
    desktop.keys("F2")

    def collapsed_again():
        return (size(native_rect(desktop, meminfo, MAIN)[0]) == collapsed
                and desktop.geometry(main)[2:] == collapsed_client)

    # The slide back ends at the collapsed size exactly, as the system has it and on the
    # screen, and stays there once the window manager's late answers to the slide are in.
    poll("F2 again to slide it back", collapsed_again)
    poll("no button shown once the panel is back", lambda: not shown_buttons(desktop, meminfo, MAIN))
    time.sleep(1)
    poll("the panel to stay collapsed after the slide", collapsed_again)
    desktop.keys("F2")
    poll("and out again",
         lambda: size(native_rect(desktop, meminfo, MAIN)[0])[1] > collapsed[1])
    say("F2 slides the panel out and back")

    desktop.keys("Tab", "Return")
    setup = desktop.window(r"^Setup$")
    desktop.wait_keyboard(setup, "Setup opened from the main window")
    if shown_buttons(desktop, meminfo, "TarnlowForm2") != ["Cancel", "Marquee Mode",
                                                          "Minimize to System Tray", "Ok"]:
        raise Failure("Setup's shown buttons: "
                      f"{shown_buttons(desktop, meminfo, 'TarnlowForm2')}")
    say("Tab, Enter presses Setup, which opens with the keyboard and an active title")
    click_centre(desktop, native_rect(desktop, meminfo, MAIN, "Reset"))
    time.sleep(1)
    desktop.wait_keyboard(setup, "Setup after a click on the main window behind it")
    desktop.keys("Tab", "Tab", "Return")  # Cancel
    poll("Tab, Tab, Enter in Setup to press Cancel", lambda: not desktop.windows(r"^Setup$"))
    if read_line(desktop, meminfo, "Record Min:")[0] != records:
        raise Failure("the main window's Reset took a click under Setup")
    say("under Setup a click on the main window's Reset did nothing")

    # Back in the main window the focus is on "Setup" again: Tab goes on to "Reset".
    desktop.wait_keyboard(main, "the main window after Setup")
    desktop.keys("Tab", "Return")
    poll("Tab, Enter to press Reset",
         lambda: read_line(desktop, meminfo, "Record Min:")[0] != records)
    say("Tab, Enter presses Reset")

    desktop.keys("Tab", "Return")
    about = desktop.window(r"^About Tarnlow$")
    desktop.wait_keyboard(about, "About opened from the main window")
    desktop.keys("Tab", "Return")  # Okay
    poll("Tab, Enter in About to press Okay", lambda: not desktop.windows(r"^About Tarnlow$"))
    desktop.wait_keyboard(main, "the main window after About")
    say("Tab, Enter presses ?; About opens with the keyboard and an active title, and Okay "
        "gives it back")
    desktop.run(["wmctrl", "-i", "-c", hex(main)])
    program.wait_exit()


TESTS = {"figures": figures_test, "keyboard": keyboard_test}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in TESTS:
        print(__doc__, file=sys.stderr)
        return 2
    test = sys.argv[1]
    exe, meminfo, shim = (os.path.abspath(path) for path in sys.argv[2:])

    def case(desktop, directory, work):
        figures = SwapFigures(shim, work)
        # From here on every Wine process, meminfo.exe too, sees the chosen figures.
        desktop.env.update(figures.env)
        TESTS[test](desktop, exe, meminfo, directory, figures)

    return run_case(test, case)


if __name__ == "__main__":
    sys.exit(main())
