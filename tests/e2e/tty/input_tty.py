#!/usr/bin/env python3
"""The terminal program's keys and clicks, read off the tmux screen.

    input_tty.py TARNLOW_BINARY SWAP_SHIM CASE

    panel_columns  a click at every column of the expanded panel's button row: a table of
                   columns and what each did; a button acts on exactly the cells drawn for it,
                   every blank cell of the panel slides it back, and the records stay as they
                   were after every click but Reset's
    too_small      while the terminal is too small only the message shows, wrapped to the
                   width whole word by whole word, naming the size needed and Ctrl-C; the keys
                   of every window, message box and the tray act on nothing; enlarged, the
                   scene is as it was; Ctrl-C there ends the program with its save
    esc_digits     TERM=vt100 (no F5 and up): Esc 2, Esc 8, Esc 9, Esc 0 and Esc 4 do what
                   F2, F8, F9, F10 and F4 do; Escape alone still closes the tray menu
    home_end       Home and End scroll the About list with the sequences tmux sends, under a
                   TERM of tmux's own and under one that does not know them (xterm's)
    clicks         Setup's check box clicked with press and release 0.05 s apart, without
                   waiting between clicks, right after a key, and with press and release (two
                   or three clicks) in one write: every click turns the box over once
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_session import Failure, button  # noqa: E402
from tty_e2e import RECORDS, Run, read_settings, say, write_settings  # noqa: E402
from figures_tty import FigureRun, figure_text  # noqa: E402
from xtest import outcome  # noqa: E402


def records_text(run):
    found = RECORDS.search(run.session.text())
    return found.group(0) if found else None


def report(column, row, press=True):
    """A press or a release at a 0-based cell, as an xterm-style terminal reports it."""
    return "\x1b[M" + chr(32 if press else 35) + chr(33 + column) + chr(33 + row)


# -- panel_columns --------------------------------------------------------------------------

def case_panel_columns(binary, shim):
    with FigureRun(binary, shim, "columns") as run:
        write_settings(run.directory, [" 5 ", " 99999.9 ", " 0 ", " 0 ", " 0 "])
        figure = 500
        run.figures.set(figure)
        run.start()
        run.caption(figure)
        session = run.session
        column, top = run.title_cell()
        title = session.screen()[top]
        right = title.rindex("┐")

        def expand():
            session.keys("F2")
            return session.wait_for("the panel out", lambda lines: next(
                (row for row, line in enumerate(lines) if button("Setup").search(line)), None), 5)

        row = expand()
        drawn = {}
        for caption in ("Setup", "Reset", "?"):
            found = button(caption).search(session.screen()[row])
            drawn[caption] = range(found.start(), found.end())
        actions = {}
        records = records_text(run)
        for at in range(column, right + 1):
            if not session.shows(button("Setup")):
                expand()
            if records_text(run) != records:
                raise Failure(f"the records changed without Reset, before column {at}: "
                              f"{records_text(run)!r}, were {records!r}")
            session.click(at, row)

            def outcome_of(lines):
                text = "\n".join(lines)
                if "Minimize to System Tray" in text:
                    return "Setup"
                if "About Tarnlow" in text:
                    return "About"
                shown = RECORDS.search(text)
                if shown and shown.group(0) != records:
                    return "Reset"
                if not button("Setup").search(text):
                    return "collapse"
                return None
            try:
                # A click that does nothing shows nothing: 2 s without a change says so.
                action = session.wait_for(f"what a click at column {at} does", outcome_of, 2.0)
            except Failure:
                action = "nothing"
            actions[at] = action
            if action == "Setup":
                session.keys("c")
                session.wait_without_text("Minimize to System Tray")
            elif action == "About":
                session.keys("o")
                session.wait_without_text("About Tarnlow")
            elif action == "Reset":
                session.wait_for_text(f"Record Min: {figure_text(figure)} Mb")
                # A new figure, so that the next Reset shows.
                figure += 1
                run.figures.set(figure)
                run.caption(figure)
                session.wait_for_text(f"Record Max: {figure_text(figure)} Mb")
                records = records_text(run)
        spans = []
        for at in sorted(actions):
            if spans and spans[-1][2] == actions[at]:
                spans[-1][1] = at
            else:
                spans.append([at, at, actions[at]])
        say("columns of the panel's button row -> what a click there does:")
        for first, last, action in spans:
            where = f"{first}" if first == last else f"{first}-{last}"
            say(f"    {where:>7}  {action}")
        for caption, action in (("Setup", "Setup"), ("Reset", "Reset"), ("?", "About")):
            taken = [at for at, done in actions.items() if done == action]
            if taken != list(drawn[caption]):
                raise Failure(f"{caption} is drawn at columns {drawn[caption].start}-"
                              f"{drawn[caption].stop - 1} but takes clicks at {taken}")
        inside = [at for at in range(column + 2, right - 1)
                  if not any(at in cells for cells in drawn.values())]
        wrong = [at for at in inside if actions[at] != "collapse"]
        if wrong:
            raise Failure(f"blank panel columns {wrong} did not slide the panel back")
        say("each button takes clicks exactly on the cells drawn for it; every blank cell of "
            "the panel slides it back; the records changed only with Reset")
        session.keys("F4")
        run.wait_exit()


# -- too_small --------------------------------------------------------------------------------

def check_message(run, columns):
    lines = [line.rstrip() for line in run.session.screen() if line.strip()]
    text = " ".join(lines)
    for line in lines:
        if len(line) > columns:
            raise Failure(f"a message line is wider than {columns} columns: {line!r}")
    for part in ("Terminal too small", "Tarnlow needs", "Press Ctrl-C to end Tarnlow."):
        if part not in text:
            raise Failure(f"the message lacks {part!r}:\n" + "\n".join(lines))
    if not re.search(r"Tarnlow needs \d+x\d+\.", text):
        raise Failure("the message does not name the size needed:\n" + "\n".join(lines))
    return lines


def case_too_small(binary, shim):
    # A first run at 40x12: the message box and Setup behind it take no key.
    with Run(binary, "small-first", columns=40, lines=12) as run:
        run.start()
        run.session.wait_for_text("Press Ctrl-C to end Tarnlow.")
        check_message(run, 40)
        run.session.keys("Enter", "o", "Space", "Escape", "Escape", "c", "F4", "F10", "Enter")
        # Keys that act on nothing show nothing; the resize must come after they were taken.
        time.sleep(1.5)
        check_message(run, 40)
        run.session.resize(80, 24)
        run.session.wait_for_text("TARNLOW.INI not found.  Commencing setup.", timeout=5)
        say("first run at 40x12: Enter, o, Space, Escape, c, F4, F10 reached neither the hidden "
            "message box nor anything behind it; enlarged, the message box is still there")
        run.session.keys("Enter")
        run.session.wait_for_text("Minimize to System Tray")
        run.session.keys("c")
        run.main_window()
        run.session.keys("F4")
        run.wait_exit()

    # At 20x8 with records: the panel, its buttons and the tray keys act on nothing.
    with FigureRun(binary, shim, "small-keys", columns=20, lines=8) as run:
        write_settings(run.directory, [" 5 ", " 99999.9 ", " 0 ", " 1 ", " 0 "])
        run.figures.set(500)
        run.start()
        run.session.wait_for_text("Press Ctrl-C to end")
        lines = check_message(run, 20)
        say("at 20x8 the message is wrapped whole word by whole word: " +
            " | ".join(lines))
        run.session.keys("F2", "r", "F2", "s", "Escape", "2", "r", "Tab", "Enter", "F8", "F9",
                         "F4", "Escape", "4")
        time.sleep(2)
        check_message(run, 20)
        run.session.resize(80, 24)
        run.main_window(timeout=5)
        text = run.session.text()
        if "Record Min:  5 Mb    Record Max:  99999.9 Mb" not in text:
            raise Failure("a key sent while too small changed the records:\n" + text)
        if button("Setup").search(text) or "Minimize to System Tray" in text:
            raise Failure("a key sent while too small moved the panel or opened Setup:\n" + text)
        say("F2, r, s, Esc 2, Tab, Enter, F8, F9, F4, Esc 4 at 20x8 did nothing: records, "
            "panel and window as they were once enlarged")
        run.session.resize(20, 8)
        run.session.wait_for_text("Press Ctrl-C to end")
        run.session.keys("C-c")
        if run.wait_exit() != 0:
            raise Failure("Ctrl-C in the too-small terminal did not end the program cleanly")
        settings = read_settings(run.directory)
        if settings != [" 5 ", " 99999.9 ", " 0 ", " 1 ", " 0 "]:
            raise Failure(f"Ctrl-C did not keep the records and options: {settings}")
        say(f"Ctrl-C, as the message says, ends the program (exit code 0), the records kept: "
            f"{settings}")


# -- esc_digits -------------------------------------------------------------------------------

class TermRun(Run):
    def __init__(self, binary, name, term, **size):
        super().__init__(binary, name, **size)
        self.term = term

    def start(self):
        command = (f"ulimit -c 0; env -u DISPLAY -u WAYLAND_DISPLAY TERM={self.term} "
                   f"'{self.binary}'; echo \"EXIT=$?\"; exec sleep 600")
        self.session.start(command, self.directory)


TRAY = re.compile(r"\[T\][ -]\d+(?:\.\d)? Mb  F9:click F10:menu")


def wait_main_window(run):
    """The main window, by its title's boxes and its status line (a TERM whose line drawing
    tmux does not show draws the borders as letters)."""
    run.session.wait_for("the main window", lambda lines: any(
        "F8[_]" in line for line in lines) and "Minimum Size" in "\n".join(lines), 5)


def case_esc_digits(binary, shim):
    del shim
    with TermRun(binary, "vt100", "vt100") as run:
        write_settings(run.directory, [" 0 ", " 0 ", " 0 ", " 1 ", " 0 "])
        run.start()
        wait_main_window(run)
        session = run.session
        session.keys("Escape", "2")
        session.wait_for_match(button("Setup"), timeout=5)
        session.keys("Escape", "2")
        session.wait_without_match(button("Setup"), timeout=5)
        say("TERM=vt100: Esc 2 slides the panel out and back, as F2 does")
        session.keys("Escape", "8")
        session.wait_for("the icon in the tray line", lambda lines: TRAY.search(lines[-1]), 5)
        session.keys("Escape", "9")
        wait_main_window(run)
        say("Esc 8 minimizes to the tray and Esc 9 clicks the icon, as F8 and F9 do")
        session.keys("Escape", "8")
        session.wait_for("the icon in the tray line", lambda lines: TRAY.search(lines[-1]), 5)
        session.keys("Escape", "0")
        session.wait_for_text("Restore", timeout=5)
        session.keys("Escape")
        session.wait_without_text("Restore", timeout=5)
        say("Esc 0 opens the tray menu as F10 does; Escape alone closes it")
        session.keys("Escape", "0")
        session.wait_for_text("Restore", timeout=5)
        session.keys("r")
        wait_main_window(run)
        session.keys("Escape", "4")
        if run.wait_exit() != 0:
            raise Failure("Esc 4 did not end the program through its close box")
        settings = read_settings(run.directory)
        if settings[2:] != [" 0 ", " 1 ", " 0 "]:
            raise Failure(f"closing with Esc 4 saved {settings}")
        say(f"Esc 4 closes the main window as F4 does; saved {settings}")


# -- home_end ---------------------------------------------------------------------------------

def case_home_end(binary, shim):
    del shim
    for term in ("screen", "xterm-256color"):
        with TermRun(binary, f"home-{term}", term) as run:
            write_settings(run.directory, [" 0 ", " 0 ", " 0 ", " 0 ", " 0 "])
            run.start()
            session = run.session
            session.wait_for_text("Minimum Size")
            session.keys("F2", "?")
            session.wait_for_text("Please direct comments")
            # The focus starts on the hidden button; the list is the next tab stop.
            session.keys("Tab", "Tab")
            session.keys("End")
            session.wait_for_text("an eMail address as well.", timeout=5)
            if "Please direct comments" in session.text():
                raise Failure(f"TERM={term}: End did not scroll the About list to its end")
            session.keys("Home")
            session.wait_for_text("Please direct comments", timeout=5)
            say(f"TERM={term} in tmux: End scrolls the About list to its last lines, Home back "
                f"to its first")
            session.keys("o")
            session.wait_without_text("Please direct comments")
            session.keys("F4")
            run.wait_exit()


# -- clicks -----------------------------------------------------------------------------------

def case_clicks(binary, shim):
    del shim
    with Run(binary, "clicks") as run:
        write_settings(run.directory, [" 0 ", " 0 ", " 0 ", " 0 ", " 0 "])
        run.start()
        run.main_window()
        session = run.session
        session.keys("F2")
        session.wait_for_match(button("Setup"))
        session.keys("s")
        session.wait_for_text("Marquee Mode")
        row = next(r for r, line in enumerate(session.screen()) if "Marquee Mode" in line)
        column = session.screen()[row].index("Marquee Mode")

        def checked():
            return "[X] Marquee Mode" in session.text()

        def tmux_chain(*commands):
            """Several tmux commands in one call, so their bytes reach the pane together."""
            args = []
            for command in commands:
                args += ([";"] if args else []) + list(command)
            session.tmux(*args)

        press = ("send-keys", "-t", "e2e", "-l", report(column, row, True))
        release = ("send-keys", "-t", "e2e", "-l", report(column, row, False))
        ways = [
            ("press and release 0.05 s apart, 0.05 s between clicks", 9,
             lambda: (tmux_chain(press), time.sleep(0.05), tmux_chain(release),
                      time.sleep(0.05))),
            ("right after a letter key", 7,
             lambda: (tmux_chain(("send-keys", "-t", "e2e", "x"), press), time.sleep(0.05),
                      tmux_chain(release))),
            ("right after an arrow key", 5,
             lambda: tmux_chain(("send-keys", "-t", "e2e", "Up"), press, release)),
            ("right after Escape", 5,
             lambda: tmux_chain(("send-keys", "-t", "e2e", "Escape"), press, release)),
            ("press and release in one write", 7,
             lambda: session.tmux("send-keys", "-t", "e2e", "-l",
                                  report(column, row, True) +
                                  report(column, row, False))),
        ]
        for what, clicks, click in ways:
            before = checked()
            for _ in range(clicks):
                click()
            session.wait_for(f"the check box turned over {clicks} times ({what})",
                             lambda lines: ("[X] Marquee Mode" in "\n".join(lines)) != before, 5)
            time.sleep(1.0)  # the rest of the clicks, already sent, are taken meanwhile
            if checked() == before:
                raise Failure(f"{what}: {clicks} clicks left the box as it was")
            say(f"{what}: {clicks} clicks turned the box over {clicks} times")
        # Two clicks in one write: curses reports a double click, which counts as two.
        before = checked()
        session.tmux("send-keys", "-t", "e2e", "-l", (report(column, row, True) +
                                                      report(column, row, False)) * 2)
        time.sleep(1.0)
        if checked() != before:
            raise Failure("a double click in one write did not turn the box over twice")
        session.tmux("send-keys", "-t", "e2e", "-l", (report(column, row, True) +
                                                      report(column, row, False)) * 3)
        session.wait_for("the box turned over by the triple click",
                         lambda lines: ("[X] Marquee Mode" in "\n".join(lines)) != before, 5)
        say("a double click in one write turns the box over twice, a triple click three times")
        session.keys("c")
        session.wait_without_text("Marquee Mode")
        session.keys("F4")
        run.wait_exit()


CASES = {"panel_columns": case_panel_columns, "too_small": case_too_small,
         "esc_digits": case_esc_digits, "home_end": case_home_end, "clicks": case_clicks}


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2

    def case():
        CASES[sys.argv[3]](os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))

    return outcome(case)


if __name__ == "__main__":
    sys.exit(main())
