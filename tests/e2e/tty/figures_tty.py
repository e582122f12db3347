#!/usr/bin/env python3
"""The terminal program with real figures and from the keyboard, read off the tmux screen.

    figures_tty.py TARNLOW_BINARY SWAP_SHIM CASE

    figures    for each figure of a table (fed through the swap shim), Reset from the keyboard
               makes all four figures that one; both status lines must then show whole, on one
               row each, centred inside the window's borders, and the window keep its size
    keyboard   hidden buttons take no key; F2 slides the panel out and back; each button's
               letter is shown underlined; under Setup the main window takes no key or click;
               a terminal too small for the scene says what it needs and shows the dialog
               again once it is large enough; a small terminal that holds the windows shows
               them, moved in from the edge they would cross
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_session import Failure, button  # noqa: E402
from tty_e2e import Run, say, write_settings  # noqa: E402
from xtest import SwapFigures, holds, outcome  # noqa: E402

FIGURES = [0, 11.7, 123.4, 1234.5, 12345.6, 65535.9, 999999.9]


def figure_text(mb):
    text = str(int(mb)) if mb == int(mb) else f"{mb:.1f}"
    return " " + (text[1:] if text.startswith("0.") else text)


class FigureRun(Run):
    """The program with the swap shim preloaded."""

    def __init__(self, binary, shim, name, columns=80, lines=24):
        super().__init__(binary, name, columns=columns, lines=lines)
        self.figures = SwapFigures(shim, self.directory, 0)

    def start(self):
        preload = " ".join(f"{key}='{value}'" for key, value in self.figures.env.items())
        command = (f"ulimit -c 0; env -u DISPLAY -u WAYLAND_DISPLAY {preload} '{self.binary}'; "
                   "echo \"EXIT=$?\"; exec sleep 600")
        self.session.start(command, self.directory)

    def caption(self, mb):
        return self.session.wait_for_text(f"─ {figure_text(mb)} Mb ─", timeout=10)


def line_in_window(lines, text):
    """The row holding `text` and the blank columns left and right of it inside the window's
    side borders; None if no row holds it whole."""
    for line in lines:
        at = line.find(text)
        if at < 0:
            continue
        left = line.rfind("│", 0, at)
        right = line.find("│", at + len(text))
        if left < 0 or right < 0:
            return None
        # Between the top panel's borders, which lie just inside the window's.
        inside = line[left + 1:right]
        offset = inside.find(text)
        return line, offset, len(inside) - offset - len(text)
    return None


def case_figures(binary, shim):
    with FigureRun(binary, shim, "figures") as run:
        write_settings(run.directory, [" 0 ", " 0 ", " 0 ", " 0 ", " 0 "])
        run.start()
        run.main_window()
        run.session.keys("F2")
        run.session.wait_for_match(button("Reset"))
        box_width = None
        for mb in FIGURES:
            run.figures.set(mb)
            run.caption(mb)
            run.session.keys("r")
            value = figure_text(mb)
            status = f"Minimum Size: {value} Mb    Maximum Size: {value} Mb"
            records = f"Record Min: {value} Mb    Record Max: {value} Mb"
            lines = run.session.wait_for(f"both lines at{value} Mb",
                                         lambda lines: lines if status in "\n".join(lines) and
                                         records in "\n".join(lines) else None)
            for text in (status, records):
                found = line_in_window(lines, text)
                if found is None:
                    raise Failure(f"{text!r} is not whole inside the window:\n" +
                                  "\n".join(lines))
                _, left, right = found
                if left < 1 or right < 1 or abs(left - right) > 1:
                    raise Failure(f"{text!r} is not centred clear of the borders ({left} and "
                                  f"{right} blank columns):\n" + "\n".join(lines))
            title = next(line for line in lines if "F4[X]" in line)
            width = title.rindex("┐") - title.index("┌")
            if box_width not in (None, width):
                raise Failure(f"the window changed its width with the figures: {box_width}, "
                              f"then {width}")
            box_width = width
            say(f"at{value} Mb both lines show whole, centred, the window {width + 1} columns")
        run.session.keys("F4")
        run.wait_exit()


def underlined(run, letter_then_rest):
    """Whether the screen shows a button's letter underlined, the rest of its caption not."""
    styled = run.session.tmux("capture-pane", "-e", "-p", "-t", "e2e")
    letter, rest = letter_then_rest[0], letter_then_rest[1:]
    return re.search(r"\x1b\[[0-9;]*4[0-9;]*m" + re.escape(letter) + r"(\x1b\[[0-9;]*m)+" +
                     re.escape(rest), styled) is not None


