/*
 * Passes the shell's display surfaces and framebuffers to the graphics device that keeps them. The
 * GL surface entries choose alike: with a GL device present the real device is called directly,
 * otherwise whatever device exists is used, and with none the call does nothing or answers null.
 * Wrapped surfaces serve as back buffer or render target, and have to be detached from cameras and
 * listeners before they are destroyed. The listener list is the state kept here.
 */
#include "Runtime/iOS/Shell/DisplayEntries.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Gfx/GLES/DisplaySurfacesGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Runtime/iOS/Shell/GLESEntries.h"
#include "Runtime/iOS/Shell/MetalEntries.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"

namespace
{
std::vector<SurfaceDetachListener>& DetachListeners()
{
    // Built on first use, so registration works even from another file's static initialiser,
    // whatever order the files are initialised in.
    static std::vector<SurfaceDetachListener> listeners;
    return listeners;
}

bool ContextHasExtension(const char* name)
{
    if (ios::EAGLContext::CurrentContext() == nullptr)
        return false;
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    // A bare substring hit is not enough, since one extension name can begin another. Looking for
    // GL_EXT_foo in "GL_EXT_foo_bar GL_EXT_foo", the first hit is followed by an underscore and
    // rejected, while the second has a space before it and the end of the string after it. The
    // start of the list is tested first, so at[-1] never reads in front of it.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

bool IsES2Context()
{
    ios::EAGLContext* context = ios::EAGLContext::CurrentContext();
    // No context counts as OpenGL ES 2. A context whose api() is 3 or more is checked by its
    // version string as well: the 12 characters compared cover "OpenGL ES 2.", so "OpenGL ES 3.0"
    // differs at the digit and gives false.
    if (context == nullptr || context->api() < 3)
        return true;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr && std::strncmp(version, "OpenGL ES 2.", 12) == 0;
}
} // namespace

bool IsGLExtensionSupported(const char* name)
{
    if (name == nullptr)
        return false;
    if (GfxDeviceGLES* device = GetDisplayDeviceGLES())
        return HasExtensionGLES(*device, name);
    return ContextHasExtension(name);
}

// Any kind but 0 is taken as the read framebuffer when binding directly. On OpenGL ES 3, kind 1
// leaves the draw binding alone; on OpenGL ES 2 both kinds share GL_FRAMEBUFFER, so binding one
// replaces the other.
void BindGLESFramebuffer(int kind, uint32_t framebuffer)
{
    if (GetDisplayDeviceGLES() != nullptr)
    {
        GetRealGfxDevice().BindDisplayFramebuffer(kind, framebuffer);
        return;
    }
    // Without the GL device the display binds for itself; OpenGL ES 2 has one
    // framebuffer binding for both.
    if (ios::EAGLContext::CurrentContext() != nullptr)
        glBindFramebuffer(IsES2Context() ? GL_FRAMEBUFFER
                                         : (kind == 0 ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER),
                          framebuffer);
    if (IsGfxDevice())
        GetGfxDevice().BindDisplayFramebuffer(kind, framebuffer);
}

RenderSurfaceBase* CreateGLESSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                     uint32_t renderbuffer, uint32_t format, const DisplaySurfaceDesc& desc)
{
    // The device is chosen on each call, here and in EntryDestroySurface, so a surface goes back
    // to the device that wrapped it as long as the GL device does not come or go in between.
    if (GetDisplayDeviceGLES() != nullptr)
        return GetRealGfxDevice().WrapDisplaySurface(existing, color, texture, renderbuffer, format, desc);
    if (!IsGfxDevice())
        return nullptr;
    return GetGfxDevice().WrapDisplaySurface(existing, color, texture, renderbuffer, format, desc);
}

RenderSurfaceBase* CreateDummySurface(RenderSurfaceBase* existing, bool color, const DisplaySurfaceDesc& desc)
{
    if (GetDisplayDeviceGLES() != nullptr)
        return GetRealGfxDevice().UpdateDummyDisplaySurface(existing, color, desc);
    if (!IsGfxDevice())
        return nullptr;
    return GetGfxDevice().UpdateDummyDisplaySurface(existing, color, desc);
}

void SetGLESSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (GetDisplayDeviceGLES() != nullptr)
        GetRealGfxDevice().RegisterDisplayFramebuffer(color, depth, framebuffer);
    else if (IsGfxDevice())
        GetGfxDevice().RegisterDisplayFramebuffer(color, depth, framebuffer);
}

void EntryForgetSurfaceFramebuffer(uint32_t framebuffer)
{
    // OpenGL may hand a deleted framebuffer's name out again, so a record kept past the deletion
    // could match an unrelated new framebuffer.
    ForgetDisplayFramebufferGLES(framebuffer);
}

void EntryDestroySurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (GetDisplayDeviceGLES() != nullptr)
        GetRealGfxDevice().DestroyDisplaySurface(surface);
    else if (IsGfxDevice())
        GetGfxDevice().DestroyDisplaySurface(surface);
}

