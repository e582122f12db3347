#!/usr/bin/env python3
"""Reliability of tarnlow.exe under Wine, on a private Xvfb with openbox and trayer.

    wine_e2e.py end-session TARNLOW_EXE MEMINFO_EXE
        the session ends (wineboot --end-session: WM_QUERYENDSESSION, then WM_ENDSESSION) with
        the window shown, and again with it in the tray: the records of each run are saved
    wine_e2e.py tray-restart TARNLOW_EXE MEMINFO_EXE
        with the window in the tray, the shell's tray restarts again and again (the icon goes
        and "TaskbarCreated" is broadcast, by the helper MEMINFO_EXE), and the X tray host
        (trayer) is ended and started again: the icon is back within 2 s each time

    wine_e2e.py display-loss TARNLOW_EXE MEMINFO_EXE
        the Xvfb under tarnlow.exe is killed a minute into the run: Wine ends the process from
        inside the X library, where no Windows code runs, so what survives is the save made
        within the minute of the records changing
    wine_e2e.py instances TARNLOW_EXE MEMINFO_EXE
        a second tarnlow.exe in the same folder says that one runs and ends without touching
        the file; a read-only tarnlow.ini is not replaced and the failure is told with Retry
        and Cancel; Retry saves once the file is writable again
    wine_e2e.py transient TARNLOW_EXE MEMINFO_EXE
        tarnlow.ini held open by another program that shares it with no one: told that it
        cannot be read now, never set aside nor replaced in that run
    wine_e2e.py hostile TARNLOW_EXE MEMINFO_EXE
        a pipe, a link to /dev/zero and a 2 GB sparse file as tarnlow.ini: the start is not held
        up, the message says what is wrong, nothing is destroyed
    wine_e2e.py linked TARNLOW_EXE MEMINFO_EXE
        tarnlow.ini is a symbolic link: the close writes the records to the file it points to
        and the link stays

Every run starts from a settings file whose records no run can keep (minimum 100000, maximum
-1), so sane records afterwards are the records of that run. Exit 77 (skipped) when the
programs are not built or Wine, Xvfb, openbox or trayer is missing.
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "win32"))
from wine_desktop import START_TIMEOUT, STEP_TIMEOUT, Desktop  # noqa: E402
from xtest import Failure, Skip, need, poll as poll_within  # noqa: E402

SKIP = 77
ICON_TIMEOUT = 2.0
TRAY_HOST_CLASS = "TarnlowfrmTrayIcon"
MAIN_TITLE = r"^ [0-9.]+ Mb$"
STALE_RECORDS = b" 100000 \r\n-1 \r\n"
RESTARTS = 5


def say(text):
    print(text, flush=True)


def poll(what, probe, timeout=STEP_TIMEOUT):
    return poll_within(what, probe, timeout)


def write_settings(directory, state, tray):
    with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
        file.write(STALE_RECORDS + state + b"\r\n" + tray + b"\r\n 0 \r\n")


def check_records(directory, state, tray, name="tarnlow.ini"):
    with open(os.path.join(directory, name), "rb") as file:
        data = file.read()
    lines = data.split(b"\r\n")
    if len(lines) != 6 or lines[5] != b"":
        raise Failure(f"tarnlow.ini is not five CR LF lines: {data!r}")
    low, high = float(lines[0]), float(lines[1])
    if not 0 <= low <= high < 100000 or lines[2:5] != [state, tray, b" 0 "]:
        raise Failure(f"tarnlow.ini does not hold the records of this run: {data!r}")
    return low, high


def wait_exit(process):
    try:
        return process.wait(timeout=STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("tarnlow.exe did not end") from None


def end_session(desktop, exe, meminfo, work):
    saved = 0
    for where, state, tray in (("shown", b" 0 ", b" 0 "), ("in the tray", b" 1 ", b" 1 ")):
        directory = tempfile.mkdtemp(dir=work)
        write_settings(directory, state, tray)
        program = desktop.start(["wine", exe], cwd=directory)
        if tray == b" 1 ":
            poll("the icon in the tray", desktop.tray_icons, START_TIMEOUT)
            time.sleep(1.0)  # two sampling ticks: the tooltip and records hold figures
        else:
            poll("the main window's figure", lambda: desktop.windows(MAIN_TITLE), START_TIMEOUT)
        result = desktop.run(["wineboot", "--end-session", "--shutdown"], timeout=60)
        if result.returncode != 0:
            raise Failure(f"wineboot --end-session failed: {result.stderr}")
        wait_exit(program)
        low, high = check_records(directory, state, tray)
        saved += 1
        say(f"end-session: window {where}: the session ended, tarnlow.exe ended, records "
            f"{low:g} and {high:g} saved")
        # wineboot --shutdown ended the prefix's processes; the tray host of the next run is
        # started afresh by Wine.
    say(f"end-session: tried 2 ends of session, records saved after {saved}")


def tray_restart(desktop, exe, meminfo, work):
    directory = tempfile.mkdtemp(dir=work)
    write_settings(directory, b" 1 ", b" 1 ")
    program = desktop.start(["wine", exe], cwd=directory)
    icons = poll("the icon in the tray at start", desktop.tray_icons, START_TIMEOUT)
    shell_times, host_times = [], []
    for _ in range(RESTARTS):
        old = {icon[0] for icon in icons}  # window ids
        result = desktop.run(["wine", meminfo, "restart-shell", TRAY_HOST_CLASS])
        # The helper has removed the icon and broadcast "TaskbarCreated" by the time it ends.
        broadcast = time.monotonic()
        if result.returncode != 0:
            raise Failure(f"restart-shell failed: {result.stderr}")
        try:
            icons = poll("the icon to come back after TaskbarCreated",
                         lambda: [i for i in desktop.tray_icons() if i[0] not in old], ICON_TIMEOUT)
        except Failure:
            raise Failure(f"after {len(shell_times)} shell restarts, the icon did not come "
                          f"back within {ICON_TIMEOUT} s of the broadcast") from None
        shell_times.append(time.monotonic() - broadcast)
    for _ in range(RESTARTS):
        desktop.stop_trayer()
        began = time.monotonic()
        desktop.start_trayer()
        try:
            icons = poll("the icon to come back in the new tray host", desktop.tray_icons,
                         ICON_TIMEOUT)
        except Failure:
            raise Failure(f"after {len(host_times)} tray host restarts, the icon did not come "
                          f"back within {ICON_TIMEOUT} s") from None
        host_times.append(time.monotonic() - began)
    if program.poll() is not None:
        raise Failure("tarnlow.exe ended during the restarts")
    result = desktop.run(["wineboot", "--end-session", "--shutdown"], timeout=60)
    wait_exit(program)
    check_records(directory, b" 1 ", b" 1 ")
    say(f"tray-restart: {RESTARTS} shell restarts (TaskbarCreated): the icon came back every "
        f"time, after {min(shell_times):.2f} to {max(shell_times):.2f} s of the broadcast")
    say(f"tray-restart: {RESTARTS} tray host restarts (trayer): the icon came back every time, "
        f"after {min(host_times):.2f} to {max(host_times):.2f} s; records saved at the end")


MINUTE_TIMEOUT = 80  # the save within a minute of a change, with slack for a loaded machine


def display_loss(desktop, exe, meminfo, work):
    directory = tempfile.mkdtemp(dir=work)
    write_settings(directory, b" 0 ", b" 0 ")
    ini = os.path.join(directory, "tarnlow.ini")
    program = desktop.start(["wine", exe], cwd=directory)
    poll("the main window's figure", lambda: desktop.windows(MAIN_TITLE), START_TIMEOUT)
    began = time.monotonic()

    def saved():
        try:
            return check_records(directory, b" 0 ", b" 0 ")
        except (Failure, OSError, ValueError):
            return None

    records = poll("the records on the disk during the run", saved, MINUTE_TIMEOUT)
    after = time.monotonic() - began
    xvfb = desktop.processes[0]
    xvfb.kill()
    xvfb.wait()
    code = wait_exit(program)
    low, high = check_records(directory, b" 0 ", b" 0 ")
    say(f"display-loss: the new records were on the disk {after:.1f} s after the window showed "
        f"its first figure; Xvfb killed: tarnlow.exe ended with exit code {code}; the file "
        f"holds {low:g} and {high:g} (on the disk before: {records[0]:g} and {records[1]:g})")
    if os.path.getsize(ini) == 0:
        raise Failure("tarnlow.ini is empty after the display went")


def instances(desktop, exe, meminfo, work):
    directory = tempfile.mkdtemp(dir=work)
    write_settings(directory, b" 0 ", b" 0 ")
    ini = os.path.join(directory, "tarnlow.ini")
    first = desktop.start(["wine", exe], cwd=directory)
    main_window = poll("the main window's figure", lambda: desktop.windows(MAIN_TITLE),
                       START_TIMEOUT)[0]
    with open(ini, "rb") as file:
        before = file.read()
    second = desktop.start(["wine", exe], cwd=directory)
    box = desktop.window(r"^Tarnlow$", START_TIMEOUT)
    desktop.focus(box)
    desktop.keys("Return")
    # Its own exit code, so a script that started it can tell it did not run.
    if wait_exit(second) != 3:
        raise Failure(f"the second instance ended with exit code {second.returncode}, not 3")
    with open(ini, "rb") as file:
        untouched = file.read() == before
    if not untouched or first.poll() is not None:
        raise Failure("the second instance touched the file or ended the first")
    say("instances: a second tarnlow.exe in the same folder told that one runs, ended, and "
        "left the file alone")
    # The first one's file made read-only meanwhile (Wine shows the mode without write bits as
    # the read-only attribute): the close does not replace it, and says so with Retry and
    # Cancel. Retry while it is still read-only tells it again; made writable, Retry saves.
    os.chmod(ini, 0o444)
    desktop.focus(main_window)
    desktop.keys("alt+F4")
    box = desktop.window(r"^Tarnlow$", STEP_TIMEOUT)
    desktop.focus(box)
    desktop.keys("Return")  # Retry, the default button
    box = poll("the message again after Retry", lambda: desktop.windows(r"^Tarnlow$"),
               STEP_TIMEOUT)[0]
    with open(ini, "rb") as file:
        kept = file.read() == before
    if not kept or first.poll() is not None:
        raise Failure("the read-only tarnlow.ini was replaced, or Retry ended the program")
    os.chmod(ini, 0o644)
    desktop.focus(box)
    desktop.keys("Return")
    wait_exit(first)
    check_records(directory, b" 0 ", b" 0 ")  # the run's records, not the stale ones
    say("instances: a read-only tarnlow.ini: the close told that it could not be saved, with "
        "Retry and Cancel; Retry while it was read-only told it again and left the file as it "
        "was; made writable, Retry saved the records")


def linked(desktop, exe, meminfo, work):
    directory = tempfile.mkdtemp(dir=work)
    os.mkdir(os.path.join(directory, "real"))
    real = os.path.join(directory, "real", "records.ini")
    with open(real, "wb") as file:
        file.write(STALE_RECORDS + b" 0 \r\n 0 \r\n 0 \r\n")
    link = os.path.join(directory, "tarnlow.ini")
    os.symlink("real/records.ini", link)
    program = desktop.start(["wine", exe], cwd=directory)
    main_window = poll("the main window's figure", lambda: desktop.windows(MAIN_TITLE),
                       START_TIMEOUT)[0]
    time.sleep(1.0)  # two sampling ticks: the records hold figures
    desktop.focus(main_window)
    desktop.keys("alt+F4")
    wait_exit(program)
    low, high = check_records(os.path.join(directory, "real"), b" 0 ", b" 0 ", "records.ini")
    if not os.path.islink(link) or sorted(os.listdir(directory)) != ["real", "tarnlow.ini"]:
        raise Failure(f"the link was replaced: {sorted(os.listdir(directory))}")
    say(f"linked: tarnlow.ini a link to real/records.ini: the close wrote {low:g} and {high:g} "
        f"there, the link stays")


def hostile(desktop, exe, meminfo, work):
    big = 2 * 1024 ** 3

    def make_sparse(ini):
        with open(ini, "wb") as file:
            file.truncate(big)

    def kept_sparse(directory):
        aside = os.path.join(directory, "tarnlow.ini.unreadable")
        return os.path.exists(aside) and os.path.getsize(aside) == big and \
            not os.path.exists(os.path.join(directory, "tarnlow.ini"))

    cases = [
        ("a pipe as tarnlow.ini", os.mkfifo,
         lambda d: stat.S_ISFIFO(os.lstat(os.path.join(d, "tarnlow.ini")).st_mode),
         "the pipe is still there"),
        ("a link to /dev/zero", lambda ini: os.symlink("/dev/zero", ini),
         lambda d: os.readlink(os.path.join(d, "tarnlow.ini")) == "/dev/zero",
         "the link is still there"),
        ("a 2 GB sparse file", make_sparse, kept_sparse,
         "the 2 GB file is kept as tarnlow.ini.unreadable"),
    ]
    for what, make, check, outcome in cases:
        directory = tempfile.mkdtemp(dir=work)
        make(os.path.join(directory, "tarnlow.ini"))
        began = time.monotonic()
        program = desktop.start(["wine", exe], cwd=directory)
        box = desktop.window(r"^Tarnlow$", START_TIMEOUT)
        shown = time.monotonic() - began
        desktop.focus(box)
        desktop.keys("Return")
        desktop.window(r"^Bummer\.\.\.$", STEP_TIMEOUT)
        # The first-run path has begun: the start was not held up. The run is killed there.
        program.kill()
        program.wait()
        if not check(directory):
            raise Failure(f"{what}: expected {outcome}; the folder holds "
                          f"{sorted(os.listdir(directory))}")
        say(f"hostile: {what}: the message that says what is wrong after {shown:.2f} s (Wine's "
            f"start included), then the first-run path; {outcome}")
    say(f"hostile: tried {len(cases)} hostile files under Wine, nothing blocked or destroyed")


def transient(desktop, exe, meminfo, work):
    """tarnlow.ini held open by another program that shares it with no one: the open fails with
    a sharing violation, which may pass. The program says it cannot read the file now, runs
    from the start values, and never sets the file aside nor replaces it in that run."""
    directory = tempfile.mkdtemp(dir=work)
    write_settings(directory, b" 0 ", b" 0 ")
    ini = os.path.join(directory, "tarnlow.ini")
    with open(ini, "rb") as file:
        before = file.read()
    holder = desktop.start(["wine", meminfo, "hold", "tarnlow.ini", "60"], cwd=directory)
    poll("the other program holding the file", lambda: os.path.exists(ini + ".held"),
         START_TIMEOUT)
    program = desktop.start(["wine", exe], cwd=directory)
    box = desktop.window(r"^Tarnlow$", START_TIMEOUT)
    desktop.focus(box)
    desktop.keys("Return")
    box = desktop.window(r"^Bummer\.\.\.$", STEP_TIMEOUT)
    desktop.focus(box)
    desktop.keys("Return")
    setup = desktop.window(r"^Setup$", STEP_TIMEOUT)
    desktop.wait_keyboard(setup, "Setup after the message box")
    desktop.keys("Tab", "Return")  # Ok, the first in the tab order
    poll("Setup to close", lambda: not desktop.windows(r"^Setup$"))
    main_window = poll("the main window's figure", lambda: desktop.windows(MAIN_TITLE),
                       START_TIMEOUT)[0]
    holder.kill()
    holder.wait()
    desktop.focus(main_window)
    desktop.keys("alt+F4")
    # The end says once that the settings were not saved: the file was left alone.
    box = desktop.window(r"^Tarnlow$", STEP_TIMEOUT)
    desktop.focus(box)
    desktop.keys("Return")
    wait_exit(program)
    with open(ini, "rb") as file:
        kept = file.read() == before
    aside = [name for name in os.listdir(directory) if "unreadable" in name]
    if not kept or aside:
        raise Failure(f"the file held by another program was replaced or set aside: {aside}")
    say("transient: tarnlow.ini held by another program (a sharing violation): told at the "
        "start, the run went on, the end told that nothing was saved; the file as it was, "
        "nothing set aside")


CASES = {"hostile": hostile, "transient": transient, "end-session": end_session, "tray-restart": tray_restart,
         "display-loss": display_loss, "instances": instances, "linked": linked}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, exe, meminfo = sys.argv[1], sys.argv[2], sys.argv[3]
    work = tempfile.mkdtemp(prefix="tarnlow-wine-rel-")
    desktop = None
    try:
        for path, what in ((exe, "tarnlow.exe"), (meminfo, "meminfo.exe")):
            if not path or not os.path.isfile(path):
                raise Skip(f"{what} is not built (configure with TARNLOW_WIN32_DIR)")
        need("Xvfb", "openbox", "trayer", "wine", "wineboot", "wineserver", "xdotool", "xwininfo")
        desktop = Desktop(work)
        desktop.open()
        CASES[case](desktop, os.path.abspath(exe), os.path.abspath(meminfo), work)
        return 0
    except Skip as reason:
        say(f"{case}: SKIPPED: {reason}")
        return SKIP
    except (Failure, subprocess.SubprocessError, OSError) as error:
        say(f"{case}: FAILED: {error}")
        return 1
    finally:
        if desktop is not None:
            desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
