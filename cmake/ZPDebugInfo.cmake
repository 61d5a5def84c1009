# zp_split_debug_info(target): ships the image without debug information and
# keeps its symbols in <build>/symbols/<image>.debug for crash analysis; the
# image names that file through a debug link. Wine maps an image whole, so
# debug information left inside would be resident memory of every user.
function(zp_split_debug_info target)
    set(symbols ${CMAKE_BINARY_DIR}/symbols)
    set(debug ${symbols}/$<TARGET_FILE_NAME:${target}>.debug)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${symbols}
        COMMAND ${ZP_WITH_SOURCE_TIME} ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
        COMMAND ${ZP_WITH_SOURCE_TIME} ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${debug} $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
