#!/bin/bash
# The pictures the build makes: every file each platform reads, at its size, the ICOs holding
# pictures of 16 to 256 pixels in 32-bit colour; and the SVG sources kept on whole pixels so they
# stay sharp.
# Usage: check_icons.sh ICON_DIR SOURCE_DIR
source "$(dirname "$0")/common.sh"
icon_dir=$1
source_dir=$2
need icotool icoutils

for case in program-16:16x16 program-32:32x32 program-48:48x48 \
    host-16:16x16 host-32:32x32 setup-16:16x16 setup-32:32x32; do
    name=${case%%:*}
    expect_file "$icon_dir/$name.png"
    size=$(png_size "$icon_dir/$name.png")
    [[ $size == "${case#*:}" ]] || fail "$name.png is $size, not ${case#*:}"
done

for name in program host setup; do
    expect_file "$icon_dir/$name.ico"
    # Every size the Windows shell asks for at 96 to 192 dpi, in 32-bit colour.
    sizes=$(icotool --list "$icon_dir/$name.ico" | grep -o -- '--width=[0-9]* --height=[0-9]*' |
        sort -t= -k2 -n | tr '\n' ' ')
    expected=""
    for size in 16 20 24 32 40 48 64 256; do expected+="--width=$size --height=$size "; done
    [[ $sizes == "$expected" ]] ||
        fail "$name.ico holds [$sizes], not the pictures of 16 to 256 pixels"
    depths=$(icotool --list "$icon_dir/$name.ico" | grep -o -- '--bit-depth=[0-9]*' | sort -u)
    [[ $depths == "--bit-depth=32" ]] || fail "$name.ico holds pictures of [$depths], not 32 bits"
done

cmp -s "$icon_dir/program.svg" "$source_dir/resources/icons/program.svg" ||
    fail "program.svg in the build differs from its source"

# Sharp at 16 and 32 pixels: a 16-unit canvas, no anti-aliasing, every rectangle on whole units.
for svg in "$source_dir"/resources/icons/*.svg; do
    grep -q 'viewBox="0 0 16 16"' "$svg" || fail "$svg is not drawn on the 16-pixel grid"
    grep -q 'shape-rendering="crispEdges"' "$svg" || fail "$svg lacks shape-rendering=\"crispEdges\""
    if grep -E -o '[[:space:]](x|y|width|height)="[^"]*"' "$svg" | grep -v -E '="[0-9]+"$'; then
        fail "$svg has a coordinate off the whole-pixel grid (above)"
    fi
    if grep -E -q '<(circle|ellipse|path|polygon|line|polyline|text)[ >]' "$svg"; then
        fail "$svg draws a shape other than whole-pixel rectangles"
    fi
done
echo "icons: ok"
