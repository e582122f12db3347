# The packages, made by CPack from what install.cmake installs: a Debian package in a Linux
# build, a ZIP of tarnlow.exe and README.txt in a Windows (cross) build. `cpack` in a build
# directory makes that build's package (`-B dir` puts it elsewhere); tools/package makes both.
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
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The runtime libraries (Qt 6 Widgets, ncurses) come from what the program links, as
    # dpkg-shlibdeps reads them, so the versions match the system it was built on.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Qt loads its platform plugins at run time, so no library link names them. The X11 one
    # (xcb) ships with libqt6gui6; the Wayland one is a package of its own, without which the
    # program on a Wayland desktop would find no platform to start.
    if(TARGET tarnlow_platform_qt)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-wayland)
        # The windows are laid out for Arial's widths; fontconfig gives Liberation Sans for it.
        # Without it the desktop's sans serif is used, which still fits.
        set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
    endif()
    # lintian finds no error, warning or info tag in the package that tools/package makes,
    # which builds with Debian's packaging flags (dpkg-buildflags, hardening=+all). A package
    # made from a build without them (`cpack` in a plain build tree) also gets the info tags
    # hardening-no-bindnow and hardening-no-fortify-functions: those flags are the packager's
    # to choose, so the build itself adds none. The program's .comment and .note sections
    # (compiler identification only) are removed when it is installed (install.cmake).
    find_program(TARNLOW_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(NOT TARNLOW_DPKG_SHLIBDEPS)
        message(STATUS "dpkg-shlibdeps not found (Debian package dpkg-dev): "
                       "`cpack -G DEB` will fail until it is installed")
    endif()
endif()

include(CPack)
