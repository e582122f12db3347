# The licence and the changes as a Debian package carries them, made from LICENSE and
# CHANGELOG.md (written once, at the top of the tree):
#   ${CMAKE_BINARY_DIR}/doc/copyright      the machine-readable copyright file, LICENSE inside
#   ${CMAKE_BINARY_DIR}/doc/gz/changelog.gz  CHANGELOG.md in the Debian changelog form,
#                                          compressed (the name a native package uses)
#   ${CMAKE_BINARY_DIR}/doc/gz/README.md.gz  README.md, compressed
# Both are made when CMake configures, and again when either source changes. The newest
# release in CHANGELOG.md must be the project's version, so no release goes out without its
# entry.
#
# Gives TARNLOW_DOC_FILES, the first two paths, TARNLOW_README_GZ, the third, and the target
# tarnlow_package_docs that makes them.
include_guard(GLOBAL)

set(tarnlow_doc_dir ${CMAKE_BINARY_DIR}/doc)
set(tarnlow_license ${PROJECT_SOURCE_DIR}/LICENSE)
set(tarnlow_changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${tarnlow_license} ${tarnlow_changelog})
file(MAKE_DIRECTORY ${tarnlow_doc_dir}/gz)

# The text of a file as a list of its lines. A ";" in the text stays in its line: it is
# carried as the placeholder below until the line is written.
set(tarnlow_semicolon "<tarnlow-semicolon>")
function(tarnlow_read_lines path out)
    file(READ ${path} text)
    string(REPLACE ";" "${tarnlow_semicolon}" text "${text}")
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes the text, leaving the file (and so what is made from it) alone when it is the same.
function(tarnlow_write_if_changed path text)
    file(WRITE ${path}.new "${text}")
    configure_file(${path}.new ${path} COPYONLY)
    file(REMOVE ${path}.new)
endfunction()

# copyright: the machine-readable format, the licence text as its paragraph's body (blank
# lines written as " .").
tarnlow_read_lines(${tarnlow_license} license_lines)
set(copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: tarnlow\n"
    "Upstream-Contact: ${CPACK_PACKAGE_CONTACT}\n"
    "Source: ${CPACK_PACKAGE_HOMEPAGE_URL}\n"
    "\n"
    "Files: *\n"
    "Copyright: 2026 the Tarnlow authors\n"
    "License: Expat\n"
    "Comment: The MIT licence, as in LICENSE. Debian calls this text Expat.\n"
    "\n"
    "License: Expat\n")
list(JOIN copyright "" copyright)
set(in_body FALSE)
foreach(line IN LISTS license_lines)
    # The licence's own title and copyright line are in the fields above; the body starts at
    # the grant.
    if(line MATCHES "^Permission is hereby granted")
        set(in_body TRUE)
    endif()
    if(NOT in_body)
        continue()
    endif()
    if(line STREQUAL "")
        string(APPEND copyright " .\n")
    else()
        string(APPEND copyright " ${line}\n")
    endif()
endforeach()
if(NOT in_body)
    message(FATAL_ERROR "LICENSE holds no \"Permission is hereby granted\" paragraph")
endif()
string(REPLACE "${tarnlow_semicolon}" ";" copyright "${copyright}")
tarnlow_write_if_changed(${tarnlow_doc_dir}/copyright "${copyright}")

# The day of the week of a date (0 Sunday, by the month offsets of the Gregorian calendar), as
# the Debian changelog's trailer names it.
function(tarnlow_weekday year month day out)
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    if(month LESS 3)
        math(EXPR year "${year} - 1")
    endif()
    math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
    set(names Sun Mon Tue Wed Thu Fri Sat)
    list(GET names ${weekday} name)
    set(${out} ${name} PARENT_SCOPE)
endfunction()

# changelog: each "## VERSION (YYYY-MM-DD)" of CHANGELOG.md becomes one entry, each "- " item
# one "  * " line with its continuation lines indented to match.
tarnlow_read_lines(${tarnlow_changelog} changelog_lines)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(changelog "")
set(trailer "")
set(newest "")
set(line_number 0)
foreach(line IN LISTS changelog_lines)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^## ([0-9][0-9A-Za-z.+~]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
        set(version ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_2})
        set(month_text ${CMAKE_MATCH_3})
        set(day_text ${CMAKE_MATCH_4})
        # Without their leading zeros (string(REGEX) also resets CMAKE_MATCH_*, hence the copies).
        string(REGEX REPLACE "^0" "" month ${month_text})
        string(REGEX REPLACE "^0" "" day ${day_text})
        if(newest STREQUAL "")
            set(newest ${version})
        endif()
        tarnlow_weekday(${year} ${month} ${day} weekday)
        math(EXPR month_index "${month} - 1")
        list(GET months ${month_index} month_name)
        string(APPEND changelog "${trailer}tarnlow (${version}) unstable; urgency=medium\n\n")
        set(trailer "\n -- ${CPACK_PACKAGE_CONTACT}  ${weekday}, ${day_text} ${month_name} "
                    "${year} 00:00:00 +0000\n\n")
        list(JOIN trailer "" trailer)
    elseif(newest STREQUAL "")
        continue()  # the file's own heading and introduction
    elseif(line MATCHES "^- (.+)$")
        string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  ([^ ].*)$")
        string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
        message(FATAL_ERROR "CHANGELOG.md:${line_number}: neither a release heading, an entry "
                            "(\"- \") nor an entry's further line (two blanks): ${line}")
    endif()
endforeach()
if(NOT newest STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md's newest release is '${newest}', not the project's "
                        "version ${PROJECT_VERSION}: add its entry")
endif()
string(APPEND changelog "${trailer}")
string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
string(REPLACE "${tarnlow_semicolon}" ";" changelog "${changelog}")
tarnlow_write_if_changed(${tarnlow_doc_dir}/changelog "${changelog}")

# Compressed at build time, with -n so the package builds reproducibly.
find_program(TARNLOW_GZIP gzip NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_custom_command(
    OUTPUT ${tarnlow_doc_dir}/gz/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${tarnlow_doc_dir}/changelog ${tarnlow_doc_dir}/gz/changelog
    COMMAND ${TARNLOW_GZIP} -9 -n -f ${tarnlow_doc_dir}/gz/changelog
    DEPENDS ${tarnlow_doc_dir}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
add_custom_command(
    OUTPUT ${tarnlow_doc_dir}/gz/README.md.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${tarnlow_doc_dir}/gz/README.md
    COMMAND ${TARNLOW_GZIP} -9 -n -f ${tarnlow_doc_dir}/gz/README.md
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md
    COMMENT "Compressing the README"
    VERBATIM)
add_custom_target(tarnlow_package_docs ALL
    DEPENDS ${tarnlow_doc_dir}/gz/changelog.gz ${tarnlow_doc_dir}/gz/README.md.gz)
set(TARNLOW_DOC_FILES ${tarnlow_doc_dir}/copyright ${tarnlow_doc_dir}/gz/changelog.gz)
set(TARNLOW_README_GZ ${tarnlow_doc_dir}/gz/README.md.gz)
