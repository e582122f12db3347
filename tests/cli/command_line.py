#!/usr/bin/env python3
"""The Linux programs' command line, as a user types it in a terminal: each argument's answer
on the right stream with the right exit status, and none of them opens a window (a display is
named, which the program would try and report), sets up the terminal (its modes and what was
written to it are compared) or writes a file (the directory it runs in stays empty).

Usage: command_line.py VERSION PROGRAM...
"""

import os
import pty
import select
import subprocess
import sys
import tempfile
import termios

USAGE_START = "Usage: tarnlow [--help | --version]\n"


def unknown(argument):
    return f"tarnlow: unknown argument '{argument}'; see 'tarnlow --help'\n"


def cases(version):
    """(arguments, exit status, standard output, standard error); None: a check of its own."""
    return [
        (["--help"], 0, "usage", ""),
        (["-h"], 0, "usage", ""),
        (["--version"], 0, f"tarnlow {version}\n", ""),
        (["--help", "--version"], 0, "usage", ""),
        (["--bogus"], 2, "", unknown("--bogus")),
        (["tarnlow.ini"], 2, "", unknown("tarnlow.ini")),
        (["--help", "--bogus"], 2, "", unknown("--bogus")),
        (["--version", "-x"], 2, "", unknown("-x")),
        # Qt's own options are not taken either (QT_QPA_PLATFORM is the way to choose).
        (["-platform", "xcb"], 2, "", unknown("-platform")),
        (["/?"], 2, "", unknown("/?")),
        ([""], 2, "", unknown("")),
    ]


def run(program, arguments, stdout_path=None):
    """Runs the program on a terminal of its own in an empty directory; returns the status,
    the two streams, what reached the terminal, whether its modes changed and what files the
    directory holds afterwards."""
    with tempfile.TemporaryDirectory(prefix="tarnlow-cli.") as directory:
        master, slave = pty.openpty()
        slave_name = os.ttyname(slave)
        before = termios.tcgetattr(slave)

        def controlling_terminal():
            os.setsid()
            os.close(os.open(slave_name, os.O_RDWR))

        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": directory,
            "TERM": "xterm",
            # A display that does not exist: trying it would be told on standard error.
            "DISPLAY": ":31999",
            "WAYLAND_DISPLAY": "tarnlow-no-such-display",
            "XDG_RUNTIME_DIR": directory,
        }
        stdout = open(stdout_path, "w") if stdout_path else subprocess.PIPE
        try:
            completed = subprocess.run(
                [program, *arguments], cwd=directory, env=env, stdin=slave, stdout=stdout,
                stderr=subprocess.PIPE, preexec_fn=controlling_terminal, timeout=20)
        except subprocess.TimeoutExpired:
            raise SystemExit(f"FAIL: {program} {arguments} did not end within 20 s: it ran")
        finally:
            if stdout_path:
                stdout.close()
        after = termios.tcgetattr(slave)
        written = b""
        while select.select([master], [], [], 0)[0]:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            written += chunk
        os.close(master)
        os.close(slave)
        files = sorted(os.listdir(directory))
        return (completed.returncode, (completed.stdout or b"").decode(),
                completed.stderr.decode(), written, before != after, files)


def main():
    version, programs = sys.argv[1], [os.path.abspath(p) for p in sys.argv[2:]]
    failures = []
    for program in programs:
        name = os.path.basename(program)
        for arguments, status, out, err in cases(version):
            got_status, got_out, got_err, written, modes_changed, files = run(program, arguments)
            shown = " ".join(repr(a) for a in arguments)
            problems = []
            if got_status != status:
                problems.append(f"exit status {got_status}, not {status}")
            if out == "usage":
                if not got_out.startswith(USAGE_START) or "man tarnlow" not in got_out \
                        or "tarnlow.ini" not in got_out:
                    problems.append(f"standard output is not the usage: {got_out!r}")
            elif got_out != out:
                problems.append(f"standard output {got_out!r}, not {out!r}")
            if got_err != err:
                problems.append(f"standard error {got_err!r}, not {err!r}")
            if written:
                problems.append(f"wrote to the terminal: {written[:80]!r}")
            if modes_changed:
                problems.append("changed the terminal's modes")
            if files:
                problems.append(f"left files behind: {files}")
            print(f"{name} {shown}: " + ("; ".join(problems) if problems else "ok"))
            failures += [f"{name} {shown}: {p}" for p in problems]
        # An answer that cannot be written is a failure, not a success.
        if os.path.exists("/dev/full"):
            got_status, _, got_err, _, _, files = run(program, ["--version"], "/dev/full")
            problem = None
            if got_status != 1 or "cannot write to standard output" not in got_err:
                problem = f"--version to a full disk: status {got_status}, {got_err!r}"
            print(f"{name} --version >/dev/full: {problem or 'ok'}")
            if problem:
                failures.append(f"{name}: {problem}")
    if failures:
        print("FAIL:\n  " + "\n  ".join(failures))
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
