#include "Runtime/Gfx/GLES/Programs/UniformCacheGLES.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"

#include <GLES3/gl3.h>

void UniformCacheGLES::Init(const GpuProgramParamTable& table)
{
    Destroy();
    int highest = -1;
    for (const GpuProgramValueParam& param : table.GetValueParams())
        if (param.arraySize == 1 && param.rowCount == 1 && param.index > highest)
            highest = param.index;
    m_Count = highest + 1;
    if (m_Count == 0)
        return;
    const size_t bytes = static_cast<size_t>(m_Count) * 16;
    m_Entries = static_cast<uint32_t*>(ORVEX_MALLOC_ALIGNED(kMemShader, bytes, 16));
    std::memset(m_Entries, 0xFF, bytes);
}

void UniformCacheGLES::Destroy()
{
    if (m_Entries != nullptr)
        ORVEX_FREE(kMemShader, m_Entries);
    m_Entries = nullptr;
    m_Count = 0;
}

void UniformCacheGLES::SetUniform(int components, bool isInteger, int location, const float* value)
{
    switch (components)
    {
    case 1:
        SetUniform1(isInteger, location, value);
        break;
    case 2:
        SetUniform2(isInteger, location, value);
        break;
    case 3:
        SetUniform3(isInteger, location, value);
        break;
    case 4:
        SetUniform4(isInteger, location, value);
        break;
    default:
        break;
    }
}

void UniformCacheGLES::Upload(int components, bool isInteger, int location, const float* value)
{
    CallLayerGLES* gl = GetCallLayerGLES();
    if (gl == nullptr)
        return;
    typedef void UniformIv(GLint, GLsizei, const GLint*);
    typedef void UniformFv(GLint, GLsizei, const GLfloat*);
    if (isInteger)
    {
        GLint integers[4];
        for (int i = 0; i < 4; ++i)
        {
            // Truncation toward zero; out-of-range values saturate instead of being undefined.
            const float v = value[i];
            integers[i] = v != v                ? 0
                          : v >= 2147483647.0f  ? 2147483647
                          : v <= -2147483648.0f ? INT32_MIN
                                                : GLint(v);
        }
        static const int kEntries[4] = {kGL_Uniform1iv, kGL_Uniform2iv, kGL_Uniform3iv, kGL_Uniform4iv};
        gl->Call<UniformIv>(kEntries[components - 1], GLint(location), GLsizei(1),
                            static_cast<const GLint*>(integers));
    }
    else
    {
        static const int kEntries[4] = {kGL_Uniform1fv, kGL_Uniform2fv, kGL_Uniform3fv, kGL_Uniform4fv};
        gl->Call<UniformFv>(kEntries[components - 1], GLint(location), GLsizei(1), value);
    }
}
