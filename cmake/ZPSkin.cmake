# Skin packages: every file below skins/<program>/ is packed into
# <build>/skins/<program>.zip (paths relative to that folder, in their sorted
# order, all with the build's time), and programs embed the archive as a
# resource of type "ZIPRES".

# zp_add_skin_package(<program>) -> target skin_<program>
function(zp_add_skin_package program)
    set(folder ${CMAKE_SOURCE_DIR}/skins/${program})
    set(zip ${CMAKE_BINARY_DIR}/skins/${program}.zip)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*)
    list(SORT files)
    set(inputs)
    foreach(f ${files})
        list(APPEND inputs ${folder}/${f})
    endforeach()
    add_custom_command(OUTPUT ${zip}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/skins
        COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
        COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/zp-zip.py ${zip} ${ZP_SOURCE_DATE_EPOCH} ${files}
        WORKING_DIRECTORY ${folder}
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
