/*
 * Builds the Metal textures behind a display, hands them to the engine and presents them. The
 * system step configures the layer, the rendering step makes the offscreen and multisampled colour
 * textures, and the depth step their depth and stencil partners. UpdateEngineSurfacesMTL wraps
 * whatever textures then exist, so it has to follow those steps. In a frame,
 * StartFrameRenderingMTL takes a drawable, PreparePresentMTL copies an offscreen target to it, and
 * PresentMTL queues it on the frame's command buffer. Whether targetColorRT and targetAAColorRT
 * are null selects the path. The hooks at the end give the Metal device access to the main
 * display.
 */
#include "Classes/Orvex/OrvexDisplaySurfaceMTL.h"

#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/OrvexAppController.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"
#include "Runtime/iOS/Shell/MetalEntries.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"

namespace
{
// Fallback buffer for the current frame, used while GetDisplayDeviceMetal() is null. It is made on
// first request and dropped by EntryCommitFrame, so requests within one frame share it.
mtl::CommandBufferRef s_FrameCommandBuffer;

// Describes what the engine renders into. ScreenDesc differs in using the system size and one
// sample, because a drawable's texture is not multisampled.
DisplaySurfaceDesc TargetDesc(const OrvexDisplaySurfaceMTL* surface)
{
    return DisplaySurfaceDesc{int32_t(surface->targetW), int32_t(surface->targetH), 1, surface->msaaSamples,
                              1};
}

DisplaySurfaceDesc ScreenDesc(const OrvexDisplaySurfaceMTL* surface)
{
    return DisplaySurfaceDesc{int32_t(surface->systemW), int32_t(surface->systemH), 1, 1, 1};
}

// The layer and the colour textures both take their format from here. Metal requires the two sides
// of a multisample resolve to have the same pixel format, and the destination can be either the
// offscreen target or the drawable.
mtl::MTLPixelFormat ColorFormat(const OrvexDisplaySurfaceMTL* surface)
{
    return surface->srgb ? mtl::PixelFormatBGRA8Unorm_sRGB : mtl::PixelFormatBGRA8Unorm;
}

// Takes the pointer by reference so that the field is cleared along with the object.
// UpdateEngineSurfacesMTL passes these fields back to the create functions, which must not receive
// a destroyed surface.
void DestroySurface(RenderSurfaceBase*& surface)
{
    EntryDestroySurface(surface);
    surface = nullptr;
}
} // namespace

void InitSurfaceObjectsMTL(OrvexDisplaySurfaceMTL* surface, mtl::CAMetalLayer* layer)
{
    surface->layer = layer;
    surface->device = static_cast<mtl::Device*>(GetMetalDevice());
    if (surface->device != nullptr)
        surface->commandQueue = surface->device->newCommandQueue();
}

void ReleaseSurfaceObjectsMTL(OrvexDisplaySurfaceMTL* surface)
{
    // The drawable and the queue are counted references and are released here; layer and device
    // are plain pointers and are merely forgotten.
    surface->drawable = nullptr;
    surface->commandQueue = nullptr;
    surface->layer = nullptr;
    surface->device = nullptr;
}

bool HasSystemSurfaceMTL(const OrvexDisplaySurfaceMTL* surface)
{
    // colorFormat is written at the end of CreateSystemRenderingSurfaceMTL, so a layer that has
    // been assigned but not yet configured does not count.
    return surface->layer != nullptr && surface->colorFormat != 0;
}

void InitRenderingMTL()
{
    // Every Metal device here takes 2 and 4 samples.
    GetDisplayCapabilities().msaaSupported = true;
}

void CreateSystemRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface)
{
    surface->systemColorRB = nullptr;
    const mtl::MTLPixelFormat format = ColorFormat(surface);
    if (mtl::CAMetalLayer* layer = surface->layer)
    {
        // Presentation goes through the command buffer in PresentMTL, not through a Core Animation
        // transaction.
        layer->presentsWithTransaction = false;
        layer->drawsAsynchronously = true;
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int i = 0; i < 4; ++i)
            layer->backgroundColor[i] = black[i];
        layer->device = surface->device;
        layer->pixelFormat = format;
        // Allows the drawable's texture to be sampled or read as well; with true, Metal limits it
        // to being a render attachment.
        layer->framebufferOnly = false;
        // Fixes the size of the textures that nextDrawable returns, which ScreenDesc has to match.
        layer->drawableWidth = surface->systemW;
        layer->drawableHeight = surface->systemH;
    }
    surface->colorFormat = format;
}

void DestroySystemRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface)
{
    surface->systemColorRB = nullptr;
}

void CreateRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface)
{
    // Later code decides by null tests on the textures, so one left from a previous size or mode
    // would select the wrong path.
    DestroyRenderingSurfaceMTL(surface);
    if (surface->device == nullptr)
        return;
    mtl::TextureDescriptor descriptor =
        mtl::TextureDescriptor::Texture2D(ColorFormat(surface), surface->targetW, surface->targetH, false);
    // An offscreen target is made only when the drawable cannot serve directly. A 1280x720 target
    // on a 1920x1080 screen gets one; with equal sizes and no CV texture cache, targetColorRT
    // stays null and the engine renders or resolves straight into the drawable.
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
                auto* texture = static_cast<mtl::Texture*>(
                    GetMetalTextureFromCVTextureCache(surface->cvTextureCacheTexture));
                // The CV texture object owns this texture, so the reference gets a deleter that
                // does nothing. DestroyRenderingSurfaceMTL releases the CV object itself.
                if (texture != nullptr)
                    surface->targetColorRT = mtl::TextureRef(texture, [](mtl::Texture*) {});
            }
        }
        // Also reached when the cache path yielded no texture; rendering then continues with an
        // ordinary one.
        if (surface->targetColorRT == nullptr)
            surface->targetColorRT = surface->device->newTexture(descriptor);
        if (surface->targetColorRT != nullptr)
            surface->targetColorRT->setLabel("targetColorRT");
    }
    if (surface->msaaSamples > 1)
    {
        // Size and format are kept from the descriptor above, since a resolve source must match
        // its destination; only the type and sample count change.
        descriptor.textureType = mtl::TextureType2DMultisample;
        descriptor.sampleCount = uint32_t(surface->msaaSamples);
        surface->targetAAColorRT = surface->device->newTexture(descriptor);
        if (surface->targetAAColorRT != nullptr)
            surface->targetAAColorRT->setLabel("targetAAColorRT");
    }
}

void DestroyRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface)
{
    // A target from the cache does not own its texture, so this reference goes before the CV
    // objects that keep the texture alive. The cache goes after what was made from it.
    surface->targetColorRT = nullptr;
    surface->targetAAColorRT = nullptr;
    ReleaseCVObject(surface->cvTextureCacheTexture);
    ReleaseCVObject(surface->cvPixelBuffer);
    ReleaseCVObject(surface->cvTextureCache);
    surface->cvTextureCacheTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
}

void CreateSharedDepthbufferMTL(OrvexDisplaySurfaceMTL* surface)
{
    DestroySharedDepthbufferMTL(surface);
    if (surface->device == nullptr)
        return;
    // Depth and stencil always exist under Metal, whatever the depth setting.
    for (mtl::MTLPixelFormat format : {mtl::PixelFormatDepth32Float, mtl::PixelFormatStencil8})
    {
        mtl::TextureDescriptor descriptor =
            mtl::TextureDescriptor::Texture2D(format, surface->targetW, surface->targetH, false);
        // The attachments of a Metal pass must agree in sample count, so this follows the colour
        // texture. With msaaSamples 4 both textures become multisampled with 4 samples; with 0 or
        // 1 the plain 2D descriptor is used.
        if (surface->msaaSamples >= 2)
        {
            descriptor.textureType = mtl::TextureType2DMultisample;
            descriptor.sampleCount = uint32_t(surface->msaaSamples);
        }
        (format == mtl::PixelFormatDepth32Float ? surface->depthRB : surface->stencilRB) =
            surface->device->newTexture(descriptor);
    }
}

void DestroySharedDepthbufferMTL(OrvexDisplaySurfaceMTL* surface)
{
    surface->depthRB = nullptr;
    surface->stencilRB = nullptr;
}

