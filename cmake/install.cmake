# What `cmake --install` puts where. Every destination is relative, so any prefix works
# (the Debian package uses /usr).
#
# Linux, in the GNU layout, in two components, one Debian package each (packaging.cmake):
# - terminal: bin/tarnlow, the man page, the README, the copyright file and the changelog;
# - desktop: the desktop program (libexec/tarnlow/tarnlow-desktop, started by `tarnlow`), its
#   desktop entry, the program icon in the hicolor theme, the AppStream metainfo, and its own
#   copyright file and changelog, as every Debian package carries.
# Windows: tarnlow.exe, README.txt and LICENSE.txt side by side, as the ZIP carries them.
#
# Include after the program's target is defined; a build without one (no Qt and no curses)
# installs the rest.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)

set(tarnlow_resource_dir ${CMAKE_CURRENT_LIST_DIR}/../resources)
cmake_path(NORMAL_PATH tarnlow_resource_dir)

if(WIN32)
    # The Windows program is the target tarnlow_win32, written as tarnlow.exe.
    foreach(program tarnlow_win32 tarnlow)
        if(TARGET ${program})
            install(TARGETS ${program} RUNTIME DESTINATION .)
            break()
        endif()
    endforeach()
    # README.txt is written for Windows users, and checked as it is made.
    include(${CMAKE_CURRENT_LIST_DIR}/windows_readme.cmake)
    tarnlow_windows_readme(${CMAKE_BINARY_DIR}/README.txt)
    install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
    # Notepad of the program's era shows a file with bare LF endings as one long line.
    foreach(pair LICENSE:LICENSE.txt)
        string(REPLACE ":" ";" pair ${pair})
        list(GET pair 0 source)
        list(GET pair 1 target)
        file(READ ${PROJECT_SOURCE_DIR}/${source} text)
        string(REPLACE "\r\n" "\n" text "${text}")
        string(REPLACE "\n" "\r\n" text "${text}")
        file(WRITE ${CMAKE_BINARY_DIR}/${target} "${text}")
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     ${PROJECT_SOURCE_DIR}/${source})
        install(FILES ${CMAKE_BINARY_DIR}/${target} DESTINATION .)
    endforeach()
    return()
endif()

# The compiler's identification (.comment, .note) is of no use in an installed program;
# removed as Debian's own packaging tools do.
function(tarnlow_install_program target destination component)
    install(TARGETS ${target} RUNTIME DESTINATION ${destination} COMPONENT ${component})
    if(CMAKE_OBJCOPY)
        install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
            COMMAND_ERROR_IS_FATAL ANY)" COMPONENT ${component})
    endif()
endfunction()
if(TARGET tarnlow)
    tarnlow_install_program(tarnlow ${CMAKE_INSTALL_BINDIR} terminal)
endif()
if(TARGET tarnlow-desktop)
    tarnlow_install_program(tarnlow-desktop ${TARNLOW_DESKTOP_INSTALL_DIR} desktop)
endif()

install(FILES ${tarnlow_resource_dir}/tarnlow.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
# AppStream wants the file named after the component id.
install(FILES ${tarnlow_resource_dir}/org.example.Tarnlow.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)

foreach(size 16 32 48)
    install(FILES ${TARNLOW_ICON_DIR}/program-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tarnlow.png COMPONENT desktop)
endforeach()
install(FILES ${TARNLOW_ICON_DIR}/program.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME tarnlow.svg COMPONENT desktop)

# Man pages are shipped compressed (Debian policy); man reads either form.
find_program(TARNLOW_GZIP gzip NO_CMAKE_FIND_ROOT_PATH)
if(TARNLOW_GZIP)
    set(tarnlow_man_dir ${CMAKE_BINARY_DIR}/man)
    file(MAKE_DIRECTORY ${tarnlow_man_dir})
    # -n keeps the name and time out of the archive, so the package builds reproducibly.
    add_custom_command(
        OUTPUT ${tarnlow_man_dir}/tarnlow.1.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${tarnlow_resource_dir}/tarnlow.1 ${tarnlow_man_dir}/tarnlow.1
        COMMAND ${TARNLOW_GZIP} -9 -n -f ${tarnlow_man_dir}/tarnlow.1
        DEPENDS ${tarnlow_resource_dir}/tarnlow.1
        COMMENT "Compressing the man page"
        VERBATIM)
    add_custom_target(tarnlow_man ALL DEPENDS ${tarnlow_man_dir}/tarnlow.1.gz)
    install(FILES ${tarnlow_man_dir}/tarnlow.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT terminal)
else()
    install(FILES ${tarnlow_resource_dir}/tarnlow.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT terminal)
endif()

# The README (compressed, as Debian policy asks of documentation over 4 kB), and the licence
# and changes in the form a Debian package carries them, in each package's own folder.
include(${CMAKE_CURRENT_LIST_DIR}/package_docs.cmake)
install(FILES ${TARNLOW_README_GZ} ${TARNLOW_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT terminal)
if(TARGET tarnlow-desktop)
    install(FILES ${TARNLOW_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarnlow-desktop
            COMPONENT desktop)
endif()
