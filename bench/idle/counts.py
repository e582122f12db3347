"""Exact counts of what a program does per idle tick, where times are noisy: the system calls
of every thread (strace), and the user-space instructions (callgrind). Both read a steady
window after the program has settled, so start-up is not counted."""

import os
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
    # A terminal's program (run through `script`) reads its keys from this pipe, which stays
    # open and silent until here.
    process.stdin.close()
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def _pid_with_argument(argument):
    """The process whose command line holds `argument` (the tool's own output file)."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/cmdline", "rb") as f:
                if any(part.decode(errors="replace").endswith(argument)
                       for part in f.read().split(b"\0")):
                    return int(name)
        except OSError:
            pass
    return None


def syscalls(argv, env, cwd, settle, seconds, wrap=list):
    """The system calls of the program's threads over `seconds` after `settle`: a Counter of
    names, for the whole window. `wrap` puts the traced command inside another (a terminal)."""
    with tempfile.TemporaryDirectory(prefix="strace-") as work:
        log = Path(work) / "trace"
        process = subprocess.Popen(wrap(["strace", "-f", "-qq", "-ttt", "-o", str(log), *argv]),
                                   cwd=cwd, env=env, stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        started = time.time()
        try:
            time.sleep(settle + seconds + 0.5)
        finally:
            _stop(process)
        begin, end = started + settle, started + settle + seconds
        found = Counter()
        with open(log, errors="replace") as trace:
            for line in trace:
                call = _CALL.match(line)
                if call and begin <= float(call.group(1)) < end:
                    found[call.group(2)] += 1
        return found


def instructions(argv, env, cwd, settle, seconds, wrap=list):
    """User-space instructions of the program's threads over `seconds` after `settle`
    (callgrind, collecting only in the window)."""
    with tempfile.TemporaryDirectory(prefix="callgrind-") as work:
        out = Path(work) / "callgrind.out"
        process = subprocess.Popen(
            wrap(["valgrind", "--tool=callgrind", "--instr-atstart=no",
                  f"--callgrind-out-file={out}", *argv]),
            cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            time.sleep(settle)
            pid = _pid_with_argument(f"--callgrind-out-file={out}")
            if pid is None:
                raise RuntimeError(f"{argv[0]} under callgrind ended early")
            quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
            subprocess.run(["callgrind_control", "-i", "on", str(pid)], **quiet)
            time.sleep(seconds)
            # A dump holds what was counted since collection was switched on.
            subprocess.run(["callgrind_control", "-d", str(pid)], **quiet)
        finally:
            _stop(process)
        total = 0
        for dump in Path(work).glob("callgrind.out.*"):
            for line in dump.read_text(errors="replace").splitlines():
                if line.startswith(("summary:", "totals:")):
                    total += int(line.split()[1])
                    break
        return total


if __name__ == "__main__":
    raise SystemExit("used by bench/idle/run and tests/e2e/qt/idle_polls.py")
