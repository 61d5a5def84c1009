# Each layer sees only itself and the layers under it. Sources include by
# path from the top ("utility/log/logger.h"), but no target has the top folder
# on its include path: a layer's include root is a folder of the build tree
# holding links to exactly its own source folders (or, for a library made of
# one file of a folder, that file's header), and the layers it links pass
# theirs on. An include that runs up a layer then fails to compile, and
# scripts/check-layers.py names it.
#
#   zp_layer_folders(<target> <PUBLIC|PRIVATE|INTERFACE> <folder or header>...)
function(zp_layer_folders target scope)
    set(root ${CMAKE_BINARY_DIR}/layers/${target})
    foreach(folder ${ARGN})
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        if(NOT IS_SYMLINK ${root}/${folder})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()
