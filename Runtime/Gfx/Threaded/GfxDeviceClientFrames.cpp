/*
 * Handles the client's render targets, texture data, frames, fences, thread ownership, immediate
 * mode, readback, statistics and debug names, sending the work to the real device directly or
 * through the command ring. Active targets and load states are kept on the client, so it can
 * answer questions about them itself. A client surface record leads to its real one through
 * realSurface, and Real() unwraps it for direct calls. AcquireThreadOwnership and
 * ReleaseThreadOwnership bracket work that must touch the real device from this thread. Presents
 * and fences are counted so that the client can wait for work it sent earlier.
 */
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/Threaded/GfxDeviceWorker.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Runtime/Gfx/Threaded/ThreadedDynamicVBO.h"

#include "Runtime/Gfx/Threaded/GfxDeviceClientInternal.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

using namespace GfxDeviceClientInternal;

// ---------------------------------------------------------------------------
// Render targets and render surfaces

void GfxDeviceClient::MarkTargetsLeft(const RenderSurfaceSetup& setup)
{
    // The marks matter only while timing is on, so the walk over the targets is skipped otherwise.
    // BeforeDrawCall makes the same test.
    if (!m_Stats.m_Timing)
        return;
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
    {
        RenderSurfaceBase* previous = m_ActiveColor[i];
        if (previous == nullptr)
            continue;
        // Kept means kept in the same slot: a surface that moves from slot 0 to slot 1 counts as
        // left.
        const bool kept = i < setup.colorCount && setup.color[i] == previous;
        // State 2, set by BeforeDrawCall, becomes 3 when the target is left. State 0 is not
        // touched, so a target that was reset and not drawn to since stays at 0.
        if (!kept && Record(previous)->loadState != 0)
            Record(previous)->loadState = 3;
    }
    if (m_ActiveDepth != nullptr && setup.depth != m_ActiveDepth && Record(m_ActiveDepth)->loadState != 0)
        Record(m_ActiveDepth)->loadState = 3;
}

void GfxDeviceClient::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    // Must run before the active targets are overwritten, because it compares them with the new
    // setup.
    MarkTargetsLeft(setup);
    // A negative count becomes 0 and one above the maximum becomes the maximum, which keeps the
    // loops inside the arrays.
    const int count = std::clamp(setup.colorCount, 0, static_cast<int>(kMaxColorRenderTargets));
    // The loop runs over all slots and not just the new count, so going from three targets to one
    // leaves no old surfaces in slots 1 and 2.
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
    m_ActiveColorCount = count;
    m_ActiveCubeFace = setup.cubemapFace;
    const RenderSurfaceBase* color = m_ActiveColor[0];
    // A mismatch is only reported, and the targets are set all the same. Back-buffer color
    // surfaces are left out of the check.
    if (color != nullptr && !color->backBuffer && setup.depth != nullptr &&
        (color->width != setup.depth->width || color->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdSetRenderTargets);
        // The setup travels by value with the client's surface pointers in it, so the caller's
        // struct need not outlive the call.
        w.Opaque(&setup, sizeof(setup));
        Submit(kGfxCmdSetRenderTargets);
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    // Works on a copy, so that real surfaces can replace the client's pointers without changing
    // the caller's setup.
    RenderSurfaceSetup real = setup;
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = Real(setup.color[i]);
        // A surface without a real record falls back to the real device's back buffer. The depth
        // surface below is treated the same way.
        real.color[i] = surface != nullptr ? surface : m_RealDevice->GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = Real(setup.depth);
    real.depth = depth != nullptr ? depth : m_RealDevice->GetBackBufferDepthSurface();
    m_RealDevice->SetRenderTargets(real);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    ORVEX_FORWARD_OR_WRITE(ResolveColorSurface(Real(source), Real(destination)), kGfxCmdResolveColorSurface, {
        w.Ptr(source);
        w.Ptr(destination);
    });
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface,
                                              RenderSurfaceBase* depthSurface)
{
    ORVEX_FORWARD_OR_WRITE(ResolveDepthIntoTexture(Real(colorSurface), Real(depthSurface)),
                           kGfxCmdResolveDepthIntoTexture, {
                               w.BeginRecord();
                               w.Ptr(colorSurface);
                               w.Ptr(depthSurface);
                           });
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase*& surface)
{
    // Reset on the client first, so that leaving the target later does not turn its state into 3.
    SetLoadState(surface, 0);
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
        {
            // The local is needed because DiscardContents takes a reference to a pointer, which
            // cannot bind to the value Real() returns. It also keeps the caller's pointer from
            // being swapped for a real one.
            RenderSurfaceBase* real = Real(surface);
            m_RealDevice->DiscardContents(real);
        }
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdDiscardContents);
    w.Ptr(surface);
}

void GfxDeviceClient::ResetClearedTargetMarks()
{
    // State 0 takes the active targets out of MarkTargetsLeft's reach until the next timed draw
    // marks them again.
    for (int i = 0; i < m_ActiveColorCount; ++i)
        SetLoadState(m_ActiveColor[i], 0);
    SetLoadState(m_ActiveDepth, 0);
}