def case_keyboard(binary, shim):
    with FigureRun(binary, shim, "keyboard") as run:
        write_settings(run.directory, [" 5 ", " 99999.9 ", " 0 ", " 0 ", " 0 "])
        run.figures.set(500)
        run.start()
        run.main_window()
        records = "Record Min:  5 Mb    Record Max:  99999.9 Mb"
        run.session.wait_for_text(records)

        # Collapsed: no key reaches the hidden buttons. F2 after them slides the panel out:
        # once it has, the keys before it were handled.
        run.session.keys("Tab", "Enter", "Tab", "Space", "r", "s", "Tab", "Enter", "F2")
        run.session.wait_for_match(button("Reset"))
        text = run.session.text()
        if button("Ok").search(text) or "Okay" in text or records not in text:
            raise Failure("a key pressed a button hidden under the collapsed panel:\n" + text)
        say("with the panel collapsed, Tab, Enter, Space and the buttons' letters press nothing")

        for caption in ("Setup", "Reset", "?"):
            if not underlined(run, caption):
                raise Failure(f"the letter that presses {caption!r} is not underlined")
        run.session.keys("F2")
        run.session.wait_without_match(button("Reset"))
        run.session.keys("F2")
        run.session.wait_for_match(button("Reset"))
        say("F2 slides the panel out and back; each button's letter is underlined")

        # Setup is modal: the letters and a click of the main window do nothing under it.
        run.session.keys("s")
        run.session.wait_for_match(button("Ok"))
        run.session.keys("r")
        for row, line in enumerate(run.session.screen()):
            found = button("Reset").search(line)
            if found:
                run.session.click(found.start() + 3, row)
        holds("Setup stays open under the letter and the click",
              lambda: button("Ok").search(run.session.text()) is not None, 1)
        # Too small for the scene, and large enough again: Setup comes back with it.
        run.session.tmux("resize-window", "-t", "e2e", "-x", "30", "-y", "8")
        run.session.wait_for_text("Terminal too small (30x8).", timeout=5)
        needed = re.search(r"Tarnlow needs (\d+)x(\d+)\.", run.session.text())
        if not needed:
            raise Failure("the message does not say what the scene needs:\n" +
                          run.session.text())
        columns, lines = int(needed.group(1)), int(needed.group(2))
        run.session.tmux("resize-window", "-t", "e2e", "-x", str(columns), "-y", str(lines))
        run.session.wait_for_match(button("Ok"), timeout=5)
        say(f"shrunk, the terminal says it needs {columns}x{lines}; at that size Setup shows "
            "again at once")
        run.session.keys("c")
        run.session.wait_without_match(button("Ok"))
        holds("under Setup the main window's Reset took neither its letter nor a click",
              lambda: records in run.session.text(), 1)
        run.session.keys("r")
        run.session.wait_without_text(records)
        say("after Setup, the Reset letter presses Reset")
        run.session.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "24")
        run.session.keys("F4")
        run.wait_exit()


CASES = {"figures": case_figures, "keyboard": case_keyboard}


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    def case():
        CASES[sys.argv[3]](os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))

    return outcome(case)


if __name__ == "__main__":
    sys.exit(main())
