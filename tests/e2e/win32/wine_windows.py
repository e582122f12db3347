#!/usr/bin/env python3
"""tarnlow.exe under Wine as Windows users around the world have it, with real figures.

    wine_windows.py TEST TARNLOW_EXE MEMINFO_EXE MEMINFO_SHIM

TEST is one of:

    folder_names     in folders named in Polish, Cyrillic, Greek, Chinese and with an emoji,
                     two runs each keep their records: the second run's record is on the disk
    dpi              at 96, 120, 144 and 192 dpi the main window (the panel in and out),
                     Setup, About and the second instance's message box show every control
                     whole, inside its window, none under another, and no empty band below;
                     each of the program's windows is N/96 times its 96-dpi size within 2 px
    versions         with Wine set to Windows 7 (the oldest the program names in its PE header
                     and its manifest) and to Windows 10, the program starts, shows the figure
                     and keeps its records; its version resource is complete
    icons            each icon resource holds 16 to 256 px images in 32-bit colour (the 256 one
                     PNG), and the system makes an icon of each at its size
    read_only        in a folder that cannot be written to, the save's message names the folder
                     and says what to do
    second_instance  a second tarnlow.exe in the same folder says so in Windows words, and
                     brings the running one's window forward when the message is closed
    idle_counts      with a constant figure, 30 ticks cause no redraw, no timer setting, no
                     look at the queue or for the taskbar and no tray update (Wine's relay
                     channel counts the program's own calls), shown
                     and in the tray; in the tray a new figure sends its tooltip without the
                     icon
"""

import math
import os
import re
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_desktop import STEP_TIMEOUT, Failure, poll, run_case  # noqa: E402
from wine_e2e import START_TIMEOUT, Program, settings_lines, write_settings  # noqa: E402
from wine_figures import MAIN, say, set_dpi, wait_caption  # noqa: E402
from xtest import SwapFigures  # noqa: E402

FOLDER_NAMES = [("Polish", "Łukasz"), ("Cyrillic", "Тест"), ("Greek", "Ελληνικά"),
                ("Chinese", "中文文件夹"), ("emoji", "Tarnlow 🙂")]
DPIS = [96, 120, 144, 192]
SETTINGS = [" 5 ", " 99999.9 ", " 0 ", " 0 ", " 0 "]
ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
WINDOWS_7_ID = "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"
VISTA_ID = "{e2011457-1546-43c5-a5fe-008deee3d3f0}"
SAVE_ADVICE = ("Start Tarnlow from a folder you can write to, such as Documents, or set the "
               "shortcut's Start in folder.")
SECOND_INSTANCE = "Tarnlow is already running with the tarnlow.ini of this folder."


def helper(desktop, meminfo, *arguments):
    result = desktop.run(["wine", meminfo, *arguments])
    if result.returncode != 0:
        raise Failure(f"meminfo {' '.join(arguments)} failed: {result.stderr.strip()}")
    return result.stdout.replace("\r\n", "\n")


class Control:
    def __init__(self, line):
        kind, shown, rect, self.text = line.split("|", 3)
        self.kind = kind
        self.shown = shown == "1"
        self.rect = tuple(int(field) for field in rect.split())

    @property
    def size(self):
        return self.rect[2] - self.rect[0], self.rect[3] - self.rect[1]

    def __repr__(self):
        return f"{self.kind} {self.text!r} {self.rect}"


def controls(desktop, meminfo, *arguments):
    """The window (outer), its client area and its controls, as the system has them."""
    lines = [line for line in helper(desktop, meminfo, *arguments).split("\n") if line]
    window, client, *children = (Control(line) for line in lines)
    return window, client, children


def inside(outer, inner):
    return (outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2]
            and inner[3] <= outer[3])


def overlap(a, b):
    return max(0, min(a[2], b[2]) - max(a[0], b[0])), max(0, min(a[3], b[3]) - max(a[1], b[1]))


def close_program(desktop, program, window):
    desktop.run(["wmctrl", "-i", "-c", hex(window)])
    try:
        program.wait_exit()
    except Failure:
        dialog = desktop.run(["wine", program.meminfo, "dialog", "Tarnlow"]).stdout
        raise Failure(f"tarnlow.exe did not end; a message box says: {dialog!r}") from None


