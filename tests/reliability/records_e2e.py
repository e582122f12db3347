#!/usr/bin/env python3
"""The records survive every end of the real Linux program, several instances, and hostile files
around the save. The program sees figures the test chooses, through the swap shim.

    records_e2e.py display-loss-qt TARNLOW SHIM
        the Xvfb under the running Qt program is killed: Qt ends the process ("The X11
        connection broke"), and the records are saved on the way out
    records_e2e.py kill-qt-tty TARNLOW SHIM
        a new record maximum, then SIGKILL to the Qt and the terminal program side by side:
        the record was on the disk within a minute, and nothing was written before it
    records_e2e.py instances-qt TARNLOW SHIM
        8 instances in one directory: one runs, 7 say so and end without touching the file;
        then all are ended together while readers read the file and 4 more instances start:
        every read finds the five lines, no save fails, the records are kept
    records_e2e.py hostile-qt TARNLOW SHIM
        a table of hostile files around the save (a pipe, a link to /dev/zero, a 2 GB sparse
        file, a file the user may not read, a read-only file, a file-size limit of 0, a linked
        tarnlow.ini, links planted where a temporary file could go): nothing blocks, nothing
        is destroyed, each failure is told
    records_e2e.py foreign-qt TARNLOW SHIM
        a text and an INI-style file at tarnlow.ini: their bytes are kept as
        tarnlow.ini.unreadable when the save replaces them
    records_e2e.py foreign-link-qt TARNLOW SHIM
        another user's link planted as tarnlow.ini in a 2770 directory, before the start and
        during the run: never followed, its target's bytes unchanged
    records_e2e.py no-sample-qt TARNLOW SHIM
        the swap figures fail, then report more free than in total: the caption and the records
        keep the last real sample
    records_e2e.py full-disk-qt TARNLOW SHIM
        a full small tmpfs at the end: the save offers Retry; space freed, Retry saves
    records_e2e.py low-descriptors-qt-tty TARNLOW SHIM
        ulimit -n 4 to 16 for the Qt and the terminal program: the file is never set aside

TARNLOW "" or SHIM "" (or a missing file) skips with exit code 77.
"""

import os
import pwd
import re
import resource
import shlex
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e", "qt"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e", "tty"))
from desktop import Desktop  # noqa: E402
from tmux_session import TmuxSession  # noqa: E402
from xtest import Failure, Skip, SwapFigures, need, poll  # noqa: E402

SKIP = 77
START_TIMEOUT = 20
EXIT_TIMEOUT = 10
MINUTE_TIMEOUT = 80  # the periodic save comes within a minute; slack for a loaded machine
BOX = r"^Tarnlow$"  # the program's own message boxes
FIRST_RUN_BOX = r"^Bummer\.\.\.$"
SETUP = r"^Setup$"


def say(text):
    print(text, flush=True)


def settings(low, high):
    return f" {low:g} \r\n {high:g} \r\n 0 \r\n 0 \r\n 0 \r\n".encode()


def records(path):
    """The two records of a settings file; fails when it is not five whole CR LF lines."""
    with open(path, "rb") as file:
        data = file.read()
    lines = data.split(b"\r\n")
    if len(lines) != 6 or lines[5] != b"":
        raise Failure(f"{path} is not five CR LF lines: {data[:80]!r}")
    return float(lines[0]), float(lines[1])


def leftovers(directory):
    return sorted(name for name in os.listdir(directory) if ".new-" in name)


def program_env(desk, figures):
    env = dict(desk.env)
    env.update(figures.env)
    return env


def start_qt(desk, program, directory, figures, **options):
    process = subprocess.Popen([program], cwd=directory, env=program_env(desk, figures),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               **options)
    desk.processes.append(process)
    return process


def windows_of(desk, pid, pattern):
    out = desk.x("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", pattern)
    return [int(line) for line in out.split()]


def caption_of(desk, pid):
    for window in windows_of(desk, pid, "Mb$"):
        title = desk.title(window)
        if title and re.match(r"^ [0-9.]+ Mb$", title):
            return title
    return None


def wait_caption(desk, pid, text):
    return poll(f"the caption {text!r}", lambda: caption_of(desk, pid) == text, START_TIMEOUT)


