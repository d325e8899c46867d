/*
 * Counts draw calls, batches and buffer uploads, times frames and estimates the memory the screen
 * takes. AddDrawCall and AddBatch accumulate into one counter array until Reset clears it.
 * BeginFrame stores a start time that EndFrame or EndRenderThreadFrame later reads, so it has to
 * come first on the same object. The copy functions split the state in two: CopyTotals carries the
 * shadow casters and the main-thread timing, CopyCounters the other counters and the render-thread
 * time.
 */
#include "Runtime/Gfx/GfxDevice/GfxDeviceStats.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Platform/PlatformInfo.h"

GfxDeviceStats::GfxDeviceStats()
{
    std::memset(m_DrawCounters, 0, sizeof(m_DrawCounters));
    std::memset(m_FurtherCounters, 0, sizeof(m_FurtherCounters));
    std::memset(m_FurtherCounterBlock, 0, sizeof(m_FurtherCounterBlock));
    m_RenderTargetChanges = m_VertexBufferUploads = m_VertexBufferUploadBytes = 0;
    m_IndexBufferUploads = m_IndexBufferUploadBytes = 0;
    m_DrawTicks[0] = m_DrawTicks[1] = 0;
    m_ShadowCasters = 0;
    m_MainThreadTicks[0] = m_MainThreadTicks[1] = 0;
    m_ScreenWidth = 64;
    m_ScreenHeight = 64;
    m_FrontBytesPerPixel = m_BackBytesPerPixel = m_DepthBytesPerPixel = 4;
    m_AntiAliasingSamples = 0;
    // Matches the defaults above under the SetScreenParams formula: 64 * 64 pixels * (4 + 1 * (4 +
    // 4)) bytes = 49152.
    m_ScreenBytes = 49152;
    m_RenderTextureBytes = 0;
    m_TextureBytes = 0;
    m_FrameStartTime = 0.0;
    m_MainThreadFrameTime = 0.0f;
    m_RenderThreadFrameTime = 0.0f;
    m_Timing = false;
}

void GfxDeviceStats::SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel,
                                     int depthBytesPerPixel, int samples)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    // A negative argument keeps the stored value, here and in the three tests below; width and
    // height are replaced unconditionally.
    if (backBytesPerPixel >= 0)
        m_BackBytesPerPixel = backBytesPerPixel;
    if (frontBytesPerPixel >= 0)
        m_FrontBytesPerPixel = frontBytesPerPixel;
    if (depthBytesPerPixel >= 0)
        m_DepthBytesPerPixel = depthBytesPerPixel;
    if (samples >= 0)
        m_AntiAliasingSamples = samples;
    // Unsigned so that large screens wrap (defined) rather than overflow.
    const uint32_t sampleCount = static_cast<uint32_t>(std::max(m_AntiAliasingSamples, 1));
    // Only the back and depth buffers are multiplied by the sample count, and 0 samples count as
    // one. With 4 bytes each and 4 samples a pixel takes 4 + 4 * (4 + 4) = 36 bytes, so 1920 x
    // 1080 gives 74649600.
    const uint32_t perPixel = static_cast<uint32_t>(m_FrontBytesPerPixel) +
                              sampleCount * (static_cast<uint32_t>(m_BackBytesPerPixel) +
                                             static_cast<uint32_t>(m_DepthBytesPerPixel));
    const uint32_t bytes =
        static_cast<uint32_t>(m_ScreenWidth) * static_cast<uint32_t>(m_ScreenHeight) * perPixel;
    m_ScreenBytes = static_cast<int32_t>(bytes);
}

// Leaves the frame times, the screen parameters and the memory sizes alone; the main-thread frame
// time is cleared by ResetPartial instead.
void GfxDeviceStats::Reset()
{
    m_RenderTargetChanges = 0;
    m_VertexBufferUploads = m_VertexBufferUploadBytes = 0;
    m_IndexBufferUploads = m_IndexBufferUploadBytes = 0;
    std::memset(m_DrawCounters, 0, sizeof(m_DrawCounters));
    m_DrawTicks[0] = m_DrawTicks[1] = 0;
    std::memset(m_FurtherCounters, 0, sizeof(m_FurtherCounters));
    m_ShadowCasters = 0;
    m_MainThreadTicks[0] = m_MainThreadTicks[1] = 0;
    std::memset(m_FurtherCounterBlock, 0, sizeof(m_FurtherCounterBlock));
}

