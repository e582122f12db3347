#!/usr/bin/env python3
"""End-to-end tests of the Linux desktop program on Wayland.

    wayland_e2e.py sway PROGRAM [--shim LIB] [--screenshot PATH]
        sway (headless, no Xwayland) with waybar's tray: the window shows natively and samples;
        a start in the tray puts the item in waybar's tray with the program's own menu; waybar's
        left click and the menu's Restore bring the window back; Close saves state 1
    wayland_e2e.py swaybar PROGRAM [--shim LIB]
        sway with its own bar's tray, which asks the item for its menu (ContextMenu): the menu
        opens as a small floating window, not tiled over the workspace
    wayland_e2e.py no-platform PROGRAM
        WAYLAND_DISPLAY names a display that does not answer and there is no X display: the
        program says so and runs in the terminal (tmux) instead of aborting

Exit code 77: tools missing. As root, the sway case runs itself as `nobody` (sway refuses root).
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "tty"))
import wayland  # noqa: E402
from desktop import Failure, check, wait_for  # noqa: E402
from dbus_tray import gdbus  # noqa: E402
from xtest import SwapFigures, holds, outcome  # noqa: E402

SKIP = 77
IN_TRAY = b" 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n"
SHOWN_TRAY_ON = b" 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n"


def watcher_items(sway):
    out = gdbus(sway.env, "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get",
                "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems") or ""
    return [part for part in out.split("'")[1::2] if "/" in part]


class Item:
    """The program's StatusNotifierItem, reached as waybar reaches it."""

    def __init__(self, sway, address):
        self.sway = sway
        self.service, _, path = address.partition("/")
        self.path = "/" + path

    def property(self, name):
        return gdbus(self.sway.env, "--dest", self.service, "--object-path", self.path,
                     "--method", "org.freedesktop.DBus.Properties.Get",
                     "org.kde.StatusNotifierItem", name) or ""

    def menu_path(self):
        out = self.property("Menu")
        return out.split("'")[1] if "objectpath" in out else None

    def menu(self):
        out = gdbus(self.sway.env, "--dest", self.service, "--object-path", self.menu_path(),
                    "--method", "com.canonical.dbusmenu.GetLayout", "0", "--", "-1", "[]") or ""
        labels = []
        for chunk in out.split("<(")[1:]:
            ident = int(chunk.split(",", 1)[0])
            if "'separator'" in chunk.split("@av", 1)[0]:
                labels.append(("-", ident))
            elif "'label': <'" in chunk:
                labels.append((chunk.split("'label': <'", 1)[1].split("'", 1)[0], ident))
        return labels

    def click(self, label):
        ident = dict(self.menu())[label]
        return gdbus(self.sway.env, "--dest", self.service, "--object-path", self.menu_path(),
                     "--method", "com.canonical.dbusmenu.Event", str(ident), "clicked", "<0>",
                     "0") is not None

    def activate(self):
        return gdbus(self.sway.env, "--dest", self.service, "--object-path", self.path,
                     "--method", "org.kde.StatusNotifierItem.Activate", "0", "0") is not None


def ours(sway, caption):
    for title, app_id, rect, visible in sway.windows():
        if app_id == "tarnlow" and title == caption:
            return rect
    return None


def wait_exit(process, what, timeout=10):
    try:
        code = process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"timed out: {what}") from None
    check(code == 0, f"{what} (exit code {code})")


def state_saved(directory):
    with open(os.path.join(directory, "tarnlow.ini"), "rb") as file:
        return file.read().split(b"\r\n")[2].strip().decode()