void GfxDeviceClient::MarkRestoreExpected(RenderSurfaceBase* surface)
{
    SetLoadState(surface, 0);
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    // The range is the full array and not m_ActiveColorCount. Slots past the count are null after
    // SetRenderTargets, so both cases give null.
    return index >= 0 && index < kMaxColorRenderTargets ? m_ActiveColor[index] : nullptr;
}

int GfxDeviceClient::GetActiveRenderSurfaceWidth() const
{
    const RenderSurfaceBase* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    // A client record with width 0 does not know its size, so the real record is asked. Without a
    // color target or a real record the width is 0, and the height below follows the same steps.
    if (surface->width != 0)
        return surface->width;
    const RenderSurfaceBase* real = Real(surface);
    return real != nullptr ? real->width : 0;
}

int GfxDeviceClient::GetActiveRenderSurfaceHeight() const
{
    const RenderSurfaceBase* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    if (surface->height != 0)
        return surface->height;
    const RenderSurfaceBase* real = Real(surface);
    return real != nullptr ? real->height : 0;
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(const RenderSurfaceBase* color,
                                                     const RenderSurfaceBase* depth)
{
    // The real device is told first on either path, and the client's own records are then updated
    // in both modes. A null color or depth leaves that client record as it was.
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdSetBackBufferColorDepthSurface);
        w.Ptr(color);
        w.Ptr(depth);
        Submit(kGfxCmdSetBackBufferColorDepthSurface);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetBackBufferColorDepthSurface(Real(color), Real(depth));
    // The client's records take the description and keep their real records,
    // which are the real device's back buffer.
    if (color != nullptr)
    {
        // The copy stops at the size of the base part, which is what leaves realSurface alone.
        // Copying a whole ClientRenderSurface would overwrite it.
        std::memcpy(static_cast<void*>(m_BackBufferColor), static_cast<const void*>(color),
                    sizeof(RenderSurfaceBase));
        // Set after the copy, because the copy brings the source's own flag with it.
        m_BackBufferColor->backBuffer = 1;
    }
    if (depth != nullptr)
    {
        std::memcpy(static_cast<void*>(m_BackBufferDepth), static_cast<const void*>(depth),
                    sizeof(RenderSurfaceBase));
        m_BackBufferDepth->backBuffer = 1;
    }
}

int GfxDeviceClient::GetRenderSurfaceRecordSize(bool) const
{
    // A record needs room for the client's added fields, since AllocRenderSurface writes
    // realSurface and loadState into what the base class allocates.
    return static_cast<int>(sizeof(ClientRenderSurface));
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    ClientRenderSurface* record = static_cast<ClientRenderSurface*>(GfxDevice::AllocRenderSurface(color));
    record->dimension = 2;
    // Stays null on the ring path when this method returns, so code that uses Real() on a fresh
    // record must expect null.
    record->realSurface = nullptr;
    record->loadState = 0;
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdAllocRenderSurface);
        // The address of the client's record ties the two sides together: later commands name the
        // surface by it, and ring order puts this allocation ahead of them.
        w.Ptr(record);
        w.ByteFlag(color);
    }
    else if (m_RealDevice != nullptr)
        record->realSurface = m_RealDevice->AllocRenderSurface(color);
    return record;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The record outlives this call on the ring path, because commands written earlier may still
    // refer to it.
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdDeallocRenderSurface);
        w.Ptr(surface);
        return;
    }
    // The real surface is released first, as freeing the client's record would lose the only
    // pointer to it here.
    if (m_RealDevice != nullptr && Real(surface) != nullptr)
        m_RealDevice->DeallocRenderSurface(Real(surface));
    GfxDevice::DeallocRenderSurface(surface);
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int colorFormat)
{
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdCreateColorRenderSurfacePlatform);
        w.Ptr(surface);
        w.I32(colorFormat);
        // True means only that the command was written. A failure on the real device is not
        // reported back on this path.
        return true;
    }
    RenderSurfaceBase* real = Real(surface);
    if (m_RealDevice == nullptr || real == nullptr)
        return false;
    // Brings the real record up to date with the client's description before creation. Only the
    // base part is copied, since the real record is not a ClientRenderSurface.
    std::memcpy(static_cast<void*>(real), static_cast<const void*>(surface), sizeof(RenderSurfaceBase));
    return m_RealDevice->CreateColorRenderSurfacePlatform(real, colorFormat);
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdCreateDepthRenderSurfacePlatform);
        w.Ptr(surface);
        w.I32(depthFormat);
        return true;
    }
    // The direct path can fail here when there is no real device or real record, whereas the ring
    // path above has already answered true.
    RenderSurfaceBase* real = Real(surface);
    if (m_RealDevice == nullptr || real == nullptr)
        return false;
    std::memcpy(static_cast<void*>(real), static_cast<const void*>(surface), sizeof(RenderSurfaceBase));
    return m_RealDevice->CreateDepthRenderSurfacePlatform(real, depthFormat);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Destroys the platform side only. The client's record stays allocated until
    // DeallocRenderSurface.
    ORVEX_FORWARD_OR_WRITE(DestroyRenderSurfacePlatform(Real(surface)), kGfxCmdDestroyRenderSurfacePlatform,
                           w.Ptr(surface));
}

