"""What the tests that start real programs share: their failure and skip signals, bounded
polling (and the one timed check, holds), a private Xvfb, and trayer (an XEmbed tray) on it."""

import os
import select
import shutil
import subprocess
import time


class Failure(Exception):
    pass


class Skip(Exception):
    """A tool or program the test needs is not there: the test is skipped, not failed."""


def poll(what, probe, timeout, interval=0.05):
    """Calls probe until it returns something true, which it returns; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def holds(what, probe, seconds):
    """Checks that probe() is true now and stays true for `seconds`: the one timed wait, for
    what must not happen (a dialog that must not open, a window that must stay hidden), which
    no event marks. Everything that does happen is waited for with poll() instead."""
    deadline = time.monotonic() + seconds
    while True:
        if not probe():
            raise Failure(f"{what}: it did not last {seconds} s")
        if time.monotonic() > deadline:
            break
        time.sleep(0.1)
    print(f"ok   {what} (for {seconds} s)", flush=True)


def need(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            raise Skip(f"{tool} is not installed")


def start_xvfb(*options, timeout=15):
    """An Xvfb of 1024 x 768 on a free display, reachable only locally: the process and its
    display name (":N"). A "-screen 0 ..." among `options` replaces that size."""
    read_fd, write_fd = os.pipe()
    first = [] if "-screen" in options and options[options.index("-screen") + 1] == "0" else \
        ["-screen", "0", "1024x768x24"]
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), *first, "-nolisten", "tcp", "-noreset", *options],
        pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + timeout
    try:
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            ready = remaining > 0 and select.select([read_fd], [], [], remaining)[0]
            chunk = os.read(read_fd, 16) if ready else b""
            if not chunk:
                xvfb.kill()
                xvfb.wait()
                raise Failure("Xvfb did not start")
            number += chunk
    finally:
        os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def window_manager_ready(run):
    """Whether the window manager on the display `run` (a function running a command there and
    returning its completed process) has set up the screen: it has published the desktops' work
    area. Quirk: openbox announces itself (_NET_SUPPORTING_WM_CHECK) before that, and a panel
    mapped in between (trayer's) now and then is never mapped at all."""
    return "_NET_WORKAREA(CARDINAL)" in run(["xprop", "-root", "_NET_WORKAREA"]).stdout


def trayer_command(width=200, height=24):
    """trayer as a panel at the top right of the screen."""
    return ["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
            str(width), "--heighttype", "pixel", "--height", str(height)]


def trayer_panel(run):
    """trayer's panel window on the display `run` (a function running a command there and
    returning its completed process), or None."""
    for window in run(["xdotool", "search", "--class", "trayer"]).stdout.split():
        if run(["xdotool", "getwindowname", window]).stdout.strip() == "panel":
            return window
    return None


def swap_mb():
    """The kernel's swap in use and in all, in Mb (what `free` shows), from /proc/meminfo."""
    fields = {}
    with open("/proc/meminfo") as meminfo:
        for line in meminfo:
            name, value = line.split(":", 1)
            fields[name] = int(value.split()[0])
    return (fields["SwapTotal"] - fields["SwapFree"]) / 1024, fields["SwapTotal"] / 1024


class SwapFigures:
    """The swap figures a real Linux program sees, chosen by the test through the swap shim
    (tests/e2e/swap_shim, preloaded): `env` goes into the program's environment, `set(mb)`
    changes the figure while it runs."""

    def __init__(self, shim, directory, used_mb=0, total_mb=None):
        self.shim = os.path.abspath(shim)
        self.path = os.path.join(directory, "swap-figures")
        self.env = {"LD_PRELOAD": self.shim, "TARNLOW_SWAP_FILE": self.path}
        self.set(used_mb, total_mb)

    def set(self, used_mb, total_mb=None):
        """From the next sample on, the program shows `used_mb` (one decimal) as used swap."""
        text = f"{used_mb:.1f}" if total_mb is None else f"{used_mb:.1f} {total_mb:.1f}"
        new = self.path + ".new"
        with open(new, "w", encoding="ascii") as figures:
            figures.write(text + "\n")
        os.replace(new, self.path)


def outcome(case):
    """Runs a test case (a function of no arguments) and gives the script's exit code: 0 when it
    passed, 1 when it failed, 77 when a tool it needs is missing, with a last line that says
    which."""
    try:
        case()
    except Failure as failure:
        print(f"FAIL {failure}", flush=True)
        return 1
    except Skip as reason:
        print(f"SKIP {reason}", flush=True)
        return 77
    print("passed", flush=True)
    return 0
