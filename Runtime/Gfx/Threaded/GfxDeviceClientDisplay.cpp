// The device client's display surfaces: the buffers the application layer made
// for a screen, wrapped by the real device into its own records. The client
// hands out its own surface records at once, so that render targets, blits
// and the back buffer name them like any other surface.
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"

#include "Runtime/Gfx/Threaded/GfxDeviceClientInternal.h"

using namespace GfxDeviceClientInternal;

// The description is sent as raw bytes, so a changed layout size would put the reader out of step.
// This stops the build instead.
static_assert(sizeof(DisplaySurfaceDesc) == 20,
              "the display-surface commands carry the description as 20 bytes");

// Prepares the client's record for the wrap methods below, reusing the existing one or allocating
// it. The calls name GfxDevice explicitly: unqualified, they would reach this class's own methods,
// which call DisplayRecord again and would never end. The native names are passed as 0 because
// only the real device is given them.
RenderSurfaceBase* GfxDeviceClient::DisplayRecord(RenderSurfaceBase* existing, bool color,
                                                  const DisplaySurfaceDesc& desc, bool dummy)
{
    // A new record comes with its real record (at once, or by the allocation
    // command ahead of the wrap in the stream).
    RenderSurfaceBase* record = existing != nullptr ? existing : AllocRenderSurface(color);
    if (dummy)
        GfxDevice::UpdateDummyDisplaySurface(record, color, desc);
    else
        GfxDevice::WrapDisplaySurface(record, color, 0, 0, 0, desc);
    // Set in this one place for the methods that use it, so a recording that wraps a display
    // surface is not kept as a list.
    if (m_Serializing)
        m_CurrentQueue->cannotRecord = true;
    return record;
}

// Returns the client's record at once on both paths. The direct path stores the record that the
// real device returns, since it need not be the one passed in.
RenderSurfaceBase* GfxDeviceClient::WrapDisplaySurface(RenderSurfaceBase* existing, bool color,
                                                       uint32_t texture, uint32_t renderbuffer,
                                                       uint32_t format, const DisplaySurfaceDesc& desc)
{
    RenderSurfaceBase* record = DisplayRecord(existing, color, desc, false);
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdWrapDisplaySurface);
        // The command names the client's record and not the real one, which may not exist yet
        // while the allocation command is still in the ring.
        w.Ptr(record);
        w.ByteFlag(color);
        w.U32(texture);
        w.U32(renderbuffer);
        w.U32(format);
        w.Opaque(&desc, sizeof(desc));
        Submit(kGfxCmdWrapDisplaySurface);
    }
    else if (m_RealDevice != nullptr)
        Record(record)->realSurface =
            m_RealDevice->WrapDisplaySurface(Real(record), color, texture, renderbuffer, format, desc);
    return record;
}

RenderSurfaceBase* GfxDeviceClient::UpdateDummyDisplaySurface(RenderSurfaceBase* existing, bool color,
                                                              const DisplaySurfaceDesc& desc)
{
    RenderSurfaceBase* record = DisplayRecord(existing, color, desc, true);
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdUpdateDummyDisplaySurface);
        w.Ptr(record);
        w.ByteFlag(color);
        w.Opaque(&desc, sizeof(desc));
        Submit(kGfxCmdUpdateDummyDisplaySurface);
    }
    else if (m_RealDevice != nullptr)
        Record(record)->realSurface = m_RealDevice->UpdateDummyDisplaySurface(Real(record), color, desc);
    return record;
}

RenderSurfaceBase* GfxDeviceClient::WrapMetalDisplaySurface(RenderSurfaceBase* existing, void* texture,
                                                            void* resolve, const DisplaySurfaceDesc& desc)
{
    // Color is fixed to true here and the command id already says so, which is why this record
    // carries no color flag.
    RenderSurfaceBase* record = DisplayRecord(existing, true, desc, false);
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdWrapMetalDisplaySurface);
        w.Ptr(record);
        w.Ptr(texture);
        w.Ptr(resolve);
        w.Opaque(&desc, sizeof(desc));
        Submit(kGfxCmdWrapMetalDisplaySurface);
    }
    else if (m_RealDevice != nullptr)
        Record(record)->realSurface =
            m_RealDevice->WrapMetalDisplaySurface(Real(record), texture, resolve, desc);
    return record;
}

RenderSurfaceBase* GfxDeviceClient::WrapMetalDepthDisplaySurface(RenderSurfaceBase* existing, void* depth,
                                                                 void* stencil,
                                                                 const DisplaySurfaceDesc& desc)
{
    // The depth counterpart passes false, so a newly allocated record is a depth surface.
    RenderSurfaceBase* record = DisplayRecord(existing, false, desc, false);
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdWrapMetalDepthDisplaySurface);
        w.Ptr(record);
        w.Ptr(depth);
        w.Ptr(stencil);
        w.Opaque(&desc, sizeof(desc));
        Submit(kGfxCmdWrapMetalDepthDisplaySurface);
    }
    else if (m_RealDevice != nullptr)
        Record(record)->realSurface =
            m_RealDevice->WrapMetalDepthDisplaySurface(Real(record), depth, stencil, desc);
    return record;
}

void GfxDeviceClient::DestroyDisplaySurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The client's active targets must not name a freed record.
    for (RenderSurfaceBase*& active : m_ActiveColor)
        if (active == surface)
            active = nullptr;
    if (m_ActiveDepth == surface)
        m_ActiveDepth = nullptr;
    // On this path the record is not freed here, because earlier commands in the ring may still
    // name it. Its address goes with the destroy command.
    if (m_Serializing)
    {
        m_CurrentQueue->cannotRecord = true;
        GfxCommandWriter w(CommandRing(), kGfxCmdDestroyDisplaySurface);
        w.Ptr(surface);
        Submit(kGfxCmdDestroyDisplaySurface);
        return;
    }
    // The real surface goes first, since it can only be reached through the client's record.
    if (m_RealDevice != nullptr && Real(surface) != nullptr)
        m_RealDevice->DestroyDisplaySurface(Real(surface));
    // The base method frees just the client's record. This class's own DeallocRenderSurface would
    // hand the real surface to the real device a second time.
    GfxDevice::DeallocRenderSurface(surface);
}

void GfxDeviceClient::RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                                 uint32_t framebuffer)
{
    // The direct call gets the real records, while the command carries the client's records and
    // leaves finding the real ones to the reader. BlitToDisplaySurface works the same way.
    ORVEX_FORWARD_OR_WRITE(RegisterDisplayFramebuffer(Real(color), Real(depth), framebuffer),
                           kGfxCmdRegisterDisplayFramebuffer, {
                               w.Ptr(color);
                               w.Ptr(depth);
                               w.U32(framebuffer);
                           });
}

void GfxDeviceClient::BindDisplayFramebuffer(int kind, uint32_t framebuffer)
{
    ORVEX_FORWARD_OR_WRITE(BindDisplayFramebuffer(kind, framebuffer), kGfxCmdBindDisplayFramebuffer, {
        w.I32(kind);
        w.U32(framebuffer);
    });
}

void GfxDeviceClient::BlitToDisplaySurface(RenderSurfaceBase* source, RenderSurfaceBase* color,
                                           RenderSurfaceBase* depth)
{
    ORVEX_FORWARD_OR_WRITE(BlitToDisplaySurface(Real(source), Real(color), Real(depth)),
                           kGfxCmdBlitToDisplaySurface, {
                               w.Ptr(source);
                               w.Ptr(color);
                               w.Ptr(depth);
                           });
}
