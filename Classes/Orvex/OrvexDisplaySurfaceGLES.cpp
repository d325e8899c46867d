#include "Classes/Orvex/OrvexDisplaySurfaceGLES.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/OrvexAppController.h"
#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Platform/iOS/QuartzCore/Layer.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"

#define GLES_CHK(call)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        call;                                                                                                \
        CheckGLESError(__FILE__, __LINE__);                                                                  \
    } while (0)

namespace
{
constexpr GLenum kColorFormatRGBA8 = 0x8058;
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kDepthComponent24 = 0x81A6;

// The OpenGL ES 2 extension entries, looked up once.
typedef void (*DiscardFramebufferEXT)(GLenum, GLsizei, const GLenum*);
typedef void (*RenderbufferStorageMultisampleAPPLE)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*ResolveMultisampleFramebufferAPPLE)();

DiscardFramebufferEXT DiscardEXT()
{
    static const auto entry =
        reinterpret_cast<DiscardFramebufferEXT>(eglGetProcAddress("glDiscardFramebufferEXT"));
    return entry;
}
RenderbufferStorageMultisampleAPPLE StorageMultisampleAPPLE()
{
    static const auto entry = reinterpret_cast<RenderbufferStorageMultisampleAPPLE>(
        eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    return entry;
}
ResolveMultisampleFramebufferAPPLE ResolveAPPLE()
{
    static const auto entry = reinterpret_cast<ResolveMultisampleFramebufferAPPLE>(
        eglGetProcAddress("glResolveMultisampleFramebufferAPPLE"));
    return entry;
}

int ContextAPI(const OrvexDisplaySurfaceGLES* surface)
{
    return surface->context != nullptr ? surface->context->api() : surface->api;
}

bool Multisampled(const OrvexDisplaySurfaceGLES* surface)
{
    return GetDisplayCapabilities().msaaSupported && surface->msaaSamples > 1;
}

// Multisampled storage: the ES 3 call, or the ES 2 extension's when discarding
// is there too.
void MultisampleStorage(const OrvexDisplaySurfaceGLES* surface, GLenum format)
{
    if (ContextAPI(surface) >= 3)
        GLES_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface->msaaSamples, format,
                                                  surface->targetW, surface->targetH));
    else if (GetDisplayCapabilities().discardSupported && StorageMultisampleAPPLE() != nullptr)
        GLES_CHK(StorageMultisampleAPPLE()(GL_RENDERBUFFER, surface->msaaSamples, format, surface->targetW,
                                           surface->targetH));
}

void Discard(const OrvexDisplaySurfaceGLES* surface, GLenum target, GLsizei count, const GLenum* attachments)
{
    if (ContextAPI(surface) >= 3)
        GLES_CHK(glInvalidateFramebuffer(target, count, attachments));
    else if (GetDisplayCapabilities().discardSupported && DiscardEXT() != nullptr)
        GLES_CHK(DiscardEXT()(target, count, attachments));
}

// ES 2 has a single framebuffer binding for reading and drawing.
GLenum ReadTarget(const OrvexDisplaySurfaceGLES* surface)
{
    return ContextAPI(surface) >= 3 ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

void DeleteFramebuffer(uint32_t& framebuffer)
{
    if (framebuffer == 0)
        return;
    EntryForgetSurfaceFramebuffer(framebuffer);
    GLES_CHK(glDeleteFramebuffers(1, &framebuffer));
    framebuffer = 0;
}

void DeleteRenderbuffer(uint32_t& renderbuffer)
{
    if (renderbuffer == 0)
        return;
    GLES_CHK(glDeleteRenderbuffers(1, &renderbuffer));
    renderbuffer = 0;
}

DisplaySurfaceDesc TargetDesc(const OrvexDisplaySurfaceGLES* surface)
{
    return DisplaySurfaceDesc{int32_t(surface->targetW), int32_t(surface->targetH), 1, surface->msaaSamples,
                              1};
}

DisplaySurfaceDesc ScreenDesc(const OrvexDisplaySurfaceGLES* surface)
{
    return DisplaySurfaceDesc{int32_t(surface->systemW), int32_t(surface->systemH), 1, 1, 1};
}
} // namespace

