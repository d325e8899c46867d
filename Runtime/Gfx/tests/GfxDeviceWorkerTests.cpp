/*
 * Tests how graphics commands travel through a ring buffer to a worker and what the worker then
 * does on the real device. Some tests write raw commands and let the worker execute them on the
 * test's own thread, which makes the order fixed. The others start a worker thread, mostly behind
 * a client, and must flush before they look at the recording device, because commands run later
 * than the call that issued them.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/tests/ThreadedDeviceTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// A worker without thread over a ring that the test writes itself.
struct DirectWorker
{
    DirectWorker() : ring(BlockingRingBuffer::Ring, 4096), worker(4, &ring)
    {
        device = ORVEX_NEW(RecordingGfxDevice, kMemGfxDevice)();
        worker.SetRealDeviceForTesting(device);
        // The last command is shared by all workers; without the reset, the first error message
        // below would not end in "Last command: 0".
        GfxDeviceWorker::ResetLastCommand();
    }
    void Write(uint32_t id)
    {
        ring.WriteValue<uint32_t>(id);
        ring.WriteSubmitData();
    }

    // Declared before the worker because members are built in this order and the worker receives
    // the ring's address.
    BlockingRingBuffer ring;
    GfxDeviceWorker worker;
    RecordingGfxDevice* device;
};

TEST(GfxDeviceWorker, UnhandledIdentifiersAreReportedWithThePreviousCommand)
{
    DirectWorker direct;
    std::vector<uint32_t> ids = {99999};
    ids.insert(ids.end(), std::begin(kGfxUnusedCommandIds), std::end(kGfxUnusedCommandIds));
    // These two lie directly outside the range of known commands and so test both of its edges.
    ids.push_back(kGfxCmdFirst - 1);
    ids.push_back(kGfxCmdLast + 1);
    LogCapture log;
    log.Expect("Gfx command not handled: 99999 (Last command: 0)");
    for (size_t i = 1; i < ids.size(); ++i)
    {
        // A refused command still counts as the last one, so every message names the identifier
        // before it; the second ends in 99999.
        const std::string text = "Gfx command not handled: " + std::to_string(ids[i]) +
                                 " (Last command: " + std::to_string(ids[i - 1]) + ")";
        log.Expect(text.c_str());
    }
    for (uint32_t id : ids)
    {
        direct.Write(id);
        direct.worker.GfxWorkerExecuteCommand(&direct.ring);
        // No loop is running, so the test plays its part: execute one command, then release the
        // data it has read.
        direct.ring.ReadReleaseData();
    }
    EXPECT_TRUE(direct.device->CallsSnapshot().empty());
}

// A stream count beyond the worker's fixed array is refused, not overrun.
TEST(GfxDeviceWorker, DrawsWithTooManyStreamsAreRefused)
{
    DirectWorker direct;
    {
        GfxCommandWriter w(direct.ring, kGfxCmdDrawBuffers);
        w.BeginRecord();
        w.Ptr(nullptr);
        // The count of 9 agrees with the nine entries written below, so the record is well formed
        // and is refused for its count alone.
        w.I32(9);
        w.I32(0);
        w.Ptr(nullptr);
        const uint8_t channels[36] = {};
        w.Opaque(channels, sizeof(channels));
        const uint8_t streams[9][16] = {};
        w.Array(streams, 9);
        w.Array(nullptr, 0);
    }
    direct.ring.WriteSubmitData();
    LogCapture log;
    log.Expect("DrawBuffers: too many vertex streams");
    direct.worker.GfxWorkerExecuteCommand(&direct.ring);
    EXPECT_EQ(0, direct.device->Count("DrawBuffers"));
}

TEST(GfxDeviceWorker, EndOfStreamFirstEndsTheLoop)
{
    DirectWorker direct;
    direct.Write(kGfxCmdEndOfStream);
    // Lies behind the end marker and must stay unexecuted.
    direct.Write(kGfxCmdInvalidateState);
    direct.worker.GfxWorkerRunLoop();
    EXPECT_TRUE(direct.worker.IsQuitting());
    // Everything happens on one thread here, so the loop must have given its reply before it
    // returned, or this wait would not end.
    direct.worker.WaitForReply();
    EXPECT_EQ(0, direct.device->Count("InvalidateState"));
}

TEST(GfxDeviceWorker, WaitForFenceReturnsAfterTheFencesPassed)
{
    Watchdog watchdog;
    BlockingRingBuffer ring(BlockingRingBuffer::Ring, 4096);
    GfxDeviceWorker worker(4, &ring);
    RecordingGfxDevice* device = ORVEX_NEW(RecordingGfxDevice, kMemGfxDevice)();
    worker.SetRealDeviceForTesting(device);
    ASSERT_EQ(device, worker.StartGfxWorkerThread(kGfxRendererUnsupported, true, false));
    worker.WaitForFence(0); // already passed: at once
    std::atomic<bool> returned{false};
    std::thread waiter(
        [&]
        {
            // Needs two fences, so the first one alone must not release the waiter.
            worker.WaitForFence(2);
            returned = true;
        });
    ring.WriteValue<uint32_t>(kGfxCmdInsertCPUFence);
    ring.WriteSubmitData();
    // Gives a wrong early return time to show. The second fence has not been written yet, so a
    // slow machine cannot make the check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    ring.WriteValue<uint32_t>(kGfxCmdInsertCPUFence);
    ring.WriteSubmitData();
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(2, worker.GetFencesPassed());
    // Ends the worker's loop, and the wait below holds the test until the worker has replied,
    // since ring and worker are locals.
    ring.WriteValue<uint32_t>(kGfxCmdEndOfStream);
    ring.WriteSubmitData();
    worker.WaitForReply();
}

TEST(GfxDeviceWorker, HalfARingTravelsInlineAndMoreIsStreamed)
{
    Watchdog watchdog;
    RecordingClient recording(kGfxCreateThreaded, 1024);
    GfxDeviceClient& client = *recording.client;
    VertexBuffer* vertices = client.CreateVertexBuffer();
    // Half of the 1024-byte ring is 512: the first size just fits inline, 513 is the smallest that
    // is streamed, and 3000 exceeds the whole ring and must go through in pieces.
    for (size_t size : {size_t(512), size_t(513), size_t(3000)})
    {
        std::vector<uint8_t> bytes(size);
        // The pattern depends on position and size, so swapped pieces or data left over from the
        // previous upload would be noticed.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + size);
        client.UpdateBuffer(vertices, 0, 0, size, bytes.data(), 0);
        recording.Flush();
        EXPECT_EQ(bytes, recording.device->LastUpload()) << size;
    }
    client.DeleteBuffer(vertices);
}

TEST(GfxDeviceWorker, OutOfRangeBufferWritesAreRefused)
{
    Watchdog watchdog;
    RecordingClient recording(kGfxCreateThreaded);
    GfxDeviceClient& client = *recording.client;
    VertexBuffer* vertices = client.CreateVertexBuffer();
    // Sets the buffer's size to 16 bytes, without any data.
    client.UpdateBuffer(vertices, 0, 0, 16, nullptr, 0);
    recording.Flush();
    LogCapture log;
    log.Expect("Illegal offset/size in BeginBufferWrite()");
    // Offset 8 plus 16 bytes ends at 24, past the 16 available. The refused call still returns
    // memory that can take the 16 bytes, so a caller may write without checking, and the device
    // hears nothing of it.
    std::memset(client.BeginBufferWrite(vertices, 8, 16), 1, 16);
    client.EndBufferWrite(vertices, 16);
    EXPECT_EQ(0, recording.Count("BeginBufferWrite"));
    client.DeleteBuffer(vertices);
    recording.Flush();
}

TEST(GfxDeviceWorker, NullTargetsBecomeTheBackBuffer)
{
    Watchdog watchdog;
    RecordingClient recording(kGfxCreateThreaded);
    RecordingGfxDevice& device = *recording.device;
    GfxDeviceClient& client = *recording.client;
    // The back-buffer records are the device's; set them while the worker
    // is between commands (ownership taken).
    client.AcquireThreadOwnership();
    RenderSurfaceBase color{};
    color.width = 8;
    RenderSurfaceBase depth{};
    device.SetBackBufferColorDepthSurface(&color, &depth);
    client.ReleaseThreadOwnership();
    // One colour target is announced but its pointer, like the depth pointer, is left null by the
    // zero initialisation.
    RenderSurfaceSetup setup{};
    setup.colorCount = 1;
    client.SetRenderTargets(setup);
    recording.Flush();
    EXPECT_EQ(device.GetBackBufferColorSurface(), device.GetActiveRenderColorSurface(0));
    EXPECT_EQ(device.GetBackBufferDepthSurface(), device.GetActiveRenderDepthSurface());
    EXPECT_NE(nullptr, device.GetActiveRenderColorSurface(0));
    // Back-buffer records are never destroyed through the device.
    MemoryManagerFree(device.GetBackBufferColorSurface(), kMemGfxDevice);
    MemoryManagerFree(device.GetBackBufferDepthSurface(), kMemGfxDevice);
}

TEST(GfxDeviceWorker, StatisticsAreSynchronizedUnderTheLock)
{
    Watchdog watchdog;
    RecordingClient recording(kGfxCreateThreaded);
    GfxDeviceClient& client = *recording.client;
    client.AddDrawCallStats(3, 9, 1);
    client.SynchronizeStats();
    recording.Flush();
    // Repeated after the flush, once the worker has run the commands. The count must be exactly 1,
    // so synchronizing twice does not add the draw call twice.
    client.SynchronizeStats();
    EXPECT_EQ(1, client.GetFrameStats().m_DrawCounters[GfxDeviceStats::kDrawCalls]);
}
} // namespace