void UpdateEngineSurfacesMTL(OrvexDisplaySurfaceMTL* surface)
{
    const DisplaySurfaceDesc target = TargetDesc(surface);
    // The engine draws into the multisampled texture and targetColorRT receives the resolve. If
    // that is null, StartFrameRenderingMTL supplies the drawable's texture as the destination
    // instead.
    if (surface->targetAAColorRT != nullptr)
        surface->engineColorBuffer = CreateMetalColorSurface(
            surface->engineColorBuffer, surface->targetAAColorRT.get(), surface->targetColorRT.get(), target);
    else if (surface->targetColorRT != nullptr)
        surface->engineColorBuffer = CreateMetalColorSurface(surface->engineColorBuffer,
                                                             surface->targetColorRT.get(), nullptr, target);
    else
        // The drawable's texture is attached at each frame start.
        surface->engineColorBuffer =
            CreateDummySurface(surface->engineColorBuffer, true, ScreenDesc(surface));
    surface->engineDepthBuffer = CreateMetalDepthSurface(surface->engineDepthBuffer, surface->depthRB.get(),
                                                         surface->stencilRB.get(), target);
    // The system pair is needed only for copying an offscreen target to the screen. Both start as
    // dummies because the drawable changes per frame; StartFrameRenderingMTL puts the real texture
    // into the colour one, and the depth one stays a dummy.
    if (surface->targetColorRT != nullptr)
    {
        surface->systemColorBuffer =
            CreateDummySurface(surface->systemColorBuffer, true, ScreenDesc(surface));
        surface->systemDepthBuffer =
            CreateDummySurface(surface->systemDepthBuffer, false, ScreenDesc(surface));
    }
    else
    {
        // Here the engine's own colour surface reaches the screen, so a pair left from an earlier
        // configuration is removed.
        DestroySurface(surface->systemColorBuffer);
        DestroySurface(surface->systemDepthBuffer);
    }
}

void DestroyEngineSurfacesMTL(OrvexDisplaySurfaceMTL* surface)
{
    DestroySurface(surface->engineColorBuffer);
    DestroySurface(surface->systemColorBuffer);
    DestroySurface(surface->engineDepthBuffer);
    DestroySurface(surface->systemDepthBuffer);
}

void StartFrameRenderingMTL(OrvexDisplaySurfaceMTL* surface)
{
    // The old drawable is let go first because the layer has a small pool, and nextDrawable can
    // wait or return null while its drawables are still held.
    surface->drawable = nullptr;
    if (surface->layer != nullptr)
        surface->drawable = surface->layer->nextDrawable();
    // Without a drawable the frame has no screen texture, and PresentMTL tests the same field and
    // presents nothing.
    if (surface->drawable == nullptr)
        return;
    surface->systemColorRB = surface->drawable->texture();
    if (surface->systemColorRB == nullptr)
    {
        DetachCamerasFromSurface(surface->engineColorBuffer, surface->engineDepthBuffer);
        return;
    }
    // The engine's surfaces stay as they are from frame to frame on this path; only the
    // destination of the copy follows the drawable.
    if (surface->targetColorRT != nullptr)
    {
        surface->systemColorBuffer = CreateMetalColorSurface(
            surface->systemColorBuffer, surface->systemColorRB.get(), nullptr, ScreenDesc(surface));
        return;
    }
    // The engine's colour surface must be rebuilt around the new drawable texture, which is the
    // resolve destination with multisampling and the render target itself without it.
    const bool multisampled = surface->targetAAColorRT != nullptr;
    surface->engineColorBuffer =
        CreateMetalColorSurface(surface->engineColorBuffer,
                                multisampled ? surface->targetAAColorRT.get() : surface->systemColorRB.get(),
                                multisampled ? surface->systemColorRB.get() : nullptr, TargetDesc(surface));
}

void EndFrameRenderingMTL(OrvexDisplaySurfaceMTL* surface)
{
    surface->systemColorRB = nullptr;
}

