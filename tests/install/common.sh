# Shared by the install checks: failing with a reason, required tools, a scratch directory
# removed on exit, and reading PNG sizes without an image library.
# shellcheck shell=bash

set -euo pipefail
trap 'echo "FAIL: ${BASH_SOURCE[0]##*/} line $LINENO: \"$BASH_COMMAND\" failed" >&2' ERR

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# need TOOL PACKAGE: the check cannot run without TOOL, which Debian ships in PACKAGE; without
# it the check is skipped (exit code 77, CTest's SKIP_RETURN_CODE), naming both.
need() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "SKIP: $1 is missing; install the Debian package $2" >&2
        exit 77
    fi
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnlow-install-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# png_size FILE: prints WIDTHxHEIGHT from the PNG header (IHDR follows the 8-byte signature).
png_size() {
    local signature width height
    signature=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
    [[ $signature == 89504e470d0a1a0a ]] || fail "$1 is not a PNG file"
    width=$(od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    height=$(od -An -tu1 -j20 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    echo "${width}x${height}"
}

# expect_file PATH: PATH must exist as a regular, non-empty file.
expect_file() {
    [[ -f $1 && -s $1 ]] || fail "missing or empty: $1"
}
