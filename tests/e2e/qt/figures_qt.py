#!/usr/bin/env python3
"""The Linux desktop program with real figures: for each figure of a table, at 96 dpi and at
Qt's scale factor 2, the two status lines are read back from the screen as a user sees them.

    figures_qt.py PROGRAM SWAP_SHIM [--screenshot PATH]

The swap shim (tests/e2e/swap_shim) makes the program see each figure. The records are reset
from the keyboard after each one (F2 slides the panel out, Tab Tab reaches "Reset", Enter or
Space presses it), so both lines carry the figure four times. Each line must be one line of
text (nothing wrapped below it), centred in its label, with clear space at both ends (a text
wider than its label would run into both edges), and growing with the figure; the window keeps
one size however wide the figures get. With --screenshot the window with the panel out and
1234.5 Mb is saved there. Exit code 77: desktop tools missing.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop import Desktop, Failure, check, missing_tools, wait_for  # noqa: E402
from xtest import SwapFigures, outcome  # noqa: E402

SKIP = 77
FIGURES = [0, 11.7, 123.4, 1234.5, 12345.6, 65535.9, 999999.9]
SCREENSHOT_FIGURE = 1234.5
DESIGNED_WIDTH = 266       # the main window's outer width as designed (3990 twips)
# The status lines' labels in Frame2, in twips: left, top, width, height.
LABELS = {"Label1": (120, 240, 3645, 255), "Label2": (120, 480, 3615, 255)}
TWIPS_PER_PIXEL = 15       # the test's X server runs at 96 dpi


def figure_text(mb):
    """A figure as the program writes it: a sign slot, no leading zero, no ".0"."""
    text = str(int(mb)) if mb == int(mb) else f"{mb:.1f}"
    return " " + (text[1:] if text.startswith("0.") else text)


def settings(records):
    line = figure_text(records) + " "
    return "\r\n".join([line, line, " 0 ", " 0 ", " 0 "]) + "\r\n"


def screen_pixels(desk, bounds):
    """The screen inside bounds (x, y, width, height) as rows of grey levels 0 ... 255."""
    x, y, width, height = bounds
    data = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                           "+repage", "-colorspace", "gray", "-depth", "8", "gray:-"],
                          env=desk.env, capture_output=True, check=True, timeout=10).stdout
    if len(data) != width * height:
        raise Failure(f"a {width}x{height} screenshot could not be read back")
    return [data[row * width:(row + 1) * width] for row in range(height)]


def ink_box(rows, threshold=110):
    """The rows and columns holding text (pixels darker than threshold): first and last row,
    first and last column; None if there is no text."""
    hits = [(r, c) for r, row in enumerate(rows) for c, value in enumerate(row)
            if value < threshold]
    if not hits:
        return None
    return (min(r for r, _ in hits), max(r for r, _ in hits), min(c for _, c in hits),
            max(c for _, c in hits))


def read_lines(desk, window, scale, factor):
    """Each status line's text extent inside its label, in device pixels."""
    client = desk.client(window)
    found = {}
    for name, (left, top, width, height) in LABELS.items():
        # Label1's last twips lie under Label2: read each label's own rows only, up to the
        # next label's top.
        height = min(height, 240)
        x0 = round(left * factor / TWIPS_PER_PIXEL * scale)
        x1 = round((left + width) * factor / TWIPS_PER_PIXEL * scale)
        y0 = round(top / TWIPS_PER_PIXEL * scale)
        y1 = round((top + height) / TWIPS_PER_PIXEL * scale)
        rows = screen_pixels(desk, (client["x"] + x0, client["y"] + y0, x1 - x0, y1 - y0))
        found[name] = (x1 - x0, y1 - y0, ink_box(rows))
    return found


def settled_lines(desk, window, scale, factor):
    """The lines once the next sampling ticks (twice a second) have shown what Reset did: two
    readings half a second apart that agree."""
    last = None
    for _ in range(20):
        time.sleep(0.6)
        lines = read_lines(desk, window, scale, factor)
        if lines == last:
            return lines
        last = lines
    raise Failure("the status lines never settled")


