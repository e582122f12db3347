#!/usr/bin/env python3
"""Where the Linux desktop program's windows go and how big they are, on desktops unlike the one
it was laid out for.

    layout_qt.py monitors PROGRAM SHIM      two RandR monitors, the right one primary: the main
                                            window's designed place counts from its corner,
                                            About is centred on it
    layout_qt.py small-screen PROGRAM SHIM  an 800x600 screen at Qt's scale 2: the main window is
                                            moved until it fits whole
    layout_qt.py fonts PROGRAM SHIM         a private fontconfig with DejaVu only, with
                                            Liberation only, and the machine's own: About's list
                                            shows every row whole, with no horizontal scroll bar
    layout_qt.py scales PROGRAM SHIM        QT_SCALE_FACTOR 1.5 and 2 and Xft.dpi 144: the main
                                            window's client area is the one at scale 1, scaled

Exit code 77: desktop tools missing.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop import Desktop, check, missing_tools, wait_for  # noqa: E402
from xtest import SwapFigures, outcome  # noqa: E402

SKIP = 77
DESIGNED = (266, 88)       # the main window's outer size as designed, at 96 dpi
MAIN_PLACE = (91, 146)     # its designed left and top (1365, 2190 twips)
ABOUT_BUTTON = (244, 80)   # "?", in designed client pixels once the panel is out
# About's List1 in its client area, in designed pixels: left, top, width, height.
LIST = (8, 112, 273, 95)
SHOWN = b" 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
FONT_DIRS = {"DejaVu only": "/usr/share/fonts/truetype/dejavu",
             "Liberation only": "/usr/share/fonts/truetype/liberation"}


def start(desk, program, shim, directory, env=None):
    figures = SwapFigures(shim, directory, 12.5)
    with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
        file.write(SHOWN)
    process = desk.start([program], cwd=directory, env=dict(desk.env, **figures.env, **(env or {})))
    window = wait_for("the main window shows 12.5 Mb", lambda: desk.window_by_name("^ 12.5 Mb$"),
                      timeout=20)
    wait_for("and is framed", lambda: desk.frame_extents(window) != (0, 0, 0, 0))
    return process, window


def close(process):
    """Ends the program as the session's end does (a modal About may be open)."""
    process.terminate()
    process.wait(10)


def open_about(desk, window, scale=1):
    """About, from "?" with the panel out."""
    # The height before the key: the slide may be over before the key's call returns.
    collapsed = desk.outer(window)[3]
    desk.key(window, "F2")
    wait_for("F2 slides the panel out", lambda: desk.outer(window)[3] > collapsed)
    factor = desk.client(window)["width"] / scale / (DESIGNED[0] - 2)
    desk.click(window, round(ABOUT_BUTTON[0] * factor * scale), ABOUT_BUTTON[1] * scale)
    return wait_for('"?" opens About', lambda: desk.window_by_name("^About Tarnlow$"))


def monitors(program, shim):
    with Desktop(with_tray=False, xvfb=("-screen", "0", "2048x768x24")) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-layout-") as directory:
        desk.x("xrandr", "--setmonitor", "L", "1024/270x768/203+0+0", "screen")
        desk.x("xrandr", "--setmonitor", "*R", "1024/270x768/203+1024+0", "none")
        print(desk.x("xrandr", "--listmonitors").strip(), flush=True)
        process, window = start(desk, program, shim, directory)
        x, y, width, height = desk.outer(window)
        check((x, y) == (1024 + MAIN_PLACE[0], MAIN_PLACE[1]),
              f"the main window's designed place counts from the primary monitor's corner: "
              f"{x},{y}")
        about = open_about(desk, window)
        x, y, width, height = wait_for("About is placed", lambda: desk.outer(about))
        check(abs(x + width / 2 - (1024 + 512)) <= 3,
              f"About is centred on the primary (right) monitor: outer {x},{y} {width}x{height}")
        close(process)


def small_screen(program, shim):
    with Desktop(with_tray=False, xvfb=("-screen", "0", "800x600x24")) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-layout-") as directory:
        process, window = start(desk, program, shim, directory, {"QT_SCALE_FACTOR": "2"})
        x, y, width, height = desk.outer(window)
        print(f"...  outer {x},{y} {width}x{height}", flush=True)
        check(x >= 0 and y >= 0 and x + width <= 800 and y + height <= 600,
              "at scale 2 on an 800x600 screen the main window lies wholly on the screen, its "
              "close box in reach")
        close(process)


