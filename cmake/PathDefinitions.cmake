# A definition whose value is a path of this checkout (a folder of the
# sources, an output of the build, a target's file) is a different compile
# command in every clone, so the compiler cache can serve none of the units
# that carry it to a clone in another folder. Given to a whole target, it
# makes every unit of a test program miss, though a few of its sources use
# it. Once every target is defined, such definitions move from their target
# to the sources that name the macro (in their own text or in a header of the
# repository they include, cmake/path_definitions.py), and those sources
# compile on their own, out of the batches of cmake/Unity.cmake. The other
# units of the target are the same command in every clone.

# Every build-system target of a folder and of the folders below it.
function(orvex_targets_below directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    orvex_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(orvex_is_path_definition definition result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT definition MATCHES "^[A-Za-z_][A-Za-z0-9_]*=")
    return()
  endif()
  foreach(marker "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}" "$<TARGET_FILE")
    string(FIND "${definition}" "${marker}" at)
    if(at GREATER_EQUAL 0)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Moves the path definitions of every target to the source property
# ORVEX_PATH_DEFINITIONS of the sources that need them.
function(orvex_localise_path_definitions)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  orvex_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(request_file ${PROJECT_BINARY_DIR}/path-definitions-request.txt)
  set(answer_file ${PROJECT_BINARY_DIR}/path-definitions.txt)
  set(request "")
  set(moved_targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(NOT definitions)
      continue()
    endif()
    set(kept)
    set(macros)
    foreach(definition ${definitions})
      orvex_is_path_definition("${definition}" is_path)
      if(is_path)
        string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" macro "${definition}")
        list(APPEND macros ${macro})
        set(definition_${target}_${macro} "${definition}")
      else()
        list(APPEND kept "${definition}")
      endif()
    endforeach()
    if(NOT macros)
      continue()
    endif()
    orvex_target_absolute_sources(${target} absolute_sources)
    set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
    list(JOIN macros "," macro_list)
    list(JOIN absolute_sources ";" source_list)
    string(APPEND request "${target}|${macro_list}|${source_list}\n")
    list(APPEND moved_targets ${target})
  endforeach()
  file(WRITE ${request_file} "${request}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/path_definitions.py ${request_file}
                          ${PROJECT_SOURCE_DIR} ${answer_file}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/path_definitions.py failed (${status})")
  endif()
  file(STRINGS ${answer_file} answers)
  set(count 0)
  foreach(answer ${answers})
    string(REPLACE "|" ";" fields "${answer}")
    list(GET fields 0 target)
    list(GET fields 1 source)
    list(GET fields 2 macro)
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND
                 PROPERTY ORVEX_PATH_DEFINITIONS "${definition_${target}_${macro}}")
    math(EXPR count "${count} + 1")
  endforeach()
  set_property(GLOBAL PROPERTY ORVEX_PATH_DEFINITION_TARGETS ${moved_targets})
  list(LENGTH moved_targets moved_count)
  message(STATUS "Path definitions: ${count} uses in the sources of ${moved_count} targets")
endfunction()

# The sources that need path definitions take them as compile definitions,
# once the batches are made (a source with definitions of its own stays out
# of them).
function(orvex_apply_path_definitions)
  get_property(targets GLOBAL PROPERTY ORVEX_PATH_DEFINITION_TARGETS)
  foreach(target ${targets})
    orvex_target_absolute_sources(${target} absolute_sources)
    foreach(absolute ${absolute_sources})
      get_source_file_property(definitions ${absolute} TARGET_DIRECTORY ${target} ORVEX_PATH_DEFINITIONS)
      if(definitions)
        set_property(SOURCE ${absolute} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
                     "${definitions}")
      endif()
    endforeach()
  endforeach()
endfunction()