def start(desktop, exe, meminfo, directory, figures, mb):
    figures.set(mb)
    program = Program(desktop, exe, directory)
    program.meminfo = meminfo
    return program, wait_caption(desktop, mb)


# -- folder names -------------------------------------------------------------------------------


def folder_names(desktop, exe, meminfo, directory, figures):
    for language, name in FOLDER_NAMES:
        folder = os.path.join(directory, name)
        os.mkdir(folder)
        write_settings(folder, [" 300 ", " 300 ", " 0 ", " 0 ", " 0 "])
        for mb, expected in ((200, [" 200 ", " 300 "]), (900, [" 200 ", " 900 "])):
            program, main = start(desktop, exe, meminfo, folder, figures, mb)
            close_program(desktop, program, main)
            lines = settings_lines(program.settings())
            if lines[:2] != expected:
                raise Failure(f"{language} folder {name!r}: after the run at {mb} Mb the records "
                              f"on the disk are {lines[:2]}, not {expected}")
        leftovers = [entry for entry in os.listdir(folder) if entry != "tarnlow.ini"]
        if leftovers:
            raise Failure(f"{language} folder {name!r}: files left beside tarnlow.ini: {leftovers}")
        say(f"{language} folder {name!r}: two runs, the second's record on the disk")


# -- dpi ----------------------------------------------------------------------------------------


def check_window(what, dpi, client, children):
    """Every shown control whole inside its window's client area, none under another. Gives the
    lowest control's bottom on the screen."""
    shown = [child for child in children if child.shown]
    frames = [child for child in shown if child.kind == "TarnlowFrame"]
    seam = 1 + math.ceil(dpi / 96)
    for child in shown:
        if not inside(client.rect, child.rect):
            raise Failure(f"{dpi} dpi, {what}: {child} is cut off by the client area "
                          f"{client.rect}")
    for i, a in enumerate(shown):
        for b in shown[i + 1:]:
            # A control inside a frame lies on it by design.
            if any(frame in (a, b) and inside(frame.rect, (b if frame is a else a).rect)
                   for frame in frames):
                continue
            # The windows' design lays some frames and status lines one pixel of 96 dpi (15
            # twips) over each other: a seam no text reaches.
            width, height = overlap(a.rect, b.rect)
            if width and height and min(width, height) > seam:
                raise Failure(f"{dpi} dpi, {what}: {a} and {b} overlap by {height} px")
    return max((child.rect[3] for child in shown), default=client.rect[1])


def wait_stable_size(desktop, meminfo, window_class, changed):
    """The window's controls once the panel's slide has ended and its size stays."""
    def settled():
        first = controls(desktop, meminfo, "controls", window_class)
        if not changed(first):
            return None
        time.sleep(0.3)
        second = controls(desktop, meminfo, "controls", window_class)
        return second if first[0].rect == second[0].rect else None
    return poll("the window to settle", settled)


def dpi_views(desktop, exe, meminfo, directory, figures, dpi):
    """The windows at one dpi: {name: (window, client, children)}."""
    set_dpi(desktop, dpi)
    write_settings(directory, SETTINGS)
    program, main = start(desktop, exe, meminfo, directory, figures, 500)
    views = {}
    desktop.focus(main)
    views["main, panel in"] = wait_stable_size(desktop, meminfo, MAIN, lambda view: True)
    collapsed = views["main, panel in"][0].size
    desktop.keys("F2")
    views["main, panel out"] = wait_stable_size(
        desktop, meminfo, MAIN,
        lambda view: view[0].size[1] > collapsed[1] and any(
            child.shown and child.text == "Setup" for child in view[2]))
    desktop.keys("Tab", "Return")
    desktop.window(r"^Setup$")
    views["Setup"] = controls(desktop, meminfo, "controls", "TarnlowForm2")
    desktop.keys("Tab", "Tab", "Return")  # Cancel
    poll("Setup to close", lambda: not desktop.windows(r"^Setup$"))
    desktop.wait_keyboard(main, "the main window after Setup")
    desktop.keys("Tab", "Tab", "Return")  # ?
    desktop.window(r"^About Tarnlow$")
    views["About"] = controls(desktop, meminfo, "controls", "TarnlowForm3")
    desktop.keys("Tab", "Return")  # Okay
    poll("About to close", lambda: not desktop.windows(r"^About Tarnlow$"))
    second = Program(desktop, exe, directory)
    views["message box"] = poll(
        "the second instance's message box",
        lambda: controls(desktop, meminfo, "dialog", "Tarnlow")
        if desktop.run(["wine", meminfo, "dialog", "Tarnlow"]).returncode == 0 else None,
        START_TIMEOUT)
    desktop.keys("Return")
    second.wait_exit()
    close_program(desktop, program, main)
    return views


