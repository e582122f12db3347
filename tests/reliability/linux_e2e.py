#!/usr/bin/env python3
"""Reliability of the real Linux program: the records survive the signals that end it, the window
survives its tray host going away, and the resident memory stays flat over a long run.

    linux_e2e.py signals-qt TARNLOW      SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU, SIGPWR
                                         to the Qt program under Xvfb, 100 SIGTERMs at once,
                                         and SIGPIPE, which it ignores
    linux_e2e.py signals-tty TARNLOW     the same to the terminal program in tmux, Ctrl-\\
                                         typed in it, its terminal closed under it, and
                                         the tmux session of an interactive bash that started
                                         it killed (two hangups)
    linux_e2e.py terminal-gone-tty TARNLOW
                                         the terminal closed while the end's message box of
                                         a read-only tarnlow.ini is open (after the close box,
                                         after SIGTERM) or about to open: the process is gone
                                         within 5 s without spinning, the message is on its
                                         standard error, and the next start is not refused
    linux_e2e.py tray-restart-qt TARNLOW the tray host (trayer) ended and restarted while in
                                         the tray, again and again: the window is back on
                                         the taskbar within 2 s each time, and in the new
                                         tray once minimized again
    linux_e2e.py rss-qt TARNLOW [SECONDS]
                                         the Qt program in the tray under Xvfb for SECONDS
                                         (default 3600), its resident memory sampled every
                                         10 s: its own part (anonymous and shared memory)
                                         flat within 1 MB after the first minute; VmRSS and
                                         the file pages reported beside

Every case starts from a settings file whose records no run can keep (minimum 100000, maximum
-1), so a file with sane records afterwards holds the records of that run. With the swap shim
given as a last argument (SHIM), the signal cases show 1234.5 Mb and the file must hold exactly
that. TARNLOW "" (or a missing file) skips with exit code 77.
"""

import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "tty"))
from tmux_session import TmuxSession  # noqa: E402
from xtest import (Failure, Skip, SwapFigures, holds, need, poll, start_xvfb,  # noqa: E402
                   swap_mb, trayer_command, trayer_panel, window_manager_ready)

# The figure the swap shim shows, when it is given.
SHIM_MB = 1234.5
shim_figures = None

SKIP = 77
START_TIMEOUT = 20
EXIT_TIMEOUT = 10
ICON_TIMEOUT = 2.0
STALE_RECORDS = b" 100000 \r\n-1 \r\n"
CAPTION = re.compile(r"^ \d+(\.\d)? Mb$")


def say(text):
    print(text, flush=True)


def write_settings(directory, state=b" 0 ", tray=b" 0 ", ticker=b" 0 "):
    with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
        file.write(STALE_RECORDS + state + b"\r\n" + tray + b"\r\n" + ticker + b"\r\n")


def check_records(directory, state=" 0 ", tray=" 0 ", ticker=" 0 "):
    """The file holds five CR LF lines: sane records of this run, then the given state and
    options. Returns the two records."""
    with open(os.path.join(directory, "tarnlow.ini"), "rb") as file:
        data = file.read()
    lines = data.split(b"\r\n")
    if len(lines) != 6 or lines[5] != b"":
        raise Failure(f"tarnlow.ini is not five CR LF lines: {data!r}")
    text = [line.decode() for line in lines[:5]]
    low, high = float(text[0]), float(text[1])
    _, total = swap_mb()
    if shim_figures is not None and (low, high) != (SHIM_MB, SHIM_MB):
        raise Failure(f"tarnlow.ini does not hold the figure shown, {SHIM_MB}: {data!r}")
    if shim_figures is None and not 0 <= low <= high <= total + 1:
        raise Failure(f"tarnlow.ini does not hold the records of this run: {data!r}")
    if text[2:] != [state, tray, ticker]:
        raise Failure(f"tarnlow.ini has state and options {text[2:]}, expected "
                      f"{[state, tray, ticker]}")
    return low, high


def exit_description(code):
    if code is None:
        return "still running"
    return f"exit code {code}" if code >= 0 else f"killed by {signal.Signals(-code).name}"


