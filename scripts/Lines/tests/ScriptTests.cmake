# The kit's shader is drawn as the sample Data carries it.
target_link_libraries(LinesScriptTests PRIVATE SampleData)
