// The OpenGL ES device's debug labels, constant buffers and stereo target.
#include <GLES3/gl32.h>

#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

namespace
{
// Object kinds of the call layer's labels.
enum
{
    kLabelBuffer = 0,
    kLabelProgram = 2,
    kLabelTexture = 8,
    kLabelRenderbuffer = 9,
};
} // namespace

// Labels the GL texture behind the ID; when the ID has no GL name yet, or the label is null,
// nothing is sent.
void GfxDeviceGLES::SetTextureDebugName(TextureID texture, const char* name)
{
    const uint32_t glName = GetTextureNameGLES(texture);
    if (glName != 0 && name != nullptr)
        m_GL.SetObjectLabel(kLabelTexture, glName, name);
}

void GfxDeviceGLES::SetRenderSurfaceDebugName(RenderSurfaceBase* surface, const char* name)
{
    if (!GetGraphicsCaps().gles.hasDebugLabel || surface == nullptr || name == nullptr)
        return;
    const RenderSurfaceGLES& gles = *static_cast<const RenderSurfaceGLES*>(surface);
    // A surface without a texture ID may still own a renderbuffer, which takes the label under its
    // own object kind. With neither, there is nothing to label.
    if (gles.textureID == 0)
    {
        if (gles.renderbuffer != 0)
            m_GL.SetObjectLabel(kLabelRenderbuffer, gles.renderbuffer, name);
        return;
    }
    const uint32_t glName = GetTextureNameGLES(gles.textureID);
    if (glName != 0)
        m_GL.SetObjectLabel(kLabelTexture, glName, name);
}

void GfxDeviceGLES::SetBufferDebugName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return;
    // The target field selects the static cast: index buffers on one side, every other target
    // treated as a vertex buffer. A new buffer class needs its own branch here.
    const DataBufferGLES* data = buffer->target == kGfxBufferTargetIndex
                                     ? static_cast<IndexBufferGLES*>(buffer)->dataBuffer()
                                     : static_cast<VertexBufferGLES*>(buffer)->dataBuffer();
    if (data != nullptr && data->name() != 0)
        m_GL.SetObjectLabel(kLabelBuffer, data->name(), name);
}

void GfxDeviceGLES::SetGpuProgramDebugName(GpuProgram* program, const char* name)
{
    if (program == nullptr || name == nullptr || !program->IsSupported())
        return;
    const GlslGpuProgramGLES* glsl = static_cast<const GlslGpuProgramGLES*>(program);
    if (glsl->program() != 0)
        m_GL.SetObjectLabel(kLabelProgram, glsl->program(), name);
}

ConstantBufferHandle GfxDeviceGLES::CreateConstantBuffer(const char* name, int size)
{
    if (name == nullptr)
        return nullptr;
    const int nameID = FastPropertyName::LookupOrRegister(name);
    if (nameID < 0)
        return nullptr;
    // Finds the buffer by name ID and size and creates it on a miss. The second lookup then
    // supplies the entry index, because the result of Create is not used.
    if (m_UniformBuffers.FindAndBind(nameID, -1, size) < 0)
        m_UniformBuffers.Create(nameID, size);
    const int entry = m_UniformBuffers.FindAndBind(nameID, -1, size);
    // The handle is the entry index plus one, so entry 0 becomes 1 and stays distinct from the
    // null that reports failure. Code that turns a handle back into an entry must subtract one.
    return entry >= 0 ? reinterpret_cast<ConstantBufferHandle>(uintptr_t(entry) + 1) : nullptr;
}

void GfxDeviceGLES::SetStereoTarget(int eye)
{
    constexpr GLenum kBackLeft = 0x0402;
    constexpr GLenum kBackRight = 0x0403;
    // Eye 0 selects the left back buffer, any other value the right one.
    const GLenum buffer = eye == 0 ? kBackLeft : kBackRight;
    // OpenGL ES has no glDrawBuffer, so there the single buffer goes through glDrawBuffers as an
    // array of one.
    if (IsGfxLevelES(m_GL.level()))
        m_GL.Call<void(GLsizei, const GLenum*)>(kGL_DrawBuffers, 1, &buffer);
    else
        m_GL.Call<void(GLenum)>(kGL_DrawBuffer, buffer);
}
