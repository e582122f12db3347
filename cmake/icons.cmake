# The program's pictures, drawn once as SVG in resources/icons/ and turned by the build into
# what each platform takes: PNGs for the Qt platform and the hicolor theme, ICOs for the Win32
# resources (16, 20, 24, 32, 40, 48, 64 and 256 pixels inside: the small and large icon sizes
# of 96 to 192 dpi, and Explorer's largest view). Works in the native build and in a cross build,
# where the two converters are host tools.
#
# Gives, in the scope that includes it (it may be included from several places; the rules are
# made once):
#   TARNLOW_ICON_DIR     ${CMAKE_BINARY_DIR}/icons, where the files below are made
#   TARNLOW_ICON_FILES   their full paths: program-16/22/24/32/48.png, host-16/32.png,
#                        setup-16/32.png, program.ico, host.ico, setup.ico, program.svg
#   tarnlow_icons        the target that makes them; a target that reads them at build time
#                        (a Qt resource file, a Win32 .rc) adds add_dependencies(x tarnlow_icons)
#
# The converters are required: without them the build stops and names the Debian packages,
# rather than shipping a program without its pictures.

set(TARNLOW_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(tarnlow_icon_source_dir ${CMAKE_CURRENT_LIST_DIR}/../resources/icons)
cmake_path(NORMAL_PATH tarnlow_icon_source_dir)

# picture:sizes, each picture an SVG of resources/icons/; every one also gets an ICO.
# The program's picture is also made at 22 and 24 pixels, the slots XEmbed trays (trayer,
# xfce4-panel) and D-Bus hosts most often ask for: a picture scaled into them looks soft.
set(tarnlow_icon_pictures program:16,22,24,32,48 host:16,32 setup:16,32)
# The ICO's images, each a 32-bit PNG with its alpha channel as Windows Vista and later read
# them: stored as PNG they cost the program a few hundred bytes each, where the 64-pixel
# bitmap alone would be 17 KB.
set(tarnlow_ico_sizes 16 20 24 32 40 48 64 256)
set(TARNLOW_ICON_FILES "")
foreach(entry IN LISTS tarnlow_icon_pictures)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 name)
    list(GET entry 1 sizes)
    string(REPLACE "," ";" sizes ${sizes})
    foreach(size IN LISTS sizes)
        list(APPEND TARNLOW_ICON_FILES ${TARNLOW_ICON_DIR}/${name}-${size}.png)
    endforeach()
    list(APPEND TARNLOW_ICON_FILES ${TARNLOW_ICON_DIR}/${name}.ico)
endforeach()
list(APPEND TARNLOW_ICON_FILES ${TARNLOW_ICON_DIR}/program.svg)

if(TARGET tarnlow_icons)
    return()
endif()

# A cross toolchain may confine find_program to its target root; these run on the build host.
find_program(TARNLOW_RSVG_CONVERT rsvg-convert NO_CMAKE_FIND_ROOT_PATH)
find_program(TARNLOW_ICOTOOL icotool NO_CMAKE_FIND_ROOT_PATH)
set(tarnlow_icon_tools_missing "")
if(NOT TARNLOW_RSVG_CONVERT)
    list(APPEND tarnlow_icon_tools_missing "rsvg-convert (Debian package librsvg2-bin)")
endif()
if(NOT TARNLOW_ICOTOOL)
    list(APPEND tarnlow_icon_tools_missing "icotool (Debian package icoutils)")
endif()
if(tarnlow_icon_tools_missing)
    list(JOIN tarnlow_icon_tools_missing " and " tarnlow_icon_tools_missing)
    message(FATAL_ERROR
        "The program's icons are drawn from SVG at build time, which needs "
        "${tarnlow_icon_tools_missing}. Install them with\n"
        "  apt-get install librsvg2-bin icoutils\n"
        "or set TARNLOW_RSVG_CONVERT / TARNLOW_ICOTOOL to where they are.")
endif()

file(MAKE_DIRECTORY ${TARNLOW_ICON_DIR})

foreach(entry IN LISTS tarnlow_icon_pictures)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 name)
    list(GET entry 1 sizes)
    string(REPLACE "," ";" sizes ${sizes})
    set(svg ${tarnlow_icon_source_dir}/${name}.svg)
    foreach(size IN LISTS sizes)
        add_custom_command(
            OUTPUT ${TARNLOW_ICON_DIR}/${name}-${size}.png
            COMMAND ${TARNLOW_RSVG_CONVERT} --width=${size} --height=${size} --format=png
                    --output=${TARNLOW_ICON_DIR}/${name}-${size}.png ${svg}
            DEPENDS ${svg}
            COMMENT "Drawing ${name}-${size}.png"
            VERBATIM)
    endforeach()
    # One Windows icon holding every size of tarnlow_ico_sizes.
    set(ico_images "")
    set(ico_arguments "")
    foreach(size IN LISTS tarnlow_ico_sizes)
        set(image ${TARNLOW_ICON_DIR}/ico/${name}-${size}.png)
        add_custom_command(
            OUTPUT ${image}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNLOW_ICON_DIR}/ico
            COMMAND ${TARNLOW_RSVG_CONVERT} --width=${size} --height=${size} --format=png
                    --output=${image} ${svg}
            DEPENDS ${svg}
            COMMENT "Drawing ico/${name}-${size}.png"
            VERBATIM)
        list(APPEND ico_images ${image})
        list(APPEND ico_arguments --raw=${image})
    endforeach()
    add_custom_command(
        OUTPUT ${TARNLOW_ICON_DIR}/${name}.ico
        COMMAND ${TARNLOW_ICOTOOL} --create --output=${TARNLOW_ICON_DIR}/${name}.ico
                ${ico_arguments}
        DEPENDS ${ico_images}
        COMMENT "Packing ${name}.ico"
        VERBATIM)
endforeach()

# The scalable source itself, for the hicolor theme's scalable size.
add_custom_command(
    OUTPUT ${TARNLOW_ICON_DIR}/program.svg
    COMMAND ${CMAKE_COMMAND} -E copy ${tarnlow_icon_source_dir}/program.svg
            ${TARNLOW_ICON_DIR}/program.svg
    DEPENDS ${tarnlow_icon_source_dir}/program.svg
    COMMENT "Copying program.svg"
    VERBATIM)

add_custom_target(tarnlow_icons ALL DEPENDS ${TARNLOW_ICON_FILES})