# -- an X display ---------------------------------------------------------------------------


class Display:
    """A private Xvfb with a tray host (trayer); no window manager is needed for these cases."""

    def __init__(self):
        need("Xvfb", "trayer", "xwininfo", "xdotool")
        self.processes = []
        self.trayer = None
        xvfb, display = start_xvfb()
        self.processes.append(xvfb)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "TMUX")}
        # No session bus: the tray icon is the plain X one that trayer hosts.
        self.env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"})
        self.runtime_dir = None
        if "XDG_RUNTIME_DIR" not in self.env:
            self.runtime_dir = tempfile.mkdtemp(prefix="tarnlow-xdg-")  # mode 0700, as Qt wants
            self.env["XDG_RUNTIME_DIR"] = self.runtime_dir

    def run(self, command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=20)

    def start_trayer(self):
        self.trayer = subprocess.Popen(trayer_command(), env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        self.processes.append(self.trayer)
        poll("trayer's panel", self.tray_panel, START_TIMEOUT)

    def stop_trayer(self):
        self.trayer.terminate()
        self.trayer.wait(timeout=10)
        poll("trayer's panel to go", lambda: self.tray_panel() is None, EXIT_TIMEOUT)

    def tray_panel(self):
        return trayer_panel(self.run)

    def tray_icons(self, name="tarnlow"):
        """Icons docked in trayer's panel whose window is called `name`."""
        panel = self.tray_panel()
        if panel is None:
            return []
        tree = self.run(["xwininfo", "-tree", "-id", panel]).stdout
        return re.findall(rf'^\s*(0x[0-9a-f]+) "{name}"', tree, re.MULTILINE)

    def main_window_title(self, pid):
        """The caption of the program's main window (its title shows the figure)."""
        for window in self.run(["xdotool", "search", "--pid", str(pid), "--name", "Mb"]).stdout.split():
            title = self.run(["xdotool", "getwindowname", window]).stdout.rstrip("\n")
            if CAPTION.match(title):
                return title
        return None

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if self.runtime_dir is not None:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)


def shim_env():
    return dict(shim_figures.env) if shim_figures is not None else {}


def start_qt(display, program, directory):
    process = subprocess.Popen([program], cwd=directory, env=dict(display.env, **shim_env()),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    display.processes.append(process)
    return process


def wait_exit(process, what):
    try:
        return process.wait(timeout=EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what} did not end within {EXIT_TIMEOUT} s") from None


SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGXCPU,
           signal.SIGPWR)
BURST = 100


def burst(pid, number=signal.SIGTERM):
    """`BURST` signals at once, as a closed terminal's hangups or a shutdown's SIGTERMs come."""
    for _ in range(BURST):
        os.kill(pid, number)


def signals_qt(program):
    display = Display()
    try:
        display.start_trayer()
        saved = 0
        for number in SIGNALS:
            with tempfile.TemporaryDirectory(prefix="tarnlow-signal-") as directory:
                write_settings(directory)
                process = start_qt(display, program, directory)
                title = poll("the window's first figure",
                             lambda: display.main_window_title(process.pid), START_TIMEOUT)
                os.kill(process.pid, number)
                code = wait_exit(process, f"the Qt program after {number.name}")
                low, high = check_records(directory)
                saved += 1
                say(f"signals-qt: {number.name} with the caption at {title!r}: "
                    f"{exit_description(code)}, records {low:g} and {high:g} saved")
        with tempfile.TemporaryDirectory(prefix="tarnlow-signal-") as directory:
            write_settings(directory)
            process = start_qt(display, program, directory)
            poll("the window's first figure", lambda: display.main_window_title(process.pid),
                 START_TIMEOUT)
            os.kill(process.pid, signal.SIGPIPE)
            holds("SIGPIPE leaves the Qt program running", lambda: process.poll() is None, 1)
            burst(process.pid)
            code = wait_exit(process, f"the Qt program after {BURST} SIGTERMs")
            if code != 0:
                raise Failure(f"{BURST} SIGTERMs ended the Qt program with {exit_description(code)}")
            low, high = check_records(directory)
            saved += 1
            say(f"signals-qt: SIGPIPE ignored (still running a second later); then {BURST} "
                f"SIGTERMs at once: exit code 0, records {low:g} and {high:g} saved")
        say(f"signals-qt: tried {len(SIGNALS) + 1} ways to end it, records saved after {saved}")
    finally:
        display.close()


