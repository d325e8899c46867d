# The canvas text's pixels on the software rasteriser, against goldens.
target_link_libraries(TextKitScriptTests PRIVATE UIPixelScreenGLES)
target_compile_definitions(TextKitScriptTests PRIVATE ORVEX_TEXT_KIT_GOLDEN_DIR="${dir}/tests/golden")
# The kit's distance-field shader source, drawn on the software rasteriser.
target_compile_definitions(TextKitScriptTests PRIVATE ORVEX_TEXT_KIT_SHADER_FILE="${dir}/Shaders/DistanceField.glsl")
# The 3D text's pixels: a distance-field font rendered from DejaVu Sans.
find_file(ORVEX_TEXT_KIT_FONT_FILE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
target_compile_definitions(TextKitScriptTests PRIVATE ORVEX_TEXT_KIT_FONT_FILE="${ORVEX_TEXT_KIT_FONT_FILE}")
# The kit's shader and the pixel tests drawn with it, again on an OpenGL ES
# 2.0 context (its GLSL ES 1.00 programs), under the prefix "ES2.". The
# magnified-edge test runs on ES 3 and without derivatives only: alone in its
# process on this context it ends in the leak checker's tracer crashing as a
# rasteriser thread exits.
gtest_discover_tests(TextKitScriptTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "ES2."
                     TEST_LIST TextKitScriptTests_ES2
                     TEST_FILTER "DistanceFieldShader*:Text3DPixelGLESTest.*:UITextPixelGLESTest.*:-DistanceFieldShaderTest.Magnified*"
                     PROPERTIES LABELS TextKit ENVIRONMENT "LP_NUM_THREADS=${ORVEX_RASTERISER_THREADS}"
                                ENVIRONMENT_MODIFICATION "MESA_GLES_VERSION_OVERRIDE=set:2.0")
# The shader again on an OpenGL ES 2.0 context without the derivatives
# extension (masked off the software rasteriser), under the prefix
# "ES2NoDerivatives.": its GLSL ES 1.00 variant without derivatives.
gtest_discover_tests(TextKitScriptTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     TEST_PREFIX "ES2NoDerivatives." TEST_LIST TextKitScriptTests_ES2NoDerivatives
                     TEST_FILTER "DistanceFieldShaderTest.*"
                     PROPERTIES LABELS TextKit ENVIRONMENT "MESA_EXTENSION_OVERRIDE=-GL_OES_standard_derivatives"
                                ENVIRONMENT_MODIFICATION "MESA_GLES_VERSION_OVERRIDE=set:2.0")