void GfxDeviceClient::CopyRenderSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    // Saved because the copy below covers the whole client record, realSurface included. Without
    // putting it back, both records would lead to the source's real surface and the destination's
    // would be lost.
    RenderSurfaceBase* keep = Real(destination);
    std::memcpy(static_cast<void*>(destination), static_cast<const void*>(source),
                sizeof(ClientRenderSurface));
    Record(destination)->realSurface = keep;
    // The client's records are already copied at this point on both paths. What remains is the
    // same copy between the real records.
    if (m_Serializing)
    {
        GfxCommandWriter w(CommandRing(), kGfxCmdCopyRenderSurface);
        w.Ptr(destination);
        w.Ptr(source);
        return;
    }
    // Both real records must exist. If one is missing, only the client's copy takes place.
    if (m_RealDevice != nullptr && keep != nullptr && Real(source) != nullptr)
        m_RealDevice->CopyRenderSurface(keep, Real(source));
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int width, int height) const
{
    return m_RealDevice != nullptr ? m_RealDevice->IsRenderTargetSizeSupported(width, height)
                                   : GfxDevice::IsRenderTargetSizeSupported(width, height);
}

void GfxDeviceClient::SetRenderSurfaceHint(RenderSurfaceBase* surface, int first, int second)
{
    ORVEX_FORWARD_OR_WRITE(SetRenderSurfaceHint(Real(surface), first, second), kGfxCmdSetRenderSurfaceHint, {
        w.BeginRecord();
        w.Ptr(surface);
        w.I32(first);
        w.I32(second);
    });
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                            int width, int height)
{
    ORVEX_FORWARD_OR_WRITE(GrabIntoRenderTexture(Real(color), Real(depth), x, y, width, height),
                           kGfxCmdGrabIntoRenderTexture, {
                               w.BeginRecord();
                               w.Ptr(color);
                               w.Ptr(depth);
                               w.I32(x);
                               w.I32(y);
                               w.I32(width);
                               w.I32(height);
                           });
}

void GfxDeviceClient::BeforeDrawCall()
{
    if (!m_Stats.m_Timing)
        return;
    // State 2 marks a target as drawn to, and MarkTargetsLeft turns it into 3 once the target is
    // replaced.
    for (int i = 0; i < m_ActiveColorCount; ++i)
        SetLoadState(m_ActiveColor[i], 2);
    SetLoadState(m_ActiveDepth, 2);
}

