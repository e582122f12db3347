#!/usr/bin/env python3
"""tools/passed-on-retry on the console output of a real CTest run with retries: a test that
fails once and then passes, one that passes at the third attempt, one that always fails, one
that passes at once and one that is skipped. Only the first two are named."""

import os
import subprocess
import sys
import tempfile

PROJECT = """cmake_minimum_required(VERSION 3.16)
project(retries NONE)
enable_testing()
# Each fails until it has been run N times: a marker file counts the runs.
function(flaky name n)
    add_test(NAME ${name} COMMAND sh -c
        "echo x >> ${name}.runs; [ $(wc -l < ${name}.runs) -ge ${n} ]")
endfunction()
flaky(once.then.passes 2)
flaky(passes.at.the.third 3)
flaky(never.passes 9)
flaky(passes.at.once 1)
add_test(NAME is.skipped COMMAND sh -c "exit 77")
set_tests_properties(is.skipped PROPERTIES SKIP_RETURN_CODE 77)
"""


def main():
    cmake, ctest, script = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as top:
        with open(os.path.join(top, "CMakeLists.txt"), "w") as project:
            project.write(PROJECT)
        build = os.path.join(top, "build")
        subprocess.run([cmake, "-S", top, "-B", build], check=True, stdout=subprocess.DEVNULL)
        log = os.path.join(top, "ctest.log")
        run = subprocess.run([ctest, "--test-dir", build, "-j", "3", "--output-on-failure",
                              "--repeat", "until-pass:3", "-O", log],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        named = subprocess.run([sys.executable, script, log], check=True, capture_output=True,
                               text=True).stdout.split()
        if run.returncode == 0 or named != ["once.then.passes", "passes.at.the.third"]:
            print(f"FAIL ctest exit {run.returncode}, named {named}; the log:")
            with open(log, errors="replace") as lines:
                for line in lines:
                    print("| " + line, end="")  # not read as a result line of this run
            return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
