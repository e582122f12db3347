#!/usr/bin/env python3
"""End-to-end test of the Linux desktop program with a screen reader's interface (AT-SPI):
a first run under Xvfb and openbox on a session bus of its own (run under dbus-run-session),
the accessibility bus started first, Qt's accessibility on.

    a11y_e2e.py PROGRAM [--shim LIB]

It checks the tree's roles and names (the windows a frame and dialogs, "About" for "?"),
that the buttons no one can see (each dialog's hidden Command2, the main window's Command4, the
panel's buttons while the panel is in) are not shown to a screen reader and the panel's come
back when F2 slides it out, and uses the screen reader's actions (Press, Toggle): OK on the
first-run message, Toggle on "Marquee Mode" and Press on "Ok" in Setup, Press on "About" and
"Okay"; then the close box: the saved tarnlow.ini holds the ticker option on. It prints what a
screen reader announces as the focus in each window.
Needs python3-pyatspi (the system's Python). Exit code 77: tools missing.
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from dbus_tray import gdbus  # noqa: E402
from desktop import Desktop, Failure, check, missing_tools, wait_for  # noqa: E402
from xtest import SwapFigures, outcome  # noqa: E402

SKIP = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

try:
    import pyatspi
except ImportError:
    pyatspi = None


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def nodes(root):
    """Every accessible below root, root included, depth first."""
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        try:
            stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
        except Exception:
            continue


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def seen_buttons(root):
    """The names of the push buttons a screen reader reports as shown: showing or visible."""
    seen = []
    for node in nodes(root):
        if node.getRoleName() == "push button":
            state = node.getState()
            if state.contains(pyatspi.STATE_SHOWING) or state.contains(pyatspi.STATE_VISIBLE):
                seen.append(node.name)
    return sorted(seen)


def window(app, role, name=None):
    """A shown top-level window of `app` with that role (and name)."""
    for index in range(app.childCount):
        try:
            child = app.getChildAtIndex(index)
            if child is not None and child.getRoleName() == role and showing(child) and (
                    name is None or child.name == name):
                return child
        except Exception:
            continue  # a window that closes while it is asked about is gone
    return None


def find(root, role, name):
    for node in nodes(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def act(node, action_name):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if action_name not in names:
        raise Failure(f"{node.getRoleName()} {node.name!r} has no {action_name!r} action: {names}")
    action.doAction(names.index(action_name))


def focused(root):
    """What holds the focus in a window, as a screen reader announces it on opening: a control,
    or the window itself when no control holds it."""
    for node in nodes(root):
        if node.getState().contains(pyatspi.STATE_FOCUSED) and node is not root:
            return f"{node.name!r} {node.getRoleName()}"
    return f"{root.name!r} {root.getRoleName()} (no control focused)"


def described(root):
    """The roles and names of what a window holds, for the log."""
    return [f"{n.getRoleName()}:{n.name!r}" for n in nodes(root) if n is not root and showing(n)]


def run(program, shim):
    with Desktop(with_tray=False, session_bus=True) as desk, \
            tempfile.TemporaryDirectory(prefix="tarnlow-a11y-") as directory:
        # The accessibility bus first, as a desktop session starts it, so that the program
        # finds it when it starts.
        desk.start([BUS_LAUNCHER, "--launch-immediately"])
        wait_for("the accessibility bus's launcher is on the session bus",
                 lambda: gdbus(desk.env, "--dest", "org.freedesktop.DBus", "--object-path",
                               "/org/freedesktop/DBus", "--method",
                               "org.freedesktop.DBus.NameHasOwner", "org.a11y.Bus") == "(true,)")
        env = dict(desk.env)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        if shim:
            env.update(SwapFigures(shim, directory, 1234.5).env)
        process = desk.start([program], cwd=directory, env=env)
        app = wait_for("the program is in the accessibility tree", lambda: application("tarnlow"),
                       timeout=20)

        box = wait_for("the first-run message box is there",
                       lambda: window(app, "alert") or window(app, "dialog", "Bummer..."))
        check(box.name == "Bummer...", f'its role is {box.getRoleName()} and its name "Bummer..."')
        ok = wait_for("its OK button", lambda: find(box, "push button", "OK"))
        act(ok, "Press")

        setup = wait_for('Setup is a dialog named "Setup"', lambda: window(app, "dialog", "Setup"))
        print(f"...  Setup holds {described(setup)}", flush=True)
        print(f"...  Setup's focus is announced as {focused(setup)}", flush=True)
        marquee = find(setup, "check box", "Marquee Mode")
        check(marquee is not None, '"Marquee Mode" is a check box by that name')
        check(find(setup, "check box", "Minimize to System Tray") is not None,
              '"Minimize to System Tray" is a check box by that name')
        check(seen_buttons(setup) == ["Cancel", "Ok"],
              f'Setup shows "Ok" and "Cancel", not its hidden Command2: {seen_buttons(setup)}')
        check(not marquee.getState().contains(pyatspi.STATE_CHECKED), "Marquee Mode is off")
        act(marquee, "Toggle")
        wait_for("Toggle turns it on",
                 lambda: marquee.getState().contains(pyatspi.STATE_CHECKED), timeout=15)
        act(find(setup, "push button", "Ok"), "Press")

        main = wait_for("the main window is a frame", lambda: window(app, "frame"), timeout=10)
        wait_for("its status lines are spoken as they stand",
                 lambda: any(n.getRoleName() == "label" and n.name.startswith("Minimum Size:")
                             for n in nodes(main)) and
                 any(n.getRoleName() == "label" and n.name.startswith("Record Min:")
                     for n in nodes(main)), timeout=15)
        print(f"...  the main window holds {described(main)}", flush=True)
        print(f"...  its focus is announced as {focused(main)}", flush=True)
        buttons = [n.name for n in nodes(main) if n.getRoleName() == "push button"]
        check("About" in buttons and "?" not in buttons,
              f'the "?" button is announced as "About": {buttons}')
        check(all(not name.startswith("Command") for name in buttons),
              "no button is announced by its internal name")
        check(find(main, "push button", "Setup") is not None and
              find(main, "push button", "Reset") is not None, '"Setup" and "Reset" are named')
        check(seen_buttons(main) == [],
              f"the panel in, no button shows (Command4 and the panel's lie under the top "
              f"panel): {seen_buttons(main)}")

        # The caption is a ticker now: the main window is found as the program's one window
        # on the window manager's list.
        listed = desk.x("xprop", "-root", "_NET_CLIENT_LIST").split("#")[-1]
        windows = [int(w, 16) for w in listed.replace(",", " ").split()]
        ours = [w for w in windows if '"tarnlow"' in desk.property(w, "WM_CLASS")]
        check(len(ours) == 1, "the main window is the program's one window left")
        panel_buttons = ["About", "Reset", "Setup"]
        desk.key(ours[0], "F2")
        wait_for(f"F2 slides the panel out and shows {panel_buttons}",
                 lambda: seen_buttons(main) == panel_buttons)
        print(f"...  the panel out, the main window holds {described(main)}", flush=True)
        act(find(main, "push button", "About"), "Press")
        about = wait_for('Press on "About" opens About, a dialog',
                         lambda: window(app, "dialog", "About Tarnlow"))
        print(f"...  About's focus is announced as {focused(about)}", flush=True)
        check(seen_buttons(about) == ["Okay"],
              f'About shows "Okay", not its hidden Command2: {seen_buttons(about)}')
        act(find(about, "push button", "Okay"), "Press")
        wait_for('Press on "Okay" closes it', lambda: window(app, "dialog", "About Tarnlow") is None)
        desk.key(ours[0], "F2")
        wait_for("F2 again slides the panel in and no button shows",
                 lambda: seen_buttons(main) == [])
        desk.x("wmctrl", "-i", "-c", hex(ours[0]))
        try:
            code = process.wait(10)
        except Exception:
            raise Failure("the close box did not end the program") from None
        check(code == 0, "the close box ends the program")
        with open(os.path.join(directory, "tarnlow.ini"), "rb") as file:
            lines = file.read().split(b"\r\n")
        check(lines[4].strip() == b"1", f"the saved ticker option is on: {lines[:5]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--shim")
    args = parser.parse_args()
    missing = missing_tools() + ([] if os.path.exists(BUS_LAUNCHER) else ["at-spi2-core"])
    if pyatspi is None:
        missing.append("python3-pyatspi")
    if missing:
        print(f"skipped: missing {' '.join(missing)}")
        return SKIP
    def case():
        run(os.path.abspath(args.program), args.shim)

    return outcome(case)


if __name__ == "__main__":
    sys.exit(main())
