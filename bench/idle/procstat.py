"""What a process costs, read from /proc: CPU time, voluntary context switches, memory."""

import os
import time
from dataclasses import dataclass, field

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def _read(path):
    with open(path) as f:
        return f.read()


@dataclass
class Sample:
    """One reading of a process and all its threads."""

    when: float
    ticks: int  # utime + stime of the whole process, in clock ticks
    thread_ns: dict = field(default_factory=dict)  # tid -> time run, from schedstat
    thread_switches: dict = field(default_factory=dict)  # tid -> voluntary context switches


def sample(pid):
    """Reads the process now; None when it is gone."""
    try:
        text = _read(f"/proc/{pid}/stat")
        # The command name may hold spaces and parentheses: the fields start after the last ')'.
        fields = text[text.rindex(")") + 2 :].split()
        result = Sample(time.monotonic(), int(fields[11]) + int(fields[12]))
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                result.thread_ns[tid] = int(_read(f"/proc/{pid}/task/{tid}/schedstat").split()[0])
                for line in _read(f"/proc/{pid}/task/{tid}/status").splitlines():
                    if line.startswith("voluntary_ctxt_switches:"):
                        result.thread_switches[tid] = int(line.split()[1])
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that ended while being read
        return result
    except (FileNotFoundError, ProcessLookupError):
        return None


def _grown(before, after):
    # Threads started inside the window count from zero; threads that ended are lost, which an
    # idle program does not do.
    return sum(value - before.get(tid, 0) for tid, value in after.items())


@dataclass
class Cost:
    cpu_ms_per_s: float  # from utime + stime, clock-tick resolution
    cpu_ns_ms_per_s: float  # from the threads' schedstat, nanosecond resolution
    wakeups_per_s: float


def cost(before, after):
    seconds = after.when - before.when
    return Cost(
        cpu_ms_per_s=(after.ticks - before.ticks) * 1000.0 / CLOCK_TICKS / seconds,
        cpu_ns_ms_per_s=_grown(before.thread_ns, after.thread_ns) / 1e6 / seconds,
        wakeups_per_s=_grown(before.thread_switches, after.thread_switches) / seconds,
    )


def add(costs):
    """The cost of several processes together (a process tree)."""
    costs = [c for c in costs if c is not None]
    return Cost(
        sum(c.cpu_ms_per_s for c in costs),
        sum(c.cpu_ns_ms_per_s for c in costs),
        sum(c.wakeups_per_s for c in costs),
    )


def memory_kb(pid):
    """Resident and proportional set sizes in kB, or (None, None) when the process is gone."""
    rss = pss = None
    try:
        for line in _read(f"/proc/{pid}/smaps_rollup").splitlines():
            if line.startswith("Rss:"):
                rss = int(line.split()[1])
            elif line.startswith("Pss:"):
                pss = int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return rss, pss


def environment_has(pid, entry):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            return entry.encode() in f.read().split(b"\0")
    except OSError:
        return False


def command_name(pid):
    try:
        return _read(f"/proc/{pid}/comm").strip()
    except OSError:
        return ""


def processes_with_environment(entry):
    """Every process whose environment holds `entry` (NAME=value), e.g. one Wine prefix."""
    found = []
    for name in os.listdir("/proc"):
        if name.isdigit() and environment_has(name, entry):
            found.append(int(name))
    return found
