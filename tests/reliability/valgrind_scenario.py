#!/usr/bin/env python3
"""Runs one scenario through tarnlow-sim under Valgrind's memcheck, with the scenario's own checks.

usage: valgrind_scenario.py RUN_SCENARIO_PY TARNLOW_SIM SCENARIO

Passes when the scenario's checks pass and memcheck reports no error and no definite or indirect
leak. Exits 77 (skipped) when valgrind is not installed.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def main():
    run_scenario, sim, scenario = sys.argv[1:4]
    valgrind = shutil.which('valgrind')
    if valgrind is None:
        print('valgrind_scenario: SKIPPED, valgrind is not installed (Debian package valgrind)')
        return SKIP
    with tempfile.TemporaryDirectory() as logs:
        log = os.path.join(logs, 'memcheck.log')
        wrapper = [valgrind, '--error-exitcode=1', '--leak-check=full',
                   '--errors-for-leak-kinds=definite,indirect', '--log-file=' + log]
        env = dict(os.environ, TARNLOW_SIM_WRAPPER=' '.join(wrapper))
        checks = subprocess.run([sys.executable, run_scenario, sim, scenario], env=env)
        report = open(log, encoding='utf-8', errors='replace').read() if os.path.exists(log) else ''
    errors = re.search(r'ERROR SUMMARY: ([\d,]+) errors', report)
    lost = {kind: int(count.replace(',', '')) for kind, count in
            re.findall(r'(definitely|indirectly|possibly) lost: ([\d,]+) bytes', report)}
    in_use = re.search(r'in use at exit: ([\d,]+) bytes in ([\d,]+) blocks', report)
    name = os.path.basename(scenario)
    if errors is None:
        print('valgrind_scenario: %s: no memcheck summary; the log was:\n%s' % (name, report))
        return 1
    error_count = int(errors.group(1).replace(',', ''))
    print('valgrind_scenario: %s: memcheck errors %d, definitely lost %d bytes, indirectly lost '
          '%d bytes, in use at exit %s bytes; scenario checks %s' % (
              name, error_count, lost.get('definitely', 0), lost.get('indirectly', 0),
              in_use.group(1) if in_use else '0', 'passed' if checks.returncode == 0 else 'FAILED'))
    if error_count != 0:
        print(report)
    return 0 if error_count == 0 and checks.returncode == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
