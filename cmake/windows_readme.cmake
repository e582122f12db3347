# The README.txt the Windows ZIP carries, made from resources/windows/README.txt.in and checked
# as it is made: Notepad on every Windows the program runs on shows it right, and it is written
# for a Windows user. The build stops when it is not:
#   - CR LF line ends (Notepad before Windows 10 1809 shows bare LF ends as one long line);
#   - ASCII only, so no byte-order mark is needed and no code page can garble it;
#   - 60 to 140 lines of at most 76 characters, so it reads without scrolling sideways;
#   - no command of a Linux shell or build and no Markdown link, which a Windows user has no
#     use for.
include_guard(GLOBAL)

function(tarnlow_windows_readme output)
    set(source ${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${source})
    configure_file(${source} ${output} @ONLY NEWLINE_STYLE CRLF)

    file(READ ${output} hex HEX)
    if(NOT hex MATCHES "^([0-7][0-9a-f])*$")
        message(FATAL_ERROR "${source} holds a byte outside ASCII")
    endif()
    # Counted in the bytes (file(READ) as text drops the CRs); with ASCII only, a "0a" or "0d"
    # can only be a whole byte.
    string(REGEX MATCHALL "0a" line_feeds "${hex}")
    string(REGEX MATCHALL "0d0a" line_ends "${hex}")
    string(REGEX MATCHALL "0d" returns "${hex}")
    list(LENGTH line_feeds line_feeds)
    list(LENGTH line_ends line_ends)
    list(LENGTH returns returns)
    if(NOT line_feeds EQUAL line_ends OR NOT returns EQUAL line_ends)
        message(FATAL_ERROR "${output} has a line end other than CR LF")
    endif()
    file(READ ${output} text)
    file(STRINGS ${output} lines)
    list(LENGTH lines count)
    if(count LESS 60 OR count GREATER 140)
        message(FATAL_ERROR "${source} has ${count} lines; a README.txt has 60 to 140")
    endif()
    foreach(line IN LISTS lines)
        string(LENGTH "${line}" length)
        if(length GREATER 76)
            message(FATAL_ERROR "${source}: a line of ${length} characters: ${line}")
        endif()
    endforeach()
    set(linux "(^|[^A-Za-z])(sudo|apt|apt-get|dpkg|cmake|ninja|make|bash|chmod|tar|tools/|\\./)([^A-Za-z]|$)")
    foreach(pattern IN ITEMS "${linux}" "\\]\\(" "```")
        if(text MATCHES "${pattern}")
            message(FATAL_ERROR "${source} has \"${CMAKE_MATCH_0}\", which is not for Windows")
        endif()
    endforeach()
endfunction()