unsigned CheckGLESError(const char* file, int line)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        PrintConsole("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
    }
    return error;
}

EAGLContextScope::EAGLContextScope(ios::EAGLContext* context)
{
    Begin(context);
}

EAGLContextScope::EAGLContextScope(const OrvexDisplaySurfaceBase* surface)
{
    m_Previous = m_Current = ios::EAGLContext::CurrentContext();
    if (surface != nullptr && surface->api != ios::apiMetal)
        Begin(static_cast<const OrvexDisplaySurfaceGLES*>(surface)->context);
}

void EAGLContextScope::Begin(ios::EAGLContext* context)
{
    m_Previous = ios::EAGLContext::CurrentContext();
    // While a render thread holds the device, its context stays there.
    m_Current = IsRealGfxDeviceThreadOwner() ? context : m_Previous;
    if (m_Current != m_Previous)
        ios::EAGLContext::SetCurrentContext(m_Current);
}

EAGLContextScope::~EAGLContextScope()
{
    if (m_Current != m_Previous)
        ios::EAGLContext::SetCurrentContext(m_Previous);
}

void InitRenderingGLES()
{
    const int api = ios::OrvexSelectedRenderingAPI();
    ErrorIf(!(api == ios::apiOpenGLES2 || api == ios::apiOpenGLES3),
            "api == apiOpenGLES2 || api == apiOpenGLES3");
    if (api == ios::apiOpenGLES2)
        GetDisplayCapabilities() =
            CapabilitiesForGLES(2, IsGLExtensionSupported("GL_EXT_discard_framebuffer"),
                                IsGLExtensionSupported("GL_APPLE_framebuffer_multisample"),
                                IsGLExtensionSupported("GL_OES_packed_depth_stencil"));
    else
        GetDisplayCapabilities() = CapabilitiesForGLES(3, true, true, true);
}

bool AllocateRenderbufferFromLayer(ios::EAGLContext* context, ios::CAEAGLLayer* layer)
{
    return context != nullptr && context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, layer);
}

bool DetachRenderbufferFromLayer(ios::EAGLContext* context)
{
    return context != nullptr && context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
}

ios::EAGLContext* CreateSharedEAGLContext(ios::EAGLContext* context, int api)
{
    return ios::EAGLContext::CreateShared(context != nullptr ? context->api() : api, context);
}

void MakeEAGLContextCurrent(ios::EAGLContext* context)
{
    ios::EAGLContext::SetCurrentContext(context);
}

ios::EAGLContext* GetCurrentEAGLContext()
{
    return ios::EAGLContext::CurrentContext();
}

void CreateSystemRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    DestroySystemRenderingSurfaceGLES(surface);
    if (surface->layer != nullptr)
    {
        surface->layer->opaque = true;
        surface->layer->retainedBacking = false;
        surface->layer->colorFormat = "kEAGLColorFormatRGBA8";
    }
    surface->colorFormat = kColorFormatRGBA8;
    GLES_CHK(glGenRenderbuffers(1, &surface->systemColorRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
    AllocateRenderbufferFromLayer(surface->context, surface->layer);
    GLES_CHK(glGenFramebuffers(1, &surface->systemFB));
    BindGLESFramebuffer(0, surface->systemFB);
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       surface->systemColorRB));
}

void DestroySystemRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    BindGLESFramebuffer(0, 0);
    if (surface->systemColorRB != 0)
    {
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
        DetachRenderbufferFromLayer(surface->context);
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        DeleteRenderbuffer(surface->systemColorRB);
    }
    // The depth buffer hangs on the screen framebuffer when there is no target.
    if (surface->targetFB == 0 && surface->msaaFB == 0)
        DeleteRenderbuffer(surface->depthRB);
    DeleteFramebuffer(surface->systemFB);
}

void CreateRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    DestroyRenderingSurfaceGLES(surface);
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH ||
        surface->useCVTextureCache)
    {
        if (surface->useCVTextureCache)
        {
            surface->cvTextureCache = CreateCVTextureCache();
            if (surface->cvTextureCache != nullptr)
            {
                surface->cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(
                    surface->cvTextureCache, surface->targetW, surface->targetH, &surface->cvPixelBuffer);
                surface->targetColorRT = GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture);
            }
        }
        // A cache that could not be made (or gave no texture) leaves a plain texture.
        const bool fromCache = surface->targetColorRT != 0;
        if (!fromCache)
            GLES_CHK(glGenTextures(1, &surface->targetColorRT));
        GLint previous = 0;
        GLES_CHK(glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, surface->targetColorRT));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        if (!fromCache)
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface->targetW, surface->targetH, 0, GL_RGBA,
                                  GL_UNSIGNED_BYTE, nullptr));
        GLES_CHK(glGenFramebuffers(1, &surface->targetFB));
        BindGLESFramebuffer(0, surface->targetFB);
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                        surface->targetColorRT, 0));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous)));
    }
    if (Multisampled(surface))
    {
        GLES_CHK(glGenRenderbuffers(1, &surface->msaaColorRB));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB));
        GLES_CHK(glGenFramebuffers(1, &surface->msaaFB));
        BindGLESFramebuffer(0, surface->msaaFB);
        MultisampleStorage(surface, surface->colorFormat);
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           surface->msaaColorRB));
    }
}

void DestroyRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    // A texture from the cache belongs to its CoreVideo texture.
    if (surface->targetColorRT != 0 && surface->cvTextureCache == nullptr)
        GLES_CHK(glDeleteTextures(1, &surface->targetColorRT));
    surface->targetColorRT = 0;
    BindGLESFramebuffer(0, 0);
    BindGLESFramebuffer(1, 0);
    ReleaseCVObject(surface->cvTextureCacheTexture);
    ReleaseCVObject(surface->cvPixelBuffer);
    ReleaseCVObject(surface->cvTextureCache);
    surface->cvTextureCacheTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
    DeleteFramebuffer(surface->targetFB);
    DeleteRenderbuffer(surface->msaaColorRB);
    DeleteFramebuffer(surface->msaaFB);
}

void CreateSharedDepthbufferGLES(OrvexDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    DestroySharedDepthbufferGLES(surface);
    if (surface->disableDepthAndStencil)
        return;
    const bool packed = GetDisplayCapabilities().packedDepthStencilSupported;
    surface->depthFormat = packed ? kDepth24Stencil8 : kDepthComponent24;
    GLES_CHK(glGenRenderbuffers(1, &surface->depthRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRB));
    if (!Multisampled(surface))
        GLES_CHK(
            glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, surface->targetW, surface->targetH));
    else
        MultisampleStorage(surface, surface->depthFormat);
    const uint32_t framebuffer = surface->msaaFB != 0
                                     ? surface->msaaFB
                                     : (surface->targetFB != 0 ? surface->targetFB : surface->systemFB);
    BindGLESFramebuffer(0, framebuffer);
    GLES_CHK(
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB));
    if (packed)
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           surface->depthRB));
}

void DestroySharedDepthbufferGLES(OrvexDisplaySurfaceGLES* surface)
{
    EAGLContextScope scope(surface);
    DeleteRenderbuffer(surface->depthRB);
}

void UpdateEngineSurfacesGLES(OrvexDisplaySurfaceGLES* surface)
{
    uint32_t framebuffer = surface->systemFB;
    uint32_t texture = 0;
    uint32_t renderbuffer = surface->systemColorRB;
    if (surface->msaaFB != 0)
        framebuffer = surface->msaaFB, renderbuffer = surface->msaaColorRB;
    else if (surface->targetFB != 0)
        framebuffer = surface->targetFB, texture = surface->targetColorRT, renderbuffer = 0;
    const DisplaySurfaceDesc target = TargetDesc(surface);
    surface->engineColorBuffer = CreateGLESSurface(surface->engineColorBuffer, true, texture, renderbuffer,
                                                   surface->colorFormat, target);
    surface->engineDepthBuffer = surface->depthRB != 0
                                     ? CreateGLESSurface(surface->engineDepthBuffer, false, 0,
                                                         surface->depthRB, surface->depthFormat, target)
                                     : CreateDummySurface(surface->engineDepthBuffer, false, target);
    SetGLESSurfaceFramebuffer(surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);

    RenderSurfaceBase** previous[] = {&surface->systemColorBuffer, &surface->systemDepthBuffer,
                                      &surface->resolvedColorBuffer};
    for (RenderSurfaceBase** slot : previous)
    {
        EntryDestroySurface(*slot);
        *slot = nullptr;
    }
    if (surface->msaaFB != 0 || surface->targetFB != 0)
    {
        const DisplaySurfaceDesc screen = ScreenDesc(surface);
        surface->systemColorBuffer =
            CreateGLESSurface(nullptr, true, 0, surface->systemColorRB, surface->colorFormat, screen);
        surface->systemDepthBuffer = CreateDummySurface(nullptr, false, screen);
        SetGLESSurfaceFramebuffer(surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFB);
        if (surface->msaaFB != 0 && surface->targetFB != 0)
            surface->resolvedColorBuffer =
                CreateGLESSurface(nullptr, true, surface->targetColorRT, 0, surface->colorFormat, target);
    }
}

