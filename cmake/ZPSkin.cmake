# Skin packages: every file below skins/<program>/ is packed into
# <build>/skins/<program>.zip (paths relative to that folder, in their sorted
# order, all with the build's time), and programs embed the archive as a
# resource of type "ZIPRES". A skin part that several programs share lives in
# skins/<part>/ and is packed into each of their archives as <part>/.

# zp_add_skin_package(<program> [<shared part>...]) -> target skin_<program>
function(zp_add_skin_package program)
    set(skins ${CMAKE_SOURCE_DIR}/skins)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${skins}/${program} ${skins}/${program}/*)
    foreach(part ${ARGN})
        file(GLOB_RECURSE shared CONFIGURE_DEPENDS RELATIVE ${skins} ${skins}/${part}/*)
        list(APPEND files ${shared})
    endforeach()
    list(SORT files)
    # Each entry as name=file: a shared part's name is already its path
    # below skins/.
    set(entries)
    set(inputs)
    foreach(f ${files})
        if(EXISTS ${skins}/${program}/${f})
            set(source ${skins}/${program}/${f})
        else()
            set(source ${skins}/${f})
        endif()
        list(APPEND entries ${f}=${source})
        list(APPEND inputs ${source})
    endforeach()
    set(zip ${CMAKE_BINARY_DIR}/skins/${program}.zip)
    add_custom_command(OUTPUT ${zip}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/skins
        COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
        COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/zp-zip.py ${zip} ${ZP_SOURCE_DATE_EPOCH} ${entries}
        DEPENDS ${inputs}
        COMMENT "Packing the ${program} skin"
        VERBATIM)
    add_custom_target(skin_${program} DEPENDS ${zip})
endfunction()

# zp_embed_skin(<target> <program> <resource id>)
function(zp_embed_skin target program id)
    set(zip ${CMAKE_BINARY_DIR}/skins/${program}.zip)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_skin.rc)
    file(WRITE ${rc}.in "${id} ZIPRES \"${zip}\"\n")
    configure_file(${rc}.in ${rc} COPYONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${zip})
    add_dependencies(${target} skin_${program})
endfunction()
