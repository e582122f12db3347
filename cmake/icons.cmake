# The program's pictures, drawn once as SVG in resources/icons/ and turned by the build into
# what each platform takes: PNGs for the Qt platform and the hicolor theme, ICOs (16 and 32
# pixels inside) for the Win32 resources. Works in the native build and in a cross build,
# where the two converters are host tools.
#
# Gives:
#   TARNLOW_ICON_DIR     ${CMAKE_BINARY_DIR}/icons, where the files below are made
#   TARNLOW_ICON_FILES   their full paths
#   tarnlow_icons        the target that makes them; a target that reads them at build time
#                        (a Qt resource file, a Win32 .rc) adds add_dependencies(x tarnlow_icons)
#
# The converters are required: without them the build stops and names the Debian packages,
# rather than shipping a program without its pictures.
include_guard(GLOBAL)

set(TARNLOW_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(tarnlow_icon_source_dir ${CMAKE_CURRENT_LIST_DIR}/../resources/icons)
cmake_path(NORMAL_PATH tarnlow_icon_source_dir)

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

set(TARNLOW_ICON_FILES "")

# name: the SVG's base name; sizes: the square PNG sizes to make of it.
function(tarnlow_icon_pngs name)
    set(svg ${tarnlow_icon_source_dir}/${name}.svg)
    foreach(size IN LISTS ARGN)
        set(png ${TARNLOW_ICON_DIR}/${name}-${size}.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${TARNLOW_RSVG_CONVERT} --width=${size} --height=${size} --format=png
                    --output=${png} ${svg}
            DEPENDS ${svg}
            COMMENT "Drawing ${name}-${size}.png"
            VERBATIM)
        list(APPEND TARNLOW_ICON_FILES ${png})
    endforeach()
    set(TARNLOW_ICON_FILES ${TARNLOW_ICON_FILES} PARENT_SCOPE)
endfunction()

# One Windows icon holding the 16 and 32 pixel pictures.
function(tarnlow_icon_ico name)
    set(ico ${TARNLOW_ICON_DIR}/${name}.ico)
    set(png16 ${TARNLOW_ICON_DIR}/${name}-16.png)
    set(png32 ${TARNLOW_ICON_DIR}/${name}-32.png)
    add_custom_command(
        OUTPUT ${ico}
        COMMAND ${TARNLOW_ICOTOOL} --create --output=${ico} ${png16} ${png32}
        DEPENDS ${png16} ${png32}
        COMMENT "Packing ${name}.ico"
        VERBATIM)
    list(APPEND TARNLOW_ICON_FILES ${ico})
    set(TARNLOW_ICON_FILES ${TARNLOW_ICON_FILES} PARENT_SCOPE)
endfunction()

tarnlow_icon_pngs(program 16 32 48)
tarnlow_icon_pngs(host 16 32)
tarnlow_icon_pngs(setup 16 32)
tarnlow_icon_ico(program)
tarnlow_icon_ico(host)
tarnlow_icon_ico(setup)

# The scalable source itself, for the hicolor theme's scalable size.
add_custom_command(
    OUTPUT ${TARNLOW_ICON_DIR}/program.svg
    COMMAND ${CMAKE_COMMAND} -E copy ${tarnlow_icon_source_dir}/program.svg
            ${TARNLOW_ICON_DIR}/program.svg
    DEPENDS ${tarnlow_icon_source_dir}/program.svg
    COMMENT "Copying program.svg"
    VERBATIM)
list(APPEND TARNLOW_ICON_FILES ${TARNLOW_ICON_DIR}/program.svg)

add_custom_target(tarnlow_icons ALL DEPENDS ${TARNLOW_ICON_FILES})
