#!/bin/bash
# Installs the build under a staging root with a prefix of its own and checks what arrived:
# nothing outside the prefix, the desktop entry, the AppStream metainfo, the hicolor icons at
# their sizes, the man page, the copyright file and changelog, and that the first three name
# each other consistently.
# Usage: check_install.sh BINARY_DIR SOURCE_DIR HAS_PROGRAM(0|1)
source "$(dirname "$0")/common.sh"
binary_dir=$1
source_dir=$2
has_program=$3
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need man man-db
need groff groff-base
need mandoc mandoc

prefix=/opt/tarnlow-check
stage=$scratch/stage
DESTDIR=$stage timeout 60 cmake --install "$binary_dir" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
root=$stage$prefix

# Every destination is relative: nothing may land outside the prefix.
outside=$(cd "$stage" && find . -type f -not -path ".$prefix/*")
[[ -z $outside ]] || fail "installed outside the prefix: $outside"

desktop=$root/share/applications/tarnlow.desktop
metainfo=$root/share/metainfo/org.example.Tarnlow.metainfo.xml
man_page=$root/share/man/man1/tarnlow.1.gz
expect_file "$desktop"
expect_file "$metainfo"
expect_file "$man_page"
if [[ $has_program == 1 ]]; then
    [[ -x $root/bin/tarnlow ]] || fail "the program is not installed as bin/tarnlow"
fi
expect_file "$root/share/doc/tarnlow/copyright"
expect_file "$root/share/doc/tarnlow/changelog.gz"
if [[ -f $source_dir/README.md ]]; then
    expect_file "$root/share/doc/tarnlow/README.md.gz"
    zcat "$root/share/doc/tarnlow/README.md.gz" | cmp -s - "$source_dir/README.md" ||
        fail "share/doc/tarnlow/README.md.gz is not the README"
fi
if [[ $has_program == 1 && -x $binary_dir/platform/linux/tarnlow-desktop ]]; then
    [[ -x $root/libexec/tarnlow/tarnlow-desktop ]] ||
        fail "the desktop program is not installed as libexec/tarnlow/tarnlow-desktop"
    # The installed tarnlow finds it: given a display (one that does not open), only the
    # desktop program says that no display can be used; without one, tarnlow does not start it.
    mkdir "$scratch/run"
    said=$(cd "$scratch/run" || exit
        env -u WAYLAND_DISPLAY DISPLAY=:31999 timeout 20 "$root/bin/tarnlow" </dev/null 2>&1 >/dev/null) || true
    [[ $said == *"no desktop display can be used"* ]] ||
        fail "the installed tarnlow did not start the installed desktop program: $said"
    said=$(cd "$scratch/run" || exit
        env -u WAYLAND_DISPLAY -u DISPLAY timeout 20 "$root/bin/tarnlow" </dev/null 2>&1 >/dev/null) || true
    [[ $said != *"display"*"used"* ]] || fail "without a display tarnlow tried one: $said"
fi

desktop-file-validate "$desktop" || fail "desktop-file-validate refused tarnlow.desktop"
# Pedantic, apart from the id's capital letter: the id stays until the project has a domain
# of its own (CONTRIBUTING.md).
appstreamcli validate --pedantic --no-net --format yaml "$metainfo" >"$scratch/appstream.yaml" ||
    { cat "$scratch/appstream.yaml" >&2; fail "appstreamcli refused the metainfo"; }
issues=$(sed -n 's/^ *- tag: //p' "$scratch/appstream.yaml" | grep -v -x cid-contains-uppercase-letter || true)
[[ -z $issues ]] || { cat "$scratch/appstream.yaml" >&2; fail "appstreamcli --pedantic: $issues"; }
# The newest release there is CHANGELOG.md's, with its date.
newest=$(sed -n 's/^## \([0-9][^ ]*\) (\([0-9-]*\))$/\1 \2/p' "$source_dir/CHANGELOG.md" | head -n 1)
grep -q -F "<release version=\"${newest% *}\" date=\"${newest#* }\">" "$metainfo" ||
    fail "the metainfo's releases lack CHANGELOG.md's newest, $newest"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli refused the installed tree"

# The theme icons, each at the size its folder promises, and the scalable one as drawn.
for size in 16 32 48; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/tarnlow.png
    expect_file "$png"
    [[ $(png_size "$png") == "${size}x${size}" ]] || fail "$png is $(png_size "$png")"
done
cmp -s "$root/share/icons/hicolor/scalable/apps/tarnlow.svg" \
    "$source_dir/resources/icons/program.svg" || fail "the scalable icon is not program.svg"

# The desktop entry, the metainfo and the icons must name each other.
desktop_key() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(desktop_key Icon) == tarnlow ]] || fail "the desktop entry's Icon is not tarnlow"
[[ $(desktop_key TryExec) == tarnlow ]] || fail "the desktop entry's TryExec is not tarnlow"
grep -q '<launchable type="desktop-id">tarnlow.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch tarnlow.desktop"
grep -q '<icon type="stock">tarnlow</icon>' "$metainfo" || fail "the metainfo's icon is not tarnlow"
grep -q '<developer_name>Quorvane</developer_name>' "$metainfo" ||
    fail "the metainfo does not name Quorvane as developer"
grep -q '<project_license>MIT</project_license>' "$metainfo" ||
    fail "the metainfo does not give the MIT licence"

# The man page renders without a warning and says what the program keeps where.
warnings=$(zcat "$man_page" | groff -man -ww -z -Tutf8 2>&1)
[[ -z $warnings ]] || fail "groff warns about the man page: $warnings"
rendered=$(MANWIDTH=80 timeout 30 man -l -P cat "$man_page" 2>/dev/null | col -b)
# mandoc's lint at its strictest: not even a style note (such as a source line over 80 bytes).
lint=$(zcat "$man_page" | mandoc -T lint -W all 2>&1) || fail "mandoc -T lint: $lint"
[[ -z $lint ]] || fail "mandoc -T lint: $lint"
for text in "tarnlow - watch how much swap space is in use" "SYNOPSIS" "FILES" "tarnlow.ini" \
    "OPTIONS" "--help" "--version" "EXIT STATUS" "ENVIRONMENT" "QT_QPA_PLATFORM" "TERM" \
    "${newest#* }"; do
    grep -q -F -- "$text" <<<"$rendered" || fail "the rendered man page lacks \"$text\""
done
echo "install tree: ok"