// ---------------------------------------------------------------------------
// Texture data

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, void* nativeTexture, int dimension)
{
    ORVEX_FORWARD_OR_WRITE(RegisterNativeTexture(texture, nativeTexture, dimension),
                           kGfxCmdRegisterNativeTexture, {
                               w.BeginRecord();
                               w.U32(static_cast<uint32_t>(texture));
                               w.U64(reinterpret_cast<uintptr_t>(nativeTexture));
                               w.I32(dimension);
                               w.Byte(0);
                           });
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    ORVEX_FORWARD_OR_WRITE(UnregisterNativeTexture(texture), kGfxCmdUnregisterNativeTexture,
                           w.U32(static_cast<uint32_t>(texture)));
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize,
                                      int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                      int usageMode, int colorSpace)
{
    // Noted before the path is chosen, so the client's record of uploads is the same in both
    // modes.
    NoteTextureUpload(texture, dataSize);
    // Direct only when there is no render thread and no recording. A threaded client that holds
    // ownership has m_Serializing off and still takes the ring path here, unlike in
    // UploadTexture2DRegion, which tests m_Serializing alone.
    if (!m_Threaded && !m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                          uploadFlags, usageMode, colorSpace);
        return;
    }
    // An upload in a recording is played once by EndRecording, but the list is then not kept.
    m_CurrentQueue->cannotRecord = true;
    GfxCommandWriter w(CommandRing(), kGfxCmdUploadTexture2D);
    w.BeginRecord();
    // Ten words in a fixed order. The byte count is the third, so the reader has it before the
    // data begins.
    const uint32_t words[10] = {static_cast<uint32_t>(texture),   static_cast<uint32_t>(dimension),
                                static_cast<uint32_t>(dataSize),  static_cast<uint32_t>(width),
                                static_cast<uint32_t>(height),    static_cast<uint32_t>(format),
                                static_cast<uint32_t>(mipCount),  uploadFlags,
                                static_cast<uint32_t>(usageMode), static_cast<uint32_t>(colorSpace)};
    for (uint32_t word : words)
        w.U32(word);
    w.Variable('D');
    // Bit 0 of uploadFlags is passed on as a bool of its own: flags of 5 give true and flags of 4
    // give false. The cube and 3D uploads do the same.
    WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize,
                                             int mipLevel, int x, int y, int width, int height, int format,
                                             int colorSpace)
{
    // A partial upload does not call NoteTextureUpload, so what was noted for the full upload
    // stands.
    if (!m_Threaded && !m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height,
                                                 format, colorSpace);
        return;
    }
    m_CurrentQueue->cannotRecord = true;
    GfxCommandWriter w(CommandRing(), kGfxCmdUploadTextureSubData2D);
    w.BeginRecord();
    // Signed here because most of the values are plain ints. The cast to unsigned below keeps the
    // bits, so a negative value converts back unchanged.
    const int32_t words[9] = {
        texture, static_cast<int32_t>(dataSize), mipLevel, x, y, width, height, format, colorSpace};
    for (int32_t word : words)
        w.U32(static_cast<uint32_t>(word));
    w.Variable('D');
    // There are no upload flags to take a bit from, so the last argument is fixed to false.
    WriteBufferData(data, dataSize, false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize,
                                        int faceDataSize, int size, int format, int mipCount,
                                        uint32_t uploadFlags, int colorSpace)
{
    NoteTextureUpload(texture, dataSize);
    if (!m_Threaded && !m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                            uploadFlags, colorSpace);
        return;
    }
    m_CurrentQueue->cannotRecord = true;
    GfxCommandWriter w(CommandRing(), kGfxCmdUploadTextureCube);
    w.BeginRecord();
    // The byte count is the second word here and not the third as in UploadTexture2D, because no
    // dimension is sent. The size of one face travels next to the size of the whole.
    const uint32_t words[8] = {static_cast<uint32_t>(texture),
                               static_cast<uint32_t>(dataSize),
                               static_cast<uint32_t>(faceDataSize),
                               static_cast<uint32_t>(size),
                               static_cast<uint32_t>(format),
                               static_cast<uint32_t>(mipCount),
                               uploadFlags,
                               static_cast<uint32_t>(colorSpace)};
    for (uint32_t word : words)
        w.U32(word);
    w.Variable('D');
    WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width,
                                      int height, int depth, int format, int mipCount, uint32_t uploadFlags)
{
    NoteTextureUpload(texture, dataSize);
    if (!m_Threaded && !m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount,
                                          uploadFlags);
        return;
    }
    m_CurrentQueue->cannotRecord = true;
    GfxCommandWriter w(CommandRing(), kGfxCmdUploadTexture3D);
    w.BeginRecord();
    // Eight words like the cube's, but with other meanings from the third on, so the reader must
    // go by the command id and not by the length.
    const uint32_t words[8] = {static_cast<uint32_t>(texture),  static_cast<uint32_t>(dataSize),
                               static_cast<uint32_t>(width),    static_cast<uint32_t>(height),
                               static_cast<uint32_t>(depth),    static_cast<uint32_t>(format),
                               static_cast<uint32_t>(mipCount), uploadFlags};
    for (uint32_t word : words)
        w.U32(word);
    w.Variable('D');
    WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // Undoes the client's note of the upload on this side, before the command reaches the real
    // device.
    NoteTextureDelete(texture);
    ORVEX_FORWARD_OR_WRITE(DeleteTexture(texture), kGfxCmdDeleteTexture,
                           w.U32(static_cast<uint32_t>(texture)));
}

std::pair<int, int> GfxDeviceClient::AllocateTexture2DStorage(TextureID texture, int width, int height,
                                                              int format, int mipCount, int colorSpace)
{
    // Without a real device the answer is the pair (1, 1), the same values that the ring path
    // starts from.
    if (!m_Serializing)
        return m_RealDevice != nullptr ? m_RealDevice->AllocateTexture2DStorage(texture, width, height,
                                                                                format, mipCount, colorSpace)
                                       : std::pair<int, int>(1, 1);
    // The caller needs a result from the real device, which a stored list could not give again on
    // a later playback.
    m_CurrentQueue->cannotRecord = true;
    int32_t result[2] = {1, 1};
    GfxCommandWriter w(CommandRing(), kGfxCmdAllocateTexture2DStorage);
    w.BeginRecord();
    w.I32(texture);
    w.I32(width);
    w.I32(height);
    w.I32(format);
    w.I32(mipCount);
    w.I32(colorSpace);
    w.Ptr(result);
    Submit(kGfxCmdAllocateTexture2DStorage);
    // Outside a recording the wait holds this call until the reply, so the result is read only
    // after the command has been handled.
    if (m_RecordingDepth == 0)
        WaitForReply();
    return {result[0], result[1]};
}

void GfxDeviceClient::UploadTexture2DRegion(TextureID texture, int mipLevel, int x, int y, int width,
                                            int height, int format, const uint8_t* data, size_t dataSize)
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture2DRegion(texture, mipLevel, x, y, width, height, format, data,
                                                dataSize);
        return;
    }
    m_CurrentQueue->cannotRecord = true;
    GfxCommandWriter w(CommandRing(), kGfxCmdUploadTexture2DRegion);
    w.BeginRecord();
    // The seven integer arguments before the data, then the byte count.
    const int32_t words[7] = {texture, mipLevel, x, y, width, height, format};
    for (int32_t word : words)
        w.U32(static_cast<uint32_t>(word));
    w.U32(static_cast<uint32_t>(dataSize));
    w.Variable('D');
    // An empty upload still sends its command with a byte count of 0. There are no bytes for
    // WriteBufferData then, so a bare WriteSubmitData takes its place.
    if (dataSize != 0)
        WriteBufferData(data, dataSize, false);
    else
        CommandRing().WriteSubmitData();
}