void PreparePresentMTL(OrvexDisplaySurfaceMTL* surface)
{
    // The capture comes before the copy to the screen and with the engine's surfaces bound, so it
    // works at the rendering size.
    if (surface->allowScreenshot && EntryIsScreenshotRequested())
    {
        EntrySetRenderTargetMTL(surface->engineColorBuffer, surface->engineDepthBuffer);
        EntryCaptureScreenshot();
    }
    if (surface->targetColorRT != nullptr)
    {
        // UpdateEngineSurfacesMTL creates the pair whenever targetColorRT exists, so a null here
        // means it has not run since the target was made. The copy is then skipped.
        ErrorIf(surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr,
                "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        if (surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr)
            BlitLowResolutionSurface(surface->engineColorBuffer, surface->systemColorBuffer,
                                     surface->systemDepthBuffer);
    }
    if (OrvexAppController* controller = GetAppController())
        controller->onFrameResolved();
}

void PresentMTL(OrvexDisplaySurfaceMTL* surface)
{
    if (surface->drawable == nullptr)
        return;
    // Metal presents once the buffer has been scheduled, so this has to come before
    // EntryCommitFrame commits it.
    if (mtl::CommandBufferRef buffer = EntryGetCurrentCommandBuffer())
        buffer->presentDrawable(surface->drawable);
}

namespace
{
OrvexDisplaySurfaceMTL* MainSurfaceMTL()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    OrvexDisplaySurfaceBase* base = main != nullptr ? main->surface() : nullptr;
    // The cast is valid only for a record whose api is 4; a GLES record has a different layout and
    // gives null here.
    return base != nullptr && base->api == 4 ? static_cast<OrvexDisplaySurfaceMTL*>(base) : nullptr;
}
} // namespace

mtl::CommandBufferRef EntryGetCurrentCommandBuffer()
{
    if (GetDisplayDeviceMetal() != nullptr)
        return GetMetalFrameCommandBuffer();
    // If the main display has no Metal surface or queue yet, null is returned and the next call
    // tries again.
    if (s_FrameCommandBuffer == nullptr)
    {
        OrvexDisplaySurfaceMTL* surface = MainSurfaceMTL();
        if (surface != nullptr && surface->commandQueue != nullptr)
            s_FrameCommandBuffer = surface->commandQueue->commandBuffer();
    }
    return s_FrameCommandBuffer;
}

void EntryCommitFrame()
{
    if (s_FrameCommandBuffer != nullptr)
        s_FrameCommandBuffer->commit();
    // A committed Metal command buffer cannot take more work, so the next request must create a
    // new one.
    s_FrameCommandBuffer = nullptr;
    CommitMetalFrame();
}

namespace
{
void InitMetalRenderingMTL(uint32_t* width, uint32_t* height)
{
    // Must run before the size is read, and a main display without a Metal surface reports 0 by 0.
    InitMainDisplayRendering();
    const OrvexDisplaySurfaceMTL* surface = MainSurfaceMTL();
    *width = surface != nullptr ? surface->systemW : 0;
    *height = surface != nullptr ? surface->systemH : 0;
}

mtl::Device* LaunchDeviceMTL()
{
    return static_cast<mtl::Device*>(GetMetalDevice());
}

mtl::CommandQueue* GetMainDisplayCommandQueue()
{
    OrvexDisplaySurfaceMTL* surface = MainSurfaceMTL();
    // The pointer is borrowed; the surface record keeps the reference that
    // ReleaseSurfaceObjectsMTL drops.
    return surface != nullptr ? surface->commandQueue.get() : nullptr;
}

void MainDisplaySurfacesMTL(RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    *color = GetMainDisplayColorBuffer();
    *depth = GetMainDisplayDepthBuffer();
}

void PresentFrameMTL(const GfxDeviceStats&)
{
    PresentFrameToShell();
}
} // namespace

void InstallMetalLayerHooks()
{
    // The hooks are plain function pointers with no surface argument, which is why the functions
    // above look up the main display themselves.
    MetalLayerHooks& hooks = GetMetalLayerHooks();
    hooks.initMetalRendering = &InitMetalRenderingMTL;
    hooks.getDevice = &LaunchDeviceMTL;
    hooks.getBundle = &GetMetalBundle;
    hooks.getCommandQueue = &GetMainDisplayCommandQueue;
    hooks.getDisplaySurfaces = &MainDisplaySurfacesMTL;
    hooks.presentFrame = &PresentFrameMTL;
}