def press_return(desk, pid, pattern, what, key="Return"):
    """Return (or `key`) on the program's window `pattern`, activated first. A window just
    mapped may not be managed yet, so the activation is tried again until the window goes."""
    window = poll(what, lambda: (windows_of(desk, pid, pattern) or [None])[0], START_TIMEOUT)
    deadline = time.monotonic() + EXIT_TIMEOUT
    while window in windows_of(desk, pid, pattern):
        if time.monotonic() > deadline:
            raise Failure(f"{what} did not close on Return")
        desk.x("xdotool", "windowactivate", str(window))
        time.sleep(0.3)
        desk.x("xdotool", "key", key)
        time.sleep(0.3)


def wait_exit(process, what):
    try:
        return process.wait(timeout=EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what} did not end within {EXIT_TIMEOUT} s") from None


def describe(code):
    return f"exit code {code}" if code >= 0 else f"killed by {signal.Signals(-code).name}"


# -- the display going away -------------------------------------------------------------------


def display_loss_qt(program, shim):
    with Desktop(with_tray=False) as desk, tempfile.TemporaryDirectory() as directory:
        ini = os.path.join(directory, "tarnlow.ini")
        with open(ini, "wb") as file:
            file.write(settings(1000, 2000))
        figures = SwapFigures(shim, directory, 1500)
        process = start_qt(desk, program, directory, figures)
        wait_caption(desk, process.pid, " 1500 Mb")
        figures.set(2500)
        wait_caption(desk, process.pid, " 2500 Mb")
        xvfb = desk.processes[0]
        xvfb.kill()
        xvfb.wait()
        code = wait_exit(process, "the Qt program after its X server died")
        message = process.stderr.read().strip().splitlines()
        low, high = records(ini)
        say(f"display-loss-qt: Xvfb killed with the record maximum at 2500: {describe(code)}, "
            f"{message[-1] if message else 'nothing on stderr'!r}; records {low:g} and "
            f"{high:g} on the disk")
        if (low, high) != (1000, 2500):
            raise Failure("the record of the run was lost with the display")


# -- SIGKILL after a record changed -----------------------------------------------------------


def kill_qt_tty(program, shim):
    need("tmux")
    with Desktop(with_tray=False) as desk, tempfile.TemporaryDirectory() as work:
        directories = {name: os.path.join(work, name) for name in ("qt", "tty")}
        for directory in directories.values():
            os.mkdir(directory)
            with open(os.path.join(directory, "tarnlow.ini"), "wb") as file:
                file.write(settings(1000, 2000))
        figures = SwapFigures(shim, work, 1500)
        qt = start_qt(desk, program, directories["qt"], figures)
        tmux = TmuxSession(f"records-{os.getpid()}", columns=100, lines=30)
        variables = " ".join(f"{key}={shlex.quote(value)}" for key, value in figures.env.items())
        # Under the pane's shell, which stays: the program is its child.
        tmux.start(f"env {variables} {shlex.quote(program)}; sleep 600", directories["tty"])
        try:
            tty_pid = poll("the terminal program", lambda: tmux_pid(tmux), START_TIMEOUT)
            wait_caption(desk, qt.pid, " 1500 Mb")
            tmux.wait_for_text(" 1500 Mb", START_TIMEOUT)
            before = {name: os.stat(os.path.join(d, "tarnlow.ini")).st_ino
                      for name, d in directories.items()}
            figures.set(2500)
            wait_caption(desk, qt.pid, " 2500 Mb")
            tmux.wait_for_text(" 2500 Mb", START_TIMEOUT)
            seen = time.monotonic()
            for name, directory in directories.items():
                if os.stat(os.path.join(directory, "tarnlow.ini")).st_ino != before[name]:
                    raise Failure(f"{name}: the file was written while nothing had changed")
            after = {}
            pending = dict(directories)
            deadline = seen + MINUTE_TIMEOUT
            while pending and time.monotonic() < deadline:
                for name, directory in list(pending.items()):
                    try:
                        if records(os.path.join(directory, "tarnlow.ini"))[1] == 2500:
                            after[name] = time.monotonic() - seen
                            del pending[name]
                    except (Failure, OSError):
                        pass
                time.sleep(0.2)
            os.kill(qt.pid, signal.SIGKILL)
            os.kill(tty_pid, signal.SIGKILL)
            qt.wait(timeout=EXIT_TIMEOUT)
            for name, directory in directories.items():
                low, high = records(os.path.join(directory, "tarnlow.ini"))
                if name in after:
                    say(f"kill-qt-tty: {name}: the new maximum 2500 was on the disk {after[name]:.1f} s "
                        f"after it was shown; after SIGKILL the file holds {low:g} and {high:g}")
                if (low, high) != (1000, 2500) or leftovers(directory):
                    raise Failure(f"{name}: after SIGKILL the file holds {low:g} and {high:g}, "
                                  f"left over {leftovers(directory)}")
            if pending:
                raise Failure(f"{sorted(pending)}: the record was not on the disk within "
                              f"{MINUTE_TIMEOUT} s")
            say("kill-qt-tty: SIGKILL to both programs a minute after a new record: the record "
                "survived in both")
        finally:
            tmux.close()


