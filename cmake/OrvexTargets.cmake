# Helpers shared by every subsystem folder.
#
# orvex_subsystem(<Name> [DEPENDS libs...])
#   One static library named after its layer in cmake/Layers.txt, made of
#   every .cpp and .c below the folders its line there gives, except tests/,
#   bench/ and the folders of other libraries nested in them (a file belongs
#   to the library of the longest folder that holds it). Generated or
#   packaged sources are added by the library's CMakeLists.txt with
#   target_sources. Include paths start at the repository root. It links the
#   libraries its layer uses (see orvex_link_layers); DEPENDS names only what
#   lies outside the layers (system and third-party libraries).
#
# orvex_layer_sources(<out> <Name>)
#   The sources orvex_subsystem would take for <Name>, into <out>: for a
#   library that is not one static library of its layer's name (an object
#   library whose units register from static objects).
#
# orvex_tests(<Name> [DEPENDS libs...])
#   tests/*.cpp (below every folder of the library's line) form one executable
#   <Name>Tests; tests/standalone/<X>.cpp each
#   form an executable of their own, run as one test in one process (for tests
#   that follow a process's life in order); those bring their own main().
#   Both link the libraries the tests line of <Name> in cmake/Layers.txt
#   names. Every test is labelled <Name>.
#
# orvex_benchmarks(<Name> [DEPENDS libs...])
#   bench/*.cpp (below every folder of the library's line) each form one
#   benchmark program <X>; a program without a main()
#   of its own runs on the shared one (Testing/BenchmarkMain.h).
#
# orvex_count_mallocs(<program> [REALLOC] [ENGINE_HEAP] [INTERPOSE])
#   Wraps malloc (and realloc; with ENGINE_HEAP operator new and the engine
#   heap's entry points too) of a benchmark or test program with the counting wrappers
#   of Testing/MallocCounter.h; with INTERPOSE, the program defines the C
#   library's allocation entry points instead and nothing is wrapped.
#
# orvex_test_program(<target> <Label> [WITHOUT_GOOGLETEST])
#   Records a test program under its label (the ThreadSanitizer run builds only
#   the programs of the labels it runs), gives it the sanitizer defaults and,
#   with ORVEX_PCH, the precompiled GoogleTest header (not to a program that
#   does not use GoogleTest, WITHOUT_GOOGLETEST: its units cannot take it).
#
# orvex_discover_gles_tests(<target> <Label>)
#   The tests of a program that draws on the software rasteriser, discovered
#   twice: on the default OpenGL ES 3 context, and with the prefix "ES2." on an
#   ES 2.0 context. gtest_discover_tests splits every property value at its
#   ";", so ENVIRONMENT carries one variable only and the version override is
#   an ENVIRONMENT_MODIFICATION of its own.

function(orvex_test_program target label)
  cmake_parse_arguments(ARG "WITHOUT_GOOGLETEST" "" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvex_test_program(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVEX_TEST_PROGRAMS_${label} ${target})
  set_property(GLOBAL APPEND PROPERTY ORVEX_ALL_TEST_PROGRAMS ${target})
  if(TARGET OrvexTsanDefaults)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:OrvexTsanDefaults>)
  endif()
  if(TARGET OrvexTestPrecompiledHeader AND NOT ARG_WITHOUT_GOOGLETEST)
    target_precompile_headers(${target} REUSE_FROM OrvexTestPrecompiledHeader)
  endif()
endfunction()