// ---------------------------------------------------------------------------
// Frames, presentation, fences and thread ownership

bool GfxDeviceClient::IsDeviceUsable()
{
    // A threaded client answers true without touching the real device.
    if (m_Threaded)
        return true;
    return m_RealDevice != nullptr ? m_RealDevice->IsDeviceUsable() : true;
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serializing)
    {
        // A stereo device that paces the frames itself needs no wait here.
        IVRDevice* vrDevice = GetVRDeviceInterface();
        const bool devicePaces = vrDevice != nullptr && vrDevice->SkipsPresentWait();
        // PresentFrame leaves m_PresentPending set. Waiting here, ahead of the new frame's first
        // command, keeps this thread from queueing frame after frame in front of the renderer. The
        // flag is cleared only after a wait, so with a device that paces the frames it stays set
        // and PresentFrame sees it.
        if (!devicePaces && m_PresentPending && m_Worker != nullptr)
        {
            m_Worker->WaitForPresent();
            m_PresentPending = false;
        }
        GfxCommandWriter(CommandRing(), kGfxCmdBeginFrame);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->BeginFrame();
    // Asked straight from this thread on both paths and kept in m_StereoQuery until the next frame
    // begins.
    if (m_RealDevice != nullptr)
        m_StereoQuery = m_RealDevice->StereoQuery2();
}

void GfxDeviceClient::EndFrame()
{
    // Makes an end without a begin, or a second end, do nothing.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    ORVEX_FORWARD_OR_WRITE(EndFrame(), kGfxCmdEndFrame, (void)w);
}

void GfxDeviceClient::PresentFrame(int presentArg)
{
    // The back buffer starts afresh after a present, so marks from the finished frame must not
    // carry over.
    SetLoadState(m_BackBufferColor, 0);
    SetLoadState(m_BackBufferDepth, 0);
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
        {
            // An argument of 0 means a plain present, which has a method of its own on the real
            // device.
            if (presentArg != 0)
                m_RealDevice->PresentFrame(presentArg);
            else
                m_RealDevice->PresentBackBuffer();
        }
        return;
    }
    // The old value must be read before the flag is set. The first byte below is its inverse: 1
    // when no earlier present is outstanding, and 0 when one was sent and BeginFrame has not
    // waited for it.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    GfxCommandWriter w(CommandRing(), kGfxCmdPresentFrame);
    w.BeginRecord();
    w.Byte(wasPending ? 0 : 1);
    w.Byte(presentArg != 0 ? 1 : 0);
    // Two zero bytes bring the flags to four bytes ahead of the 32-bit count.
    w.Byte(0);
    w.Byte(0);
    w.U32(m_PresentCount);
    // A nonzero argument fills the first four bytes of a zeroed block of 36. For 0 the item is
    // skipped, and the second flag byte tells the reader which of the two follows.
    if (presentArg != 0)
    {
        uint8_t argument[36] = {};
        std::memcpy(argument, &presentArg, sizeof(presentArg));
        w.Opaque(argument, sizeof(argument));
    }
    else
        w.SkipItem();
    Submit(kGfxCmdPresentFrame);
}

void GfxDeviceClient::DynamicVBOEndFrame(uint16_t frame)
{
    ORVEX_THREADED_OR_FORWARD(DynamicVBOEndFrame(frame), kGfxCmdDynamicVBOEndFrame, w.U32(frame));
}

bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice != nullptr ? m_RealDevice->IsValidState() : true;
}

bool GfxDeviceClient::HandleInvalidState()
{
    // A valid device ends the call here, so the reload and the handover below are paid for only
    // after a loss.
    if (IsValidState())
        return true;
    ReloadDeviceResources(1);
    // Remembered because EndFrame clears m_InsideFrame.
    const bool frameWasOpen = m_InsideFrame;
    if (frameWasOpen)
        EndFrame();
    // The recovery calls the real device from this thread, so the render thread has to hand it
    // over first. Closing the frame before that places the recovery between frames.
    AcquireThreadOwnership();
    const bool answer = m_RealDevice != nullptr ? m_RealDevice->HandleInvalidState() : true;
    ReleaseThreadOwnership();
    // The frame is opened again only if the recovery worked. Otherwise m_InsideFrame stays false
    // and the caller's later EndFrame does nothing.
    if (frameWasOpen && answer)
        BeginFrame();
    return answer;
}