def sway_case(program, shim, screenshot):
    with wayland.Sway() as sway, tempfile.TemporaryDirectory(prefix="tarnlow-wl-") as directory:
        figures = SwapFigures(shim, directory, 1234.5) if shim else None
        caption = " 1234.5 Mb" if figures else None
        env = dict(sway.env)
        if figures:
            env.update(figures.env)
        with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
            file.write(SHOWN_TRAY_ON)
        process = sway.start([program], cwd=directory, env=env)

        def shown():
            for title, app_id, rect, visible in sway.windows():
                if app_id == "tarnlow" and visible and (
                        title == caption if caption else title.endswith(" Mb")):
                    return title, rect
            return None
        title, rect = wait_for("the window shows natively on sway, its caption the figure", shown,
                               timeout=20)
        print(f"...  {title!r} at {rect}", flush=True)
        if figures:
            figures.set(2345.6)
            wait_for("and it samples: the caption follows the figure",
                     lambda: ours(sway, " 2345.6 Mb"), timeout=5)
            figures.set(1234.5)
            caption = " 1234.5 Mb"
            wait_for("back to the first figure", lambda: ours(sway, caption), timeout=5)
        if screenshot:
            crop = (rect["x"] - 2, rect["y"] - 30, rect["width"] + 4, rect["height"] + 32)
            sway.steady(crop)
            check(sway.screenshot(screenshot, crop),
                  f"screenshot saved to {screenshot}")
        check(not watcher_items(sway), "shown, the program has no item in waybar's tray")
        sway.run("swaymsg", "[app_id=tarnlow] kill")
        wait_exit(process, "sway's close (swaymsg kill) ends the program")
        check(state_saved(directory) == "0", "state 0 saved")

        # Saved in the tray (as after Close from the tray menu on X11).
        with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
            file.write(IN_TRAY)
        process = sway.start([program], cwd=directory, env=env)
        address = wait_for("a start in the tray puts the item in waybar's tray",
                           lambda: (watcher_items(sway) or [None])[0], timeout=20)
        item = Item(sway, address)
        holds("and no window is shown meanwhile",
              lambda: not any(app_id == "tarnlow" for _, app_id, _, _ in sway.windows()), 1.5)
        labels = [label for label, _ in item.menu()]
        check(labels == ["_About", "-", "_Restore", "_Close"],
              f"waybar's right-click menu is the program's own, drawn by waybar: {labels}")
        check(item.activate(), "waybar's left click is passed on")
        wait_for("and brings the window back", lambda: ours(sway, caption) if caption
                 else any(a == "tarnlow" for _, a, _, _ in sway.windows()))
        wait_for("and takes the item away", lambda: not watcher_items(sway))
        sway.run("swaymsg", "[app_id=tarnlow] kill")
        wait_exit(process, "closed again")

        with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
            file.write(IN_TRAY)
        process = sway.start([program], cwd=directory, env=env)
        address = wait_for("in the tray again", lambda: (watcher_items(sway) or [None])[0],
                           timeout=20)
        item = Item(sway, address)
        check(item.click("_Restore"), '"Restore" chosen in waybar\'s menu')
        wait_for("brings the window back",
                 lambda: any(a == "tarnlow" for _, a, _, _ in sway.windows()))
        process.send_signal(signal.SIGTERM)
        wait_exit(process, "SIGTERM ends it")
        with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
            file.write(IN_TRAY)
        process = sway.start([program], cwd=directory, env=env)
        address = wait_for("in the tray once more", lambda: (watcher_items(sway) or [None])[0],
                           timeout=20)
        check(Item(sway, address).click("_Close"), '"Close" chosen in waybar\'s menu')
        wait_exit(process, "ends the program")
        check(state_saved(directory) == "1", "and saves state 1: the next start is in the tray")


