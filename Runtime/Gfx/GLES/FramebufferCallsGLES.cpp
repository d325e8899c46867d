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
// Written into a name once its object is deleted. The delete functions ignore both this value and
// 0, so deleting twice does nothing.
constexpr uint32_t kNone = 0xFFFFFFFFu;

const char* StatusName(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS:
        return "INCOMPLETE_DIMENSIONS";
    case 0x8CDA:
        return "INCOMPLETE_FORMATS";
    case 0x8CDB:
        return "INCOMPLETE_DRAW_BUFFER";
    case 0x8CDC:
        return "INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    default:
        return "unknown error";
    }
}

// Every type other than a renderbuffer or a texture is reported as GL_NONE.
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
    // GL only reserves the name here; the framebuffer object comes into being when the name is
    // first bound.
    Call<void(GLsizei, GLuint*)>(kGL_GenFramebuffers, 1, &name);
    return name;
}

// Binds the framebuffer to the draw slot for the query, which GL answers for the bound object, and
// then restores that slot. Only bit 0 of `report` is read: it asks for an error text when the
// framebuffer is incomplete.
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
        // Appends one line for an attachment, or nothing when the attachment is empty. The format
        // must match the index: with index >= 0 it takes number, type and name, with -1 only type
        // and name. Index 1 with texture 12 gives "GL_COLOR_ATTACHMENT1 Type:GL_TEXTURE Value:12".
        const auto describe = [&](GLenum attachment, const char* format, int index)
        {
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
        // The device's limit bounds the loop, since asking GL about a colour attachment beyond its
        // maximum is an error.
        const int colorCount = GetGraphicsCaps().maxRenderTargets;
        for (int i = 0; i < colorCount; ++i)
            describe(GLenum(GL_COLOR_ATTACHMENT0 + i), "GL_COLOR_ATTACHMENT%d Type:%s Value:%d\n", i);
        describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT Type:%s Value:%d\n", -1);
        describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT Type:%s Value:%d\n", -1);
        ErrorString(text.c_str());
    }
    // Comes after the description, whose attachment queries also address the bound framebuffer.
    BindFramebuffer(0, previous);
    return complete;
}

// Takes the name by reference and overwrites it with kNone, so the caller's variable cannot be
// used to delete the object again.
void CallLayerGLES::DeleteFramebuffer(uint32_t& name, uint32_t backBufferFramebuffer)
{
    if (name == 0 || name == kNone)
        return;
    // With back buffer 3, deleting 5 moves its bindings to 3, while deleting 3 itself moves them
    // to 0.
    const uint32_t replacement = name == backBufferFramebuffer ? 0 : backBufferFramebuffer;
    // GL would drop a deleted framebuffer that is still bound to 0 by itself. Moving both slots
    // beforehand leaves the back buffer bound instead.
    if (boundFramebuffer(0) == name)
        BindFramebuffer(0, replacement);
    if (boundFramebuffer(1) == name)
        BindFramebuffer(1, replacement);
    GLuint glName = name;
    Call<void(GLsizei, const GLuint*)>(kGL_DeleteFramebuffers, 1, &glName);
    name = kNone;
}

// `formatRow` indexes the translation table, which supplies the GL internal format, so m_Translate
// must be set.
uint32_t CallLayerGLES::CreateRenderbuffer(int samples, int formatRow, int width, int height)
{
    return CreateRenderbufferWithInternalFormat(samples, m_Translate->formatDesc(formatRow).internalFormat,
                                                width, height);
}