void GfxDeviceClient::NotifyRealDevice()
{
    GetRealGfxDevice().NotifyRealDevice();
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->FinishRendering();
        return;
    }
    GfxCommandWriter(CommandRing(), kGfxCmdFinishRendering);
    Submit(kGfxCmdFinishRendering);
    // Without this wait the call would return while the commands ahead of it were still being
    // worked through.
    if (m_RecordingDepth == 0)
        WaitForReply();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    // Without a render thread no fence is needed. The caller gets 0, and WaitOnCPUFence returns at
    // once in that mode.
    if (!m_Threaded)
        return 0;
    GfxCommandWriter(CommandRing(), kGfxCmdInsertCPUFence);
    Submit(kGfxCmdInsertCPUFence);
    // The counter moves once for each fence command, and the new value names the fence just sent.
    // With a count of 4 this returns 5, the number GetNextCPUFence gave beforehand.
    return ++m_FenceCount;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    // Names a fence that has not been inserted yet, so it can be waited on only after the next
    // InsertCPUFence.
    return m_Threaded ? m_FenceCount + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // Refuses a fence that was never inserted, since nothing would ever complete it. The signed
    // difference survives the counter's wrap: with a count of 5, fence 6 gives 1 and is refused,
    // while fence 5 gives 0 and passes. With a count of 2 after the wrap, fence 0xFFFFFFFF gives
    // -3 and passes as an older one.
    if (static_cast<int32_t>(fence - m_FenceCount) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    if (m_Worker != nullptr)
    {
        // Draws since the last publish may hold the fence: the render thread
        // must see them before this thread sleeps on it.
        m_Worker->PublishBeforeWait();
        m_Worker->WaitForFence(fence);
    }
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Nested calls only raise the depth, and the outermost one does the handover.
    if (m_OwnershipDepth++ > 0)
        return;
    // The order matters: the render thread is told to let go, this thread waits for the answer,
    // and only then does it take the device. With kGfxCreateNoWorkerWaits set, the wait is left
    // out.
    GfxCommandWriter(CommandRing(), kGfxCmdAcquireThreadOwnership);
    Submit(kGfxCmdAcquireThreadOwnership);
    if ((m_Flags & kGfxCreateNoWorkerWaits) == 0)
        WaitForReply();
    if (m_RealDevice != nullptr)
        m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner();
    // From here calls go straight to the real device, unless a recording is open and still has to
    // collect them.
    m_Serializing = m_RecordingDepth > 0;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_OwnershipDepth == 0)
        return;
    // The test uses the depth before the decrement: going from 2 to 1 returns because an outer
    // holder remains, and going from 1 to 0 carries on.
    if (m_OwnershipDepth-- > 1)
        return;
    // Mirrors the acquire: this thread gives the device up before the command tells the render
    // thread to take it back.
    if (m_RealDevice != nullptr)
        m_RealDevice->ReleaseThreadOwnership();
    // Turned on again so that calls made after the release go through the ring.
    m_Serializing = true;
    GfxCommandWriter(CommandRing(), kGfxCmdReleaseThreadOwnership);
    Submit(kGfxCmdReleaseThreadOwnership);
    if ((m_Flags & kGfxCreateNoWorkerWaits) == 0)
        WaitForReply();
}

void GfxDeviceClient::InitContextState(int reason)
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->InitContextState(reason);
        return;
    }
    GfxCommandWriter w(CommandRing(), kGfxCmdInitContextState);
    // Going through int64_t keeps the sign: a reason of -1 is sent as 64 one bits and reads back
    // as -1.
    w.U64(static_cast<uint64_t>(static_cast<int64_t>(reason)));
    Submit(kGfxCmdInitContextState);
    if (m_RecordingDepth == 0)
        WaitForReply();
}

// ---------------------------------------------------------------------------
// Immediate mode and readback

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    // A command is written for each call. The ring keeps their order, so normals, colors, texture
    // coordinates and vertices arrive in the sequence in which the caller gave them.
    ORVEX_FORWARD_OR_WRITE(ImmediateVertex(x, y, z), kGfxCmdImmediateVertex, {
        w.F32(x);
        w.F32(y);
        w.F32(z);
    });
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    ORVEX_FORWARD_OR_WRITE(ImmediateNormal(x, y, z), kGfxCmdImmediateNormal, {
        w.F32(x);
        w.F32(y);
        w.F32(z);
    });
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    ORVEX_FORWARD_OR_WRITE(ImmediateColor(r, g, b, a), kGfxCmdImmediateColor, {
        w.F32(r);
        w.F32(g);
        w.F32(b);
        w.F32(a);
    });
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    ORVEX_FORWARD_OR_WRITE(ImmediateTexCoordAll(x, y, z), kGfxCmdImmediateTexCoordAll, {
        w.F32(x);
        w.F32(y);
        w.F32(z);
    });
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    ORVEX_FORWARD_OR_WRITE(ImmediateTexCoord(unit, x, y, z), kGfxCmdImmediateTexCoord, {
        w.I32(unit);
        w.F32(x);
        w.F32(y);
        w.F32(z);
    });
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings)
{
    // One byte says whether bindings follow, and three zero bytes fill it up to four. The bindings
    // are sent by value, so the caller's object need not outlive the call, and null is sent as a
    // skipped item.
    ORVEX_FORWARD_OR_WRITE(ImmediateBegin(topology, bindings), kGfxCmdImmediateBegin, {
        w.BeginRecord();
        w.U32(static_cast<uint32_t>(topology));
        w.Byte(bindings != nullptr ? 1 : 0);
        w.Byte(0);
        w.Byte(0);
        w.Byte(0);
        if (bindings != nullptr)
            w.Opaque(bindings, sizeof(*bindings));
        else
            w.SkipItem();
    });
}

