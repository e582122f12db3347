# What `cmake --install` puts where. Every destination is relative, so any prefix works
# (the Debian package uses /usr).
#
# Linux: the program, its desktop entry, the program icon in the hicolor theme, AppStream
# metainfo, the man page, the README, the copyright file and the changelog, in the GNU layout.
# Windows: tarnlow.exe, README.txt and LICENSE.txt side by side, as the ZIP carries them.
#
# Include after the program's target is defined; a build without one (no Qt and no curses)
# installs the rest.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)

set(tarnlow_resource_dir ${CMAKE_CURRENT_LIST_DIR}/../resources)
cmake_path(NORMAL_PATH tarnlow_resource_dir)
set(tarnlow_readme ${PROJECT_SOURCE_DIR}/README.md)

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

if(TARGET tarnlow)
    install(TARGETS tarnlow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The compiler's identification (.comment, .note) is of no use in an installed program;
    # removed as Debian's own packaging tools do.
    if(CMAKE_OBJCOPY)
        install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarnlow\"
            COMMAND_ERROR_IS_FATAL ANY)")
    endif()
endif()

install(FILES ${tarnlow_resource_dir}/tarnlow.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# AppStream wants the file named after the component id.
install(FILES ${tarnlow_resource_dir}/org.example.Tarnlow.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 16 32 48)
    install(FILES ${TARNLOW_ICON_DIR}/program-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tarnlow.png)
endforeach()
install(FILES ${TARNLOW_ICON_DIR}/program.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME tarnlow.svg)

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
    install(FILES ${tarnlow_man_dir}/tarnlow.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    install(FILES ${tarnlow_resource_dir}/tarnlow.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The README, and the licence and changes in the form the Debian package carries them.
include(${CMAKE_CURRENT_LIST_DIR}/package_docs.cmake)
install(FILES ${tarnlow_readme} ${TARNLOW_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
