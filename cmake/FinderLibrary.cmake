# finder_public_headers(TARGET FOLDER)
# Gives TARGET an include directory of its own that holds only FOLDER (as
# "FOLDER/..."), so that a file can include the headers of a library only
# when its target links that library: a wrong arrow fails to build.
function(finder_public_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder}
         SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