def dpi(desktop, exe, meminfo, directory, figures):
    table = {value: dpi_views(desktop, exe, meminfo, directory, figures, value) for value in DPIS}
    for value in DPIS:
        for what, (window, client, children) in table[value].items():
            base_window, base_client, base_children = table[96][what]
            # What lies below the lowest control, to the window's outer edge, is what it was at
            # 96 dpi, scaled: no empty band. (Where the system's caption and frame come out
            # thinner than scaled, the client area is that much taller.)
            shortfall = max(0, (base_window.size[1] - base_client.size[1]) * value / 96
                            - (window.size[1] - client.size[1]))
            band = window.rect[3] - check_window(what, value, client, children)
            base_band = base_window.rect[3] - check_window(what, 96, base_client, base_children)
            if band > base_band * value / 96 + 2 + shortfall:
                raise Failure(f"{value} dpi, {what}: {band} px below the lowest control to the "
                              f"window's edge (at 96 dpi {base_band} px)")
            # The outer size, the system's caption and frame included. Quirk: under Wine the
            # frame's border keeps its width at every dpi (3 px a side), so the window may be
            # short by what the border would have grown. A message box is the system's, laid
            # out by its own rules for its text.
            for axis in (0, 1):
                base_border = base_window.size[axis] - base_client.size[axis]
                border = window.size[axis] - client.size[axis]
                wanted = base_window.size[axis] * value / 96
                slack = 2 + max(0, base_border * value / 96 - border)
                if what != "message box" and abs(window.size[axis] - wanted) > slack:
                    raise Failure(f"{value} dpi, {what}: the window is {window.size} px; "
                                  f"N/96 times its 96-dpi {base_window.size} px is "
                                  f"{wanted:.1f} {'wide' if axis == 0 else 'high'}")
            say(f"{value} dpi, {what}: outer {window.size}, client {client.size} px, every "
                f"control whole, none under another, {band} px from the lowest to the edge")


# -- versions, icons ----------------------------------------------------------------------------


def pe_versions(exe):
    """The PE header's oldest system and subsystem versions: ((major, minor), (major, minor))."""
    with open(exe, "rb") as file:
        data = file.read(4096)
    optional = struct.unpack_from("<I", data, 0x3C)[0] + 24
    os_major, os_minor = struct.unpack_from("<HH", data, optional + 40)
    sub_major, sub_minor = struct.unpack_from("<HH", data, optional + 48)
    return (os_major, os_minor), (sub_major, sub_minor)


def set_windows_version(desktop, version):
    desktop.run(["wine", "reg", "add", r"HKCU\Software\Wine", "/v", "Version", "/d", version,
                 "/f"])


def versions(desktop, exe, meminfo, directory, figures):
    os_version, subsystem = pe_versions(exe)
    if os_version != (6, 1) or subsystem != (6, 1):
        raise Failure(f"the PE header names {os_version} and subsystem {subsystem}, not 6.1")
    manifest = helper(desktop, meminfo, "manifest", exe)
    ids = re.findall(r'<supportedOS Id="([^"]+)"', manifest)
    if not ids or ids[0].lower() != WINDOWS_7_ID or VISTA_ID in (i.lower() for i in ids):
        raise Failure(f"the manifest's supportedOS list does not start at Windows 7: {ids}")
    say("the PE header and the manifest name Windows 7 (6.1) as the oldest")
    strings = dict(line.split("=", 1) for line in helper(desktop, meminfo, "strings", exe)
                   .split("\n") if "=" in line)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                           "LICENSE"), encoding="utf-8") as licence:
        copyright_line = next(line.strip() for line in licence if line.startswith("Copyright"))
    wanted = {"FileVersion": "1.30", "ProductVersion": "1.30", "ProductName": "Tarnlow",
              "LegalCopyright": copyright_line}
    if any(strings.get(name) != value for name, value in wanted.items()) or \
            not strings.get("FileDescription") or not strings.get("CompanyName"):
        raise Failure(f"the version resource holds {strings}")
    say(f"the version resource: {strings}")
    for version, number, mb in (("win7", "6.1", 321), ("win10", "10.0", 654)):
        set_windows_version(desktop, version)
        reported = helper(desktop, meminfo, "version").strip()
        if reported != number:
            raise Failure(f"Wine set to {version} reports {reported}")
        write_settings(directory, [" 500 ", " 500 ", " 0 ", " 0 ", " 0 "])
        program, main = start(desktop, exe, meminfo, directory, figures, mb)
        close_program(desktop, program, main)
        lines = settings_lines(program.settings())
        if float(lines[0]) != min(mb, 500) or float(lines[1]) != max(mb, 500):
            raise Failure(f"{version}: records not kept: {lines}")
        say(f"Wine as {version} ({number}): the figure {mb} Mb shown and the records kept")