def list_has_scroll_bar(desk, about):
    """Whether About's list shows a horizontal scroll bar: the strip along the list's bottom
    edge, left of the vertical scroll bar, is the list's white ground (with a row's text in it)
    or the scroll bar's grey."""
    client = desk.client(about)
    factor = client["width"] / (290 - 2)
    left, top, width, height = LIST
    x0, x1 = client["x"] + round((left + 4) * factor), client["x"] + round((left + 180) * factor)
    y0 = client["y"] + top + height - 9
    data = subprocess.run(["import", "-window", "root", "-crop", f"{x1 - x0}x5+{x0}+{y0}",
                           "+repage", "-colorspace", "gray", "-depth", "8", "gray:-"],
                          env=desk.env, capture_output=True, check=True, timeout=10).stdout
    white = sum(1 for value in data if value >= 250) / max(1, len(data))
    print(f"...  {white:.0%} of the strip along the list's bottom is white", flush=True)
    return white < 0.5


def fonts(program, shim):
    cases = [(name, path) for name, path in FONT_DIRS.items() if os.path.isdir(path)]
    cases.append(("the machine's own fonts", None))
    for name, path in cases:
        with Desktop(with_tray=False) as desk, \
                tempfile.TemporaryDirectory(prefix="tarnlow-layout-") as directory:
            env = {}
            if path:
                config = os.path.join(directory, "fonts.conf")
                with open(config, "w", encoding="utf-8") as file:
                    file.write(f'<?xml version="1.0"?>\n<fontconfig><dir>{path}</dir>'
                               f'<cachedir>{directory}/cache</cachedir></fontconfig>\n')
                env["FONTCONFIG_FILE"] = config
            process, window = start(desk, program, shim, directory, env)
            about = open_about(desk, window)
            wait_for("About is framed", lambda: desk.frame_extents(about) != (0, 0, 0, 0))
            wait_for(f"with {name}, About's list shows its rows whole: no horizontal scroll bar",
                     lambda: not list_has_scroll_bar(desk, about), timeout=5)
            close(process)


def client_at(program, shim, env, resources=None):
    with Desktop(with_tray=False) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-layout-") as directory:
        if resources:
            desk.x("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                   resources)
        process, window = start(desk, program, shim, directory, env)
        client = wait_for("the window is placed in its frame", lambda: desk.client(window))
        size = (client["width"], client["height"])
        close(process)
        return size


def scales(program, shim):
    plain = client_at(program, shim, {})
    print(f"...  at scale 1 the client area is {plain[0]}x{plain[1]} px", flush=True)
    for what, scale, env, resources in [
            ("QT_SCALE_FACTOR 1.5", 1.5, {"QT_SCALE_FACTOR": "1.5"}, None),
            ("QT_SCALE_FACTOR 2", 2, {"QT_SCALE_FACTOR": "2"}, None),
            ("Xft.dpi 144", 1.5, {}, "Xft.dpi:\t144\n")]:
        width, height = client_at(program, shim, env, resources)
        expected = (plain[0] * scale, plain[1] * scale)
        check(abs(width - expected[0]) <= 0.02 * expected[0] and abs(height - expected[1]) <= 1,
              f"at {what} the client area {width}x{height} is the one at scale 1, scaled "
              f"({expected[0]:g}x{expected[1]:g}): no empty band under the frames")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("test", choices=["monitors", "small-screen", "fonts", "scales"])
    parser.add_argument("program")
    parser.add_argument("shim")
    args = parser.parse_args()
    missing = missing_tools()
    if args.test == "monitors" and shutil.which("xrandr") is None:
        missing.append("xrandr")
    if missing:
        print(f"skipped: missing {' '.join(missing)}")
        return SKIP
    program, shim = os.path.abspath(args.program), os.path.abspath(args.shim)
    cases = {"monitors": monitors, "small-screen": small_screen, "fonts": fonts,
             "scales": scales}
    return outcome(lambda: cases[args.test](program, shim))


if __name__ == "__main__":
    sys.exit(main())
