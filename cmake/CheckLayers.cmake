# Fails when an area includes one of a higher (or the same) layer, or when
# the simulator includes the tool's own logic. Layers run one way:
#   cmake -DROOT=<tree with src/ and sim/> -P CheckLayers.cmake
# A lower area that needs something from a higher one takes a callback at
# start-up instead.
set(layer_foundation 0)
set(layer_seriallink 1)
set(layer_hexfile 1)
set(layer_dictionary 1)
set(layer_device 2)
set(layer_icsp 2)
set(layer_doctor 2)
set(layer_firmware 3)
set(layer_dataset 3)
set(layer_core 4)
set(layer_app 5)
set(layer_cli 5)
# The simulator speaks the instrument's side: it may use the tool's
# foundation and adapter interface, nothing that holds the tool's logic.
set(sim_highest_layer 1)

if(NOT ROOT)
  message(FATAL_ERROR "pass -DROOT=<source tree>")
endif()

set(faults "")

# Appends to `faults` every include of an area above `highest` in the files
# of `folder`; `own` is the folder's own area (always allowed).
function(check_folder folder own highest)
  file(GLOB_RECURSE files ${folder}/*.cpp ${folder}/*.h)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([a-z_]+)/.*$" "\\1" area "${line}")
      if(area STREQUAL own OR NOT DEFINED layer_${area})
        continue()
      endif()
      if(NOT layer_${area} LESS_EQUAL highest)
        file(RELATIVE_PATH name ${ROOT} ${file})
        list(APPEND faults "${name} includes ${area}/")
      endif()
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

file(GLOB areas LIST_DIRECTORIES true ${ROOT}/src/*)
foreach(dir IN LISTS areas)
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(area ${dir} NAME)
  if(NOT DEFINED layer_${area})
    list(APPEND faults "src/${area}/ has no layer in cmake/CheckLayers.cmake")
    continue()
  endif()
  math(EXPR below "${layer_${area}} - 1")
  check_folder(${dir} ${area} ${below})
endforeach()
if(IS_DIRECTORY ${ROOT}/sim)
  check_folder(${ROOT}/sim "" ${sim_highest_layer})
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layers run one way; these includes go up:\n  ${text}")
endif()
message(STATUS "Layers run one way")
