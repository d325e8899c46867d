/*
 * Creates, checks and deletes shader and program objects for the call layer. Creation does not
 * report compile or link errors: callers follow it with CheckShader or CheckProgram, which log the
 * driver's message on failure, delete the object and overwrite the caller's name with 0xFFFFFFFF.
 * That value and 0 both stand for no object, so deleting twice does nothing and CreateProgram
 * skips absent stages. A graphics program has to be linked separately, whereas a compute program
 * is linked as it is created.
 */
#include "Runtime/Gfx/GLES/CallLayerGLES.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"

#include <GLES3/gl32.h>
#include <string>

namespace
{
bool IsObjectName(uint32_t name)
{
    return name != 0 && name != 0xFFFFFFFFu;
}

// The stage index of a GL shader type, or kGLInvalidEnum.
uint32_t StageIndexOfGLType(GLint type)
{
    // Inverts TranslateShaderStageGLES by trying the stage indices 0 to 5, so the mapping is kept
    // in one place.
    for (int stage = 0; stage < 6; ++stage)
        if (TranslateShaderStageGLES(stage) == static_cast<uint32_t>(type))
            return static_cast<uint32_t>(stage);
    return kGLInvalidEnum;
}
} // namespace

uint32_t CallLayerGLES::CreateShader(int stage, const char* source)
{
    const GLuint name = Call<GLuint(GLenum)>(kGL_CreateShader, GLenum(TranslateShaderStageGLES(stage)));
    const GLchar* sources[1] = {source};
    // A null length array tells GL that the source is null-terminated.
    Call<void(GLuint, GLsizei, const GLchar* const*, const GLint*)>(
        kGL_ShaderSource, name, GLsizei(1), sources, static_cast<const GLint*>(nullptr));
    Call<void(GLuint)>(kGL_CompileShader, name);
    return name;
}

// A true result leaves the name untouched. After false the name no longer refers to a shader, so
// anything needed from the object has to be read before the deletion at the end.
bool CallLayerGLES::CheckShader(uint32_t& name)
{
    typedef void GetShaderiv(GLuint, GLenum, GLint*);
    GLint status = 0;
    Call<GetShaderiv>(kGL_GetShaderiv, GLuint(name), GLenum(GL_COMPILE_STATUS), &status);
    if (status == 1)
        return true;

    GLint logLength = 0;
    Call<GetShaderiv>(kGL_GetShaderiv, GLuint(name), GLenum(GL_INFO_LOG_LENGTH), &logLength);
    if (logLength == 0)
    {
        ErrorString("GLSL compilation failed, no infolog provided");
    }
    else
    {
        // GL's log length already counts the terminator; the extra zeroed byte keeps the text
        // terminated even if the driver fills the whole length.
        std::string log(static_cast<size_t>(logLength) + 1, '\0');
        Call<void(GLuint, GLsizei, GLsizei*, GLchar*)>(kGL_GetShaderInfoLog, GLuint(name), GLsizei(logLength),
                                                       static_cast<GLsizei*>(nullptr), log.data());
        GLint sourceLength = 0;
        Call<GetShaderiv>(kGL_GetShaderiv, GLuint(name), GLenum(GL_SHADER_SOURCE_LENGTH), &sourceLength);
        // The length counts the terminator and is 0 for a shader that has no source, in which case
        // there is no listing to print.
        if (sourceLength >= 1)
        {
            std::string source(static_cast<size_t>(sourceLength) + 1, '\0');
            Call<void(GLuint, GLsizei, GLsizei*, GLchar*)>(kGL_GetShaderSource, GLuint(name),
                                                           GLsizei(sourceLength),
                                                           static_cast<GLsizei*>(nullptr), source.data());
            GLint type = 0;
            Call<GetShaderiv>(kGL_GetShaderiv, GLuint(name), GLenum(GL_SHADER_TYPE), &type);
            const uint32_t stage = StageIndexOfGLType(type);
            PrintConsole("-------- Shader compilation failed\n");
            PrintConsoleInLines(source.c_str());
            PrintConsole("-------- failed compiling:\n");
            PrintConsoleInLines(stage == kGLInvalidEnum ? "" : ShaderStageNameGLES(static_cast<int>(stage)));
            // The driver's reason, so that shader authors need not guess it.
            PrintConsoleInLines(log.c_str());
        }
    }
    DeleteShader(name);
    return false;
}

