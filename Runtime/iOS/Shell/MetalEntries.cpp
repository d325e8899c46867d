/*
 * Ties the shell's frame to the Metal device: a frame is opened with its two surfaces, recorded
 * into the device's command buffer and then committed. GetDisplayDeviceMetal guards the other
 * functions, so they have no effect while a different device renders. The blit of a
 * lower-resolution target goes through the same device and belongs between begin and commit.
 */
#include "Runtime/iOS/Shell/MetalEntries.h"

#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/Metal/BlitMetal.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Textures/LowerResBlit/LowerResBlitTexture.h"

GfxDeviceMetal* GetDisplayDeviceMetal()
{
    GfxDeviceMetal* metal = GfxDeviceMetal::Current();
    // A Metal object may exist while another device is the real one, so the addresses are
    // compared. IsGfxDevice is asked first because GetRealGfxDevice answers a reference and needs
    // a device to refer to.
    if (metal == nullptr || !IsGfxDevice() || &GetRealGfxDevice() != metal)
        return nullptr;
    return metal;
}

void BeginMetalFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxDeviceMetal* device = GetDisplayDeviceMetal())
        device->BeginMetalFrame(color, depth);
}

mtl::CommandBufferRef GetMetalFrameCommandBuffer()
{
    GfxDeviceMetal* device = GetDisplayDeviceMetal();
    return device != nullptr ? device->CurrentCommandBuffer() : mtl::CommandBufferRef();
}

bool CommitMetalFrame()
{
    GfxDeviceMetal* device = GetDisplayDeviceMetal();
    if (device == nullptr)
        return false;
    // The local reference keeps the buffer alive for the commit once the device has let go of it.
    mtl::CommandBufferRef buffer = device->EndMetalFrame();
    if (buffer == nullptr)
        return false;
    buffer->commit();
    return true;
}

void BlitLowResolutionSurfaceMetal(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                                   RenderSurfaceBase* systemDepth)
{
    GfxDeviceMetal* device = GetDisplayDeviceMetal();
    ScreenManager* screen = GetScreenManagerPtr();
    // A null systemDepth does not stop the blit; the other two surfaces are required.
    if (device == nullptr || screen == nullptr || source == nullptr || systemColor == nullptr)
        return;
    LowerResBlitTexture* blit = screen->GetLowerResBlitTexture();
    // A multisampled target is sampled through its resolve texture.
    const RenderSurfaceMetal* from = static_cast<const RenderSurfaceMetal*>(source);
    const mtl::TextureRef& sampled = from->secondTexture != nullptr ? from->secondTexture : from->texture;
    // Metal's texture rows start at the top.
    blit->SetSize(source->width, source->height, true);
    // From here the blit texture's ID stands for the source's Metal texture, which DrawBlit
    // samples through that ID below.
    device->RegisterNativeTexture(blit->GetTextureID(), sampled.get(), kTexDim2D);

    RenderSurfaceSetup setup = {};
    setup.color[0] = systemColor;
    setup.depth = systemDepth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    device->SetRenderTargets(setup);
    // Taken by reference, so that PrepareBlit and DrawBlit work on the device's own record.
    BlitRecordMetal& record = device->finalBlit();
    PrepareBlit(*device, record, static_cast<RenderSurfaceMetal*>(systemColor));
    DrawBlit(*device, record, blit->GetTextureID());
}