void BlitLowResolutionSurface(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                              RenderSurfaceBase* systemDepth)
{
    if (GetDisplayDeviceMetal() != nullptr)
        BlitLowResolutionSurfaceMetal(source, systemColor, systemDepth);
    else if (GetDisplayDeviceGLES() != nullptr)
    {
        // A target of the screen's own size (a texture-cache target) is
        // copied where the level has framebuffer blits; a smaller one is
        // drawn scaled through the blit texture.
        const bool sameSize = source != nullptr && systemColor != nullptr &&
                              source->width == systemColor->width && source->height == systemColor->height;
        // A null source or colour surface makes sameSize false and ends in the scaled path, which
        // returns without drawing. A 640 by 960 target on a 640 by 960 screen is also drawn when
        // framebuffer blits are missing.
        if (sameSize && GetGraphicsCaps().gles.hasFramebufferBlit)
            GetRealGfxDevice().BlitToDisplaySurface(source, systemColor, systemDepth);
        else
            BlitLowResolutionSurfaceGLES(source, systemColor, systemDepth);
    }
    else if (IsGfxDevice())
        GetGfxDevice().BlitToDisplaySurface(source, systemColor, systemDepth);
}

void DetachCamerasFromSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (ios::OrvexSelectedRenderingAPI() != ios::apiMetal)
        FinishGpuWork();
    // Cameras that render into either surface go back to the back buffer.
    dynamic_array<Object*> cameras;
    FindObjectsOfClassID(Camera::kClassID, cameras, false);
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        // The null tests matter: a camera whose own surface is null would otherwise match a null
        // argument and lose its target.
        if ((color != nullptr && camera->GetColorSurface(0) == color) ||
            (depth != nullptr && camera->GetDepthSurface() == depth))
            camera->SetTargetTexture(nullptr);
    }
    // Called from a copy, so a listener may add or remove listeners without disturbing the loop;
    // one removed during the round is still called in it. The cameras have been reset by now.
    const std::vector<SurfaceDetachListener> listeners = DetachListeners();
    for (SurfaceDetachListener listener : listeners)
        listener(color, depth);
}

void EntrySetMainDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color == nullptr || depth == nullptr)
        return;
    if (GfxDeviceGLES* device = GetDisplayDeviceGLES())
    {
        GfxDeviceOwnershipScope owner;
        UseDisplayBackBufferGLES(*device, color, depth);
    }
    else
        SetBackBufferSurfaces(color, depth);
    // The size comes from the colour surface alone. EntryBeginFrame sets the surfaces again
    // without this step.
    SetCurrentScreenSize(color->width, color->height);
}

void EntryBeginFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color == nullptr || depth == nullptr)
        return;
    if (GfxDeviceGLES* device = GetDisplayDeviceGLES())
    {
        // The GL device's own records: it takes them where it is owned (the
        // render thread hands it over for this when there is one).
        GfxDeviceOwnershipScope owner;
        UseDisplayBackBufferGLES(*device, color, depth);
    }
    else
        BeginFrameRendering(color, depth);
}

void FinishGpuWork()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

void AddSurfaceDetachListener(SurfaceDetachListener listener)
{
    // Null is refused here, so DetachCamerasFromSurface can call each entry unchecked. A listener
    // added twice is called twice.
    if (listener != nullptr)
        DetachListeners().push_back(listener);
}

void RemoveSurfaceDetachListener(SurfaceDetachListener listener)
{
    auto& listeners = DetachListeners();
    // Drops all registrations of the listener and keeps the order of the rest: removing A from A,
    // B, A leaves B. An unknown one changes nothing.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

RenderSurfaceBase* CreateMetalColorSurface(RenderSurfaceBase* existing, void* texture, void* resolve,
                                           const DisplaySurfaceDesc& desc)
{
    if (!IsGfxDevice())
        return nullptr;
    return GetGfxDevice().WrapMetalDisplaySurface(existing, texture, resolve, desc);
}

RenderSurfaceBase* CreateMetalDepthSurface(RenderSurfaceBase* existing, void* depth, void* stencil,
                                           const DisplaySurfaceDesc& desc)
{
    if (!IsGfxDevice())
        return nullptr;
    return GetGfxDevice().WrapMetalDepthDisplaySurface(existing, depth, stencil, desc);
}

void EntrySetRenderTargetMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    EntrySetRenderTarget(color, depth);
}

void EntrySetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Colour is required, but depth may be null, unlike in EntryBeginFrame.
    if (!IsGfxDevice() || color == nullptr)
        return;
    RenderSurfaceSetup setup{};
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    // The display's surfaces are the GL device's own records (wrapped by it
    // directly), which a device client in front of it does not know.
    if (GetDisplayDeviceGLES() != nullptr)
    {
        GfxDeviceOwnershipScope owner;
        GetRealGfxDevice().SetRenderTargets(setup);
    }
    else
        GetGfxDevice().SetRenderTargets(setup);
}

bool EntryIsScreenshotRequested()
{
    return IsScreenshotRequested();
}

void EntryCaptureScreenshot()
{
    CaptureScreenshotIfRequested();
}
