# The canvas text's pixels on the software rasteriser, against goldens.
target_link_libraries(TextKitScriptTests PRIVATE UIPixelScreenGLES)
target_compile_definitions(TextKitScriptTests PRIVATE ORVEX_TEXT_KIT_GOLDEN_DIR="${dir}/tests/golden")
# The kit's distance-field shader source, drawn on the software rasteriser.
target_compile_definitions(TextKitScriptTests PRIVATE ORVEX_TEXT_KIT_SHADER_FILE="${dir}/Shaders/DistanceField.glsl")
# The 3D text's pixels: a distance-field font rendered from DejaVu Sans.
find_file(ORVEX_TEXT_KIT_FONT_FILE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
target_compile_definitions(TextKitScriptTests PRIVATE ORVEX_TEXT_KIT_FONT_FILE="${ORVEX_TEXT_KIT_FONT_FILE}")
# The kit's shader and the pixel tests drawn with it, again on an OpenGL ES
# 2.0 context (its GLSL ES 1.00 programs), under the prefix "ES2.".
gtest_discover_tests(TextKitScriptTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "ES2."
                     TEST_LIST TextKitScriptTests_ES2
                     TEST_FILTER "DistanceFieldShader*:Text3DPixelGLESTest.*:UITextPixelGLESTest.*"
                     PROPERTIES LABELS TextKit ENVIRONMENT "LP_NUM_THREADS=${ORVEX_RASTERISER_THREADS}"
                                ENVIRONMENT_MODIFICATION "MESA_GLES_VERSION_OVERRIDE=set:2.0")
