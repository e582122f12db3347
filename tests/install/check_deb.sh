#!/bin/bash
# Builds the Debian packages from a build's CPack configuration into a scratch folder and
# checks their control fields and contents: the files a user needs under /usr and nothing
# elsewhere, the docs compressed, the copyright file and the changelog made from LICENSE and
# CHANGELOG.md, Depends naming the package of every library each program links; tarnlow (the
# terminal program) with ncurses and nothing of Qt, tarnlow-desktop with Qt 6 Widgets,
# recommending the Qt Wayland platform plugin; and lintian's verdict on both: no error,
# warning or info tag. (A build without Qt makes and checks tarnlow alone.)
# Usage: check_deb.sh BINARY_DIR VERSION SOURCE_DIR
source "$(dirname "$0")/common.sh"
binary_dir=$1
version=$2
source_dir=$3
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need dpkg-parsechangelog dpkg-dev
need readelf binutils
need lintian lintian

timeout 120 cpack -G DEB --config "$binary_dir/CPackConfig.cmake" -B "$scratch/out" \
    >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
arch=$(dpkg --print-architecture)
terminal_deb=$scratch/out/tarnlow_${version}_${arch}.deb
desktop_deb=$scratch/out/tarnlow-desktop_${version}_${arch}.deb
debs=("$terminal_deb")
[[ -x $binary_dir/platform/linux/tarnlow-desktop ]] && debs+=("$desktop_deb")
for deb in "${debs[@]}"; do
    [[ -f $deb ]] || fail "no $(basename "$deb") among: $(ls "$scratch/out")"
done

# check_package DEB NAME SECTION PROGRAM FILES...: the control fields, the files (those named
# and nothing outside /usr), the docs compressed as Debian policy asks (over 4 kB), and that
# each library PROGRAM links comes from a package Depends names. Leaves the package's Depends
# (names only) in $depends and its files under $scratch/NAME.
check_package() {
    local deb=$1 name=$2 section=$3 program=$4
    shift 4
    field() { dpkg-deb --field "$deb" "$1"; }
    for case in "Package=$name" "Version=$version" "Architecture=$arch" "Section=$section" \
        "Homepage=https://tarnlow.example.org/"; do
        [[ $(field "${case%%=*}") == "${case#*=}" ]] ||
            fail "$name: ${case%%=*} is '$(field "${case%%=*}")', not '${case#*=}'"
    done
    [[ -n $(field Maintainer) ]] || fail "$name has no Maintainer"
    [[ -n $(field Description) ]] || fail "$name has no Description"
    # Names of the packages in Depends, without versions or alternatives' bars.
    depends=$(field Depends | tr ',|' '\n' | sed 's/(.*)//; s/ //g' | sed '/^$/d' | sort -u)

    local contents path stray
    contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
    for path in "$@"; do
        grep -q -x -F -- "$path" <<<"$contents" || fail "$name lacks $path"
    done
    stray=$(grep -v -E '^\./(usr/.*)?$' <<<"$contents" || true)
    [[ -z $stray ]] || fail "$name installs outside /usr: $stray"

    local root=$scratch/$name
    dpkg-deb --extract "$deb" "$root"
    while read -r path; do
        [[ $path == *.gz || $path == */copyright || $(stat -c %s "$path") -le 4096 ]] ||
            fail "$name: ${path#"$root"} is over 4 kB and not compressed"
    done < <(find "$root/usr/share/doc" -type f)

    # ldd resolves each library for the program's own ABI; ldconfig -p would also list the
    # 32-bit and x32 copies that multilib compilers install, under the same name.
    local resolved soname owner candidate
    resolved=$(ldd "$root$program")
    while read -r soname; do
        path=$(awk -v so="$soname" '$1 == so && $2 == "=>" && $3 != "not" { print $3; exit }' <<<"$resolved")
        [[ -n $path ]] || fail "$program needs $soname, which this system does not have"
        owner=""
        for candidate in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
            owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) && [[ -n $owner ]] && break
        done
        [[ -n $owner ]] || fail "no installed package owns $path ($soname)"
        grep -q -x -F "$owner" <<<"$depends" ||
            fail "$program links $soname from $owner, which $name's Depends lacks"
    done < <(readelf -d "$root$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
}