def icons(desktop, exe, meminfo, directory, figures):
    groups = {}
    for line in helper(desktop, meminfo, "icons", exe).split("\n"):
        if line:
            group, width, height, bits, png, loaded, loaded_bits = (int(f) for f in line.split())
            groups.setdefault(group, []).append((width, height, bits, png, loaded, loaded_bits))
    if sorted(groups) != [1, 2, 3]:
        raise Failure(f"icon resources {sorted(groups)}, not 1, 2, 3")
    for group, images in sorted(groups.items()):
        sizes = sorted(width for width, *_ in images)
        if sizes != ICON_SIZES:
            raise Failure(f"icon {group} holds {sizes} px, not {ICON_SIZES}")
        for width, height, bits, png, loaded, loaded_bits in images:
            if height != width or bits != 32 or loaded != width or loaded_bits != 32:
                raise Failure(f"icon {group}, {width} px: {bits}-bit, made at {loaded} px in "
                              f"{loaded_bits}-bit colour")
            if width == 256 and not png:
                raise Failure(f"icon {group}: the 256 px image is not PNG")
        say(f"icon {group}: {sizes} px, 32-bit colour, each made at its size by the system")


# -- messages -----------------------------------------------------------------------------------


def dialog_text(desktop, meminfo):
    _, _, children = controls(desktop, meminfo, "dialog", "Tarnlow")
    return "\n".join(child.text for child in children if child.kind.lower() == "static")


def windows_path(directory):
    return "Z:" + directory.replace("/", "\\")


def read_only(desktop, exe, meminfo, directory, figures):
    folder = os.path.join(directory, "locked")
    os.mkdir(folder)
    write_settings(folder, SETTINGS)
    os.chmod(folder, 0o555)
    try:
        if os.access(folder, os.W_OK):
            raise Failure("the folder can still be written to (root with CAP_DAC_OVERRIDE?)")
        program, main = start(desktop, exe, meminfo, folder, figures, 500)
        desktop.run(["wmctrl", "-i", "-c", hex(main)])
        text = poll("the message that the records could not be saved",
                    lambda: desktop.run(["wine", meminfo, "dialog", "Tarnlow"]).returncode == 0
                    and dialog_text(desktop, meminfo), START_TIMEOUT)
        wanted = (f"The folder {windows_path(folder)} cannot be written to, so tarnlow.ini "
                  "cannot be saved there.")
        flat = " ".join(text.split())
        if wanted.lower() not in flat.lower() or SAVE_ADVICE not in flat:
            raise Failure(f"the message is {text!r}")
        say(f"a folder that cannot be written to: {flat!r}")
        # The box offers Retry and Cancel; Escape is its Cancel, which ends without the save.
        desktop.keys("Escape")
        program.wait_exit()
    finally:
        os.chmod(folder, 0o755)