// GL keeps a shader that is still attached to a program until it is detached, so deleting it here
// does not disturb that program. Only the caller's variable is marked; other copies of the name
// keep the old value.
void CallLayerGLES::DeleteShader(uint32_t& name)
{
    if (!IsObjectName(name))
        return;
    Call<void(GLuint)>(kGL_DeleteShader, GLuint(name));
    name = 0xFFFFFFFFu;
}

// Attaches without linking, because attribute locations bound by the caller take effect only at
// the next link. With vertex 5, fragment 6 and 0 for the rest, just 5 and 6 are attached.
uint32_t CallLayerGLES::CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation,
                                      uint32_t geometry, uint32_t fragment)
{
    const GLuint program = Call<GLuint()>(kGL_CreateProgram);
    for (uint32_t shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (IsObjectName(shader))
            Call<void(GLuint, GLuint)>(kGL_AttachShader, program, GLuint(shader));
    return program;
}

uint32_t CallLayerGLES::CreateComputeProgram(uint32_t compute)
{
    const GLuint program = Call<GLuint()>(kGL_CreateProgram);
    Call<void(GLuint, GLuint)>(kGL_AttachShader, program, GLuint(compute));
    Call<void(GLuint)>(kGL_LinkProgram, program);
    return program;
}

void CallLayerGLES::LinkProgram(uint32_t program)
{
    Call<void(GLuint)>(kGL_LinkProgram, GLuint(program));
}

// Meaningful only after LinkProgram, since it reads the status of the last link. On failure the
// program is deleted and the caller's name replaced.
bool CallLayerGLES::CheckProgram(uint32_t& name)
{
    typedef void GetProgramiv(GLuint, GLenum, GLint*);
    GLint status = 0;
    Call<GetProgramiv>(kGL_GetProgramiv, GLuint(name), GLenum(GL_LINK_STATUS), &status);
    if (status == 1)
        return true;

    GLint logLength = 0;
    Call<GetProgramiv>(kGL_GetProgramiv, GLuint(name), GLenum(GL_INFO_LOG_LENGTH), &logLength);
    if (logLength != 0)
    {
        std::string log(static_cast<size_t>(logLength) + 1, '\0');
        Call<void(GLuint, GLsizei, GLsizei*, GLchar*)>(kGL_GetProgramInfoLog, GLuint(name),
                                                       GLsizei(logLength), static_cast<GLsizei*>(nullptr),
                                                       log.data());
        // The log goes in as an argument, not as the format, so a percent sign in the driver's
        // text is printed as it stands.
        EngineString message = FormatString("-------- GLSL link error: %s\n\n", log.c_str());
        ErrorString(message.c_str());
    }
    else
    {
        ErrorString("-------- GLSL link failed, no info log provided.");
    }
    DeleteProgram(name);
    return false;
}

void CallLayerGLES::DeleteProgram(uint32_t& name)
{
    if (!IsObjectName(name))
        return;
    // GL puts off deleting a program while it is in use, so it is unbound first. The recorded
    // state is cleared with it; otherwise a later program that received the same name from GL
    // would be taken for the one already bound.
    if (m_State.program == name)
    {
        m_State.program = 0;
        m_State.usesPatches = 0;
        Call<void(GLuint)>(kGL_UseProgram, GLuint(0));
    }
    Call<void(GLuint)>(kGL_DeleteProgram, GLuint(name));
    name = 0xFFFFFFFFu;
}
