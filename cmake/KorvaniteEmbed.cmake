# korvanite_embed(<target> <name> [PREFIX <prefix>]
#   [QRC <list> COMMAND <tool...> DEPENDS <...> COMMENT <text>]
#   [ENTRY <alias> [OPTION <cache variable> DOC <text>]
#          OUTPUT <file> COMMAND <tool...> DEPENDS <...> COMMENT <text>] ...)
#
# Compiles files into <target> as the resource set <name> (Q_INIT_RESOURCE(<name>)).
# Each ENTRY becomes "<prefix>/<alias>" (prefix /raw unless given): the maker's
# file when its cache OPTION names one, else the OUTPUT its COMMAND generates.
# A generator that writes a whole resource list gives it as QRC instead.
function(korvanite_embed target name)
  # Split the arguments at ENTRY: the head, then one list per entry.
  set(head)
  set(count 0)
  foreach(argument IN LISTS ARGN)
    if(argument STREQUAL "ENTRY")
      math(EXPR count "${count} + 1")
      set(entry_${count})
    elseif(count EQUAL 0)
      list(APPEND head "${argument}")
    else()
      list(APPEND entry_${count} "${argument}")
    endif()
  endforeach()
  cmake_parse_arguments(EMBED "" "PREFIX;QRC;COMMENT" "COMMAND;DEPENDS" ${head})
  if(NOT EMBED_PREFIX)
    set(EMBED_PREFIX /raw)
  endif()

  set(resource_dir ${CMAKE_CURRENT_BINARY_DIR}/resource)
  set(inputs)
  if(EMBED_QRC)
    set(qrc ${EMBED_QRC})
    add_custom_command(OUTPUT ${qrc} COMMAND ${EMBED_COMMAND} DEPENDS ${EMBED_DEPENDS} COMMENT "${EMBED_COMMENT}")
  else()
    set(qrc ${resource_dir}/${name}.qrc)
    set(qrc_text "<RCC><qresource prefix=\"${EMBED_PREFIX}\">")
    foreach(n RANGE 1 ${count})
      list(POP_FRONT entry_${n} alias)
      cmake_parse_arguments(ENTRY "" "OPTION;DOC;OUTPUT;COMMENT" "COMMAND;DEPENDS" ${entry_${n}})
      set(maker_file)
      if(ENTRY_OPTION)
        set(${ENTRY_OPTION} "" CACHE FILEPATH "${ENTRY_DOC}")
        set(maker_file ${${ENTRY_OPTION}})
      endif()
      if(maker_file)
        set(file ${maker_file})
      else()
        set(file ${ENTRY_OUTPUT})
        get_filename_component(output_dir ${file} DIRECTORY)
        add_custom_command(OUTPUT ${file}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
          COMMAND ${ENTRY_COMMAND}
          DEPENDS ${ENTRY_DEPENDS}
          COMMENT "${ENTRY_COMMENT}")
      endif()
      list(APPEND inputs ${file})
      string(APPEND qrc_text "<file alias=\"${alias}\">${file}</file>")
    endforeach()
    string(APPEND qrc_text "</qresource></RCC>\n")
    # Rewritten only when it changes, so an unchanged list compiles nothing.
    file(WRITE ${qrc}.in "${qrc_text}")
    configure_file(${qrc}.in ${qrc} COPYONLY)
  endif()

  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt6::rcc --name ${name} --output ${cpp} ${qrc}
    DEPENDS ${qrc} ${inputs}
    COMMENT "Compiling ${name} into resources")
  set_source_files_properties(${cpp} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${cpp})
endfunction()