# The terminal program: ncurses, and nothing of Qt or X, so a server installs no desktop.
check_package "$terminal_deb" tarnlow utils /usr/bin/tarnlow ./usr/bin/tarnlow \
    ./usr/share/man/man1/tarnlow.1.gz ./usr/share/doc/tarnlow/copyright \
    ./usr/share/doc/tarnlow/changelog.gz ./usr/share/doc/tarnlow/README.md.gz
grep -q -x -E 'libncursesw?6(t64)?|libtinfo6' <<<"$depends" ||
    fail "tarnlow's Depends lacks the ncurses runtime library: $depends"
desktop_depends=$(grep -E -i 'qt|x11|xcb|wayland|fonts' <<<"$depends" || true)
[[ -z $desktop_depends ]] || fail "tarnlow, the terminal program, depends on $desktop_depends"
[[ -z $(dpkg-deb --field "$terminal_deb" Recommends) ]] ||
    fail "tarnlow recommends $(dpkg-deb --field "$terminal_deb" Recommends)"

if [[ ${#debs[@]} == 2 ]]; then
# The desktop program: Qt, beside the terminal package of the same version. Qt's Wayland
# plugin and the fonts are recommended, not required.
check_package "$desktop_deb" tarnlow-desktop x11 /usr/libexec/tarnlow/tarnlow-desktop \
    ./usr/libexec/tarnlow/tarnlow-desktop ./usr/share/applications/tarnlow.desktop \
    ./usr/share/metainfo/org.example.Tarnlow.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/tarnlow.png \
    ./usr/share/icons/hicolor/32x32/apps/tarnlow.png \
    ./usr/share/icons/hicolor/48x48/apps/tarnlow.png \
    ./usr/share/icons/hicolor/scalable/apps/tarnlow.svg \
    ./usr/share/doc/tarnlow-desktop/copyright ./usr/share/doc/tarnlow-desktop/changelog.gz
grep -q -x -E 'libqt6widgets6(t64)?' <<<"$depends" ||
    fail "tarnlow-desktop's Depends lacks the Qt 6 Widgets library: $depends"
[[ $(dpkg-deb --field "$desktop_deb" Depends) == *"tarnlow (= $version)"* ]] ||
    fail "tarnlow-desktop does not depend on tarnlow (= $version)"
! grep -q -x -F qt6-wayland <<<"$depends" || fail "tarnlow-desktop requires qt6-wayland"
[[ $(dpkg-deb --field "$desktop_deb" Recommends) == "qt6-wayland, fonts-liberation" ]] ||
    fail "tarnlow-desktop recommends '$(dpkg-deb --field "$desktop_deb" Recommends)'"
fi

# The copyright file carries LICENSE's grant; the changelog is CHANGELOG.md's, newest first.
doc=$scratch/tarnlow/usr/share/doc/tarnlow
grep -q -x 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
grep -q -F " $(grep -m 1 '^Permission is hereby granted' "$source_dir/LICENSE")" "$doc/copyright" ||
    fail "the copyright file does not carry LICENSE's text"
zcat "$doc/changelog.gz" >"$scratch/changelog"
[[ $(dpkg-parsechangelog -l "$scratch/changelog" -S Version) == "$version" ]] ||
    fail "the changelog's newest entry is not $version"
newest_entry=$(sed -n 's/^- //p' "$source_dir/CHANGELOG.md" | head -n 1)
grep -q -F "  * $newest_entry" "$scratch/changelog" ||
    fail "the changelog lacks CHANGELOG.md's entry \"$newest_entry\""
zcat "$doc/README.md.gz" | cmp -s - "$source_dir/README.md" ||
    fail "the package's README.md.gz is not README.md"

# lintian, as a distribution would run it. The hardening tags are Debian's packaging flags'
# business: a tree built without them (not tools/package's nor the test command's) is let off.
suppress=()
grep -q -E '^CMAKE_CXX_FLAGS:STRING=.*-D_FORTIFY_SOURCE' "$binary_dir/CMakeCache.txt" ||
    suppress=(--suppress-tags "hardening-no-bindnow,hardening-no-fortify-functions")
if ! lintian --display-info --pedantic --fail-on error,warning,info "${suppress[@]}" \
    "${debs[@]}" >"$scratch/lintian.log" 2>&1; then
    grep -v 'running with root privileges' "$scratch/lintian.log" >&2
    fail "lintian found the tags above in the packages"
fi
grep -v 'running with root privileges' "$scratch/lintian.log" || true
echo "debian packages: ok"