# -- a terminal -------------------------------------------------------------------------------


def child_of(parent):
    """A child process of `parent`, if it has one."""
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                if int(stat.read().rsplit(")", 1)[1].split()[1]) == parent:
                    return int(entry)
        except (OSError, ValueError, IndexError):
            continue
    return None


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def wait_first_figure(tmux):
    """Waits until the terminal program shows its first figure: it runs and has sampled."""
    poll("the window's first figure", lambda: re.search(r" \d+(\.\d)? Mb", tmux.text()),
         START_TIMEOUT)


def wait_ended(pid, what="the terminal program to end with its terminal"):
    poll(what, lambda: not os.path.exists(f"/proc/{pid}") or zombie(pid), EXIT_TIMEOUT)


starts = []


def start_in_tmux(program, directory, status_file, errors=None):
    """The program in a new tmux pane, under a shell that writes down how it ended (128 + N:
    killed by signal N), its standard error to `errors` if given: the session and the program's
    process id."""
    need("tmux")
    # A server of its own each time: one just killed may still be going away.
    starts.append(program)
    tmux = TmuxSession(f"reliability-{len(starts)}", columns=100, lines=30)
    variables = "".join(f"{key}={shlex.quote(value)} " for key, value in shim_env().items())
    redirect = f" 2>{shlex.quote(errors)}" if errors else ""
    tmux.start(f"env {variables}{shlex.quote(program)}{redirect}; "
               f"echo $? > {shlex.quote(status_file)}", directory)
    shell = int(tmux.pane("pane_pid"))
    return tmux, poll("the program under the pane's shell", lambda: child_of(shell), START_TIMEOUT)