uint32_t CallLayerGLES::CreateRenderbufferWithInternalFormat(int samples, uint32_t internalFormat, int width,
                                                             int height)
{
    GLuint name = 0;
    Call<void(GLsizei, GLuint*)>(kGL_GenRenderbuffers, 1, &name);
    // Bound whatever direct state access says: the storage call below
    // addresses the bound renderbuffer.
    Call<void(GLenum, GLuint)>(kGL_BindRenderbuffer, GLenum(GL_RENDERBUFFER), name);
    // Sample counts of 0 and 1 both mean plain storage. A higher count also gets plain storage
    // when the device has no multisampled render textures, so the result may have fewer samples
    // than asked for.
    if (samples > 1 && GetGraphicsCaps().multisampledRenderTextures)
        Call<void(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>(kGL_RenderbufferStorageMultisample,
                                                              GLenum(GL_RENDERBUFFER), samples,
                                                              internalFormat, width, height);
    else
        Call<void(GLenum, GLenum, GLsizei, GLsizei)>(kGL_RenderbufferStorage, GLenum(GL_RENDERBUFFER),
                                                     internalFormat, width, height);
    // Leaves no renderbuffer bound; a binding made before the call is not restored.
    Call<void(GLenum, GLuint)>(kGL_BindRenderbuffer, GLenum(GL_RENDERBUFFER), 0u);
    return name;
}

void CallLayerGLES::DeleteRenderbuffer(uint32_t& name)
{
    if (name == 0 || name == kNone)
        return;
    // Clears the renderbuffer binding whichever object it holds, not only when it holds this one.
    Call<void(GLenum, GLuint)>(kGL_BindRenderbuffer, GLenum(GL_RENDERBUFFER), 0u);
    GLuint glName = name;
    Call<void(GLsizei, const GLuint*)>(kGL_DeleteRenderbuffers, 1, &glName);
    name = kNone;
}

// Copies `from` in the source to `to` in the destination, scaling if the sizes differ, then puts
// both framebuffer bindings back. `intermediate` is used only for a scaled multisampled copy on a
// device that cannot do it in one blit; there it must be single-sampled and cover `from`.
void CallLayerGLES::BlitFramebuffer(uint32_t source, int readAttachment, uint32_t destination,
                                    uint32_t intermediate, const RectIntGLES& from, const RectIntGLES& to,
                                    int bufferKind)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // 1.
    const uint32_t previousRead = boundFramebuffer(1);
    const uint32_t previousDraw = boundFramebuffer(0);
    // GL_SAMPLES is answered for the draw framebuffer, so the source sits in slot 0 for this
    // query.
    BindFramebuffer(0, source);
    GLint samples = 0;
    Call<void(GLenum, GLint*)>(kGL_GetIntegerv, GLenum(GL_SAMPLES), &samples);
    if (gles.rebindFramebuffersForBlit)
    {
        BindFramebuffer(1, previousRead);
        BindFramebuffer(0, previousDraw);
    }
    // 2.
    const bool sameSize = from.width == to.width && from.height == to.height;
    const bool multisampled = samples > 1;
    // Equal sizes need no filtering. A copy from 1280x720 to 1920x1080 takes GL_LINEAR, or the
    // scaled resolve filter when the source has more than one sample.
    GLenum filter = sameSize ? GL_NEAREST : GL_LINEAR;
    if (multisampled && !sameSize)
        filter = 0x90BB; // GL_SCALED_RESOLVE_NICEST_EXT
    // 3.
    const GLbitfield mask = TranslateBlitMaskGLES(bufferKind);
    // 4.
    GLint previousReadBuffer = GL_NONE;
    // The read buffer belongs to each framebuffer, so it is queried before the source takes slot 1
    // and set again only after the previous read framebuffer is back.
    Call<void(GLenum, GLint*)>(kGL_GetIntegerv, GLenum(GL_READ_BUFFER), &previousReadBuffer);
    BindFramebuffer(1, source);
    // Selector 1 leaves the read buffer alone. Framebuffer 0 has no colour attachments, so a
    // source of 0 uses selector 2 whichever other one was asked for.
    if (readAttachment != 1)
        Call<void(GLenum)>(kGL_ReadBuffer, GLenum(TranslateReadBufferGLES(source == 0 ? 2 : readAttachment)));
    // 5.
    typedef void Blit(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    // OpenGL ES resolves samples only between equal rectangles, so the copy is split: first a
    // resolve into the intermediate at the source's size, then a scaled blit of the single-sampled
    // result. `filter` is not used on this path.
    if (multisampled && !sameSize && !gles.hasMultisampleBlitScaled)
    {
        BindFramebuffer(0, intermediate);
        Call<Blit>(kGL_BlitFramebuffer, from.x, from.y, from.x + from.width, from.y + from.height, from.x,
                   from.y, from.x + from.width, from.y + from.height, mask, GLenum(GL_NEAREST));
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        Call<Blit>(kGL_BlitFramebuffer, from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y,
                   to.x + to.width, to.y + to.height, mask, GLenum(GL_LINEAR));
    }
    else
    {
        BindFramebuffer(0, destination);
        // GL takes opposite corners rather than sizes: a rectangle at 10,20 of 100x50 is passed as
        // 10, 20, 110, 70.
        Call<Blit>(kGL_BlitFramebuffer, from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y,
                   to.x + to.width, to.y + to.height, mask, filter);
    }
    // 6.
    BindFramebuffer(1, previousRead);
    if (readAttachment != 1)
        Call<void(GLenum)>(kGL_ReadBuffer, GLenum(previousReadBuffer));
    BindFramebuffer(0, previousDraw);
}

// Copies the same rectangle at the same size, from the origin. Without framebuffer blit support it
// returns and leaves the destination as it was.
void CallLayerGLES::ResolveFramebuffer(uint32_t source, int readAttachment, uint32_t destination, int width,
                                       int height, int bufferKind)
{
    if (!GetGraphicsCaps().gles.hasFramebufferBlit)
        return;
    const RectIntGLES rect = {0, 0, width, height};
    // Passing one rectangle twice makes the sizes equal, so the two-step path is never taken and
    // the intermediate of 0 is not touched.
    BlitFramebuffer(source, readAttachment, destination, 0, rect, rect, bufferKind);
}
