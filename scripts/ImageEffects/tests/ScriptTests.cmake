# The effects' shader sources are linted by the reference GLSL compiler.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
find_program(GLSLANG_VALIDATOR glslangValidator)
if(GLSLANG_VALIDATOR)
  add_test(NAME ImageEffectsShaderLint
           COMMAND ${Python3_EXECUTABLE} ${dir}/tests/lint_shaders.py ${GLSLANG_VALIDATOR} ${dir}/Shaders)
  set_tests_properties(ImageEffectsShaderLint PROPERTIES LABELS ImageEffects)
endif()

# The engine-path tests draw the effects' shaders as the sample Data writes
# them.
if(TARGET ImageEffectsScriptTests)
  target_link_libraries(ImageEffectsScriptTests PRIVATE SampleData AppScripts)
endif()
