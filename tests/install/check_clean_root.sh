#!/bin/bash
# Installs the terminal package, as a server without a desktop would, into a clean Debian root
# (mmdebstrap's essential set, the packages from this machine's apt sources): it must install
# with ncurses alone and pull nothing of Qt, X or Wayland. Then starts `tarnlow` there in tmux,
# with DISPLAY set as over an ssh -X login: without the desktop program it must run in the
# terminal, and its /proc/PID/maps must hold no Qt (nor X) library.
# Needs root (mmdebstrap and chroot). The root is made under WORK_DIR, removed afterwards.
# Usage: check_clean_root.sh TERMINAL_DEB WORK_DIR
source "$(dirname "$0")/common.sh"
deb=$(readlink -f "$1")
work=$2
need mmdebstrap mmdebstrap
need tmux tmux
need chroot coreutils
[[ $(id -u) == 0 ]] || fail "the clean root needs root (mmdebstrap and chroot)"

mkdir -p "$work"
root=$(mktemp -d "$(readlink -f "$work")/clean-root.XXXXXX")
socket=tarnlow-clean-root-$$
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$root" "$scratch"
}
trap cleanup EXIT

suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
sources=/etc/apt/sources.list.d/debian.sources
[[ -f $sources ]] || sources=/etc/apt/sources.list
# The essential set, apt (so the package is installed with its dependencies, as
# `apt install ./tarnlow_*.deb` does) and nothing else; no documentation, to keep it small.
# The hook makes the package's own path reachable from inside the root, where dpkg runs.
timeout 600 mmdebstrap --quiet --variant=essential --include="$deb" \
    --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    --dpkgopt='path-exclude=/usr/share/locale/*' \
    "$suite" "$root" "$sources" >"$scratch/mmdebstrap.log" 2>&1 ||
    { grep -v "^I:" "$scratch/mmdebstrap.log" | tail -n 40 >&2; fail "mmdebstrap could not install $(basename "$deb")"; }

# shellcheck disable=SC2016 # the format is dpkg-query's, not the shell's
installed=$(chroot "$root" dpkg-query -W -f '${Package}\n')
grep -q -x tarnlow <<<"$installed" || fail "tarnlow is not installed in the clean root"
desktop=$(grep -i -E 'qt|x11|xcb|wayland|fontconfig|libgl' <<<"$installed" || true)
[[ -z $desktop ]] || fail "installing tarnlow pulled in: $(tr '\n' ' ' <<<"$desktop")"
echo "clean root: tarnlow installed with $(wc -l <<<"$installed") packages, none of Qt or X"

# In the root's /tmp, so the first run's tarnlow.ini goes there.
# The pane stays after the program ends, so what it said can be read.
tmux -f /dev/null -L "$socket" new-session -d -x 80 -y 24 \; set-option -g remain-on-exit on \; \
    respawn-pane -k "env -i PATH=/usr/bin:/bin TERM=screen DISPLAY=:0 HOME=/tmp \
        $(command -v chroot) '$root' sh -c 'cd /tmp && exec /usr/bin/tarnlow'"
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
screen=""
for _ in $(seq 200); do
    screen=$(tmux -L "$socket" capture-pane -p 2>/dev/null || true)
    grep -q "TARNLOW.INI not found" <<<"$screen" && break
    sleep 0.05
done
grep -q "TARNLOW.INI not found" <<<"$screen" ||
    fail "tarnlow did not open its first-run message in the terminal within 10 s: $screen"
[[ $(readlink "/proc/$pid/exe") == "$root/usr/bin/tarnlow" ]] ||
    fail "the pane's process is $(readlink "/proc/$pid/exe"), not the root's tarnlow"
maps=$(awk '$6 ~ /\// { print $6 }' "/proc/$pid/maps" | sort -u)
grep -q 'libncursesw\.so' <<<"$maps" || fail "tarnlow has no ncurses mapped: $maps"
mapped=$(grep -i -E 'qt|libX11|libxcb|wayland' <<<"$maps" || true)
[[ -z $mapped ]] || fail "tarnlow in the terminal maps: $mapped"
echo "clean root: tarnlow runs in tmux (DISPLAY set, no desktop program), no Qt or X mapped"
