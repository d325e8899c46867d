# Fuzz targets. A target is its sources, one defining LLVMFuzzerTestOneInput
# (and optionally LLVMFuzzerInitialize), and a seed writer (SEEDS, its
# sources): a program that writes
# its seed corpus into the folder it is given, from the project's own fixture
# writers, so no binary input lives in the tree. Findings are kept as files
# under the target's folder REGRESSIONS (text or hex-free bytes).
#
# With ORVEX_BUILD_FUZZERS (clang) the target is a libFuzzer program, listed
# in fuzz-targets.tsv of the build folder for Testing/run_fuzzers.sh
# (`make fuzz`). Otherwise, in a build with tests, the same source is linked
# with a replay main and two tests run it: the seed writer fills a corpus in
# the build folder, then the replay runs every seed and every kept finding
# under the build's sanitizers.
function(orvex_fuzz_target name)
  cmake_parse_arguments(ARG "" "REGRESSIONS;LABEL" "SOURCES;SEEDS;LIBS;SEED_LIBS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  if(ORVEX_BUILD_FUZZERS)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} -fsanitize=fuzzer)
    add_executable(${name}Seeds ${ARG_SEEDS})
    target_link_libraries(${name}Seeds PRIVATE ${ARG_SEED_LIBS})
    set_property(GLOBAL APPEND PROPERTY ORVEX_FUZZ_TARGET_ROWS
                 "${name}\t$<TARGET_FILE:${name}>\t$<TARGET_FILE:${name}Seeds>\t${corpus}\t${ARG_REGRESSIONS}")
    set_property(GLOBAL APPEND PROPERTY ORVEX_FUZZ_TARGET_NAMES ${name} ${name}Seeds)
  elseif(ORVEX_BUILD_TESTS)
    add_executable(${name}Replay ${ARG_SOURCES})
    target_link_libraries(${name}Replay PRIVATE ${ARG_LIBS} OrvexFuzzReplayMain)
    add_executable(${name}Seeds ${ARG_SEEDS})
    target_link_libraries(${name}Seeds PRIVATE ${ARG_SEED_LIBS})
    # Test programs of their label: a build of the threaded labels' programs
    # (the ThreadSanitizer preset) builds them too.
    orvex_test_program(${name}Replay ${ARG_LABEL} WITHOUT_GOOGLETEST)
    orvex_test_program(${name}Seeds ${ARG_LABEL} WITHOUT_GOOGLETEST)
    # The seed writer makes the folder and writes its seeds under fixed names.
    add_test(NAME ${name}.Corpus COMMAND ${name}Seeds ${corpus})
    set(replayed ${corpus})
    if(ARG_REGRESSIONS)
      list(APPEND replayed --kept=${ARG_REGRESSIONS})
    endif()
    add_test(NAME ${name}.Replay COMMAND ${name}Replay ${replayed})
    set_tests_properties(${name}.Corpus PROPERTIES LABELS ${ARG_LABEL} FIXTURES_SETUP ${name}Corpus)
    set_tests_properties(${name}.Replay PROPERTIES LABELS ${ARG_LABEL} FIXTURES_REQUIRED ${name}Corpus TIMEOUT 300)
  endif()
endfunction()

# The list `make fuzz` reads: name, fuzzer, seed writer, corpus folder,
# regressions folder (tab-separated, one target a line).
function(orvex_write_fuzz_target_list)
  if(NOT ORVEX_BUILD_FUZZERS)
    return()
  endif()
  get_property(rows GLOBAL PROPERTY ORVEX_FUZZ_TARGET_ROWS)
  list(JOIN rows "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.tsv CONTENT "${text}\n")
  get_property(names GLOBAL PROPERTY ORVEX_FUZZ_TARGET_NAMES)
  list(JOIN names " " joined)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-target-names.txt CONTENT "${joined}\n")
endfunction()
