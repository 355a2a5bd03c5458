# conv_headers(<target>): the target's headers, and only they, are seen as "<folder>/<Header>.h" by
# the target and by what links it. Each library thus sees the headers of the libraries it links and
# no others, and an include that runs up the layering (settlement including a window, the data
# layer including a feature) fails to compile instead of passing unnoticed. The headers are
# symbolic links in the build tree to the files in the source tree.
function(conv_headers target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(source ${sources})
    if(source MATCHES "\\.h$")
      file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${dir}/${source})
      get_filename_component(folder ${root}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${dir}/${source} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
