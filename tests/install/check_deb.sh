#!/bin/bash
# Builds the Debian package from a build's CPack configuration into a scratch folder and
# checks its control fields and contents: the files a user needs under /usr and nothing
# elsewhere, the copyright file and the changelog made from LICENSE and CHANGELOG.md, Depends
# naming the package of every library the program links (Qt 6 Widgets and ncurses among them)
# and the Qt Wayland platform plugin; and lintian's verdict: no error, warning or info tag.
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
deb=$scratch/out/tarnlow_${version}_${arch}.deb
[[ -f $deb ]] || fail "no $(basename "$deb") among: $(ls "$scratch/out")"

field() { dpkg-deb --field "$deb" "$1"; }
for case in "Package=tarnlow" "Version=$version" "Architecture=$arch" "Section=utils" \
    "Homepage=https://tarnlow.example.org/"; do
    [[ $(field "${case%%=*}") == "${case#*=}" ]] ||
        fail "${case%%=*} is '$(field "${case%%=*}")', not '${case#*=}'"
done
[[ -n $(field Maintainer) ]] || fail "the package has no Maintainer"
[[ -n $(field Description) ]] || fail "the package has no Description"

# Names of the packages in Depends, without versions or alternatives' bars.
depends=$(field Depends | tr ',|' '\n' | sed 's/(.*)//; s/ //g' | sed '/^$/d' | sort -u)
has_depend() { grep -q -x -E "$1" <<<"$depends"; }
depends_on() { grep -q -x -F "$1" <<<"$depends"; }
has_depend 'libqt6widgets6(t64)?' || fail "Depends lacks the Qt 6 Widgets library: $(field Depends)"
has_depend 'libncursesw?6(t64)?|libtinfo6' ||
    fail "Depends lacks the ncurses runtime library: $(field Depends)"
# Loaded at run time, so no link names it; without it a Wayland desktop has no platform.
depends_on qt6-wayland || fail "Depends lacks the Qt Wayland platform plugin: $(field Depends)"
[[ $(field Recommends) == fonts-liberation ]] ||
    fail "Recommends is '$(field Recommends)', not the fonts the layout is measured with"

contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for path in ./usr/bin/tarnlow ./usr/share/applications/tarnlow.desktop \
    ./usr/share/metainfo/org.example.Tarnlow.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/tarnlow.png \
    ./usr/share/icons/hicolor/32x32/apps/tarnlow.png \
    ./usr/share/icons/hicolor/48x48/apps/tarnlow.png \
    ./usr/share/icons/hicolor/scalable/apps/tarnlow.svg ./usr/share/man/man1/tarnlow.1.gz \
    ./usr/share/doc/tarnlow/copyright ./usr/share/doc/tarnlow/changelog.gz; do
    grep -q -x -F -- "$path" <<<"$contents" || fail "the package lacks $path"
done
stray=$(grep -v -E '^\./(usr/.*)?$' <<<"$contents" || true)
[[ -z $stray ]] || fail "the package installs outside /usr: $stray"

# Each library the packaged program needs must come from a package Depends names.
dpkg-deb --extract "$deb" "$scratch/root"
# ldd resolves each library for the program's own ABI; ldconfig -p would also list the 32-bit
# and x32 copies that multilib compilers install, under the same name.
resolved=$(ldd "$scratch/root/usr/bin/tarnlow")
while read -r soname; do
    path=$(awk -v so="$soname" '$1 == so && $2 == "=>" { print $3; exit }' <<<"$resolved")
    [[ -n $path ]] || fail "the program needs $soname, which this system does not have"
    owner=""
    for candidate in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) && [[ -n $owner ]] && break
    done
    [[ -n $owner ]] || fail "no installed package owns $path ($soname)"
    depends_on "$owner" || fail "the program links $soname from $owner, which Depends lacks"
done < <(readelf -d "$scratch/root/usr/bin/tarnlow" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

# The copyright file carries LICENSE's grant; the changelog is CHANGELOG.md's, newest first.
doc=$scratch/root/usr/share/doc/tarnlow
grep -q -x 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
grep -q -F " $(grep -m 1 '^Permission is hereby granted' "$source_dir/LICENSE")" "$doc/copyright" ||
    fail "the copyright file does not carry LICENSE's text"
zcat "$doc/changelog.gz" >"$scratch/changelog"
[[ $(dpkg-parsechangelog -l "$scratch/changelog" -S Version) == "$version" ]] ||
    fail "the changelog's newest entry is not $version"
newest_entry=$(sed -n 's/^- //p' "$source_dir/CHANGELOG.md" | head -n 1)
grep -q -F "  * $newest_entry" "$scratch/changelog" ||
    fail "the changelog lacks CHANGELOG.md's entry \"$newest_entry\""

# lintian, as a distribution would run it. The hardening tags are Debian's packaging flags'
# business: a tree built without them (not tools/package's nor the test command's) is let off.
suppress=()
grep -q -E '^CMAKE_CXX_FLAGS:STRING=.*-D_FORTIFY_SOURCE' "$binary_dir/CMakeCache.txt" ||
    suppress=(--suppress-tags "hardening-no-bindnow,hardening-no-fortify-functions")
if ! lintian --display-info --pedantic --fail-on error,warning,info "${suppress[@]}" "$deb" \
    >"$scratch/lintian.log" 2>&1; then
    grep -v 'running with root privileges' "$scratch/lintian.log" >&2
    fail "lintian found the tags above in $(basename "$deb")"
fi
grep -v 'running with root privileges' "$scratch/lintian.log" || true
echo "debian package: ok"