def signals_tty(program):
    saved = 0
    for number in SIGNALS:
        with tempfile.TemporaryDirectory(prefix="tarnlow-signal-") as directory:
            write_settings(directory)
            status_file = os.path.join(directory, "exit-status")
            tmux, pid = start_in_tmux(program, directory, status_file)
            try:
                wait_first_figure(tmux)
                os.kill(pid, number)
                poll(f"the terminal program to end after {number.name}",
                     lambda: os.path.exists(status_file) and os.path.getsize(status_file) > 0,
                     EXIT_TIMEOUT)
                with open(status_file) as file:
                    status = int(file.read())
                os.remove(status_file)
                low, high = check_records(directory)
                saved += 1
                end = (f"exit code {status}" if status < 128 else
                       f"ended as by {signal.Signals(status - 128).name}")
                say(f"signals-tty: {number.name}: {end}, records {low:g} and {high:g} saved")
            finally:
                tmux.close()
    # Ctrl-\ typed in the terminal: the terminal sends the program SIGQUIT.
    with tempfile.TemporaryDirectory(prefix="tarnlow-signal-") as directory:
        write_settings(directory)
        status_file = os.path.join(directory, "exit-status")
        tmux, pid = start_in_tmux(program, directory, status_file)
        try:
            wait_first_figure(tmux)
            tmux.keys("C-\\")
            poll("the terminal program to end after Ctrl-\\",
                 lambda: os.path.exists(status_file) and os.path.getsize(status_file) > 0,
                 EXIT_TIMEOUT)
            low, high = check_records(directory)
            saved += 1
            say(f"signals-tty: Ctrl-\\ typed: records {low:g} and {high:g} saved")
        finally:
            tmux.close()
    # The terminal itself going away: the pane is closed, the program gets its hangup and finds
    # no terminal left to draw on.
    with tempfile.TemporaryDirectory(prefix="tarnlow-signal-") as directory:
        write_settings(directory)
        tmux, pid = start_in_tmux(program, directory, os.path.join(directory, "exit-status"))
        try:
            wait_first_figure(tmux)
            tmux.close()
            wait_ended(pid)
            low, high = check_records(directory)
            saved += 1
            say(f"signals-tty: terminal closed (tmux kill-server): records {low:g} and {high:g} "
                f"saved")
        finally:
            tmux.close()
    # A burst of SIGTERMs, after a SIGPIPE that must change nothing.
    with tempfile.TemporaryDirectory(prefix="tarnlow-signal-") as directory:
        write_settings(directory)
        status_file = os.path.join(directory, "exit-status")
        tmux, pid = start_in_tmux(program, directory, status_file)
        try:
            wait_first_figure(tmux)
            os.kill(pid, signal.SIGPIPE)
            holds("SIGPIPE leaves the terminal program running",
                  lambda: not os.path.exists(status_file), 1)
            burst(pid)
            poll(f"the terminal program to end after {BURST} SIGTERMs",
                 lambda: os.path.exists(status_file) and os.path.getsize(status_file) > 0,
                 EXIT_TIMEOUT)
            with open(status_file) as file:
                status = int(file.read())
            if status != 0:
                raise Failure(f"{BURST} SIGTERMs ended the terminal program with {status}")
            low, high = check_records(directory)
            saved += 1
            say(f"signals-tty: SIGPIPE ignored; then {BURST} SIGTERMs at once: exit code 0, "
                f"records {low:g} and {high:g} saved")
        finally:
            tmux.close()
    # An interactive bash in the pane starts the program; killing the tmux session hangs up the
    # terminal: bash passes its SIGHUP on to the program and the kernel sends one too.
    need("bash")
    with tempfile.TemporaryDirectory(prefix="tarnlow-signal-") as directory:
        write_settings(directory)
        tmux = TmuxSession("reliability-bash", columns=100, lines=30)
        tmux.start("exec bash --norc --noprofile -i", directory)
        try:
            shell = int(tmux.pane("pane_pid"))
            variables = "".join(f"{key}={shlex.quote(value)} " for key, value in shim_env().items())
            tmux.keys("-l", f"env {variables}{shlex.quote(program)}")
            tmux.keys("Enter")
            pid = poll("the program under the interactive bash", lambda: child_of(shell),
                       START_TIMEOUT)
            wait_first_figure(tmux)
            tmux.tmux("kill-session", "-t", "e2e")
            wait_ended(pid)
            low, high = check_records(directory)
            saved += 1
            say(f"signals-tty: bash -i in the pane started it, the tmux session killed: records "
                f"{low:g} and {high:g} saved")
        finally:
            tmux.close()
    say(f"signals-tty: tried {len(SIGNALS) + 4} ways to end it, records saved after {saved}")


