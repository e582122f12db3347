"""Exact counts of what a program does per idle tick, where times are noisy: the system calls
of every thread (strace), and the user-space instructions (callgrind). Both read a steady
window after the program has settled, so start-up is not counted."""

import re
import signal
import subprocess
import tempfile
import time
from collections import Counter
from pathlib import Path

# "PID SECONDS.MICROS name(" at the start of a traced call; resumed halves are not new calls.
_CALL = re.compile(r"^\d+\s+(\d+\.\d+)\s+([a-z_0-9]+)\(")


def _stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def syscalls(argv, env, cwd, settle, seconds):
    """The system calls of the program's threads over `seconds` after `settle`: a Counter of
    names, for the whole window."""
    with tempfile.TemporaryDirectory(prefix="strace-") as work:
        log = Path(work) / "trace"
        process = subprocess.Popen(["strace", "-f", "-qq", "-ttt", "-o", str(log), *argv],
                                   cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        started = time.time()
        try:
            time.sleep(settle + seconds + 0.5)
        finally:
            _stop(process)
        begin, end = started + settle, started + settle + seconds
        counts = Counter()
        with open(log, errors="replace") as trace:
            for line in trace:
                found = _CALL.match(line)
                if found and begin <= float(found.group(1)) < end:
                    counts[found.group(2)] += 1
        return counts


def instructions(argv, env, cwd, settle, seconds):
    """User-space instructions of the program's threads over `seconds` after `settle`
    (callgrind, collecting only in the window)."""
    with tempfile.TemporaryDirectory(prefix="callgrind-") as work:
        out = Path(work) / "callgrind.out"
        process = subprocess.Popen(
            ["valgrind", "--tool=callgrind", "--instr-atstart=no",
             f"--callgrind-out-file={out}", *argv],
            cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        try:
            time.sleep(settle)
            control = ["callgrind_control"]
            subprocess.run([*control, "-i", "on", str(process.pid)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(seconds)
            # A dump holds what was counted since collection was switched on.
            subprocess.run([*control, "-d", str(process.pid)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            _stop(process)
        total = 0
        for dump in Path(work).glob("callgrind.out.*"):
            for line in dump.read_text(errors="replace").splitlines():
                if line.startswith(("summary:", "totals:")):
                    total += int(line.split()[1])
                    break
        return total


def have_tools():
    """The tools the counts need that are missing, by Debian package."""
    from shutil import which
    return [package for tool, package in (("strace", "strace"), ("valgrind", "valgrind"),
                                          ("callgrind_control", "valgrind")) if which(tool) is None]


if __name__ == "__main__":
    raise SystemExit("used by bench/idle/run and tests/e2e/qt/idle_polls.py")
