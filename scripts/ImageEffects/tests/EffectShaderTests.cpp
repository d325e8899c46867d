// Every pass of the effects' shaders compiles and links as GLSL ES 3 on the
// software rasteriser (the bokeh sprites' shader as GLSL ES 3.10, where the
// context has OpenGL ES 3.1).
#include "Testing/Graphics/GLESTestContext.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/tests/EffectShaderSource.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using image_effects::EffectShaderSource;
using image_effects::kEffectShaderSources;

// Returns the shader object whether or not it compiled, and the caller deletes it. The log is
// written only on failure, so an empty log means success to the caller.
GLuint Compile(GLenum kind, const std::string& text, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    const char* data = text.c_str();
    glShaderSource(shader, 1, &data, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        // A longer log is cut to fit, and GL still ends the text with a null character.
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
        log = buffer;
    }
    return shader;
}

TEST(EffectShaders, EveryPassCompilesAndLinks)
{
    ASSERT_NE(nullptr, GetGLESTestContext());
    if (GetGLESTestContextMajorVersion() < 3)
        GTEST_SKIP() << "the passes are GLSL ES 3";
    for (const EffectShaderSource& shader : kEffectShaderSources)
    {
        const std::string source = effect_test::EffectShaderFile(shader.file);
        // A file that cannot be opened reads as an empty string, so a wrong path or name stops
        // here.
        ASSERT_FALSE(source.empty()) << shader.file;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. The newline in the pattern rules out anything after the version.
        const bool es31 = source.rfind("#version 310 es\n", 0) == 0;
        EXPECT_TRUE(es31 || source.rfind("#version 300 es\n", 0) == 0) << shader.file;
        // Checks both directions: the bokeh shader must be 3.10 and no other shader may be.
        EXPECT_EQ(es31, std::string(shader.name) == image_effects::kScatterBokehShaderName) << shader.file;
        GLint minor = 0;
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        // On an ES 3.0 context a 3.10 source cannot compile, so it is passed over, but only after
        // its version line was checked.
        if (es31 && GetGLESTestContextMajorVersion() == 3 && minor < 1)
            continue;
        for (int pass = 0; pass < shader.passCount; ++pass)
        {
            std::string vertexLog, fragmentLog;
            GLuint vertex =
                Compile(GL_VERTEX_SHADER, effect_test::EffectShaderStage(source, "VERTEX", pass), vertexLog);
            GLuint fragment = Compile(GL_FRAGMENT_SHADER,
                                      effect_test::EffectShaderStage(source, "FRAGMENT", pass), fragmentLog);
            // Comparing with an empty string prints the compiler's log when the check fails. The
            // loop goes on, so the remaining passes are still reported.
            EXPECT_EQ("", vertexLog) << shader.file << " pass " << pass;
            EXPECT_EQ("", fragmentLog) << shader.file << " pass " << pass;
            GLuint program = glCreateProgram();
            glAttachShader(program, vertex);
            glAttachShader(program, fragment);
            glLinkProgram(program);
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            EXPECT_TRUE(linked) << shader.file << " pass " << pass;
            // Deleting the program detaches its shaders, so the two deletes after it can free them
            // at once.
            glDeleteProgram(program);
            glDeleteShader(vertex);
            glDeleteShader(fragment);
        }
    }
}
} // namespace