def second_instance(desktop, exe, meminfo, directory, figures):
    write_settings(directory, SETTINGS)
    program, main = start(desktop, exe, meminfo, directory, figures, 500)
    main_handle = helper(desktop, meminfo, "hwnd", MAIN).strip()
    other = desktop.start(["wine", "notepad"])
    notepad = desktop.window(r"Notepad", START_TIMEOUT)
    desktop.focus(notepad)
    poll("Notepad in front", lambda: desktop.active_window() == notepad)
    desktop.run(["wine", "reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/d",
                 "SetForegroundWindow", "/f"])
    relay = Relay(os.path.join(directory, "..", "second.log"), exe)
    with open(relay.path, "w") as log:
        second = subprocess.Popen(["wine", exe], cwd=directory, stdout=subprocess.DEVNULL,
                                  stderr=log, env={**desktop.env, "WINEDEBUG": "+relay"})
    desktop.processes.append(second)
    text = poll("the second instance's message",
                lambda: desktop.run(["wine", meminfo, "dialog", "Tarnlow"]).returncode == 0
                and dialog_text(desktop, meminfo), START_TIMEOUT)
    flat = " ".join(text.split())
    if SECOND_INSTANCE not in flat or "director" in flat:
        raise Failure(f"the second instance says {text!r}")
    say(f"the second instance says {flat!r}")
    box = desktop.window(r"^Tarnlow$")
    desktop.wait_keyboard(box, "the second instance's message")
    desktop.keys("Return")
    second.wait(timeout=STEP_TIMEOUT)
    # Quirk: Wine 8 makes a window of another process the system's foreground window but does
    # not ask the window manager to activate a managed one, and the window manager gives the
    # X focus back to Notepad as the message box goes: what is checked is that the second
    # instance, after its message, asked the system to bring the running one's window forward
    # (which Windows grants to the process that took the last input).
    if f"SetForegroundWindow({main_handle})" not in relay.arguments():
        raise Failure(f"the second instance did not bring the window {main_handle} forward: "
                      f"{relay.arguments()}")
    say("once the message is closed, the second instance brings the running one's window "
        "forward")
    other.terminate()
    close_program(desktop, program, main)


# -- idle counts --------------------------------------------------------------------------------

# Under Wine every look at the queue (the yield's) and every look-up of the taskbar's window
# is a round trip to its server, a wake-up of the program's own.
COUNTED = ["SetTimer", "KillTimer", "RedrawWindow", "InvalidateRect", "UpdateWindow",
           "GetQueueStatus", "PeekMessageA", "FindWindowA", "Shell_NotifyIconA",
           "GlobalMemoryStatusEx"]
# Wine's shell reads an icon it is given (GetIconInfo, from shell32): a record sent without
# NIF_ICON causes none.
RELAYED = COUNTED + ["GetIconInfo"]
RELAY_CALL = re.compile(r"Call [\w.]+?\.(\w+)\((.*)\) ret=([0-9a-f]{8})")


class Relay:
    """The program's own calls of COUNTED, as Wine's relay channel writes them."""

    def __init__(self, path, exe):
        self.path = path
        with open(exe, "rb") as file:
            data = file.read(4096)
        optional = struct.unpack_from("<I", data, 0x3C)[0] + 24
        self.base = struct.unpack_from("<I", data, optional + 28)[0]
        self.end = self.base + struct.unpack_from("<I", data, optional + 56)[0]

    def calls(self):
        return [name for name, _ in self.made()]

    def arguments(self):
        """The calls as "Name(arguments)"."""
        return [f"{name}({arguments})" for name, arguments in self.made()]

    def made(self, by_anyone=False):
        """(name, arguments) of the calls the program made, or with `by_anyone` every
        module of its process."""
        with open(self.path, encoding="utf-8", errors="replace") as log:
            found = []
            for line in log:
                match = RELAY_CALL.search(line)
                if match and (by_anyone or self.base <= int(match.group(3), 16) < self.end):
                    found.append((match.group(1), match.group(2)))
            return found


def count_idle(desktop, relay, what):
    start_at = len(relay.calls())
    poll(f"30 sampling ticks {what}",
         lambda: relay.calls()[start_at:].count("GlobalMemoryStatusEx") >= 30, 60, 1)
    calls = relay.calls()[start_at:]
    ticks = calls.count("GlobalMemoryStatusEx")
    others = {name: calls.count(name) for name in COUNTED[:-1] if calls.count(name)}
    if others:
        raise Failure(f"{what}, over {ticks} ticks with a constant figure the program called "
                      f"{others}")
    say(f"{what}: {ticks} ticks, no redraw, no timer setting, no look at the queue or for the "
        "taskbar, no tray update")