# The test programs' own units (a source below a tests/ folder, or a batch of
# cmake/UnityBatches.txt made only of such sources) compile with
# ORVEX_TEST_CODE_FLAGS after the build's own flags; the libraries they test,
# and the sources a program takes from them, keep the build's. The
# precompiled header is made with the test units' flags (GCC refuses it in a
# unit compiled otherwise), so a program's other sources compile without it,
# as they do in the builds without one. Called once every target is defined
# and batched.
function(orvex_apply_test_code_flags)
  if(NOT ORVEX_TEST_CODE_FLAGS)
    return()
  endif()
  separate_arguments(flags UNIX_COMMAND "${ORVEX_TEST_CODE_FLAGS}")
  if(TARGET OrvexTestPrecompiledHeader)
    target_compile_options(OrvexTestPrecompiledHeader PRIVATE ${flags})
  endif()
  get_property(programs GLOBAL PROPERTY ORVEX_ALL_TEST_PROGRAMS)
  list(REMOVE_DUPLICATES programs)
  set(count 0)
  foreach(target ${programs})
    orvex_target_absolute_sources(${target} sources)
    foreach(source ${sources})
      set(test_code FALSE)
      if(source MATCHES "^${PROJECT_BINARY_DIR}/unity/")
        file(STRINGS ${source} members REGEX "^#include ")
        set(test_code TRUE)
        foreach(member ${members})
          if(NOT member MATCHES "/tests/")
            set(test_code FALSE)
          endif()
        endforeach()
      elseif(source MATCHES "/tests/")
        set(test_code TRUE)
      endif()
      if(test_code)
        set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${flags})
        math(EXPR count "${count} + 1")
      else()
        set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
  message(STATUS "Test code flags ${ORVEX_TEST_CODE_FLAGS}: ${count} units of the test programs")
endfunction()

function(orvex_discover_gles_tests target label)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_ES3
                       PROPERTIES LABELS ${label} ENVIRONMENT "LP_NUM_THREADS=${ORVEX_RASTERISER_THREADS}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "ES2." TEST_LIST ${target}_ES2
                       PROPERTIES LABELS ${label} ENVIRONMENT "LP_NUM_THREADS=${ORVEX_RASTERISER_THREADS}"
                                  ENVIRONMENT_MODIFICATION "MESA_GLES_VERSION_OVERRIDE=set:2.0")
endfunction()

# The sources a library's line in cmake/Layers.txt gives it: every .cpp and .c
# below its folders, except tests/, bench/ and the folders of other libraries
# nested in them.
function(orvex_layer_sources out name)
  get_property(folders GLOBAL PROPERTY ORVEX_LAYER_FOLDERS_${name})
  if(NOT folders)
    message(FATAL_ERROR "orvex_layer_sources(${name}): ${name} holds no folder in cmake/Layers.txt")
  endif()
  set(sources)
  foreach(folder ${folders})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/(tests|bench)/")
  # A file belongs to the library of the longest folder that holds it: the
  # folders of the libraries nested in this one's are left to them.
  get_property(layers GLOBAL PROPERTY ORVEX_LAYERS)
  foreach(layer ${layers})
    if(layer STREQUAL name)
      continue()
    endif()
    get_property(other_folders GLOBAL PROPERTY ORVEX_LAYER_FOLDERS_${layer})
    foreach(other ${other_folders})
      foreach(folder ${folders})
        string(FIND "${other}/" "${folder}/" at)
        if(at EQUAL 0)
          list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${other}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(orvex_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvex_subsystem(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  orvex_layer_sources(sources ${name})
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # Objects and Serialize call each other: let the linker walk that cycle of
  # static libraries more than twice.
  set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY ORVEX_LAYER_TARGETS ${name})
endfunction()

# The layer order: each library's line in cmake/Layers.txt names the libraries
# it uses; an exception line names a back edge still to be broken, which its
# library links too until then.
function(orvex_read_layers)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/Layers.txt lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX MATCH "^([^ \t:]+)[ \t]+([^:]*)(:(.*))?$" matched "${line}")
    if(NOT matched)
      message(FATAL_ERROR "cmake/Layers.txt: cannot read \"${line}\"")
    endif()
    set(word ${CMAKE_MATCH_1})
    # A role line is the README's text (cmake/check_layers.py reads it); the
    # support line names the test support, which the test programs link anyway.
    if(word STREQUAL "role" OR word STREQUAL "support")
      continue()
    endif()
    string(STRIP "${CMAKE_MATCH_2}" rest)
    separate_arguments(rest UNIX_COMMAND "${rest}")
    separate_arguments(uses UNIX_COMMAND "${CMAKE_MATCH_4}")
    if(word STREQUAL "pair")
      continue()
    elseif(word STREQUAL "tests")
      set_property(GLOBAL APPEND PROPERTY ORVEX_LAYER_TESTS_USES_${rest} ${uses})
    elseif(word STREQUAL "exception")
      string(REPLACE ";" "," uses "${uses}")
      set_property(GLOBAL APPEND PROPERTY ORVEX_LAYER_EXCEPTIONS "${rest}|${uses}")
    else()
      set_property(GLOBAL APPEND PROPERTY ORVEX_LAYERS ${word})
      set_property(GLOBAL PROPERTY ORVEX_LAYER_FOLDERS_${word} ${rest})
      set_property(GLOBAL PROPERTY ORVEX_LAYER_USES_${word} ${uses})
    endif()
  endforeach()
