#!/bin/bash
# Starts the desktop entry the way a desktop does (gio launch parses Exec by the desktop entry
# rules, without a shell of its own) with a stand-in tarnlow on the PATH that records the
# directory it was started in. The settings file lives there, so it must be the home
# directory, also when its name has a blank in it and the launcher runs somewhere else.
# Usage: check_desktop_launch.sh DESKTOP_FILE
source "$(dirname "$0")/common.sh"
desktop_file=$1
need gio libglib2.0-bin

mkdir -p "$scratch/bin" "$scratch/my home" "$scratch/elsewhere"
cat >"$scratch/bin/tarnlow" <<'EOF'
#!/bin/sh
pwd >"$TARNLOW_LAUNCH_RECORD.part" && mv "$TARNLOW_LAUNCH_RECORD.part" "$TARNLOW_LAUNCH_RECORD"
EOF
chmod +x "$scratch/bin/tarnlow"
record=$scratch/started-in

(cd "$scratch/elsewhere" &&
    env -i PATH="$scratch/bin:/usr/bin:/bin" HOME="$scratch/my home" \
        TARNLOW_LAUNCH_RECORD="$record" timeout 30 gio launch "$desktop_file") ||
    fail "gio launch could not start the desktop entry"

# The launcher does not wait for the program; give it a bounded while.
for _ in $(seq 100); do
    [[ -f $record ]] && break
    sleep 0.1
done
[[ -f $record ]] || fail "the desktop entry did not start tarnlow within 10 s"
[[ $(cat "$record") == "$scratch/my home" ]] ||
    fail "tarnlow started in '$(cat "$record")', not in the home directory"
echo "desktop launch: ok"
