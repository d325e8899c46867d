# The sky scripts that run on several threads (the threaded texture scaler, the
# screenshot saver that scales with it, and the class library's thread under
# them) once more under the label of the ThreadSanitizer run; the rest of the program stays on the main thread.
add_test(NAME skyThreadedScaler COMMAND ${program} --gtest_filter=ThreadedTextureScalerTest.*:ScreenshotSaverTest.*)
set_tests_properties(skyThreadedScaler PROPERTIES LABELS SkyThreads)
set_property(GLOBAL APPEND PROPERTY ORVEX_TEST_PROGRAMS_SkyThreads ${program})

# The line kit's test fixture serves the path scripts' tests too.
# The line kit's fixture draws with the line shader the sample Data carries.
target_link_libraries(${program} PRIVATE SampleData)
