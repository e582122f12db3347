"""Checks the swap shim: with it preloaded, sysinfo() reports the chosen used swap, in the
program's own rounding (megabytes cut to one decimal), for each figure of a table."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xtest import SwapFigures  # noqa: E402

FIGURES = [0, 0.1, 11.7, 123.4, 1234.5, 12345.6, 65535.9, 999999.9]

# Run in a child with the shim preloaded: prints what sysinfo() says, in Mb as the program shows.
CHILD = r"""
import ctypes, math
class Info(ctypes.Structure):
    _fields_ = [("uptime", ctypes.c_long), ("loads", ctypes.c_ulong * 3),
                ("totalram", ctypes.c_ulong), ("freeram", ctypes.c_ulong),
                ("sharedram", ctypes.c_ulong), ("bufferram", ctypes.c_ulong),
                ("totalswap", ctypes.c_ulong), ("freeswap", ctypes.c_ulong),
                ("procs", ctypes.c_ushort), ("pad", ctypes.c_ushort),
                ("totalhigh", ctypes.c_ulong), ("freehigh", ctypes.c_ulong),
                ("mem_unit", ctypes.c_uint), ("_f", ctypes.c_char * 8)]
info = Info()
assert ctypes.CDLL(None).sysinfo(ctypes.byref(info)) == 0
unit = info.mem_unit or 1
used = (info.totalswap - info.freeswap) * unit
print(f"{math.floor(used / 1024 / 1024 * 10) / 10:.1f}")
"""


def main():
    shim = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        figures = SwapFigures(shim, work)
        env = dict(os.environ, **figures.env)
        for mb in FIGURES:
            figures.set(mb)
            shown = subprocess.run([sys.executable, "-c", CHILD], env=env, check=True,
                                   capture_output=True, text=True).stdout.strip()
            ok = shown == f"{mb:.1f}"
            failures += not ok
            print(f"{'ok  ' if ok else 'FAIL'} {mb:.1f} Mb chosen, sysinfo shows {shown} Mb")
    print(f"{len(FIGURES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
