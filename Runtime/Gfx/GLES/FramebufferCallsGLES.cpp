// The framebuffer and renderbuffer operations of CallLayerGLES.
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <cstdio>
#include <string>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
constexpr uint32_t kNone = 0xFFFFFFFFu;

const char* StatusName(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
    case 0x8CDA: return "INCOMPLETE_FORMATS";
    case 0x8CDB: return "INCOMPLETE_DRAW_BUFFER";
    case 0x8CDC: return "INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    default: return "unknown error";
    }
}

const char* ObjectTypeName(GLint type)
{
    if (type == GL_RENDERBUFFER)
        return "GL_RENDERBUFFER";
    if (type == GL_TEXTURE)
        return "GL_TEXTURE";
    return "GL_NONE";
}
} // namespace

uint32_t CallLayerGLES::CreateFramebuffer()
{
    GLuint name = 0;
    Call<void(GLsizei, GLuint*)>(kGL_GenFramebuffers, 1, &name);
    return name;
}

bool CallLayerGLES::CheckFramebuffer(uint32_t framebuffer, uint32_t report)
{
    const uint32_t previous = boundFramebuffer(0);
    BindFramebuffer(0, framebuffer);
    const GLenum status = Call<GLenum(GLenum)>(kGL_CheckFramebufferStatus, GLenum(GL_FRAMEBUFFER));
    const bool complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!complete && (report & 1) != 0)
    {
        char line[160];
        std::snprintf(line, sizeof(line), "OPENGL ERROR, framebuffer fail: %s\nDetailed description:\n",
                      StatusName(status));
        std::string text = line;
        const auto describe = [&](GLenum attachment, const char* format, int index) {
            GLint type = GL_NONE, name = 0;
            Call<void(GLenum, GLenum, GLenum, GLint*)>(kGL_GetFramebufferAttachmentParameteriv,
                                                       GLenum(GL_FRAMEBUFFER), attachment,
                                                       GLenum(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), &type);
            if (type == GL_NONE)
                return;
            Call<void(GLenum, GLenum, GLenum, GLint*)>(kGL_GetFramebufferAttachmentParameteriv,
                                                       GLenum(GL_FRAMEBUFFER), attachment,
                                                       GLenum(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), &name);
            if (name == 0)
                return;
            if (index >= 0)
                std::snprintf(line, sizeof(line), format, index, ObjectTypeName(type), name);
            else
                std::snprintf(line, sizeof(line), format, ObjectTypeName(type), name);
            text += line;
        };
        const int colorCount = GetGraphicsCaps().maxMRTs;
        for (int i = 0; i < colorCount; ++i)
            describe(GLenum(GL_COLOR_ATTACHMENT0 + i), "GL_COLOR_ATTACHMENT%d Type:%s Value:%d\n", i);
        describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT Type:%s Value:%d\n", -1);
        describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT Type:%s Value:%d\n", -1);
        ErrorString(text.c_str());
    }
    BindFramebuffer(0, previous);
    return complete;
}

void CallLayerGLES::DeleteFramebuffer(uint32_t& name, uint32_t backBufferFramebuffer)
{
    if (name == 0 || name == kNone)
        return;
    const uint32_t replacement = name == backBufferFramebuffer ? 0 : backBufferFramebuffer;
    if (boundFramebuffer(0) == name)
        BindFramebuffer(0, replacement);
    if (boundFramebuffer(1) == name)
        BindFramebuffer(1, replacement);
    GLuint glName = name;
    Call<void(GLsizei, const GLuint*)>(kGL_DeleteFramebuffers, 1, &glName);
    name = kNone;
}

uint32_t CallLayerGLES::CreateRenderbuffer(int samples, int formatRow, int width, int height)
{
    return CreateRenderbufferWithInternalFormat(samples, m_Translate->formatDesc(formatRow).internalFormat, width,
                                                height);
}

uint32_t CallLayerGLES::CreateRenderbufferWithInternalFormat(int samples, uint32_t internalFormat, int width,
                                                             int height)
{
    GLuint name = 0;
    Call<void(GLsizei, GLuint*)>(kGL_GenRenderbuffers, 1, &name);
    // Bound whatever direct state access says: the storage call below
    // addresses the bound renderbuffer.
    Call<void(GLenum, GLuint)>(kGL_BindRenderbuffer, GLenum(GL_RENDERBUFFER), name);
    if (samples > 1 && GetGraphicsCaps().hasMultiSampleRenderTexture)
        Call<void(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>(kGL_RenderbufferStorageMultisample,
                                                              GLenum(GL_RENDERBUFFER), samples, internalFormat,
                                                              width, height);
    else
        Call<void(GLenum, GLenum, GLsizei, GLsizei)>(kGL_RenderbufferStorage, GLenum(GL_RENDERBUFFER),
                                                     internalFormat, width, height);
    Call<void(GLenum, GLuint)>(kGL_BindRenderbuffer, GLenum(GL_RENDERBUFFER), 0u);
    return name;
}

void CallLayerGLES::DeleteRenderbuffer(uint32_t& name)
{
    if (name == 0 || name == kNone)
        return;
    Call<void(GLenum, GLuint)>(kGL_BindRenderbuffer, GLenum(GL_RENDERBUFFER), 0u);
    GLuint glName = name;
    Call<void(GLsizei, const GLuint*)>(kGL_DeleteRenderbuffers, 1, &glName);
    name = kNone;
}