def check_lines(found, mb, scale):
    widths = {}
    for name, (width, height, box) in found.items():
        check(box is not None, f"{name} shows text at {mb} Mb")
        top, bottom, left, right = box
        margin_left, margin_right = left, width - 1 - right
        print(f"...  {name}: text {right - left + 1} px in a {width} px label, margins "
              f"{margin_left} and {margin_right}, rows {top} to {bottom} of {height}", flush=True)
        check(margin_left >= scale and margin_right >= scale,
              f"{name} at{figure_text(mb)} Mb, scale {scale}: the whole line fits its label, "
              f"clear of both ends")
        check(abs(margin_left - margin_right) <= 2 * scale,
              f"{name} at{figure_text(mb)} Mb, scale {scale}: the line is centred")
        check(bottom - top + 1 <= 12 * scale,
              f"{name} at{figure_text(mb)} Mb, scale {scale}: one line of text, nothing wrapped")
        widths[name] = right - left + 1
    return widths


def run_scale(program, shim, scale, screenshot):
    env_scale = {"QT_SCALE_FACTOR": str(scale)} if scale != 1 else {}
    with Desktop(with_tray=False) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-figures-") as directory:
        figures = SwapFigures(shim, directory, FIGURES[0])
        with open(os.path.join(directory, "tarnlow.ini"), "w", encoding="ascii",
                  newline="") as file:
            file.write(settings(FIGURES[0]))
        env = dict(desk.env, **figures.env, **env_scale)
        process = desk.start([program], cwd=directory, env=env)
        caption = f"^{figure_text(FIGURES[0])} Mb$"
        window = wait_for(f"the main window shows{figure_text(FIGURES[0])} Mb",
                          lambda: desk.window_by_name(caption), timeout=20)
        size = desk.outer(window)[2:]
        factor = max(1.0, size[0] / scale / DESIGNED_WIDTH)
        print(f"...  scale {scale}: outer {size[0]}x{size[1]} px, laid out {factor:.3f} times "
              "wider than designed", flush=True)

        # The panel out from the keyboard, and the focus on "Reset".
        desk.key(window, "F2")
        wait_for("F2 slides the panel out", lambda: desk.outer(window)[3] > size[1])
        size = desk.outer(window)[2:]
        desk.key(window, "Tab")
        desk.key(window, "Tab")

        previous = None
        for number, mb in enumerate(FIGURES):
            figures.set(mb)
            wait_for(f"the caption shows{figure_text(mb)} Mb",
                     lambda: desk.window_by_name(f"^{figure_text(mb)} Mb$"), timeout=10)
            # Reset makes the records and the run's figures all this one; Enter and Space take
            # turns at pressing it.
            desk.key(window, "Return" if number % 2 else "space")
            lines = settled_lines(desk, window, scale, factor)
            widths = check_lines(lines, mb, scale)
            if previous is not None:
                check(all(widths[name] >= previous[name] - scale for name in widths),
                      f"the lines grow with the figure: {previous} then {widths}")
            previous = widths
            check(desk.outer(window)[2:] == size,
                  f"the window keeps its size at{figure_text(mb)} Mb: {desk.outer(window)[2:]}")
            if screenshot and scale == 1 and mb == SCREENSHOT_FIGURE:
                check(desk.screenshot(screenshot, desk.outer(window)),
                      f"screenshot at{figure_text(mb)} Mb saved to {screenshot}")
        check(process.poll() is None, "the program runs on")
        desk.x("wmctrl", "-i", "-c", hex(window))
        process.wait(10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("shim")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    missing = missing_tools()
    if missing:
        print(f"SKIP: missing {', '.join(missing)}")
        return SKIP
    def case():
        for scale in (1, 2):
            run_scale(args.program, args.shim, scale, args.screenshot)

    return outcome(case)


if __name__ == "__main__":
    sys.exit(main())