def tmux_pid(tmux):
    try:
        return tmux.program_pid("tarnlow")
    except Failure:
        return None


# -- several instances ------------------------------------------------------------------------


INSTANCES = 8
LATE_STARTS = 4


class Reader(threading.Thread):
    """Reads tarnlow.ini again and again until stopped; counts what it found."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.reads = 0
        self.bad = []
        self.stopped = threading.Event()

    def run(self):
        while not self.stopped.is_set():
            try:
                records(self.path)
            except (Failure, OSError) as error:
                self.bad.append(str(error))
            self.reads += 1


def instances_qt(program, shim):
    with Desktop(with_tray=False) as desk, tempfile.TemporaryDirectory() as directory:
        ini = os.path.join(directory, "tarnlow.ini")
        with open(ini, "wb") as file:
            file.write(settings(1000, 2000))
        figures = SwapFigures(shim, directory, 2500)
        first = start_qt(desk, program, directory, figures)
        wait_caption(desk, first.pid, " 2500 Mb")
        inode = os.stat(ini).st_ino
        others = [start_qt(desk, program, directory, figures) for _ in range(INSTANCES - 1)]
        for other in others:
            poll("the second instance's message box", lambda o=other: windows_of(desk, o.pid, BOX),
                 START_TIMEOUT)
        if os.stat(ini).st_ino != inode or records(ini) != (1000, 2000):
            raise Failure("a second instance touched the file")
        say(f"instances-qt: {INSTANCES} instances in one directory: 1 runs, "
            f"{len(others)} show that it does and leave the file alone")
        reader = Reader(ini)
        reader.start()
        everyone = [first] + others
        for process in everyone:
            process.send_signal(signal.SIGTERM)
        late = [start_qt(desk, program, directory, figures) for _ in range(LATE_STARTS)]
        codes = [wait_exit(process, "an instance ended together with the others")
                 for process in everyone]
        # Each late one either found the first still there (its message box) or the file saved
        # and runs on it; both are ended.
        for process in late:
            poll("the late instance's window or message box",
                 lambda p=process: caption_of(desk, p.pid) or windows_of(desk, p.pid, BOX),
                 START_TIMEOUT)
        running = sum(1 for p in late if caption_of(desk, p.pid))
        for process in late:
            process.send_signal(signal.SIGTERM)
        codes += [wait_exit(process, "a late instance") for process in late]
        reader.stopped.set()
        reader.join()
        low, high = records(ini)
        say(f"instances-qt: all {INSTANCES} ended together with SIGTERM, {LATE_STARTS} more "
            f"started meanwhile ({running} of them ran on the saved file, "
            f"{LATE_STARTS - running} found another running); exits {sorted(set(codes))}")
        say(f"instances-qt: a reader read the file {reader.reads} times: {len(reader.bad)} reads "
            f"found it torn or missing; at the end it holds {low:g} and {high:g}, left over "
            f"{leftovers(directory)}")
        if reader.bad or (low, high) != (1000, 2500) or leftovers(directory) or any(codes):
            raise Failure(f"records or file lost: {reader.bad[:3]}")


# -- hostile files ----------------------------------------------------------------------------


NOBODY = pwd.getpwnam("nobody") if "nobody" in [p.pw_name for p in pwd.getpwall()] else None


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY.pw_gid)
    os.setuid(NOBODY.pw_uid)


def no_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))


def make_fifo(d):
    os.mkfifo(os.path.join(d, "tarnlow.ini"))


def make_zero_link(d):
    os.symlink("/dev/zero", os.path.join(d, "tarnlow.ini"))


def make_sparse(d):
    with open(os.path.join(d, "tarnlow.ini"), "wb") as file:
        file.truncate(2 * 1024 ** 3)


def make_unreadable(d, writable_directory=True):
    with open(os.path.join(d, "tarnlow.ini"), "wb") as file:
        file.write(settings(1000, 2000))
    os.chmod(os.path.join(d, "tarnlow.ini"), 0)
    if writable_directory:
        os.chown(d, NOBODY.pw_uid, NOBODY.pw_gid)
    os.chmod(d, 0o755)


def make_read_only(d):
    with open(os.path.join(d, "tarnlow.ini"), "wb") as file:
        file.write(settings(1000, 2000))
    os.chmod(os.path.join(d, "tarnlow.ini"), 0o444)


def make_valid(d):
    with open(os.path.join(d, "tarnlow.ini"), "wb") as file:
        file.write(settings(1000, 2000))


def make_linked(d):
    os.mkdir(os.path.join(d, "real"))
    real = os.path.join(d, "real", "records.ini")
    with open(real, "wb") as file:
        file.write(settings(1000, 2000))
    os.chmod(real, 0o640)
    os.symlink("real/records.ini", os.path.join(d, "tarnlow.ini"))


def make_planted(d):
    make_valid(d)
    with open(os.path.join(d, "victim"), "wb") as file:
        file.write(b"not yours\n")
    os.symlink(os.path.join(d, "victim"), os.path.join(d, "tarnlow.ini.new"))
    os.mkfifo(os.path.join(d, "tarnlow.ini.tmp"))


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def check_fifo(d):
    return stat.S_ISFIFO(os.lstat(os.path.join(d, "tarnlow.ini")).st_mode), "the pipe is still there"


def check_zero_link(d):
    return os.readlink(os.path.join(d, "tarnlow.ini")) == "/dev/zero", "the link is still there"


def check_sparse(d):
    aside = os.path.join(d, "tarnlow.ini.unreadable")
    kept = os.path.exists(aside) and os.path.getsize(aside) == 2 * 1024 ** 3
    return kept and records(os.path.join(d, "tarnlow.ini")) == (2500, 2500), \
        "the 2 GB file is kept as tarnlow.ini.unreadable, a new tarnlow.ini holds the run"


def check_unreadable(d):
    aside = os.path.join(d, "tarnlow.ini.unreadable")
    with open(aside, "rb") as file:
        kept = file.read() == settings(1000, 2000)
    return kept and records(os.path.join(d, "tarnlow.ini")) == (2500, 2500), \
        "its bytes are kept as tarnlow.ini.unreadable, a new tarnlow.ini holds the run"


def check_unreadable_kept(d):
    with open(os.path.join(d, "tarnlow.ini"), "rb") as file:
        same = file.read() == settings(1000, 2000)
    return same and not os.path.exists(os.path.join(d, "tarnlow.ini.unreadable")), \
        "it is left as it was, never replaced"


def check_unchanged(d, wanted_mode=None):
    path = os.path.join(d, "tarnlow.ini")
    ok = records(path) == (1000, 2000) and (wanted_mode is None or mode(path) == wanted_mode)
    return ok, "the old file is whole" + (f", mode {wanted_mode:o}" if wanted_mode else "")


def check_linked(d):
    real = os.path.join(d, "real", "records.ini")
    ok = (os.path.islink(os.path.join(d, "tarnlow.ini")) and records(real) == (1000, 2500) and
          mode(real) == 0o640)
    return ok, "the link stays, its target holds the new record, mode 640 kept"


def check_planted(d):
    with open(os.path.join(d, "victim"), "rb") as file:
        victim = file.read() == b"not yours\n"
    ok = victim and records(os.path.join(d, "tarnlow.ini")) == (1000, 2500)
    return ok, "the planted link's target is untouched, the save went through"


# what, make, start options, boxes at the start, box at the end, check
HOSTILE = [
    ("a pipe as tarnlow.ini", make_fifo, {}, True, True, check_fifo),
    ("a link to /dev/zero", make_zero_link, {}, True, True, check_zero_link),
    ("a 2 GB sparse file", make_sparse, {}, True, False, check_sparse),
    ("a file the user may not read", make_unreadable, {"preexec_fn": as_nobody}, True, False,
     check_unreadable),
    ("the same in a directory the user may not write",
     lambda d: make_unreadable(d, writable_directory=False), {"preexec_fn": as_nobody}, True,
     True, check_unreadable_kept),
    ("a read-only file (0444)", make_read_only, {}, False, True,
     lambda d: check_unchanged(d, 0o444)),
    ("a file-size limit of 0 (ulimit -f 0)", make_valid, {"preexec_fn": no_file_size}, False,
     True, check_unchanged),
    ("a linked tarnlow.ini", make_linked, {}, False, False, check_linked),
    ("links and a pipe planted at temporary names", make_planted, {}, False, False,
     check_planted),
]


def hostile_qt(program, shim):
    if NOBODY is None:
        raise Skip("there is no user nobody to run as")
    survived = 0
    with Desktop(with_tray=False) as desk, tempfile.TemporaryDirectory() as work:
        os.chmod(work, 0o755)  # the program running as nobody reads the figures here
        figures = SwapFigures(shim, work, 2500)
        os.chmod(figures.path, 0o644)
        for number, (what, make, options, start_box, end_box, check) in enumerate(HOSTILE):
            directory = os.path.join(work, f"case{number}")
            os.mkdir(directory)
            make(directory)
            began = time.monotonic()
            process = start_qt(desk, program, directory, figures, **options)
            if start_box:
                poll("the message that says what is wrong",
                     lambda: windows_of(desk, process.pid, BOX), START_TIMEOUT)
                shown = time.monotonic() - began
                press_return(desk, process.pid, BOX, "the message that says what is wrong")
                press_return(desk, process.pid, FIRST_RUN_BOX, "the first-run message")
                poll("Setup", lambda: windows_of(desk, process.pid, SETUP), START_TIMEOUT)
                time.sleep(1.0)  # two sampling ticks: the run has its figures
            else:
                wait_caption(desk, process.pid, " 2500 Mb")
                shown = time.monotonic() - began
            process.send_signal(signal.SIGTERM)
            if end_box:
                # Escape: Cancel where the box offers Retry, else its OK.
                press_return(desk, process.pid, BOX, "the message that the save failed",
                             key="Escape")
            code = wait_exit(process, f"the program on {what}")
            ok, outcome = check(directory)
            if not ok or code != 0:
                raise Failure(f"{what}: {describe(code)}; expected: {outcome}")
            survived += 1
            say(f"hostile-qt: {what}: first message or window after {shown:.2f} s, "
                f"{'the failure told at the end, ' if end_box else ''}{describe(code)}; "
                f"{outcome}")
    say(f"hostile-qt: tried {len(HOSTILE)} hostile files, nothing lost in {survived}")


# -- files the program did not write, other users' links, figures that are no sample ---------


def end_with_boxes(desk, process, what, key="Escape", kill_when_stuck=False):
    """SIGTERM, then `key` on every box or dialog of the program until it has ended. With
    `kill_when_stuck`, a program that has not ended by then is killed, and None returned."""
    process.send_signal(signal.SIGTERM)
    deadline = time.monotonic() + EXIT_TIMEOUT
    while process.poll() is None:
        if time.monotonic() > deadline:
            if kill_when_stuck:
                process.kill()
                process.wait()
                return None
            raise Failure(f"{what}: the program did not end")
        for window in windows_of(desk, process.pid, f"{BOX}|{FIRST_RUN_BOX}|{SETUP}"):
            desk.x("xdotool", "windowactivate", str(window))
            desk.x("xdotool", "key", key)
        time.sleep(0.3)
    return process.returncode


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


TEXT_FILE = b"Shopping\nmilk\nbread\n3 eggs\ncoffee\nsoap\nstamps\n"
INI_FILE = b"[Tarnlow]\r\nRecordMin=3.2\r\nRecordMax=48.5\r\n"


def foreign_files_qt(program, shim):
    """A text and an INI-style file at tarnlow.ini: read as the program reads any file, and kept
    as tarnlow.ini.unreadable when the save at the end replaces them."""
    with Desktop(with_tray=False) as desk, tempfile.TemporaryDirectory() as work:
        figures = SwapFigures(shim, work, 2500)
        for what, data, first_run in (("a text of seven lines", TEXT_FILE, False),
                                      ("an INI-style file", INI_FILE, True)):
            directory = tempfile.mkdtemp(dir=work)
            ini = os.path.join(directory, "tarnlow.ini")
            with open(ini, "wb") as file:
                file.write(data)
            process = start_qt(desk, program, directory, figures)
            if first_run:
                press_return(desk, process.pid, FIRST_RUN_BOX, "the first-run message")
                poll("Setup", lambda: windows_of(desk, process.pid, SETUP), START_TIMEOUT)
                time.sleep(1.0)  # two sampling ticks: the run has its figures
            else:
                wait_caption(desk, process.pid, " 2500 Mb")
            code = end_with_boxes(desk, process, what)
            aside = os.path.join(directory, "tarnlow.ini.unreadable")
            kept = os.path.isfile(aside) and read_bytes(aside) == data
            low, high = records(ini)
            say(f"foreign-qt: {what}: {describe(code)}; its bytes kept as tarnlow.ini.unreadable: "
                f"{kept}; the new tarnlow.ini holds {low:g} and {high:g}")
            if not kept or high != 2500 or code != 0:
                raise Failure(f"{what}: the file was not kept, or the run's record lost")


def foreign_link_qt(program, shim):
    """A group-writable shared directory (2770) where another user (nobody) planted tarnlow.ini
    as a link into the running user's own files, before the start and during the run: the link
    is never followed, its target keeps its bytes, and the user is told."""
    if NOBODY is None:
        raise Skip("there is no user nobody to plant the link")
    with Desktop(with_tray=False) as desk, tempfile.TemporaryDirectory() as work:
        figures = SwapFigures(shim, work, 2500)
        private = os.path.join(work, "private")
        os.mkdir(private, 0o700)
        thesis = os.path.join(private, "thesis.txt")
        with open(thesis, "wb") as file:
            file.write(b"Chapter 1\n")
        shared = os.path.join(work, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o2770)
        ini = os.path.join(shared, "tarnlow.ini")

        def plant():
            if os.path.lexists(ini):
                os.unlink(ini)
            os.symlink(thesis, ini)
            os.lchown(ini, NOBODY.pw_uid, NOBODY.pw_gid)

        plant()
        process = start_qt(desk, program, shared, figures)
        press_return(desk, process.pid, BOX, "the message that the link is left alone")
        press_return(desk, process.pid, FIRST_RUN_BOX, "the first-run message")
        poll("Setup", lambda: windows_of(desk, process.pid, SETUP), START_TIMEOUT)
        time.sleep(1.0)
        code = end_with_boxes(desk, process, "a planted link")
        if read_bytes(thesis) != b"Chapter 1\n" or not os.path.islink(ini) or code != 0:
            raise Failure("the planted link was written through, or replaced")
        say(f"foreign-link-qt: nobody's link in a 2770 directory before the start: told, left "
            f"alone, {describe(code)}; the target's bytes unchanged")

        os.unlink(ini)
        with open(ini, "wb") as file:
            file.write(settings(1000, 2000))
        process = start_qt(desk, program, shared, figures)
        wait_caption(desk, process.pid, " 2500 Mb")
        plant()
        code = end_with_boxes(desk, process, "a link swapped in")
        if read_bytes(thesis) != b"Chapter 1\n" or not os.path.islink(ini) or code != 0:
            raise Failure("the link swapped in during the run was written through")
        say(f"foreign-link-qt: nobody's link swapped in during the run: the save refused it "
            f"(Cancel pressed), {describe(code)}; the target's bytes unchanged")


def no_sample_qt(program, shim):
    """The swap figures fail, then report more free than in total: neither is a sample, the
    caption keeps the last one, and the records saved are the run's real ones."""
    with Desktop(with_tray=False) as desk, tempfile.TemporaryDirectory() as directory:
        ini = os.path.join(directory, "tarnlow.ini")
        with open(ini, "wb") as file:
            file.write(settings(1000, 2000))
        figures = SwapFigures(shim, directory, 2500)
        process = start_qt(desk, program, directory, figures)
        wait_caption(desk, process.pid, " 2500 Mb")
        for word, what in (("fail", "the call failing"), ("over", "free above total")):
            with open(figures.path + ".new", "w", encoding="ascii") as file:
                file.write(word + "\n")
            os.replace(figures.path + ".new", figures.path)
            time.sleep(1.5)  # three sampling ticks, each of them no sample
            caption = caption_of(desk, process.pid)
            say(f"no-sample-qt: {what}: after 1.5 s the caption reads {caption!r}")
            if caption != " 2500 Mb":
                raise Failure(f"{what} was taken as a sample: {caption!r}")
        figures.set(1500)
        wait_caption(desk, process.pid, " 1500 Mb")
        code = end_with_boxes(desk, process, "the end")
        low, high = records(ini)
        say(f"no-sample-qt: figures again (1500 Mb), then SIGTERM: {describe(code)}; records "
            f"{low:g} and {high:g} on the disk")
        if (low, high) != (1000, 2500) or code != 0:
            raise Failure("a figure that was no sample reached the records")


