# Two builds of one commit give the same bytes, wherever and whenever they
# run: the images hold no path of the checkout and no link time, and every
# packed file carries one time, ZP_SOURCE_DATE_EPOCH (seconds since 1970):
# SOURCE_DATE_EPOCH when set, else the time of the checked-out commit.
# objcopy and strip stamp the images they write with the current time unless
# SOURCE_DATE_EPOCH is set: run them as COMMAND ${ZP_WITH_SOURCE_TIME} <tool>.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>)
add_link_options(-Wl,--no-insert-timestamp)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ZP_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE ZP_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0 OR NOT ZP_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
        message(FATAL_ERROR "No commit to take the build's time from: set SOURCE_DATE_EPOCH")
    endif()
endif()
set(ZP_WITH_SOURCE_TIME ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZP_SOURCE_DATE_EPOCH})
