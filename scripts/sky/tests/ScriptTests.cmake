# The sky scripts that run on several threads (the threaded texture scaler and
# the class library's thread under it) once more under the label of the
# ThreadSanitizer run; the rest of the program stays on the main thread.
add_test(NAME skyThreadedScaler COMMAND ${program} --gtest_filter=ThreadedTextureScalerTest.*)
set_tests_properties(skyThreadedScaler PROPERTIES LABELS SkyThreads)
set_property(GLOBAL APPEND PROPERTY ORVEX_TEST_PROGRAMS_SkyThreads ${program})