def cpu_seconds(pid):
    """User and system CPU time the process has used so far, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def terminal_gone_tty(program):
    """A read-only tarnlow.ini cannot be saved at the end; the terminal closes while the message
    saying so is open (or before it opens): nobody can answer it, so the program writes it to
    standard error and ends."""
    ends = (("after the close box (F4)", lambda tmux, pid: tmux.keys("F4")),
            ("after SIGTERM", lambda tmux, pid: os.kill(pid, signal.SIGTERM)),
            ("before it opens", None))
    for what, end in ends:
        with tempfile.TemporaryDirectory(prefix="tarnlow-gone-") as directory:
            write_settings(directory)
            settings = os.path.join(directory, "tarnlow.ini")
            os.chmod(settings, 0o444)
            with open(settings, "rb") as file:
                before = file.read()
            errors = os.path.join(directory, "errors")
            tmux, pid = start_in_tmux(program, directory, os.path.join(directory, "status"),
                                      errors)
            try:
                wait_first_figure(tmux)
                if end is not None:
                    end(tmux, pid)
                    poll("the message that the settings could not be saved",
                         lambda: "could not be saved" in tmux.text(), EXIT_TIMEOUT)
                began = time.monotonic()
                cpu_before = cpu_seconds(pid) or 0.0
                cpu = [cpu_before]

                def gone():
                    used = cpu_seconds(pid)
                    if used is not None:
                        cpu[0] = used
                    return used is None or zombie(pid)
                tmux.close()
                try:
                    poll("the process to end with its terminal", gone, 5)
                except Failure:
                    raise Failure(f"{what}: the process is still there 5 s after its terminal "
                                  f"closed, {cpu[0] - cpu_before:.2f} s of CPU used") from None
                took = time.monotonic() - began
            finally:
                tmux.close()
            with open(errors, errors="replace") as file:
                said = file.read()
            if "could not be saved" not in said:
                raise Failure(f"{what}: the message is not on standard error: {said!r}")
            with open(settings, "rb") as file:
                if file.read() != before:
                    raise Failure(f"{what}: the read-only tarnlow.ini was changed")
            # The lock went with the process: the next start in that directory runs.
            os.chmod(settings, 0o644)
            tmux, _ = start_in_tmux(program, directory, os.path.join(directory, "status-2"))
            try:
                poll("the next start's main window",
                     lambda: re.search(r"Minimum Size", tmux.text()) or
                     "already running" in tmux.text(), START_TIMEOUT)
                if "already running" in tmux.text():
                    raise Failure(f"{what}: the next start says another one is running")
            finally:
                tmux.close()
            first_line = said.strip().splitlines()[0]
            say(f"terminal-gone-tty: the terminal closed {what} the end's message: the process "
                f"was gone after {took:.2f} s, {cpu[0] - cpu_before:.2f} s of CPU; standard "
                f"error says {first_line!r}; the next start runs")


# -- the tray host going away -----------------------------------------------------------------


RESTARTS = 10


def tray_restart_qt(program):
    """The tray host ended and started again while the window is in the tray: the window comes
    back to the taskbar (minimized) each time, and goes to the tray again only when the user
    minimizes it again; then the icon is in the new tray."""
    need("openbox", "xprop", "wmctrl")
    display = Display()
    try:
        # A window manager: minimizing, and the taskbar's minimized state, are its.
        display.processes.append(subprocess.Popen(["openbox"], env=display.env,
                                                  stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL))
        poll("the window manager", lambda: window_manager_ready(display.run), START_TIMEOUT)
        display.start_trayer()
        with tempfile.TemporaryDirectory(prefix="tarnlow-tray-") as directory:
            # Saved minimized with the tray option on: the program starts straight in the tray.
            write_settings(directory, state=b" 1 ", tray=b" 1 ")
            process = start_qt(display, program, directory)
            poll("the icon in the tray at start", display.tray_icons, START_TIMEOUT)

            def main_window():
                found = display.run(["xdotool", "search", "--pid", str(process.pid), "--name",
                                     "Mb"]).stdout.split()
                return found[0] if found else None
            window = poll("the main window", main_window, START_TIMEOUT)
            times = []
            for _ in range(RESTARTS):
                display.stop_trayer()
                began = time.monotonic()
                try:
                    poll("the window back on the taskbar",
                         lambda: "Iconic" in display.run(["xprop", "-id", window,
                                                          "WM_STATE"]).stdout, ICON_TIMEOUT)
                except Failure:
                    raise Failure(f"after {len(times)} restarts of the tray host, the window did "
                                  f"not come back within {ICON_TIMEOUT} s") from None
                times.append(time.monotonic() - began)
                display.start_trayer()
                holds("the icon stays out of the new tray until the user minimizes",
                      lambda: not display.tray_icons(), 0.5)
                # The user takes the window from the taskbar and minimizes it again.
                display.run(["wmctrl", "-i", "-a", window])
                poll("the window shown", lambda: "Normal" in display.run(
                    ["xprop", "-id", window, "WM_STATE"]).stdout, ICON_TIMEOUT)
                display.run(["xdotool", "windowminimize", window])
                poll("the icon in the new tray", display.tray_icons, ICON_TIMEOUT)
            if process.poll() is not None:
                raise Failure(f"the program ended: {exit_description(process.returncode)}")
            os.kill(process.pid, signal.SIGTERM)
            wait_exit(process, "the Qt program")
            check_records(directory, state=" 1 ", tray=" 1 ")
        say(f"tray-restart-qt: ended the tray host {RESTARTS} times; the window came back to the "
            f"taskbar every time, after {min(times):.2f} to {max(times):.2f} s, and went to the "
            f"new tray when minimized again; records saved at the end")
    finally:
        display.close()


# -- resident memory over a long run --------------------------------------------------------


def resident_kb(pid):
    """The process's resident memory in kB: in all, and the part that is its own (anonymous and
    shared memory) rather than pages of the files it maps (the program and its libraries)."""
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            if name in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                fields[name] = int(value.split()[0])
    return fields["VmRSS"], fields["RssAnon"] + fields["RssShmem"], fields["RssFile"]


def rss_qt(program, seconds=3600):
    display = Display()
    try:
        display.start_trayer()
        with tempfile.TemporaryDirectory(prefix="tarnlow-rss-") as directory:
            # In the tray with the ticker on: every tick renews the tooltip and the caption.
            write_settings(directory, state=b" 1 ", tray=b" 1 ", ticker=b" 1 ")
            process = start_qt(display, program, directory)
            poll("the icon in the tray at start", display.tray_icons, START_TIMEOUT)
            began = time.monotonic()
            time.sleep(min(60, seconds / 4))
            samples = [resident_kb(process.pid)]
            say(f"rss-qt: after the first minute: VmRSS {samples[0][0]} kB, own "
                f"{samples[0][1]} kB, files {samples[0][2]} kB")
            while time.monotonic() - began < seconds:
                time.sleep(10)
                if process.poll() is not None:
                    raise Failure(f"the program ended: {exit_description(process.returncode)}")
                samples.append(resident_kb(process.pid))
                if len(samples) % 30 == 0:
                    total, own, files = samples[-1]
                    say(f"rss-qt: at {time.monotonic() - began:.0f} s: VmRSS {total} kB, own "
                        f"{own} kB, files {files} kB")
            os.kill(process.pid, signal.SIGTERM)
            wait_exit(process, "the Qt program")
            check_records(directory, state=" 1 ", tray=" 1 ", ticker=" 1 ")
        spreads = []
        for index, what in ((0, "VmRSS"), (1, "own (anonymous + shared)"), (2, "file pages")):
            values = [sample[index] for sample in samples]
            spreads.append(max(values) - min(values))
            say(f"rss-qt: {what}: {values[0]} kB after the first minute, {values[-1]} kB at the "
                f"end, {min(values)} to {max(values)} kB (spread {spreads[-1]} kB)")
        say(f"rss-qt: {seconds} s in the tray with the ticker on, {len(samples)} samples every "
            f"10 s; records saved at the end")
        # The program's own memory is what a leak grows. The file pages are the program's and
        # the libraries' code, paged in as it first runs and as the page cache comes and goes
        # with the rest of the machine; they are reported, not judged.
        if spreads[1] > 1024:
            raise Failure(f"the program's own resident memory moved by {spreads[1]} kB, more "
                          f"than 1 MB")
    finally:
        display.close()


CASES = {"signals-qt": signals_qt, "signals-tty": signals_tty,
         "terminal-gone-tty": terminal_gone_tty,
         "tray-restart-qt": tray_restart_qt, "rss-qt": rss_qt}


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    global shim_figures
    case, program = sys.argv[1], sys.argv[2]
    extra = [argument for argument in sys.argv[3:]]
    try:
        if not program or not os.path.isfile(program):
            raise Skip("the program is not built")
        with tempfile.TemporaryDirectory(prefix="tarnlow-figures-") as figures_directory:
            if extra and not extra[-1].isdigit():
                shim = extra.pop()
                if not os.path.isfile(shim):
                    raise Skip("the swap shim is not built")
                shim_figures = SwapFigures(shim, figures_directory, SHIM_MB)
            CASES[case](os.path.abspath(program), *[int(argument) for argument in extra])
        return 0
    except Skip as reason:
        say(f"{case}: SKIPPED: {reason}")
        return SKIP
    except (Failure, subprocess.SubprocessError, OSError) as error:
        say(f"{case}: FAILED: {error}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
