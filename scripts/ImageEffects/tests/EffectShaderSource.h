#pragma once

// The effects' GLSL ES 3 sources as the test programs and benchmarks build
// them on the current OpenGL ES context: a pass's stage is the file with the
// stage and PASS defines after its version line, and a pass program draws
// the unit square over the whole bound target with the blit's projection.
// Needs ORVEX_SCRIPT_SOURCE_DIR (the effects' folder) defined.

#include <GLES3/gl3.h>

#include <fstream>
#include <sstream>
#include <string>

namespace effect_test
{
inline std::string EffectShaderFile(const char* file)
{
    std::ifstream in(std::string(ORVEX_SCRIPT_SOURCE_DIR) + "/Shaders/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string EffectShaderStage(const std::string& source, const char* stage, int pass)
{
    const size_t firstLineEnd = source.find('\n');
    return source.substr(0, firstLineEnd + 1) + "#define " + stage + "\n#define PASS " +
           std::to_string(pass) + "\n" + source.substr(firstLineEnd + 1);
}

class EffectPassProgram
{
public:
    explicit EffectPassProgram(const char* file, int pass = 0)
    {
        const std::string source = EffectShaderFile(file);
        m_Program = glCreateProgram();
        for (auto [kind, stage] :
             {std::pair{GL_VERTEX_SHADER, "VERTEX"}, std::pair{GL_FRAGMENT_SHADER, "FRAGMENT"}})
        {
            GLuint shader = glCreateShader(kind);
            const std::string text = EffectShaderStage(source, stage, pass);
            const char* data = text.c_str();
            glShaderSource(shader, 1, &data, nullptr);
            glCompileShader(shader);
            glAttachShader(m_Program, shader);
            glDeleteShader(shader);
        }
        glBindAttribLocation(m_Program, 0, "_glesVertex");
        glBindAttribLocation(m_Program, 1, "_glesMultiTexCoord0");
        glLinkProgram(m_Program);
        GLint linked = 0;
        glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        m_Linked = linked != 0;
        glUseProgram(m_Program);
        const float mvp[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(Uniform("glstate_matrix_mvp"), 1, GL_FALSE, mvp);
    }
    ~EffectPassProgram() { glDeleteProgram(m_Program); }
    EffectPassProgram(const EffectPassProgram&) = delete;
    EffectPassProgram& operator=(const EffectPassProgram&) = delete;

    bool Linked() const { return m_Linked; }
    void Use() const { glUseProgram(m_Program); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(m_Program, name); }
    // Binds the texture to the unit and the sampler to it (the program in use).
    void Texture(const char* name, int unit, GLuint texture) const
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(Uniform(name), unit);
    }
    void Draw() const
    {
        static const float kCorners[] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
        static const float kUV[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glUseProgram(m_Program);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, kCorners);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, kUV);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
    }

private:
    GLuint m_Program = 0;
    bool m_Linked = false;
};
} // namespace effect_test
