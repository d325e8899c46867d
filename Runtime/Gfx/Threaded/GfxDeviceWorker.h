#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceStats.h"

class BlockingRingBuffer;
class GfxDevice;
class Thread;
class ThreadedDisplayList;

// The reading end of the render command stream: executes every command on the
// real device, on the render thread "OrvexGfxDeviceWorker" when threaded and
// on the calling thread otherwise. It answers through result slots named in
// the payloads, its three semaphores, the passed-fence counter and the
// statistics it copies under its lock; it never writes into the stream.
//
// Threading: the loop runs on one thread; WaitForReply, WaitForPresent,
// PublishBeforeWait and GetLastFrameStats are the writer thread's;
// WaitForFence may be called from any thread.
class GfxDeviceWorker
{
public:
    // The fixed arrays commands are turned into. Counts beyond them are
    // refused by the client and by the worker.
    enum
    {
        kMaxDrawStreams = 8,
        kMaxComputeEntries = 16,
    };

    GfxDeviceWorker(int count, BlockingRingBuffer* mainReader);
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;
    virtual ~GfxDeviceWorker();

    virtual void OnCommandNotHandled(int lastCommand, int command, BlockingRingBuffer* reader);
    virtual int GetThreadProcessor() { return -1; }
    virtual int GetThreadPriority() { return 2; }
    virtual void GfxWorkerRunLoop();

    // Creates the real device and, when asked, the render thread. Null when
    // the device cannot be created.
    GfxDevice* StartGfxWorkerThread(int renderer, bool startThread, bool option);
    void GfxWorkerExecuteCommand(BlockingRingBuffer* reader);

    // The writer's waits. Each first publishes the main stream with the full
    // hand-shake, so that a reader asleep behind a lighter publish wakes.
    void WaitForReply()
    {
        PublishBeforeWait();
        m_Reply.WaitForSignal();
    }
    void WaitForPresent()
    {
        PublishBeforeWait();
        m_PresentDone.WaitForSignal();
    }
    // Waits until the fence has passed. It reads only the passed-fence
    // counter, so a thread other than the writer may wait too; the writer
    // publishes its stream first (PublishBeforeWait), as the client does.
    void WaitForFence(uint32_t fence);
    // The full hand-shake publish of the main stream: the writer's alone.
    void PublishBeforeWait();
    void GetLastFrameStats(GfxDeviceStats& out);
    void CallDisplayList(ThreadedDisplayList* list);
    const void* ReadDataBlock(BlockingRingBuffer* reader, size_t size, bool byAddress);

    GfxDevice* GetRealDevice() const { return m_Device; }
    // For tests: a device of their own instead of CreateRealGfxDevice.
    void SetRealDeviceForTesting(GfxDevice* device) { m_Device = device; }
    int GetFencesPassed() const { return m_FencesPassed.load(std::memory_order_acquire); }
    bool IsQuitting() const { return m_Quit; }
    static int GetLastCommand();
    static void ResetLastCommand();

private:
    static void* GfxWorkerThreadEntry(void* worker);
    // Every command but the two of each object: through the function of the
    // command's family, the last column of its row in GfxCommandRows.inc.
    void ExecuteSpecial(uint32_t id, BlockingRingBuffer* reader);
    // The families. Each reads and executes the commands of its rows.
    using ExecuteFamily = void (GfxDeviceWorker::*)(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteState(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteShaders(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteGeometry(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteSkinning(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteDraws(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteBuffers(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteRenderTargets(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteDisplay(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteTextures(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteFrames(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteQueries(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteImmediate(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteDisplayLists(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteComputeData(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteCompute(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteUnused(uint32_t id, BlockingRingBuffer* reader);
    void ExecuteDraw(BlockingRingBuffer* reader);
    void ReleaseScratch();
    // Makes the list's bytes the current reader, one level deeper.
    void PushDisplayList(ThreadedDisplayList* list);
    // Reads a streamed block into destination, or drops it when that is null.
    void ReadStreamed(BlockingRingBuffer* reader, void* destination, uint32_t size, uint32_t chunkSize);

    std::vector<uint8_t> m_Scratch;
    Semaphore m_PresentDone;
    Semaphore m_FencePassed;
    Semaphore m_Reply;
    Mutex m_StatsLock;
    GfxDeviceStats m_LastStats;
    GfxDevice* m_Device = nullptr;
    Thread* m_Thread = nullptr;
    BlockingRingBuffer* m_CurrentReader;
    BlockingRingBuffer* m_MainReader;
    BlockingRingBuffer** m_ListReaders;
    ThreadedDisplayList** m_ListStack;
    int m_Depth = 0;
    int m_Count;
    std::atomic<int> m_FencesPassed{0};
    bool m_Quit = false;
    // The device was made the process's real device (and is destroyed as one).
    bool m_RegisteredAsReal = false;
};