def swaybar_case(program, shim):
    """swaybar draws no menu: a right click on the item calls its ContextMenu. The program's
    menu then opens as a small floating window, never tiled over the workspace."""
    with wayland.Sway(bar="swaybar") as sway, \
            tempfile.TemporaryDirectory(prefix="tarnlow-wl-") as directory:
        env = dict(sway.env)
        if shim:
            env.update(SwapFigures(shim, directory, 1234.5).env)
        with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
            file.write(IN_TRAY)
        process = sway.start([program], cwd=directory, env=env)
        item = Item(sway, wait_for("a start in the tray puts the item in swaybar's tray",
                                   lambda: (watcher_items(sway) or [None])[0], timeout=20))
        check(gdbus(sway.env, "--dest", item.service, "--object-path", item.path, "--method",
                    "org.kde.StatusNotifierItem.ContextMenu", "1000", "12") is not None,
              "swaybar's right click (ContextMenu at the pointer) is taken")
        menu = wait_for("the program's menu opens as a floating window",
                        lambda: next((rect for _, app_id, rect, _ in sway.windows(floating=True)
                                      if app_id == "tarnlow"), None), timeout=10)
        print(f"...  the menu at {menu}", flush=True)
        check(menu["width"] < 300 and menu["height"] < 200,
              "its own size, not stretched over the workspace")
        check(not any(app_id == "tarnlow" for _, app_id, _, _ in sway.windows(floating=False)),
              "and nothing of the program is tiled")
        process.send_signal(signal.SIGTERM)
        wait_exit(process, "SIGTERM ends it with the menu open")
        check(state_saved(directory) == "1", "state 1 saved")


def no_platform(program):
    from tmux_session import TmuxSession
    # The program saves its settings as the closing terminal ends it, which may still be under
    # way while the directory is removed: what it writes then is not this test's business.
    with tempfile.TemporaryDirectory(prefix="tarnlow-wl-", ignore_cleanup_errors=True) as directory:
        runtime = os.path.join(directory, "runtime")
        os.mkdir(runtime, 0o700)
        errors = os.path.join(directory, "stderr")
        tmux = TmuxSession("no-platform", columns=100, lines=30)
        try:
            tmux.start(f"env -u DISPLAY WAYLAND_DISPLAY=wayland-gone XDG_RUNTIME_DIR={runtime} "
                       f"{program} 2>{errors}; echo exit $? >>{errors}; sleep 30", directory)
            tmux.wait_for("the terminal program's first-run message box",
                          lambda lines: any("Bummer..." in line for line in lines))
            with open(errors, encoding="utf-8") as file:
                said = file.read()
            check("no desktop display can be used" in said and "wayland-gone" in said and
                  "running in the terminal instead" in said,
                  f"it said why on stderr: {said.strip()!r}")
            check("exit" not in said, "and runs on rather than aborting")
        finally:
            tmux.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("test", choices=["sway", "swaybar", "no-platform"])
    parser.add_argument("program")
    parser.add_argument("--shim")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if args.test in ("sway", "swaybar"):
        missing = wayland.missing_tools()
        if missing:
            print(f"skipped: missing {' '.join(missing)}")
            return SKIP
        # The system's Python: one installed under root's home is out of the user's reach.
        python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
        argv = [python, os.path.abspath(__file__), args.test, program]
        if args.shim:
            argv += ["--shim", os.path.abspath(args.shim)]
        if args.screenshot:
            # Written by the unprivileged run into a directory of its own, then copied.
            shot_dir = tempfile.mkdtemp(prefix="tarnlow-wl-shot-")
            os.chmod(shot_dir, 0o777)
            argv += ["--screenshot", os.path.join(shot_dir, "wayland.png")]
        code = wayland.in_own_session(argv)
        if code is not None:
            if args.screenshot and code == 0:
                os.makedirs(os.path.dirname(os.path.abspath(args.screenshot)), exist_ok=True)
                os.replace(os.path.join(shot_dir, "wayland.png"), args.screenshot)
            return code
    def case():
        if args.test == "sway":
            sway_case(program, args.shim, args.screenshot)
        elif args.test == "swaybar":
            swaybar_case(program, args.shim)
        else:
            no_platform(program)

    return outcome(case)


if __name__ == "__main__":
    sys.exit(main())