def full_disk_qt(program, shim):
    """A small tmpfs full at the end: the save fails and offers Retry; space freed, Retry saves
    the record."""
    if os.geteuid() != 0:
        raise Skip("mounting a tmpfs needs root")
    with Desktop(with_tray=False) as desk, tempfile.TemporaryDirectory() as work:
        mount = os.path.join(work, "small")
        os.mkdir(mount)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount],
                          capture_output=True).returncode != 0:
            raise Skip("no tmpfs could be mounted")
        try:
            ini = os.path.join(mount, "tarnlow.ini")
            with open(ini, "wb") as file:
                file.write(settings(1000, 2000))
            filler = os.path.join(mount, "filler")
            fill = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)
            try:
                while os.write(fill, b"\0" * 1024) > 0:
                    pass
            except OSError:
                pass  # full
            finally:
                os.close(fill)
            figures = SwapFigures(shim, work, 2500)
            process = start_qt(desk, program, mount, figures)
            wait_caption(desk, process.pid, " 2500 Mb")
            process.send_signal(signal.SIGTERM)
            poll("the message that the save failed", lambda: windows_of(desk, process.pid, BOX),
                 START_TIMEOUT)
            if records(ini) != (1000, 2000) or process.poll() is not None:
                raise Failure("the full disk did not hold the save back")
            os.unlink(filler)
            press_return(desk, process.pid, BOX, "the message that the save failed (Retry)")
            code = wait_exit(process, "the program after Retry")
            low, high = records(ini)
            say(f"full-disk-qt: a full 64 kB tmpfs at the end: the save failed and offered "
                f"Retry; space freed, Retry pressed: {describe(code)}, records {low:g} and "
                f"{high:g} on the disk, left over {leftovers(mount)}")
            if (low, high) != (1000, 2500) or code != 0 or leftovers(mount):
                raise Failure("Retry did not save the record")
        finally:
            subprocess.run(["umount", "-l", mount], check=False)