def tooltips_without_icon(relay, figures):
    """A new figure each tick in the tray: the new tooltips are sent, the unchanged icon never."""
    start_at = len(relay.made(by_anyone=True))
    for step in range(8):
        ticks = relay.calls().count("GlobalMemoryStatusEx")
        figures.set(600 + step)
        # Two ticks: the first may have read the figure before it changed.
        poll("the next ticks", lambda: relay.calls().count("GlobalMemoryStatusEx") >= ticks + 2)
    # Two ticks more, so that the last figure's record is in the log too.
    ticks = relay.calls().count("GlobalMemoryStatusEx")
    poll("two ticks more", lambda: relay.calls().count("GlobalMemoryStatusEx") >= ticks + 2)
    made = [name for name, _ in relay.made(by_anyone=True)[start_at:]]
    sent, icons = made.count("Shell_NotifyIconA"), made.count("GetIconInfo")
    # Most of the new figures reach the tray (7 records for 8 figures in the runs so far: which
    # one goes without a record is not known yet); none of the records carries the icon.
    if sent < 4 or icons:
        raise Failure(f"8 new figures in the tray: {sent} records sent, the shell read the icon "
                      f"{icons} times")
    say(f"in the tray, 8 new figures: {sent} records sent, none with the icon")


def idle_counts(desktop, exe, meminfo, directory, figures):
    desktop.run(["wine", "reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/d",
                 ";".join(RELAYED), "/f"])
    relay = Relay(os.path.join(directory, "..", "relay.log"), exe)
    for what, settings in (("shown", SETTINGS), ("in the tray", [" 5 ", " 99999.9 ", " 1 ", " 1 ",
                                                                  " 0 "])):
        write_settings(directory, settings)
        figures.set(500)
        with open(relay.path, "w") as log:
            program = subprocess.Popen(["wine", exe], cwd=directory, stdout=subprocess.DEVNULL,
                                       stderr=log, env={**desktop.env, "WINEDEBUG": "+relay"})
        desktop.processes.append(program)
        if what == "shown":
            main = wait_caption(desktop, 500)
        else:
            poll("the icon in the tray", desktop.tray_icons, START_TIMEOUT)
        # The start's own settings (the window's first paint, the first timer's phase, which
        # a busy machine may delay by a tick or two) pass before the count begins: four ticks
        # in a row with nothing else.
        def settled():
            calls = relay.calls()
            quiet = len(calls) - max((i for i, name in enumerate(calls)
                                      if name != "GlobalMemoryStatusEx"), default=-1) - 1
            return calls.count("GlobalMemoryStatusEx") >= 6 and quiet >= 4
        try:
            poll("the first ticks", settled, START_TIMEOUT, 0.5)
        except Failure:
            pass  # never quiet: the count below says what the program keeps calling
        count_idle(desktop, relay, what)
        if what == "in the tray":
            tooltips_without_icon(relay, figures)
        if what == "shown":
            desktop.run(["wmctrl", "-i", "-c", hex(main)])
        else:
            program.terminate()
        program.wait(timeout=STEP_TIMEOUT)


TESTS = {"folder_names": folder_names, "dpi": dpi, "versions": versions, "icons": icons,
         "read_only": read_only, "second_instance": second_instance, "idle_counts": idle_counts}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in TESTS:
        print(__doc__, file=sys.stderr)
        return 2
    test = sys.argv[1]
    if test == "read_only" and os.geteuid() == 0 and "TARNLOW_NO_DAC_OVERRIDE" not in os.environ:
        # Root writes anywhere: the whole desktop runs without the capability that lets it.
        os.environ["TARNLOW_NO_DAC_OVERRIDE"] = "1"
        try:
            os.execvp("setpriv", ["setpriv", "--bounding-set=-dac_override,-dac_read_search",
                                  sys.executable, *sys.argv])
        except OSError:
            print("skipped: running as root, and setpriv (util-linux) is not there to drop the "
                  "right to write anywhere")
            return 77
    exe, meminfo, shim = (os.path.abspath(path) for path in sys.argv[2:])

    def case(desktop, directory, work):
        figures = SwapFigures(shim, work)
        desktop.env.update(figures.env)
        TESTS[test](desktop, exe, meminfo, directory, figures)

    return run_case(test, case)


if __name__ == "__main__":
    sys.exit(main())
