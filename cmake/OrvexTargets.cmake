# Helpers shared by every subsystem folder.
#
# orvex_subsystem(<Name> [DEPENDS libs...] [EXTRA_SOURCES files...] [EXCLUDE_DIRS dirs...])
#   One static library named after the folder, made of every .cpp below it
#   except tests/, bench/ and the excluded sub-folders (libraries of their
#   own), plus any extra sources. Include paths start at the repository root.
#
# orvex_tests(<Name> [DEPENDS libs...])
#   tests/*.cpp form one executable <Name>Tests; tests/standalone/<X>.cpp each
#   form an executable of their own, run as one test in one process (for tests
#   that follow a process's life in order); those bring their own main().
#   Every test is labelled <Name>.
#
# orvex_benchmarks(<Name> [DEPENDS libs...])
#   bench/*.cpp each form one benchmark program <X>; a program without a main()
#   of its own runs on the shared one (Testing/BenchmarkMain.h).
#
# orvex_count_mallocs(<program> [REALLOC])
#   Wraps malloc (and realloc) of a benchmark program with the counting
#   wrappers of Testing/MallocCounter.h.
#
# orvex_test_program(<target> <Label>)
#   Records a test program under its label (the ThreadSanitizer run builds only
#   the programs of the labels it runs) and gives it the sanitizer defaults.

function(orvex_test_program target label)
  set_property(GLOBAL APPEND PROPERTY ORVEX_TEST_PROGRAMS_${label} ${target})
  if(TARGET OrvexTsanDefaults)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:OrvexTsanDefaults>)
  endif()
endfunction()

function(orvex_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXTRA_SOURCES;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(tests|bench)/")
  foreach(dir ${ARG_EXCLUDE_DIRS})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  list(APPEND sources ${ARG_EXTRA_SOURCES})
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # Some subsystems call each other (objects and serialization, for one): let
  # the linker walk such cycles of static libraries more than twice.
  set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  # A subsystem folder that has no sources yet makes no library; skip it.
  foreach(dep ${ARG_DEPENDS})
    if(TARGET ${dep} OR NOT EXISTS ${PROJECT_SOURCE_DIR}/Runtime/${dep})
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

function(orvex_tests name)
  if(NOT ORVEX_BUILD_TESTS OR NOT TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(sources)
    add_executable(${name}Tests ${sources})
    target_link_libraries(${name}Tests PRIVATE ${name} OrvexTesting OrvexTestMain ${ARG_DEPENDS})
    orvex_test_program(${name}Tests ${name})
    gtest_discover_tests(${name}Tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${name})
  endif()
  file(GLOB standalone CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/standalone/*.cpp)
  foreach(source ${standalone})
    get_filename_component(stem ${source} NAME_WE)
    add_executable(${stem} ${source})
    target_link_libraries(${stem} PRIVATE ${name} OrvexTesting GTest::gtest ${ARG_DEPENDS})
    orvex_test_program(${stem} ${name})
    # One process for the whole file: these tests follow the process's life in order.
    add_test(NAME ${stem} COMMAND ${stem})
    set_tests_properties(${stem} PROPERTIES LABELS ${name})
  endforeach()
endfunction()

function(orvex_benchmarks name)
  if(NOT ORVEX_BUILD_BENCHMARKS OR NOT TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  foreach(source ${sources})
    get_filename_component(stem ${source} NAME_WE)
    add_executable(${stem} ${source})
    target_link_libraries(${stem} PRIVATE ${name} benchmark::benchmark ${ARG_DEPENDS} OrvexBenchmarkMain)
    set_target_properties(${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/benchmarks)
  endforeach()
endfunction()

function(orvex_count_mallocs target)
  if(NOT TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(ARG "REALLOC" "" "" ${ARGN})
  target_link_libraries(${target} PRIVATE OrvexMallocCounter)
  target_link_options(${target} PRIVATE -Wl,--wrap=malloc -Wl,--undefined=__wrap_malloc)
  if(ARG_REALLOC)
    target_link_options(${target} PRIVATE -Wl,--wrap=realloc)
    # Nothing in the program names the realloc wrapper; the linker must still keep it.
    target_link_options(${target} PRIVATE -Wl,--undefined=__wrap_realloc)
  endif()
endfunction()
