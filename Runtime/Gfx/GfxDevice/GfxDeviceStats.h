#pragma once

#include <cstdint>

// What a frame costs on one device. The record has two halves: the counters,
// which the thread that really draws produces, and the totals, which the main
// thread produces; CopyCounters and CopyTotals follow that split. The
// render-texture memory and the texture memory are running totals that no
// reset or copy touches.
//
// A record belongs to one thread at a time and has no lock.
class GfxDeviceStats
{
public:
    // Positions in the draw counter block.
    enum
    {
        kDrawSubmissions = 0,
        kRangeDraws = 1,
        kRangePrimitives = 2,
        kRangePrimitivesAgain = 3,
        kRangeVertices = 4,
        kDrawCalls = 5,
        kDrawObjects = 6,
        kDrawPrimitives = 7,
        kDrawVertices = 8,
        kBatches = 9,
        kBatchedObjects = 10,
        kBatchedPrimitives = 11,
        kBatchedVertices = 12,
        kSetPassCalls = 13,
        kDrawCounterCount = 14,
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // Width and height are always stored; the other four only when not
    // negative. Then re-estimates the screen memory.
    virtual void SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel,
                                 int depthBytesPerPixel, int samples);
    // Called before the record is copied between threads; nothing to do here.
    virtual void Synchronize() {}

    // Zeroes the counters and the shadow-caster and main-thread time totals.
    void Reset();
    // Zeroes the totals only.
    void ResetPartial();
    void BeginFrame();
    void EndFrame();
    void EndRenderThreadFrame();
    static void CopyCounters(GfxDeviceStats& destination, const GfxDeviceStats& source);
    static void CopyTotals(GfxDeviceStats& destination, const GfxDeviceStats& source);

    void AddDrawCall(int primitives, int vertices, int objects);
    void AddBatch(int primitives, int vertices, int objects);
    void AddSetPassCall() { m_DrawCounters[kSetPassCalls]++; }
    void AddRenderTargetChange() { m_RenderTargetChanges++; }
    void AddRenderTextureMemory(int64_t bytes) { m_RenderTextureBytes += bytes; }
    void AddTextureMemory(int64_t bytes) { m_TextureBytes += bytes; }

    // Counters.
    int32_t m_RenderTargetChanges;
    int32_t m_VertexBufferUploads;
    int32_t m_VertexBufferUploadBytes;
    int32_t m_IndexBufferUploads;
    int32_t m_IndexBufferUploadBytes;
    int32_t m_DrawCounters[kDrawCounterCount];
    int64_t m_DrawTicks[2];
    uint8_t m_FurtherCounters[8];
    // Totals.
    int32_t m_ShadowCasters;
    int64_t m_MainThreadTicks[2];
    // Screen.
    int32_t m_ScreenWidth;
    int32_t m_ScreenHeight;
    int32_t m_FrontBytesPerPixel;
    int32_t m_BackBytesPerPixel;
    int32_t m_DepthBytesPerPixel;
    int32_t m_AntiAliasingSamples;
    // Bytes; an unsigned 32-bit product stored as is, so a screen of 4 GiB or
    // more wraps instead of overflowing.
    int32_t m_ScreenBytes;
    int64_t m_RenderTextureBytes;
    // Bytes of texture data uploaded to the device and not yet deleted.
    int64_t m_TextureBytes;
    uint8_t m_FurtherCounterBlock[64];
    double m_FrameStartTime;
    // Total.
    float m_MainThreadFrameTime;
    // Counter.
    float m_RenderThreadFrameTime;
    bool m_Timing;
};
