#!/usr/bin/env python3
"""The Linux desktop program from the keyboard, and its dialogs modal, as a user meets them.

    keyboard_qt.py PROGRAM SWAP_SHIM

The swap shim makes the program see 500 Mb while the records stand at 5 and 99999.9 Mb, so a
Reset shows: the record line (read back from the screen) changes width. With the panel
collapsed, no key reaches its hidden buttons; F2 slides it out and back; with Setup open the
main window takes no clicks and no keys; Setup is transient for the main window and modal;
Tab and Enter work its buttons; Enter on the focused "Reset" resets. Exit code 77: desktop
tools missing.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop import Desktop, check, missing_tools, wait_for  # noqa: E402
from figures_qt import settled_lines  # noqa: E402
from xtest import SwapFigures, holds, outcome  # noqa: E402

SKIP = 77
DESIGNED_WIDTH = 266
SETUP_BUTTON = (40, 80)    # designed client pixels, once the panel is out
RESET_BUTTON = (112, 80)


def record_width(desk, window, factor):
    return settled_lines(desk, window, 1, factor)["Label2"][2]


def keys(desk, window, *names):
    # The program takes them in order, each one's work done before the next is read.
    for name in names:
        desk.key(window, name)


def run(program, shim):
    with Desktop(with_tray=False) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-keys-") as directory:
        figures = SwapFigures(shim, directory, 500)
        with open(os.path.join(directory, "tarnlow.ini"), "w", encoding="ascii",
                  newline="") as file:
            file.write(" 5 \r\n 99999.9 \r\n 0 \r\n 0 \r\n 0 \r\n")
        process = desk.start([program], cwd=directory, env=dict(desk.env, **figures.env))
        window = wait_for("the main window shows 500 Mb",
                          lambda: desk.window_by_name("^ 500 Mb$"), timeout=20)
        collapsed = desk.outer(window)[2:]
        factor = max(1.0, collapsed[0] / DESIGNED_WIDTH)
        records = record_width(desk, window, factor)

        # Collapsed: Tab, Enter and Space press nothing, since nothing hidden takes the focus.
        # F2 after them slides the panel out: once it has, the keys before it were handled.
        keys(desk, window, "Tab", "space", "Tab", "Return", "Tab", "Tab", "space", "Return", "F2")
        wait_for("F2 slides the panel out", lambda: desk.outer(window)[3] > collapsed[1])
        check(desk.window_by_name("^(Setup|About Tarnlow)$") is None,
              "with the panel collapsed, Tab, Space and Enter before it opened no dialog")
        check(record_width(desk, window, factor) == records,
              "and reset nothing: the record line is as it was")
        expanded = desk.outer(window)[2:]
        keys(desk, window, "F2")
        wait_for("F2 again slides it back", lambda: desk.outer(window)[2:] == collapsed)
        keys(desk, window, "F2")
        wait_for("and out again", lambda: desk.outer(window)[2:] == expanded)

        # Setup is modal: the main window behind it takes no click and no key.
        desk.click(window, round(SETUP_BUTTON[0] * factor), SETUP_BUTTON[1])
        setup = wait_for('"Setup" opens Setup', lambda: desk.window_by_name("^Setup$"))
        wait_for("Setup is transient for the main window",
                 lambda: f"{window:#x}" in desk.property(setup, "WM_TRANSIENT_FOR"), timeout=5)
        wait_for("and modal to it",
                 lambda: "_NET_WM_STATE_MODAL" in desk.property(setup, "_NET_WM_STATE"),
                 timeout=5)
        desk.click(window, round(RESET_BUTTON[0] * factor), RESET_BUTTON[1])
        desk.x("xdotool", "key", "space")
        desk.x("xdotool", "key", "Return")
        check(record_width(desk, window, factor) == records,
              'a click on the main window\'s "Reset" and keys there reset nothing under Setup')
        check(desk.window_by_name("^Setup$") == setup, "Setup stays open")

        # Setup's buttons from the keyboard: nothing is focused at first, Tab goes to "Ok",
        # Tab again to "Cancel", Enter presses it.
        keys(desk, setup, "Return")
        holds("a stray Enter in Setup presses nothing",
              lambda: desk.window_by_name("^Setup$") == setup, 0.5)
        keys(desk, setup, "Tab", "Tab", "Return")
        wait_for('Tab, Tab, Enter presses "Cancel"',
                 lambda: desk.window_by_name("^Setup$") is None)

        # Back in the main window the focus is where the click left it, on "Setup": Tab goes
        # on to "Reset", Enter presses it.
        keys(desk, window, "Tab", "Return")
        wait_for('Tab, Enter presses "Reset": the records start again from 500 Mb',
                 lambda: record_width(desk, window, factor) != records)
        check(process.poll() is None, "the program runs on")
        desk.x("wmctrl", "-i", "-c", hex(window))
        process.wait(10)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if missing_tools():
        print(f"SKIP: missing {', '.join(missing_tools())}")
        return SKIP
    def case():
        run(sys.argv[1], sys.argv[2])

    return outcome(case)


if __name__ == "__main__":
    sys.exit(main())
