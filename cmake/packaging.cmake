# The packages, made by CPack from what install.cmake installs: the Debian packages tarnlow
# and tarnlow-desktop in a Linux build, a ZIP of tarnlow.exe and README.txt in a Windows
# (cross) build. `cpack` in a build directory makes that build's packages (`-B dir` puts them
# elsewhere); tools/package makes the Debian ones, and the ZIP with --windows.
#
# Include last, after every target it installs.
include_guard(GLOBAL)

set(CPACK_PACKAGE_NAME tarnlow)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane <tarnlow@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tarnlow.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watch how much swap space is in use")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnlow samples the memory status twice a second and shows, in a small\n"
    "window, how many megabytes of swap space are in use, with the smallest and\n"
    "largest figures since it started and the all-time records, which it keeps\n"
    "from run to run. It can scroll the figures in its caption and sit in the\n"
    "system tray. Without a graphical display it runs in the terminal.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_STRIP_FILES ON)

# What goes where, and the licence and changelog files made from LICENSE and CHANGELOG.md
# (they name the contact above).
include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME tarnlow-${PROJECT_VERSION}-win32)
    # Everything inside one folder, so unpacking never scatters files over the target folder.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    # Two packages, as Debian splits programs for machines with and without a desktop:
    # tarnlow, the terminal program (ncurses alone), and tarnlow-desktop, the Qt program that
    # `tarnlow` starts where a display is there. The desktop one needs the terminal one.
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL terminal)
    if(TARGET tarnlow-desktop)
        list(APPEND CPACK_COMPONENTS_ALL desktop)
    endif()
    set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
    set(CPACK_COMPONENT_DESKTOP_DEPENDS terminal)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_TERMINAL_PACKAGE_NAME tarnlow)
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME tarnlow-desktop)
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION x11)
    set(CPACK_DEBIAN_TERMINAL_DESCRIPTION
        "Tarnlow samples the memory status twice a second and shows how many\n"
        "megabytes of swap space are in use, with the smallest and largest figures\n"
        "since it started and the all-time records, which it keeps from run to run.\n"
        "\n"
        "This package holds the tarnlow command, which runs in the terminal with\n"
        "ncurses. Install tarnlow-desktop as well for its desktop window, with a\n"
        "scrolling caption and a system tray icon: tarnlow then opens that window\n"
        "where a graphical display is there.")
    set(CPACK_DEBIAN_DESKTOP_DESCRIPTION
        "Tarnlow samples the memory status twice a second and shows how many\n"
        "megabytes of swap space are in use, with the smallest and largest figures\n"
        "since it started and the all-time records, which it keeps from run to run.\n"
        "\n"
        "This package holds the desktop program on Qt 6, with its menu entry and\n"
        "icons: the figure in the window caption, or scrolling there, and in a\n"
        "system tray icon's tooltip. The tarnlow command starts it where a\n"
        "graphical display is there, and runs in the terminal otherwise.")
    # CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY before each, as its synopsis.
    foreach(component TERMINAL DESKTOP)
        list(JOIN CPACK_DEBIAN_${component}_DESCRIPTION "" CPACK_DEBIAN_${component}_DESCRIPTION)
    endforeach()
    # The runtime libraries (ncurses; Qt 6 Widgets for the desktop program) come from what
    # each program links, as dpkg-shlibdeps reads them, so the versions match the system it
    # was built on.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Qt loads its platform plugins at run time, so no library link names them. The X11 one
    # (xcb) ships with libqt6gui6 and is the one chosen wherever an X display opens (Xwayland
    # included); the Wayland one, a package of its own, is only for a Wayland session without
    # X, so it is recommended. The windows are laid out for Arial's widths; fontconfig gives
    # Liberation Sans for it (without it the desktop's sans serif is used, which still fits).
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "qt6-wayland, fonts-liberation")
    # lintian finds no error, warning or info tag in the packages that tools/package makes,
    # which builds with Debian's packaging flags (dpkg-buildflags, hardening=+all). A package
    # made from a build without them (`cpack` in a plain build tree) also gets the info tags
    # hardening-no-bindnow and hardening-no-fortify-functions: those flags are the packager's
    # to choose, so the build itself adds none. The programs' .comment and .note sections
    # (compiler identification only) are removed when they are installed (install.cmake).
    find_program(TARNLOW_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(NOT TARNLOW_DPKG_SHLIBDEPS)
        message(STATUS "dpkg-shlibdeps not found (Debian package dpkg-dev): "
                       "`cpack -G DEB` will fail until it is installed")
    endif()
endif()

include(CPack)