// Clears exactly the fields that CopyTotals carries, so the draw and upload counters go on
// accumulating.
void GfxDeviceStats::ResetPartial()
{
    m_ShadowCasters = 0;
    m_MainThreadTicks[0] = m_MainThreadTicks[1] = 0;
    m_MainThreadFrameTime = 0.0f;
}

void GfxDeviceStats::BeginFrame()
{
    m_Timing = true;
    m_FrameStartTime = GetTimeSinceStartup();
}

void GfxDeviceStats::EndFrame()
{
    m_Timing = false;
    // Adds to the stored time rather than replacing it: two timed spans of 0.004 and 0.006 leave
    // 0.010 until ResetPartial. The sum is made in double and narrowed only when stored.
    m_MainThreadFrameTime = static_cast<float>(static_cast<double>(m_MainThreadFrameTime) +
                                               (GetTimeSinceStartup() - m_FrameStartTime));
}

void GfxDeviceStats::EndRenderThreadFrame()
{
    m_Timing = false;
    m_RenderThreadFrameTime = static_cast<float>(static_cast<double>(m_RenderThreadFrameTime) +
                                                 (GetTimeSinceStartup() - m_FrameStartTime));
}

// Overwrites the destination instead of adding to it. The two must be different objects, since
// memcpy does not allow overlapping ranges. The shadow casters and main-thread ticks, which Reset
// also clears, are left to CopyTotals.
void GfxDeviceStats::CopyCounters(GfxDeviceStats& destination, const GfxDeviceStats& source)
{
    destination.m_RenderTargetChanges = source.m_RenderTargetChanges;
    destination.m_VertexBufferUploads = source.m_VertexBufferUploads;
    destination.m_VertexBufferUploadBytes = source.m_VertexBufferUploadBytes;
    destination.m_IndexBufferUploads = source.m_IndexBufferUploads;
    destination.m_IndexBufferUploadBytes = source.m_IndexBufferUploadBytes;
    std::memcpy(destination.m_DrawCounters, source.m_DrawCounters, sizeof(m_DrawCounters));
    destination.m_DrawTicks[0] = source.m_DrawTicks[0];
    destination.m_DrawTicks[1] = source.m_DrawTicks[1];
    std::memcpy(destination.m_FurtherCounters, source.m_FurtherCounters, sizeof(m_FurtherCounters));
    std::memcpy(destination.m_FurtherCounterBlock, source.m_FurtherCounterBlock,
                sizeof(m_FurtherCounterBlock));
    destination.m_RenderThreadFrameTime = source.m_RenderThreadFrameTime;
}

void GfxDeviceStats::CopyTotals(GfxDeviceStats& destination, const GfxDeviceStats& source)
{
    destination.m_ShadowCasters = source.m_ShadowCasters;
    destination.m_MainThreadTicks[0] = source.m_MainThreadTicks[0];
    destination.m_MainThreadTicks[1] = source.m_MainThreadTicks[1];
    destination.m_MainThreadFrameTime = source.m_MainThreadFrameTime;
}

// One call counts as one draw call however many objects it covers: primitives 100, vertices 300
// and objects 2 add 1, 2, 100 and 300 to the four counters in the order below.
void GfxDeviceStats::AddDrawCall(int primitives, int vertices, int objects)
{
    m_DrawCounters[kDrawCalls]++;
    m_DrawCounters[kDrawObjects] += objects;
    m_DrawCounters[kDrawPrimitives] += primitives;
    m_DrawCounters[kDrawVertices] += vertices;
}

// Does not go through AddDrawCall, so a batch that should also appear as a draw call needs both
// calls.
void GfxDeviceStats::AddBatch(int primitives, int vertices, int objects)
{
    m_DrawCounters[kBatches]++;
    m_DrawCounters[kBatchedObjects] += objects;
    m_DrawCounters[kBatchedPrimitives] += primitives;
    m_DrawCounters[kBatchedVertices] += vertices;
}
