#!/usr/bin/env python3
"""Runs one scenario file through tarnlow-sim in a fresh directory and checks the result.

Directives in the scenario's comments (the driver skips them as comments):
  #! ini-before "TEXT"   tarnlow.ini holds TEXT before the run (escapes \\" \\\\ \\r \\n \\xHH)
  #! ini-after "TEXT"    tarnlow.ini must hold exactly TEXT after the run
  #! no-ini-after        there must be no tarnlow.ini after the run
  #! exit N              the driver must exit with N (default 0)
  #! out "TEXT"          the next line the driver prints must be TEXT (in order; once any
                         #! out is given, the whole output must match)
  #! stderr-has "TEXT"   standard error must contain TEXT
  #! ini-dir             tarnlow.ini is a directory before the run
  #! file-after NAME "TEXT"  the file NAME beside tarnlow.ini must hold exactly TEXT after the
                         run (a file set aside, say)
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

DIRECTIVE = re.compile(r'^\s*#!\s*(\S+)\s*(.*)$')


def unquote(text):
    text = text.strip()
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise ValueError('not a quoted string: ' + text)
    body, out, i = text[1:-1], bytearray(), 0
    while i < len(body):
        c = body[i]
        if c == '\\':
            n = body[i + 1]
            if n == 'x':
                out.append(int(body[i + 2:i + 4], 16))
                i += 4
                continue
            out += {'"': b'"', '\\': b'\\', 'r': b'\r', 'n': b'\n'}[n]
            i += 2
            continue
        out += c.encode()
        i += 1
    return bytes(out)


def main():
    sim, scenario = sys.argv[1], os.path.abspath(sys.argv[2])
    expect = {'exit': 0, 'out': None, 'ini-after': None, 'stderr-has': []}
    before, no_ini_after, ini_dir = None, False, False
    files_after = []
    with open(scenario, encoding='utf-8') as f:
        for line in f:
            m = DIRECTIVE.match(line)
            if not m:
                continue
            key, arg = m.group(1), m.group(2)
            if key == 'ini-before':
                before = unquote(arg)
            elif key == 'ini-after':
                expect['ini-after'] = unquote(arg)
            elif key == 'no-ini-after':
                no_ini_after = True
            elif key == 'ini-dir':
                ini_dir = True
            elif key == 'file-after':
                name, text = arg.split(None, 1)
                files_after.append((name, unquote(text)))
            elif key == 'exit':
                expect['exit'] = int(arg)
            elif key == 'out':
                expect['out'] = (expect['out'] or []) + [unquote(arg).decode()]
            elif key == 'stderr-has':
                expect['stderr-has'].append(unquote(arg).decode())
            else:
                raise ValueError('unknown directive ' + key)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        ini = os.path.join(work, 'tarnlow.ini')
        if before is not None:
            with open(ini, 'wb') as f:
                f.write(before)
        if ini_dir:
            os.mkdir(ini)
        # TARNLOW_SIM_WRAPPER: a command put in front of the driver (a memory checker, say).
        wrapper = shlex.split(os.environ.get('TARNLOW_SIM_WRAPPER', ''))
        run = subprocess.run(wrapper + [sim, scenario], cwd=work, capture_output=True, text=True,
                             timeout=600 if wrapper else 60)
        sys.stdout.write(run.stdout)
        sys.stderr.write(run.stderr)
        if run.returncode != expect['exit']:
            failures.append('exit %d, expected %d' % (run.returncode, expect['exit']))
        if expect['out'] is not None and run.stdout.splitlines() != expect['out']:
            failures.append('output %r, expected %r' % (run.stdout.splitlines(), expect['out']))
        for text in expect['stderr-has']:
            if text not in run.stderr:
                failures.append('stderr lacks %r' % text)
        if expect['ini-after'] is not None:
            got = open(ini, 'rb').read() if os.path.isfile(ini) else None
            if got != expect['ini-after']:
                failures.append('tarnlow.ini %r, expected %r' % (got, expect['ini-after']))
        for name, text in files_after:
            path = os.path.join(work, name)
            got = open(path, 'rb').read() if os.path.isfile(path) else None
            if got != text:
                failures.append('%s %r, expected %r' % (name, got, text))
        if no_ini_after and os.path.isfile(ini):
            failures.append('tarnlow.ini exists: %r' % open(ini, 'rb').read())
    for failure in failures:
        print('scenario check failed: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
