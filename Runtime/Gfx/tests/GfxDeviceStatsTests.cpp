/*
 * Checks the arithmetic of the statistics record and which fields its reset, copy and timing
 * operations touch. A test fills a record through its methods or by writing fields, applies an
 * operation, and then compares the changed fields as well as those that must stay as they were.
 * The screen estimate is computed from the stored screen parameters, while frame times build up
 * between a begin call and one of two end calls.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceStats.h"

namespace
{
TEST(GfxDeviceStatsTests, FreshRecordEstimatesA64By64Screen)
{
    GfxDeviceStats stats;
    EXPECT_EQ(64, stats.m_ScreenWidth);
    EXPECT_EQ(64, stats.m_ScreenHeight);
    // 64 * 64 pixels at 12 bytes each.
    EXPECT_EQ(49152, stats.m_ScreenBytes);
    EXPECT_EQ(0, stats.m_RenderTextureBytes);
}

TEST(GfxDeviceStatsTests, ScreenParamsEstimateTheScreenMemory)
{
    GfxDeviceStats stats;
    // One of the byte sizes counts once and two count per sample: 4 + 4 * (4 + 4) = 36 bytes per
    // pixel, and 1024 * 768 * 36 = 28311552.
    stats.SetScreenParams(1024, 768, 4, 4, 4, 4);
    EXPECT_EQ(28311552, stats.m_ScreenBytes);
    // Negative values keep the previous ones.
    stats.SetScreenParams(1024, 768, -1, -1, -1, -1);
    EXPECT_EQ(4, stats.m_AntiAliasingSamples);
    EXPECT_EQ(28311552, stats.m_ScreenBytes);
    // No anti-aliasing counts as one sample.
    stats.SetScreenParams(100, 10, 4, 2, 3, 0);
    // The sizes 4, 2 and 3 differ so that a mix-up shows. Only the 2 is counted once, giving 1000
    // * 9 = 9000; with zero samples taken literally it would be 2000.
    EXPECT_EQ(100 * 10 * (2 + 1 * (4 + 3)), stats.m_ScreenBytes);
}

// 8192 x 8192 x 36 bytes does not fit in 32 bits: the estimate wraps
// (as unsigned arithmetic does) instead of overflowing a signed product.
TEST(GfxDeviceStatsTests, HugeScreenEstimateWrapsWithoutOverflow)
{
    GfxDeviceStats stats;
    stats.SetScreenParams(8192, 8192, 4, 4, 4, 4);
    // The product is 2^26 * 36 = 2415919104, above the int32_t maximum of 2147483647, so the same
    // bits read as a signed number give -1879048192.
    const uint32_t expected = static_cast<uint32_t>(8192ull * 8192ull * (4 + 4 * 8));
    EXPECT_EQ(static_cast<int32_t>(expected), stats.m_ScreenBytes);
}

TEST(GfxDeviceStatsTests, ResetKeepsFrameTimesAndRenderTextureMemory)
{
    GfxDeviceStats stats;
    stats.m_MainThreadFrameTime = 0.5f;
    stats.m_RenderThreadFrameTime = 0.25f;
    stats.AddRenderTextureMemory(4096);
    stats.AddDrawCall(1, 3, 1);
    stats.m_ShadowCasters = 5;
    stats.m_MainThreadTicks[1] = 77;
    stats.m_RenderTargetChanges = 2;
    stats.Reset();
    EXPECT_EQ(0, stats.m_DrawCounters[GfxDeviceStats::kDrawCalls]);
    EXPECT_EQ(0, stats.m_ShadowCasters);
    EXPECT_EQ(0, stats.m_MainThreadTicks[1]);
    EXPECT_EQ(0, stats.m_RenderTargetChanges);
    EXPECT_EQ(0.5f, stats.m_MainThreadFrameTime);
    EXPECT_EQ(0.25f, stats.m_RenderThreadFrameTime);
    EXPECT_EQ(4096, stats.m_RenderTextureBytes);

    // The partial reset clears the main thread's frame time, which Reset kept, and still leaves
    // the render thread's.
    stats.ResetPartial();
    EXPECT_EQ(0.0f, stats.m_MainThreadFrameTime);
    EXPECT_EQ(0.25f, stats.m_RenderThreadFrameTime);
}

TEST(GfxDeviceStatsTests, CopiesFollowTheCounterAndTotalSplit)
{
    GfxDeviceStats source;
    source.AddSetPassCall();
    source.m_RenderThreadFrameTime = 1.0f;
    source.m_ShadowCasters = 9;
    source.m_MainThreadFrameTime = 2.0f;
    source.AddRenderTextureMemory(100);
    source.SetScreenParams(10, 10, 1, 1, 1, 1);

    GfxDeviceStats counters;
    // The two copies divide the record: this one takes the draw counters and the render thread's
    // time, CopyTotals takes the shadow casters and the main thread's time.
    GfxDeviceStats::CopyCounters(counters, source);
    EXPECT_EQ(1, counters.m_DrawCounters[GfxDeviceStats::kSetPassCalls]);
    EXPECT_EQ(1.0f, counters.m_RenderThreadFrameTime);
    EXPECT_EQ(0, counters.m_ShadowCasters);
    EXPECT_EQ(0.0f, counters.m_MainThreadFrameTime);

    GfxDeviceStats totals;
    GfxDeviceStats::CopyTotals(totals, source);
    EXPECT_EQ(0, totals.m_DrawCounters[GfxDeviceStats::kSetPassCalls]);
    EXPECT_EQ(9, totals.m_ShadowCasters);
    EXPECT_EQ(2.0f, totals.m_MainThreadFrameTime);
    // Neither copy touches the screen or the render-texture memory.
    EXPECT_EQ(0, totals.m_RenderTextureBytes);
    EXPECT_EQ(64, totals.m_ScreenWidth);
    EXPECT_EQ(0, counters.m_RenderTextureBytes);
}

TEST(GfxDeviceStatsTests, FramesAccumulateOnTheirThreadsTime)
{
    GfxDeviceStats stats;
    for (int i = 0; i < 2; ++i)
    {
        stats.BeginFrame();
        EXPECT_TRUE(stats.m_Timing);
        // Sleep takes seconds, so two passes add at least about 0.01. The lower bound of 0.0095
        // leaves room for timer rounding, and the upper one would catch a time kept in
        // milliseconds.
        Thread::Sleep(0.005);
        stats.EndFrame();
        EXPECT_FALSE(stats.m_Timing);
    }
    EXPECT_GE(stats.m_MainThreadFrameTime, 0.0095f);
    EXPECT_LT(stats.m_MainThreadFrameTime, 2.0f);
    const float mainTime = stats.m_MainThreadFrameTime;
    stats.BeginFrame();
    Thread::Sleep(0.002);
    // The end call decides which thread is charged: after the same BeginFrame, this one adds to
    // the render thread's time and leaves the main thread's alone.
    stats.EndRenderThreadFrame();
    EXPECT_GE(stats.m_RenderThreadFrameTime, 0.0019f);
    EXPECT_EQ(mainTime, stats.m_MainThreadFrameTime);
}
} // namespace
