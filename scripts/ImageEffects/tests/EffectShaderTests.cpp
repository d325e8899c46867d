// Every pass of the effects' shaders compiles and links as GLSL ES 3 on the
// software rasteriser.
#include "Testing/GLESTestContext.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
using image_effects::EffectShaderSource;
using image_effects::kEffectShaderSources;

std::string ReadSource(const char* file)
{
    std::ifstream in(std::string(ORVEX_SCRIPT_SOURCE_DIR) + "/Shaders/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stage's source: the version line, the stage and pass defines, the rest.
std::string StageSource(const std::string& source, const char* stage, int pass)
{
    const size_t firstLineEnd = source.find('\n');
    return source.substr(0, firstLineEnd + 1) + "#define " + stage + "\n#define PASS " + std::to_string(pass) + "\n" +
           source.substr(firstLineEnd + 1);
}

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
        const std::string source = ReadSource(shader.file);
        ASSERT_FALSE(source.empty()) << shader.file;
        EXPECT_EQ(0u, source.rfind("#version 300 es\n", 0)) << shader.file;
        for (int pass = 0; pass < shader.passCount; ++pass)
        {
            std::string vertexLog, fragmentLog;
            GLuint vertex = Compile(GL_VERTEX_SHADER, StageSource(source, "VERTEX", pass), vertexLog);
            GLuint fragment = Compile(GL_FRAGMENT_SHADER, StageSource(source, "FRAGMENT", pass), fragmentLog);
            EXPECT_EQ("", vertexLog) << shader.file << " pass " << pass;
            EXPECT_EQ("", fragmentLog) << shader.file << " pass " << pass;
            GLuint program = glCreateProgram();
            glAttachShader(program, vertex);
            glAttachShader(program, fragment);
            glLinkProgram(program);
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            EXPECT_TRUE(linked) << shader.file << " pass " << pass;
            glDeleteProgram(program);
            glDeleteShader(vertex);
            glDeleteShader(fragment);
        }
    }
}
} // namespace