def descriptor_limit(limit):
    return lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))


def low_descriptors_qt_tty(program, shim):
    """ulimit -n from 4 to 16 for the Qt and the terminal program: whatever the program manages
    to do, the file is never set aside, and holds either its old records or the run's."""
    need("tmux")
    outcomes = []
    with Desktop(with_tray=False) as desk, tempfile.TemporaryDirectory() as work:
        figures = SwapFigures(shim, work, 2500)
        for limit in range(4, 17):
            for kind in ("qt", "tty"):
                directory = tempfile.mkdtemp(dir=work)
                ini = os.path.join(directory, "tarnlow.ini")
                with open(ini, "wb") as file:
                    file.write(settings(1000, 2000))
                if kind == "qt":
                    process = start_qt(desk, program, directory, figures,
                                       preexec_fn=descriptor_limit(limit))
                    poll("the Qt program's first window, or its end",
                         lambda: process.poll() is not None or caption_of(desk, process.pid) or
                         windows_of(desk, process.pid, f"{BOX}|{FIRST_RUN_BOX}"), START_TIMEOUT)
                    seen = ("ended" if process.poll() is not None else
                            "ran" if caption_of(desk, process.pid) else "told")
                    # With few descriptors Qt may take no keys at all (it cannot load the keyboard
                    # map), so a box stays open: the program is killed then, and the file is
                    # what this test looks at.
                    if process.poll() is None and end_with_boxes(
                            desk, process, f"qt, ulimit -n {limit}", kill_when_stuck=True) is None:
                        seen += ", took no keys: killed"
                else:
                    seen = run_tty_limited(program, figures, directory, limit)
                aside = [name for name in os.listdir(directory) if "unreadable" in name]
                held = records(ini)
                outcomes.append(f"{kind} {limit}: {seen}, {held[0]:g}/{held[1]:g}")
                if aside or held not in ((1000, 2000), (1000, 2500)):
                    raise Failure(f"{kind}, ulimit -n {limit}: set aside {aside}, records {held}")
    say("low-descriptors-qt-tty: ulimit -n 4 to 16 (what the program did; the records on the "
        "disk after): " + "; ".join(outcomes))
    say("low-descriptors-qt-tty: the file was never set aside, and always held five lines of "
        "records")


