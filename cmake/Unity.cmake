# Batched (unity) compilation for the test presets: the batches of
# cmake/UnityBatches.txt (written by cmake/unity_batches.py) each compile as
# one unit that includes its sources, so that the inline and template
# functions of the headers they share are generated once per batch instead of
# once per source. Under the sanitizers that generation is most of a unit's
# time. A batch's unit lives in the build tree and names its sources by their
# path below the repository (found through its include folder), so that the
# compiler cache shares it between clones in other folders.
#
# A source that is not in a batch, is not one of the target's sources, or has
# compile flags of its own (a source property, or a path definition of
# cmake/PathDefinitions.cmake: its batch stays the same command in every
# clone) compiles on its own, as it does
# without batches; so does everything when ORVEX_UNITY is off (the release and
# benchmark builds, whose code is what ships and what is timed).

option(ORVEX_UNITY "Compile the batches of cmake/UnityBatches.txt as one unit each" OFF)

# The target's sources as absolute paths (generator expressions left out).
function(orvex_target_absolute_sources target result)
  get_target_property(target_sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(absolute_sources)
  foreach(entry ${target_sources})
    if(entry MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH entry BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE absolute)
    list(APPEND absolute_sources ${absolute})
  endforeach()
  set(${result} ${absolute_sources} PARENT_SCOPE)
endfunction()

function(orvex_unity_source_is_plain target source result)
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                   SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED ORVEX_PATH_DEFINITIONS)
    get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
    if(value)
      set(${result} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# Replaces the batched sources of every target that exists with the units of
# their batches; called once every target is defined.
function(orvex_apply_unity_batches)
  if(NOT ORVEX_UNITY)
    return()
  endif()
  set(batch_file ${PROJECT_SOURCE_DIR}/cmake/UnityBatches.txt)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${batch_file})
  file(STRINGS ${batch_file} lines REGEX "^[^#]")
  set(unity_dir ${PROJECT_BINARY_DIR}/unity)
  set(batched_count 0)
  set(kept_units)
  foreach(line ${lines})
    string(REGEX MATCH "^([^:]+): (.*)$" matched "${line}")
    set(target ${CMAKE_MATCH_1})
    string(REPLACE " " ";" sources "${CMAKE_MATCH_2}")
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(target_sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    orvex_target_absolute_sources(${target} absolute_sources)
    set(members)
    foreach(source ${sources})
      set(absolute ${PROJECT_SOURCE_DIR}/${source})
      list(FIND absolute_sources ${absolute} index)
      if(index LESS 0)
        continue()
      endif()
      orvex_unity_source_is_plain(${target} ${absolute} plain)
      if(plain)
        list(APPEND members ${source})
      endif()
    endforeach()
    list(LENGTH members member_count)
    if(member_count LESS 2)
      continue()
    endif()
    # The unit is named after its first source, so that a batch keeps its
    # name (and its cache entry) when another batch of the target changes.
    list(GET members 0 first)
    string(MAKE_C_IDENTIFIER "${first}" unit_name)
    set(unit ${unity_dir}/${target}/${unit_name}.cpp)
    set(content "// Batched unit of ${target} (cmake/UnityBatches.txt).\n")
    set(remaining)
    foreach(entry ${target_sources})
      set(keep TRUE)
      if(NOT entry MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH entry BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE absolute)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
        if(relative IN_LIST members)
          set(keep FALSE)
        endif()
      endif()
      if(keep)
        list(APPEND remaining ${entry})
      endif()
    endforeach()
    foreach(source ${members})
      string(APPEND content "#include \"${source}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
    list(APPEND remaining ${unit})
    set_property(TARGET ${target} PROPERTY SOURCES ${remaining})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    math(EXPR batched_count "${batched_count} + ${member_count}")
  endforeach()
  message(STATUS "Batched compilation: ${batched_count} sources in the units of ${unity_dir}")
endfunction()