void DestroyEngineSurfacesGLES(OrvexDisplaySurfaceGLES* surface)
{
    RenderSurfaceBase** slots[] = {&surface->engineColorBuffer, &surface->systemColorBuffer,
                                   &surface->engineDepthBuffer, &surface->systemDepthBuffer,
                                   &surface->resolvedColorBuffer};
    for (RenderSurfaceBase** slot : slots)
    {
        EntryDestroySurface(*slot);
        *slot = nullptr;
    }
}

void PreparePresentGLES(OrvexDisplaySurfaceGLES* surface)
{
    {
        EAGLContextScope scope(surface);
        if (Multisampled(surface))
        {
            BindGLESFramebuffer(1, surface->msaaFB);
            BindGLESFramebuffer(0, surface->targetFB != 0 ? surface->targetFB : surface->systemFB);
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            Discard(surface, ReadTarget(surface), 2, depthStencil);
            if (ContextAPI(surface) >= 3)
                GLES_CHK(glBlitFramebuffer(0, 0, surface->targetW, surface->targetH, 0, 0, surface->targetW,
                                           surface->targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST));
            else if (ResolveAPPLE() != nullptr)
                GLES_CHK(ResolveAPPLE()());
        }
        if (surface->allowScreenshot && EntryIsScreenshotRequested())
        {
            // The device reads back from its render target: the resolved
            // colour, not the multisampled one.
            if (surface->msaaFB != 0)
                EntrySetRenderTarget(surface->targetFB != 0 ? surface->resolvedColorBuffer
                                                            : surface->systemColorBuffer,
                                     surface->systemDepthBuffer);
            BindGLESFramebuffer(1, surface->targetFB != 0 ? surface->targetFB : surface->systemFB);
            EntryCaptureScreenshot();
        }
    }
    if (OrvexAppController* controller = GetAppController())
        controller->onFrameResolved();
    if (surface->targetColorRT != 0)
    {
        EAGLContextScope scope(GetMainDisplayEAGLContext());
        ErrorIf(surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr,
                "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        if (surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr)
            BlitLowResolutionSurface(surface->resolvedColorBuffer != nullptr ? surface->resolvedColorBuffer
                                                                             : surface->engineColorBuffer,
                                     surface->systemColorBuffer, surface->systemDepthBuffer);
    }
    if (GetDisplayCapabilities().discardSupported)
    {
        EAGLContextScope scope(surface);
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFB != 0)
            Discard(surface, ReadTarget(surface), 3, all);
        if (surface->targetFB != 0)
        {
            BindGLESFramebuffer(0, surface->targetFB);
            Discard(surface, GL_FRAMEBUFFER, 3, all);
        }
        BindGLESFramebuffer(0, surface->systemFB);
        Discard(surface, GL_FRAMEBUFFER, 2, all + 1);
    }
}

void PresentGLES(OrvexDisplaySurfaceGLES* surface)
{
    if (surface->context == nullptr || surface->systemColorRB == 0)
        return;
    EAGLContextScope scope(surface);
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
    surface->context->PresentRenderbuffer(GL_RENDERBUFFER);
}

void StartFrameRenderingGLES(OrvexDisplaySurfaceGLES*) {}

void EndFrameRenderingGLES(OrvexDisplaySurfaceGLES*) {}
