#!/bin/bash
# Builds the Debian package from the build's own CPack configuration into a scratch folder and
# checks its control fields and contents: the files a user needs under /usr and nothing
# elsewhere, and Depends naming the package of every library the program links, Qt 6 Widgets
# and ncurses among them.
# Usage: check_deb.sh BINARY_DIR VERSION
source "$(dirname "$0")/common.sh"
binary_dir=$1
version=$2
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need readelf binutils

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

contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for path in ./usr/bin/tarnlow ./usr/share/applications/tarnlow.desktop \
    ./usr/share/metainfo/org.example.Tarnlow.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/tarnlow.png \
    ./usr/share/icons/hicolor/32x32/apps/tarnlow.png \
    ./usr/share/icons/hicolor/48x48/apps/tarnlow.png \
    ./usr/share/icons/hicolor/scalable/apps/tarnlow.svg ./usr/share/man/man1/tarnlow.1.gz; do
    grep -q -x -F -- "$path" <<<"$contents" || fail "the package lacks $path"
done
stray=$(grep -v -E '^\./(usr/.*)?$' <<<"$contents" || true)
[[ -z $stray ]] || fail "the package installs outside /usr: $stray"

# Each library the packaged program needs must come from a package Depends names.
dpkg-deb --extract "$deb" "$scratch/root"
library_cache=$(ldconfig -p)
while read -r soname; do
    path=$(awk -v so="$soname" '$1 == so { print $NF; exit }' <<<"$library_cache")
    [[ -n $path ]] || fail "the program needs $soname, which this system does not have"
    owner=""
    for candidate in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) && [[ -n $owner ]] && break
    done
    [[ -n $owner ]] || fail "no installed package owns $path ($soname)"
    depends_on "$owner" || fail "the program links $soname from $owner, which Depends lacks"
done < <(readelf -d "$scratch/root/usr/bin/tarnlow" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "debian package: ok"
