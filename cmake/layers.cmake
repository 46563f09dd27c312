# One library per layer. A layer's headers are reached only through a folder of the build tree
# that holds a link to the layer's source folder; the library hands that folder on to the
# targets that link it. So `#include "dd/..."` compiles only in a target that links the dd
# layer, and a wrong include fails the build instead of growing a hidden dependency.
function(tessaro_layer_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