void GfxDeviceClient::ImmediateEnd()
{
    // The batch counts as a draw once it ends, so the active targets are marked here and not at
    // ImmediateBegin.
    BeforeDrawCall();
    ORVEX_FORWARD_OR_WRITE(ImmediateEnd(), kGfxCmdImmediateEnd, (void)w);
}

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (!m_Serializing)
        return m_RealDevice != nullptr && m_RealDevice->CaptureScreenshot(x, y, width, height, rgba32);
    // Starts at 0, so the call reports failure unless the command writes something else.
    uint8_t result = 0;
    GfxCommandWriter w(CommandRing(), kGfxCmdCaptureScreenshot);
    w.BeginRecord();
    w.I32(x);
    w.I32(y);
    w.I32(width);
    w.I32(height);
    // The pixels do not come back through the ring. The command carries the address of the
    // caller's buffer, and the call waits for the reply outside a recording.
    w.Ptr(rgba32);
    w.Ptr(&result);
    Submit(kGfxCmdCaptureScreenshot);
    if (m_RecordingDepth == 0)
        WaitForReply();
    return result != 0;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                                    int destY)
{
    if (!m_Serializing)
        return m_RealDevice != nullptr &&
               m_RealDevice->ReadbackImage(image, x, y, width, height, destX, destY);
    uint8_t result = 0;
    GfxCommandWriter w(CommandRing(), kGfxCmdReadbackImage);
    w.BeginRecord();
    // Sent by address like the result flag, so the readback works on the caller's own image and
    // not on a copy.
    w.Ptr(&image);
    w.I32(x);
    w.I32(y);
    w.I32(width);
    w.I32(height);
    w.I32(destX);
    w.I32(destY);
    w.Ptr(&result);
    Submit(kGfxCmdReadbackImage);
    if (m_RecordingDepth == 0)
        WaitForReply();
    return result != 0;
}

// ---------------------------------------------------------------------------
// Statistics

void GfxDeviceClient::ResetFrameStats()
{
    // The client and the real device keep separate statistics, so the base call handles this side
    // and the command the other. The begin, end, save and restore calls below are split the same
    // way.
    GfxDevice::ResetFrameStats();
    ORVEX_FORWARD_OR_WRITE(ResetFrameStats(), kGfxCmdResetFrameStats, (void)w);
}

void GfxDeviceClient::BeginFrameStats()
{
    SetLoadState(m_BackBufferColor, 0);
    SetLoadState(m_BackBufferDepth, 0);
    GfxDevice::BeginFrameStats();
    // Restarts the waiting time with the frame, so that EndFrameStats subtracts only the waits
    // since this point.
    if (m_Serializing)
        CommandRing().ResetWaitedSeconds();
    ORVEX_FORWARD_OR_WRITE(BeginFrameStats(), kGfxCmdBeginFrameStats, (void)w);
}

void GfxDeviceClient::EndFrameStats()
{
    GfxDevice::EndFrameStats();
    // Time spent waiting on the ring is not this thread's own work. A frame of 0.016 seconds with
    // 0.004 seconds of waiting is counted as 0.012.
    if (m_Serializing)
        m_Stats.m_MainThreadFrameTime -= static_cast<float>(CommandRing().GetWriterWaitedSeconds());
    ORVEX_FORWARD_OR_WRITE(EndFrameStats(), kGfxCmdEndFrameStats, (void)w);
}

void GfxDeviceClient::SaveStats()
{
    GfxDevice::SaveStats();
    ORVEX_FORWARD_OR_WRITE(SaveStats(), kGfxCmdSaveStats, (void)w);
}

void GfxDeviceClient::RestoreStats()
{
    GfxDevice::RestoreStats();
    ORVEX_FORWARD_OR_WRITE(RestoreStats(), kGfxCmdRestoreStats, (void)w);
}

void GfxDeviceClient::SynchronizeStats()
{
    if (m_Threaded)
    {
        // Takes the figures the worker already has and then sends the command, without waiting for
        // it. The statistics seen here therefore lag behind the commands being written.
        if (m_Worker != nullptr)
            m_Worker->GetLastFrameStats(m_Stats);
        GfxCommandWriter(CommandRing(), kGfxCmdSynchronizeStats);
        return;
    }
    if (m_RealDevice != nullptr)
    {
        // With no render thread the real device's figures can be read directly, so both counters
        // and totals are current.
        GfxDeviceStats::CopyCounters(m_Stats, m_RealDevice->GetFrameStats());
        GfxDeviceStats::CopyTotals(m_Stats, m_RealDevice->GetFrameStats());
    }
}

// ---------------------------------------------------------------------------
// Debug names, plug-in events and miscellaneous

