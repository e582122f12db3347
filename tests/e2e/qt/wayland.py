"""A throwaway Wayland desktop for end-to-end tests: sway on its headless backend (pixman
renderer, no Xwayland, a private runtime directory) with waybar's tray, grim for screenshots and
swaymsg to look at the windows. Everything ends with the object, by process.

sway refuses to run as root, so a test running as root runs its Wayland part as the user
`nobody` (see in_own_session); then the programs it starts run as that user too."""

import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

from desktop import Failure, wait_for

TOOLS = ["sway", "waybar", "grim", "swaymsg", "gdbus", "dbus-run-session", "setpriv"]
USER = "nobody"

SWAY_CONFIG = """xwayland disable
output HEADLESS-1 resolution 1024x768 position 0 0
default_border normal
bar {
    swaybar_command waybar
}
"""
# sway's own bar with its tray, which draws no menu and asks the item for one (ContextMenu).
SWAYBAR_CONFIG = """xwayland disable
output HEADLESS-1 resolution 1024x768 position 0 0
default_border normal
bar {
    position top
    tray_output *
}
"""
# A bar along the top holding only the tray (a StatusNotifierItem host and watcher).
WAYBAR_CONFIG = """{ "layer": "top", "position": "top", "height": 26, "modules-left": [],
  "modules-center": [], "modules-right": ["tray"], "tray": { "icon-size": 22, "spacing": 4 } }
"""


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


INNER = "TARNLOW_SWAY_TEST_INNER"


def in_own_session(argv):
    """Runs `argv` again on a session bus of its own, as `nobody` when running as root, and
    returns its exit code; returns None in that run itself, which goes on with the test."""
    if os.environ.get(INNER):
        return None
    env = {k: v for k, v in os.environ.items()
           if k not in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "DISPLAY",
                        "WAYLAND_DISPLAY", "SWAYSOCK")}
    env[INNER] = "1"
    command = ["dbus-run-session", "--", *argv]
    if os.geteuid() == 0:
        user = pwd.getpwnam(USER)
        env["HOME"] = tempfile.gettempdir()
        command = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                   "--clear-groups", *command]
    return subprocess.run(command, env=env).returncode


class Sway:
    """sway with waybar's tray, or with its own bar's (`bar="swaybar"`)."""

    def __init__(self, bar="waybar"):
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise Failure("no session bus: run the test under dbus-run-session")
        self.processes = []
        self.home = tempfile.mkdtemp(prefix="tarnlow-sway-")
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        config = os.path.join(self.home, "config")
        os.makedirs(os.path.join(config, "waybar"))
        with open(os.path.join(config, "waybar", "config"), "w", encoding="utf-8") as file:
            file.write(WAYBAR_CONFIG)
        sway_config = os.path.join(self.home, "sway.cfg")
        with open(sway_config, "w", encoding="utf-8") as file:
            file.write(SWAYBAR_CONFIG if bar == "swaybar" else SWAY_CONFIG)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "QT_QPA_PLATFORM")}
        self.env.update({"XDG_RUNTIME_DIR": runtime, "XDG_CONFIG_HOME": config,
                         "HOME": self.home, "WLR_BACKENDS": "headless",
                         "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"})
        self.start(["sway", "-c", sway_config])
        socket = wait_for("sway's Wayland socket", lambda: self.entry(runtime, "wayland-"))
        ipc = wait_for("sway's control socket", lambda: self.entry(runtime, "sway-ipc."))
        self.env.update({"WAYLAND_DISPLAY": socket, "SWAYSOCK": os.path.join(runtime, ipc)})
        wait_for(f"{bar}'s tray watches for StatusNotifierItems",
                 lambda: self.name_has_owner("org.kde.StatusNotifierWatcher"), timeout=20)

    @staticmethod
    def entry(directory, prefix):
        for name in sorted(os.listdir(directory)):
            if name.startswith(prefix) and not name.endswith(".lock"):
                return name
        return None

    def start(self, argv, cwd=None, env=None):
        process = subprocess.Popen(argv, cwd=cwd, env=env or self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def run(self, *argv):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=10)
        return result.stdout if result.returncode == 0 else ""

    def name_has_owner(self, name):
        return self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                        "--object-path", "/org/freedesktop/DBus", "--method",
                        "org.freedesktop.DBus.NameHasOwner", name).strip() == "(true,)"

    def windows(self, floating=None):
        """The windows sway shows: (title, app_id, rect, visible) for each; with `floating`
        True or False, only the floating or only the tiled ones."""
        out = self.run("swaymsg", "-t", "get_tree", "-r")
        found = []
        kinds = {None: ("con", "floating_con"), True: ("floating_con",), False: ("con",)}

        def walk(node):
            if node.get("type") in kinds[floating] and node.get("pid"):
                found.append((node.get("name"), node.get("app_id"), node.get("rect"),
                              node.get("visible")))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        if out:
            walk(json.loads(out))
        return found

    def screenshot(self, path, crop=None):
        """A PNG of the output, or of `crop` (x, y, width, height) of it."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        argv = ["grim"]
        if crop:
            x, y, width, height = crop
            argv += ["-g", f"{x},{y} {width}x{height}"]
        subprocess.run(argv + [path], env=self.env, capture_output=True, timeout=10)
        return os.path.exists(path)

    def steady(self, crop, timeout=5.0):
        """Waits until `crop` (x, y, width, height) shows the same pixels twice 0.1 s apart: a
        window's drawing has ended, for a screenshot."""
        x, y, width, height = crop
        last = None

        def same():
            nonlocal last
            shot = subprocess.run(["grim", "-g", f"{x},{y} {width}x{height}", "-"], env=self.env,
                                  capture_output=True, timeout=10).stdout
            settled = bool(shot) and shot == last
            last = shot
            return settled
        wait_for("the window's drawing has settled", same, timeout=timeout)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        time.sleep(0.1)
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