endfunction()

# The Runtime/ folders with a CMakeLists.txt of their own, in layer order.
function(orvex_runtime_folders out)
  get_property(layers GLOBAL PROPERTY ORVEX_LAYERS)
  set(folders)
  foreach(layer ${layers})
    get_property(layer_folders GLOBAL PROPERTY ORVEX_LAYER_FOLDERS_${layer})
    foreach(folder ${layer_folders})
      if(folder MATCHES "^Runtime/[^/]+$" AND EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
        list(APPEND folders ${folder})
      endif()
    endforeach()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Links every subsystem library to the libraries its layer uses (and those of
# its exception lines) that are built as targets; a layer of headers only has
# none. Called once every folder has been added.
function(orvex_link_layers)
  get_property(targets GLOBAL PROPERTY ORVEX_LAYER_TARGETS)
  get_property(layers GLOBAL PROPERTY ORVEX_LAYERS)
  foreach(name ${targets})
    get_property(uses GLOBAL PROPERTY ORVEX_LAYER_USES_${name})
    if(NOT name IN_LIST layers)
      message(FATAL_ERROR "${name} has no line in cmake/Layers.txt")
    endif()
    foreach(dep ${uses})
      if(TARGET ${dep})
        target_link_libraries(${name} PUBLIC ${dep})
      endif()
    endforeach()
  endforeach()
  get_property(exceptions GLOBAL PROPERTY ORVEX_LAYER_EXCEPTIONS)
  foreach(exception ${exceptions})
    string(REPLACE "|" ";" parts "${exception}")
    list(GET parts 0 file)
    list(SUBLIST parts 1 -1 deps)
    string(REPLACE "," ";" deps "${deps}")
    # The library whose folder is the longest that holds the file.
    set(owner "")
    set(owner_length 0)
    foreach(layer ${layers})
      get_property(layer_folders GLOBAL PROPERTY ORVEX_LAYER_FOLDERS_${layer})
      foreach(folder ${layer_folders})
        string(LENGTH "${folder}" length)
        string(FIND "${file}" "${folder}/" at)
        if(at EQUAL 0 AND length GREATER owner_length)
          set(owner ${layer})
          set(owner_length ${length})
        endif()
      endforeach()
    endforeach()
    if(TARGET ${owner})
      foreach(dep ${deps})
        if(TARGET ${dep})
          target_link_libraries(${owner} PUBLIC ${dep})
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()

# The files matching <pattern> (a glob below a folder, e.g. tests/*.cpp) in
# every folder of <Name>'s line in cmake/Layers.txt, into <out>: a library of
# several folders keeps its tests and benchmarks beside the code of each.
function(orvex_layer_folder_glob out name pattern)
  get_property(folders GLOBAL PROPERTY ORVEX_LAYER_FOLDERS_${name})
  set(found)
  foreach(folder ${folders})
    file(GLOB matched CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/${pattern})
    list(APPEND found ${matched})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(orvex_tests name)
  if(NOT ORVEX_BUILD_TESTS OR NOT TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  # The libraries above this one that its tests reach (its tests line in
  # cmake/Layers.txt), linked when they are part of the build. The managed
  # engine and the bindings come only through OrvexPlayerRuntime, which the
  # scripting test programs link (their object files must reach a program once).
  get_property(tests_layers GLOBAL PROPERTY ORVEX_LAYER_TESTS_USES_${name})
  list(REMOVE_ITEM tests_layers OrvexEngineManaged Bindings)
  # The test-support layers a tests line names are linked by the programs
  # that use them (DEPENDS), not by every program of the library.
  list(FILTER tests_layers EXCLUDE REGEX "^Testing")
  set(tests_uses)
  foreach(layer ${tests_layers})
    list(APPEND tests_uses $<TARGET_NAME_IF_EXISTS:${layer}>)
  endforeach()
  orvex_layer_folder_glob(sources ${name} tests/*.cpp)
  if(sources)
    add_executable(${name}Tests ${sources})
    target_link_libraries(${name}Tests PRIVATE ${name} OrvexTesting OrvexTestMain ${ARG_DEPENDS} ${tests_uses})
    orvex_test_program(${name}Tests ${name})
    gtest_discover_tests(${name}Tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${name})
  endif()
  orvex_layer_folder_glob(standalone ${name} tests/standalone/*.cpp)
  foreach(source ${standalone})
    get_filename_component(stem ${source} NAME_WE)
    add_executable(${stem} ${source})
    target_link_libraries(${stem} PRIVATE ${name} OrvexTesting GTest::gtest ${ARG_DEPENDS} ${tests_uses})
    orvex_test_program(${stem} ${name})
    # One process for the whole file: these tests follow the process's life in order.
    add_test(NAME ${stem} COMMAND ${stem})
    set_tests_properties(${stem} PROPERTIES LABELS ${name})
  endforeach()
endfunction()

# The given test suites of a program once more, each entry prefixed
# "Threaded.", with "ORVEX_TEST_DEVICE_CLIENT" set: fixtures that draw through
# a real OpenGL ES device then put the threaded device client in front of it
# (Runtime/Gfx/GLES/tests/ForcedDeviceClientGLES.h), and the engine draws through its render
# thread.
function(orvex_threaded_client_tests program label)
  if(NOT ORVEX_BUILD_TESTS OR NOT TARGET ${program})
    return()
  endif()
  list(JOIN ARGN ".*:" suites)
  gtest_discover_tests(${program} TEST_PREFIX "Threaded." TEST_LIST ${program}_Threaded
                       TEST_FILTER "${suites}.*" DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${label} ENVIRONMENT ORVEX_TEST_DEVICE_CLIENT=1)
endfunction()

function(orvex_benchmarks name)
  if(NOT ORVEX_BUILD_BENCHMARKS OR NOT TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  orvex_layer_folder_glob(sources ${name} bench/*.cpp)
  foreach(source ${sources})
    get_filename_component(stem ${source} NAME_WE)
    add_executable(${stem} ${source})
    target_link_libraries(${stem} PRIVATE ${name} benchmark::benchmark ${ARG_DEPENDS} OrvexBenchmarkMain)
    orvex_link_benchmark_object_model(${stem} ${source})
    set_target_properties(${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/benchmarks)
  endforeach()
endfunction()

# A benchmark program whose source starts the object model as benchmarks do
# (StartBenchmarkObjectModel, Testing/ObjectModel/BenchmarkObjectModel.h, or
# the scripted engine's start of Testing/Scripting/BenchmarkScriptedEngine.h,
# which begins with it) links that start and with it the class registration
# list; the others do not.
function(orvex_link_benchmark_object_model target source)
  file(READ ${source} text)
  if(text MATCHES "StartBenchmarkObjectModel|StartBenchmarkScriptedEngine")
    target_link_libraries(${target} PRIVATE OrvexBenchmarkObjectModel)
  endif()
endfunction()

function(orvex_count_mallocs target)
  if(NOT TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(ARG "REALLOC;ENGINE_HEAP;INTERPOSE" "" "" ${ARGN})
  target_link_libraries(${target} PRIVATE OrvexMallocCounter)
  if(ARG_INTERPOSE)
    target_link_libraries(${target} PRIVATE OrvexHeapEntryCounter)
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--wrap=malloc -Wl,--undefined=__wrap_malloc)
  if(ARG_ENGINE_HEAP)
    foreach(entry _Znwm _ZnwmSt11align_val_t _Z28MemoryManagerAllocateGeneralmm11MemoryLabeljPKci
                  _Z23MemoryManagerReallocatePvmm11MemoryLabeljPKci)
      target_link_options(${target} PRIVATE -Wl,--wrap=${entry} -Wl,--undefined=__wrap_${entry})
    endforeach()
  endif()
  if(ARG_REALLOC)
    target_link_options(${target} PRIVATE -Wl,--wrap=realloc)
    # Nothing in the program names the realloc wrapper; the linker must still keep it.
    target_link_options(${target} PRIVATE -Wl,--undefined=__wrap_realloc)
  endif()
endfunction()
