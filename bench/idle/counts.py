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


def _code_touched(dump):
    """The cache lines and pages of code that a callgrind dump (instruction positions,
    uncompressed) saw executed, each object's counted apart: its addresses are the object's.
    An object is named by its number, "ob=(N)", the first time with its path."""
    lines, pages = set(), set()
    current = None
    for line in dump.splitlines():
        if line.startswith("ob="):
            current = line[3:].split(")", 1)[0]
        elif line.startswith("0x"):
            address = int(line.split(None, 1)[0], 16)
            lines.add((current, address >> 6))
            pages.add((current, address >> 12))
    return len(lines), len(pages)


def instructions(argv, env, cwd, settle, seconds, wrap=list):
    """User-space instructions of the program's threads over `seconds` after `settle`
    (callgrind, collecting only in the window), and the code they ran from: how many cache
    lines and pages of it, all ticks of the window together. Returns (instructions, lines,
    pages)."""
    with tempfile.TemporaryDirectory(prefix="callgrind-") as work:
        out = Path(work) / "callgrind.out"
        process = subprocess.Popen(
            wrap(["valgrind", "--tool=callgrind", "--instr-atstart=no", "--dump-instr=yes",
                  "--compress-pos=no", f"--callgrind-out-file={out}", *argv]),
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
        total, lines, pages = 0, 0, 0
        for dump in Path(work).glob("callgrind.out.*"):
            text = dump.read_text(errors="replace")
            for line in text.splitlines():
                if line.startswith(("summary:", "totals:")):
                    total += int(line.split()[1])
                    break
            touched = _code_touched(text)
            lines, pages = lines + touched[0], pages + touched[1]
        return total, lines, pages


if __name__ == "__main__":
    raise SystemExit("used by bench/idle/run and tests/e2e/qt/idle_polls.py")