def run_tty_limited(program, figures, directory, limit):
    tmux = TmuxSession(f"records-fd-{os.getpid()}-{limit}", columns=100, lines=30)
    variables = " ".join(f"{key}={shlex.quote(value)}" for key, value in figures.env.items())
    inner = shlex.quote(f"ulimit -n {limit}; exec {shlex.quote(program)}")
    tmux.start(f"env {variables} sh -c {inner}; echo ENDED; sleep 600", directory)
    try:
        tmux.wait_for("the terminal program's first screen, or its end",
                      lambda lines: any(text in "\n".join(lines) for text in
                                  ("ENDED", " 2500 Mb", "cannot be read now", "Bummer")),
                      START_TIMEOUT)
        screen = tmux.text()
        seen = ("ended" if "ENDED" in screen else "ran" if " 2500 Mb" in screen else "told")
        pid = tmux_pid(tmux)
        if pid is not None:
            os.kill(pid, signal.SIGTERM)
            deadline = time.monotonic() + EXIT_TIMEOUT
            while "ENDED" not in tmux.text():
                if time.monotonic() > deadline:
                    os.kill(pid, signal.SIGKILL)
                    seen += ", did not end: killed"
                    break
                tmux.keys("Escape")
                time.sleep(0.3)
        return seen
    finally:
        tmux.close()


CASES = {"display-loss-qt": display_loss_qt, "kill-qt-tty": kill_qt_tty,
         "instances-qt": instances_qt, "hostile-qt": hostile_qt,
         "foreign-qt": foreign_files_qt, "foreign-link-qt": foreign_link_qt,
         "no-sample-qt": no_sample_qt, "full-disk-qt": full_disk_qt,
         "low-descriptors-qt-tty": low_descriptors_qt_tty}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, program, shim = sys.argv[1:]
    try:
        if not program or not os.path.isfile(program) or not shim or not os.path.isfile(shim):
            raise Skip("the program or the swap shim is not built")
        need("Xvfb", "openbox", "xdotool", "xprop", "xwininfo")
        CASES[case](os.path.abspath(program), os.path.abspath(shim))
        return 0
    except Skip as reason:
        say(f"{case}: SKIPPED: {reason}")
        return SKIP
    except (Failure, subprocess.SubprocessError, OSError) as error:
        say(f"{case}: FAILED: {error}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
