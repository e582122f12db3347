#!/bin/bash
# Builds the Windows ZIP from a cross build (the tree given, or the nearest folder above the
# exe given that holds a CPack configuration) and checks it: one top folder holding
# tarnlow.exe, README.txt and LICENSE.txt, the two texts with Windows line ends, README.txt
# written for Windows users (made from resources/windows/README.txt.in: ASCII, 60 to 140 lines,
# no Linux command), the program stripped, and no MinGW runtime DLL needed that the ZIP does not
# carry. Exits 77 (skipped) when neither is given.
# Usage: check_win32_zip.sh EXE_OR_BUILD_TREE SOURCE_DIR VERSION
source "$(dirname "$0")/common.sh"
where=${1:-}
source_dir=$2
version=$3
if [[ -z $where ]]; then
    echo "skipped: no Windows build; set TARNLOW_WIN32_DIR (the cross build tree) or" \
        "TARNLOW_WIN32_EXE (a tarnlow.exe inside one) when configuring"
    exit 77
fi
[[ -e $where ]] || fail "$where does not exist"
need unzip unzip
need i686-w64-mingw32-objdump binutils-mingw-w64-i686

tree=$(readlink -f "$where")
[[ -d $tree ]] || tree=$(dirname "$tree")
while [[ ! -f $tree/CPackConfig.cmake ]]; do
    [[ $tree != / ]] || fail "$where is not in a configured cross build (no CPackConfig.cmake)"
    tree=$(dirname "$tree")
done

timeout 120 cpack -G ZIP --config "$tree/CPackConfig.cmake" -B "$scratch/out" \
    >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack -G ZIP failed"; }
top=tarnlow-$version-win32
zip=$scratch/out/$top.zip
[[ -f $zip ]] || fail "no $top.zip among: $(ls "$scratch/out")"

listing=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
for name in README.txt LICENSE.txt tarnlow.exe; do
    grep -q -x -F "$top/$name" <<<"$listing" || fail "the ZIP lacks $top/$name: [$listing]"
done
# Besides the three, only DLLs the program needs may come along.
extra=$(grep -v -x -F -e "$top/README.txt" -e "$top/LICENSE.txt" -e "$top/tarnlow.exe" <<<"$listing" |
    grep -v -E "^$top/[^/]+\.dll$" || true)
[[ -z $extra ]] || fail "the ZIP holds files it should not: $extra"

unzip -q "$zip" -d "$scratch/unpacked"
for case in README.txt LICENSE.txt; do
    text=$scratch/unpacked/$top/$case
    [[ $(grep -c $'\r$' "$text") == $(wc -l <"$text") ]] ||
        fail "$case has lines without CR LF endings"
done
cmp -s <(tr -d '\r' <"$scratch/unpacked/$top/LICENSE.txt") "$source_dir/LICENSE" ||
    fail "LICENSE.txt is not LICENSE"
readme=$scratch/unpacked/$top/README.txt
cmp -s <(tr -d '\r' <"$readme") \
    <(sed "s/@PROJECT_VERSION@/$version/g" "$source_dir/resources/windows/README.txt.in") ||
    fail "README.txt is not resources/windows/README.txt.in"
# Notepad reads ASCII (or UTF-8 after a byte-order mark) right on every Windows.
if LC_ALL=C grep -q -P '[^\x00-\x7F]' "$readme"; then
    [[ $(head -c 3 "$readme" | od -An -tx1 | tr -d ' ') == efbbbf ]] ||
        fail "README.txt holds bytes outside ASCII without a UTF-8 byte-order mark"
fi
lines=$(wc -l <"$readme")
((lines >= 60 && lines <= 140)) || fail "README.txt has $lines lines, not about 100"
linux=$(grep -n -w -E 'sudo|apt|apt-get|dpkg|cmake|ninja|make|bash|chmod|tar' "$readme" || true)
[[ -z $linux ]] || fail "README.txt names Linux commands: $linux"
grep -q -F '](' "$readme" && fail "README.txt has Markdown links"
grep -q -F 'tarnlow.ini' "$readme" || fail "README.txt does not say where tarnlow.ini goes"

packed_exe=$scratch/unpacked/$top/tarnlow.exe
file_type=$(i686-w64-mingw32-objdump -f "$packed_exe" | sed -n 's/.*file format //p')
[[ $file_type == pei-i386 ]] || fail "tarnlow.exe is '$file_type', not a 32-bit Windows program"
# Stripped: no symbol table left (objdump -t lists none).
if i686-w64-mingw32-objdump -t "$packed_exe" | grep -q -E '^\[ *[0-9]+\]'; then
    fail "tarnlow.exe in the ZIP still has its symbol table"
fi
# System DLLs are on every Windows; the compiler's runtime is not and must travel along.
while read -r dll; do
    case ${dll,,} in
    libstdc++*.dll | libgcc_s*.dll | libwinpthread*.dll)
        [[ -f $scratch/unpacked/$top/$dll ]] || fail "tarnlow.exe needs $dll, which the ZIP lacks"
        ;;
    esac
done < <(i686-w64-mingw32-objdump -p "$packed_exe" | sed -n 's/^\s*DLL Name: //p')
echo "windows zip: ok"
