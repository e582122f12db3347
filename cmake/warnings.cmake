# One set of warnings for every target of ours. They are errors only with TARNLOW_WERROR, which
# the test command and CI turn on: a user's or a packager's build, with another compiler or
# other flags, must never stop on a warning that compiler adds.
option(TARNLOW_WERROR "Treat compiler warnings as errors (on in tools/test-all and CI)" OFF)

function(tarnlow_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${TARNLOW_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wshadow
            -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
            $<$<BOOL:${TARNLOW_WERROR}>:-Werror>)
    endif()
endfunction()
