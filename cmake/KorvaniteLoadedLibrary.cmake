# Libraries the tool loads itself on first use instead of linking them, so
# that a start which never needs them does not pay for loading them.
# korvanite_loaded_library(<var> <library file>) sets <var> to the absolute
# path the dynamic loader would take for it: the folder of the file built
# against and the library's SONAME, so an update of the same ABI still
# loads. The Debian package that holds it becomes a dependency of the .deb,
# since shlibdeps sees only linked libraries.
function(korvanite_loaded_library var library)
  get_filename_component(real ${library} REALPATH)
  get_filename_component(folder ${real} DIRECTORY)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${real} OUTPUT_VARIABLE header RESULT_VARIABLE failed)
  if(failed OR NOT header MATCHES "SONAME +([^\n]+)")
    message(FATAL_ERROR "${real}: no SONAME found")
  endif()
  set(path ${folder}/${CMAKE_MATCH_1})
  find_program(DPKG_QUERY dpkg-query)
  if(DPKG_QUERY)
    execute_process(COMMAND ${DPKG_QUERY} -S ${path} OUTPUT_VARIABLE owner RESULT_VARIABLE unowned ERROR_QUIET)
    if(NOT unowned AND owner MATCHES "^([^:,]+)")
      set_property(GLOBAL APPEND PROPERTY KORVANITE_LOADED_PACKAGES ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${var} ${path} PARENT_SCOPE)
endfunction()