void GfxDeviceClient::SetTextureDebugName(TextureID texture, const char* name)
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextureDebugName(texture, name);
        return;
    }
    // strlen must not be given null, so a missing name is replaced first. The direct path passes
    // the name on as it is.
    const char* text = name != nullptr ? name : "";
    GfxCommandWriter w(CommandRing(), kGfxCmdSetTextureDebugName);
    w.BeginRecord();
    w.U32(static_cast<uint32_t>(texture));
    // The length includes the terminating zero: a name of three letters is sent as 4.
    w.U32(static_cast<uint32_t>(std::strlen(text) + 1));
    WriteString(w, text);
}

void GfxDeviceClient::SetRenderSurfaceDebugName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Serializing)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetRenderSurfaceDebugName(Real(surface), name);
        return;
    }
    const char* text = name != nullptr ? name : "";
    GfxCommandWriter w(CommandRing(), kGfxCmdSetRenderSurfaceDebugName);
    w.BeginRecord();
    // The command names the client's record, whereas the direct path above unwraps it with Real().
    w.Ptr(surface);
    w.U32(static_cast<uint32_t>(std::strlen(text) + 1));
    WriteString(w, text);
}

void GfxDeviceClient::SetBufferDebugName(GfxBuffer* buffer, const char* name)
{
    if (!m_Serializing)
    {
        // Buffers are wrapped as well, and RealOf does for them what Real() does for surfaces.
        if (m_RealDevice != nullptr)
            m_RealDevice->SetBufferDebugName(RealOf(buffer), name);
        return;
    }
    const char* text = name != nullptr ? name : "";
    GfxCommandWriter w(CommandRing(), kGfxCmdSetBufferDebugName);
    w.BeginRecord();
    w.Ptr(buffer);
    w.U32(static_cast<uint32_t>(std::strlen(text) + 1));
    WriteString(w, text);
}

void GfxDeviceClient::SetGpuProgramDebugName(GpuProgram* program, const char* name)
{
    if (!m_Serializing)
    {
        // The program pointer is passed on unchanged on both paths, unlike surfaces and buffers,
        // which are unwrapped first.
        if (m_RealDevice != nullptr)
            m_RealDevice->SetGpuProgramDebugName(program, name);
        return;
    }
    const char* text = name != nullptr ? name : "";
    GfxCommandWriter w(CommandRing(), kGfxCmdSetGpuProgramDebugName);
    w.BeginRecord();
    w.Ptr(program);
    w.U32(static_cast<uint32_t>(std::strlen(text) + 1));
    WriteString(w, text);
}

void GfxDeviceClient::WakeRenderThread()
{
    // Names the main ring itself, because during a recording the current ring is the recording's,
    // which is not played until EndRecording.
    if (m_Threaded)
        m_MainRing.WakeReader();
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRTFormat()
                                   : GfxDevice::GetDefaultHDRRTFormat();
}

void* GfxDeviceClient::GetNativeDevice()
{
    // Tested first, so that without a real device there is no handover between the threads.
    if (m_RealDevice == nullptr)
        return nullptr;
    // The query runs on this thread, so the render thread must be off the device while it does.
    // Ownership covers only the query and is given back before the caller gets the pointer.
    AcquireThreadOwnership();
    void* device = m_RealDevice->GetNativeDevice();
    ReleaseThreadOwnership();
    return device;
}

void* GfxDeviceClient::GetNativeTexture(TextureID texture) const
{
    if (m_RealDevice == nullptr)
        return nullptr;
    // Taking ownership changes the depth and m_Serializing, which a const method may not do, hence
    // the cast.
    GfxDeviceClient* self = const_cast<GfxDeviceClient*>(this);
    self->AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeTexture(texture);
    self->ReleaseThreadOwnership();
    return native;
}

void GfxDeviceClient::IssuePluginEvent(int eventID)
{
    ORVEX_FORWARD_OR_WRITE(IssuePluginEvent(eventID), kGfxCmdIssuePluginEvent, w.I32(eventID));
}

void GfxDeviceClient::IssuePluginEventAndData(PluginEventCallback callback, int eventID)
{
    ORVEX_FORWARD_OR_WRITE(IssuePluginEventAndData(callback, eventID), kGfxCmdIssuePluginEventAndData, {
        w.Ptr(reinterpret_cast<const void*>(callback));
        w.I32(eventID);
    });
}

void GfxDeviceClient::CopyBuiltinParamValues(const GfxDevice& source)
{
    // Copying from itself would otherwise clear the client's own active targets below.
    if (&source == this)
        return;
    GfxDevice::CopyBuiltinParamValues(source);
    // The active targets are dropped and not copied from the source. Until the next
    // SetRenderTargets the client reports no color surface and a size of 0.
    for (RenderSurfaceBase*& color : m_ActiveColor)
        color = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 0;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return new ThreadedDynamicVBO(this);
}

const char* GfxDeviceClient::GetUnsupportedGPUText()
{
    return m_RealDevice != nullptr ? m_RealDevice->GetUnsupportedGPUText() : "";
}
