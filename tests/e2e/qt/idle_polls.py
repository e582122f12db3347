#!/usr/bin/python3
"""An idle tick of the Linux desktop program costs the toolkit's own floor in system calls: with
nothing changing, Tarnlow polls as often per sampling tick as a bare Qt program doing the same
work (reading the swap figures every 500 ms, setting its texts only when they change). Each
program runs alone on a private Xvfb under strace; ticks are counted by the sysinfo calls.

    idle_polls.py TARNLOW BARE_QT
"""

import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "bench", "idle"))
import counts  # noqa: E402
import xtest  # noqa: E402

SETTLE_S = 4
WINDOW_S = 10
# One poll more or less where the window cuts a tick in two; a second poll per tick is 1.0.
SLACK = 0.15


def polls_per_tick(argv, settings):
    xvfb, display = xtest.start_xvfb()
    try:
        with tempfile.TemporaryDirectory(prefix="tarnlow-polls-") as work:
            if settings:
                with open(os.path.join(work, "tarnlow.ini"), "wb") as f:
                    f.write(settings)
            env = {k: v for k, v in os.environ.items()
                   if not k.startswith(("QT_", "WAYLAND_"))}
            env.update(DISPLAY=display, HOME=work, QT_QPA_PLATFORM="xcb", NO_AT_BRIDGE="1")
            calls = counts.syscalls(argv, env, work, SETTLE_S, WINDOW_S)
    finally:
        xvfb.kill()
        xvfb.wait()
    ticks = calls["sysinfo"]
    if ticks < WINDOW_S:  # two a second are expected
        raise xtest.Failure(f"{argv[0]} sampled {ticks} times in {WINDOW_S} s")
    return (calls["poll"] + calls["ppoll"]) / ticks, calls


def main():
    tarnlow, bare = sys.argv[1], sys.argv[2]

    def case():
        xtest.need("Xvfb", "strace")
        # Records that hold any figure: nothing to save while measured.
        ours, our_calls = polls_per_tick([tarnlow],
                                         b" 0 \r\n 999999.9 \r\n 0 \r\n 0 \r\n 0 \r\n")
        theirs, their_calls = polls_per_tick([bare, "--own-work"], None)
        print(f"polls per tick: Tarnlow {ours:.2f} {dict(our_calls)}, "
              f"bare {theirs:.2f} {dict(their_calls)}", flush=True)
        if abs(ours - theirs) > SLACK:
            raise xtest.Failure(f"Tarnlow polls {ours:.2f} times per idle tick, the bare Qt "
                                f"program {theirs:.2f}")

    try:
        return xtest.outcome(case)
    except xtest.Skip as skip:
        print(f"SKIP {skip}", flush=True)
        return 77


if __name__ == "__main__":
    sys.exit(main())
