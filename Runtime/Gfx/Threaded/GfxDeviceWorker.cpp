/*
 * Runs the reading end of the render command stream: it takes an identifier off the current
 * reader, executes the command and remembers the identifier for error messages. Draws and world
 * matrices are decoded straight away, while other handled commands go through a table of member
 * functions indexed by identifier. The current reader is the state that steers everything:
 * commands themselves push a display list's reader, pop it again or switch to another stream.
 * Results travel back through semaphores, the fence counter and a locked copy of the statistics,
 * and a waiting thread is signalled only after the work is done.
 */
#include "Runtime/Gfx/Threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Threaded/GfxCommandRecords.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/GfxDeviceWorkerInternal.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Runtime/Gfx/Threaded/ThreadedResources.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

namespace
{
// One value for the whole process, not one per worker. Relaxed order is enough because it is only
// a number for messages and orders no other memory.
std::atomic<int> s_LastCommand{0};
} // namespace

using namespace GfxDeviceWorkerInternal;

int GfxDeviceWorker::GetLastCommand()
{
    return s_LastCommand.load(std::memory_order_relaxed);
}
void GfxDeviceWorker::ResetLastCommand()
{
    s_LastCommand.store(0, std::memory_order_relaxed);
}

// count is the deepest nesting of display lists: each level has one reader and one slot for the
// list being played.
GfxDeviceWorker::GfxDeviceWorker(int count, BlockingRingBuffer* mainReader)
    : m_CurrentReader(mainReader), m_MainReader(mainReader), m_Count(count)
{
    m_ListReaders = new BlockingRingBuffer*[static_cast<size_t>(count)];
    m_ListStack = new ThreadedDisplayList*[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i)
    {
        void* memory = MemoryManagerAllocate(sizeof(BlockingRingBuffer), 64, kMemGfxThread,
                                             kAllocateOptionNone, __FILE__, __LINE__);
        // Built at once, because PushDisplayList destroys a level's reader before it constructs a
        // new one there; each slot must hold a live object from the start.
        m_ListReaders[i] = new (memory) BlockingRingBuffer();
        m_ListStack[i] = nullptr;
    }
}

// The thread is joined first, since it uses the device and the readers that are torn down below.
// Nothing here sets m_Quit: the loop ends when kGfxCmdEndOfStream has been executed, so that
// command has to be in the stream before a threaded worker is destroyed.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(true);
        delete m_Thread;
        m_Thread = nullptr;
    }
    if (m_Device != nullptr)
    {
        // The render thread is gone by now, so the calling thread becomes the owner before it
        // destroys the device.
        SetRealGfxDeviceThreadOwner();
        // A device that went through StartGfxWorkerThread is the process's real device and is
        // destroyed as such; one that was only set for a test is deleted directly.
        if (m_RegisteredAsReal)
            DestroyRealGfxDevice();
        else
            OrvexDelete(m_Device, kMemGfxDevice);
        m_Device = nullptr;
    }
    for (int i = 0; i < m_Count; ++i)
    {
        // Placement new built these readers, so the destructor call and the free are separate
        // steps.
        m_ListReaders[i]->~BlockingRingBuffer();
        MemoryManagerFree(m_ListReaders[i], kMemGfxThread);
    }
    delete[] m_ListReaders;
    delete[] m_ListStack;
}

// A device that is already set is kept, and renderer and option then have no effect. Without a
// thread the device stays with the calling thread, which executes the commands itself.
GfxDevice* GfxDeviceWorker::StartGfxWorkerThread(int renderer, bool startThread, bool option)
{
    if (m_Device == nullptr)
        m_Device = CreateRealGfxDevice(renderer, option);
    if (m_Device == nullptr)
        return nullptr;
    SetRealGfxDevice(m_Device);
    m_RegisteredAsReal = true;
    if (startThread)
    {
        m_Thread = new Thread();
        m_Thread->SetName("OrvexGfxDeviceWorker");
        // Given up before the thread runs, because acquiring the ownership is the first thing
        // GfxWorkerThreadEntry does.
        m_Device->ReleaseThreadOwnership();
        m_Thread->Run(&GfxWorkerThreadEntry, this, 0, GetThreadProcessor());
        m_Thread->SetPriority(static_cast<ThreadPriority>(GetThreadPriority()));
    }
    return m_Device;
}

// The order matters: the thread takes the device, registers itself as the owner, lets a threadable
// device prepare, and only then starts on commands.
void* GfxDeviceWorker::GfxWorkerThreadEntry(void* userData)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner();
    if (worker->m_Device->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->m_Device)->OnDeviceClientCreated(1);
    worker->GfxWorkerRunLoop();
    return nullptr;
}

// m_CurrentReader is fetched anew for each command, since the previous one may have entered a list
// or switched the stream. m_Quit is looked at between commands, so the command that sets it still
// finishes.
void GfxDeviceWorker::GfxWorkerRunLoop()
{
    while (!m_Quit)
        GfxWorkerExecuteCommand(m_CurrentReader);
}

void GfxDeviceWorker::OnCommandNotHandled(int lastCommand, int command, BlockingRingBuffer*)
{
    // Two numbers of eleven characters each make a message of 64 characters, so it fits with room
    // to spare.
    char message[96];
    std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", command,
                  lastCommand);
    ErrorString(message);
}

// Called before the writer sleeps: commands written but not yet submitted would leave the worker
// waiting for them while the writer waits for the worker. Nothing is submitted unless the main
// reader is in Ring mode.
void GfxDeviceWorker::PublishBeforeWait()
{
    if (m_MainReader != nullptr && m_MainReader->GetMode() == BlockingRingBuffer::Ring)
        m_MainReader->WriteSubmitData();
}

// The signed difference keeps the comparison right when the counter wraps, as long as the two are
// less than 2^31 apart. Fence 5 with 3 passed gives 2 and waits; fence 5 with 7 passed gives -2
// and returns; fence 1 with 0xFFFFFFFF passed gives 2 and waits. A leftover signal only causes one
// more look at the counter.
void GfxDeviceWorker::WaitForFence(uint32_t fence)
{
    while (static_cast<int32_t>(fence -
                                static_cast<uint32_t>(m_FencesPassed.load(std::memory_order_acquire))) > 0)
        m_FencePassed.WaitForSignal();
}

// Gives the numbers of the last kGfxCmdSynchronizeStats, not of the frame in progress. The lock
// keeps that command from changing m_LastStats halfway through the copy.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    ScopedMutexLock lock(m_StatsLock);
    GfxDeviceStats::CopyCounters(out, m_LastStats);
    GfxDeviceStats::CopyTotals(out, m_LastStats);
}

// Plays the list to its end before returning, nested lists included: a list that calls another,
// started at depth 0, takes the depth through 1, 2, 1 and back to 0. Only kGfxCmdEndOfDisplayList
// lowers the depth, so the list's bytes must end with it. The reference taken here is the one that
// command drops.
void GfxDeviceWorker::CallDisplayList(ThreadedDisplayList* list)
{
    if (list == nullptr)
        return;
    if (m_Depth >= m_Count)
    {
        ErrorString("Display lists are nested too deeply: the innermost call is not played");
        return;
    }
    const int depth = m_Depth;
    list->AddRef();
    PushDisplayList(list);
    while (m_Depth > depth)
        GfxWorkerExecuteCommand(m_CurrentReader);
}

// The caller has checked that m_Depth is below m_Count and has secured a reference for this
// playing; the stack slot holds it until the list ends. The level's reader is rebuilt in place, so
// no read position is left over from an earlier playing.
void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    m_ListStack[m_Depth] = list;
    BlockingRingBuffer* reader = m_ListReaders[m_Depth];
    reader->~BlockingRingBuffer();
    new (reader) BlockingRingBuffer(list->GetData(), list->GetSize());
    m_CurrentReader = reader;
    ++m_Depth;
}

void GfxDeviceWorker::ReadStreamed(BlockingRingBuffer* reader, void* destination, uint32_t size,
                                   uint32_t chunkSize)
{
    // Without a destination the bytes are read all the same and dropped.
    reader->ReadStreamingData(destination, size, 4, chunkSize);
}

// Returns the block in one of three ways. By address, the stream holds only a pointer and the
// memory it names is used directly. A block above half the ring's size is streamed piecewise into
// m_Scratch: with a half size of 1 MiB, 3 MiB goes that way and 600 KiB does not. The rest, and
// everything inside a display list, is read in place, so the caller may release the reader only
// after it has used the block.
const void* GfxDeviceWorker::ReadDataBlock(BlockingRingBuffer* reader, size_t size, bool byAddress)
{
    if (byAddress)
    {
        const void* address = reader->ReadValue<const void*>();
        reader->ReadReleaseData();
        return address;
    }
    if (size > reader->GetHalfSize() && m_Depth == 0)
    {
        m_Scratch.resize(size);
        reader->ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(size), 4,
                                  GetGfxStreamChunkSize(*reader));
        return m_Scratch.data();
    }
    // Gives back the command's earlier bytes before asking for the block, which leaves the writer
    // more room for it. Whatever the caller needs from those bytes must already be copied out.
    reader->ReadReleaseData();
    return reader->ReserveRead(static_cast<uint32_t>(size), 4);
}

// Swapping with an empty vector returns the memory; clear() would keep the capacity of the largest
// block so far.
void GfxDeviceWorker::ReleaseScratch()
{
    std::vector<uint8_t>().swap(m_Scratch);
}

void GfxDeviceWorker::GfxWorkerExecuteCommand(BlockingRingBuffer* reader)
{
    const uint32_t id = reader->ReadValue<uint32_t>();
    // The command of every object, its world matrix and its draw (or either
    // alone), is read here at its row's positions, not item by item.
    if (id == kGfxCmdSetWorldMatrixAndDrawBuffers) [[likely]]
    {
        // The matrix goes to the device first, both because the draw's record follows it in the
        // stream and because the draw depends on it.
        m_Device->SetWorldMatrix(Matrix4x4f(static_cast<const float*>(reader->ReserveRead(64, 4))));
        ExecuteDraw(reader);
    }
    else if (id == kGfxCmdSetWorldMatrix) [[likely]]
        m_Device->SetWorldMatrix(Matrix4x4f(static_cast<const float*>(reader->ReserveRead(64, 4))));
    else if (id == kGfxCmdDrawBuffers) [[likely]]
        ExecuteDraw(reader);
    else if (!IsGfxCommandHandled(id))
        OnCommandNotHandled(s_LastCommand.load(std::memory_order_relaxed), static_cast<int>(id), reader);
    else
        ExecuteSpecial(id, reader);
    // Stored after the command has run, so a message about an unhandled command names the one
    // before it.
    s_LastCommand.store(static_cast<int>(id), std::memory_order_relaxed);
}

// The payload is a fixed record, then streamCount stream records, then rangeCount ranges. The
// three pointers lead into the reader's memory, so the release has to wait until the device call
// is over.
void GfxDeviceWorker::ExecuteDraw(BlockingRingBuffer* reader)
{
    const GfxDrawRecord* record =
        static_cast<const GfxDrawRecord*>(reader->ReserveRead(sizeof(GfxDrawRecord), alignof(GfxDrawRecord)));
    const int streamCount = record->streamCount;
    const int rangeCount = record->rangeCount;
    const GfxDrawStreamRecord* streamRecords = static_cast<const GfxDrawStreamRecord*>(reader->ReserveRead(
        static_cast<uint32_t>(streamCount) * static_cast<uint32_t>(sizeof(GfxDrawStreamRecord)),
        alignof(GfxDrawStreamRecord)));
    const DrawBuffersRange* ranges = static_cast<const DrawBuffersRange*>(reader->ReserveRead(
        static_cast<uint32_t>(rangeCount) * static_cast<uint32_t>(sizeof(DrawBuffersRange)), 4));
    // Draws are released in batches: one ordered store a few kilobytes
    // instead of one a draw; the ring releases the rest before it waits.
    const uint32_t releaseBytes = std::min<uint32_t>(4096, reader->GetSize() / 4);
    // Tested once all three parts have been read, so a draw with 9 streams is refused with the
    // reader already at the next command. The array below has 8 entries.
    if (streamCount < 0 || streamCount > kMaxDrawStreams)
    {
        ErrorString("DrawBuffers: too many vertex streams");
        reader->ReadReleaseBatched(releaseBytes);
        return;
    }
    VertexStreamSource streams[kMaxDrawStreams];
    for (int i = 0; i < streamCount; ++i)
    {
        streams[i].buffer = static_cast<VertexBuffer*>(RealBuffer(streamRecords[i].buffer));
        streams[i].stride = streamRecords[i].stride;
    }
    VertexChannelBindings channels;
    static_assert(sizeof(channels) == sizeof(record->channels));
    std::memcpy(static_cast<void*>(&channels), record->channels, sizeof(channels));
    m_Device->DrawBuffers(static_cast<IndexBuffer*>(RealBuffer(record->indexBuffer)), streams, streamCount,
                          ranges, rangeCount, RealDeclaration(record->declaration), channels);
    // The batch is 4096 bytes for a reader of 64 KiB and 2048 bytes for one of 8 KiB.
    reader->ReadReleaseBatched(releaseBytes);
}

// The rows are included with both macros defined, so each becomes one entry and its position is
// the identifier minus kGfxCmdFirst. The caller has already turned away identifiers that are not
// handled, and the index relies on that.
void GfxDeviceWorker::ExecuteSpecial(uint32_t id, BlockingRingBuffer* reader)
{
    // The family of every row of the command table, by identifier minus
    // kGfxCmdFirst.
    static constexpr ExecuteFamily kFamilies[] = {
#define ORVEX_GFX_COMMAND(id, name, when, publish, waits, layout, family) &GfxDeviceWorker::Execute##family,
#define ORVEX_GFX_UNUSED(id) &GfxDeviceWorker::ExecuteUnused,
#include "Runtime/Gfx/Threaded/GfxCommandRows.inc"
#undef ORVEX_GFX_COMMAND
#undef ORVEX_GFX_UNUSED
    };
    // Catches a row that was added or left out; it cannot notice two rows in the wrong order.
    static_assert(sizeof(kFamilies) / sizeof(kFamilies[0]) == kGfxCmdLast - kGfxCmdFirst + 1);
    const ExecuteFamily family = kFamilies[id - kGfxCmdFirst];
    (this->*family)(id, reader);
}

// The identifiers without a command (GfxWorkerExecuteCommand reports them
// before the table).
void GfxDeviceWorker::ExecuteUnused(uint32_t id, BlockingRingBuffer* reader)
{
    OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
}

// Draws. GfxWorkerExecuteCommand reads the world matrix, DrawBuffers and the
// two in one before the table; their rows name this family all the same.
void GfxDeviceWorker::ExecuteDraws(uint32_t id, BlockingRingBuffer* reader)
{
    // r reads through the same reader, so item reads and direct reads move one common position and
    // must follow the order of the payload.
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    switch (id)
    {
    case kGfxCmdSetWorldMatrix:
        d.SetWorldMatrix(Matrix4x4f(r.Matrix()));
        break;
    case kGfxCmdDrawBuffers:
        ExecuteDraw(reader);
        break;
    case kGfxCmdSetWorldMatrixAndDrawBuffers:
        d.SetWorldMatrix(Matrix4x4f(r.Matrix()));
        ExecuteDraw(reader);
        break;
    case kGfxCmdDrawNullGeometry:
    case kGfxCmdDrawNullGeometryIndirect:
    {
        // Read into locals first: C++ does not fix the order in which arguments are evaluated, so
        // several reads inside one call could swap values.
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(r.I32());
        const int first = r.I32();
        const int second = r.I32();
        if (id == kGfxCmdDrawNullGeometry)
            d.DrawNullGeometry(topology, first, second);
        else
            d.DrawNullGeometryIndirect(topology, first, second);
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
}

// Frames, fences, statistics, thread ownership, plugin events and the end
// of the stream.
void GfxDeviceWorker::ExecuteFrames(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    switch (id)
    {
    case kGfxCmdBeginFrame:
        d.BeginFrame();
        break;
    case kGfxCmdEndFrame:
        d.EndFrame();
        break;
    case kGfxCmdPresentFrame:
    {
        r.BeginRecord();
        const bool signal = r.Byte() != 0;
        const bool hasArgument = r.Byte() != 0;
        r.Byte();
        r.Byte();
        r.U32();
        if (hasArgument)
        {
            int argument;
            std::memcpy(&argument, r.Opaque(), sizeof(argument));
            d.PresentFrame(argument);
        }
        else
        {
            // The argument's item is in the payload even when the flag says there is none, and has
            // to be passed over.
            r.SkipItem();
            d.PresentBackBuffer();
        }
        reader->ReadReleaseData();
        if (signal)
            m_PresentDone.Signal();
        break;
    }
    case kGfxCmdFinishRendering:
        d.FinishRendering();
        m_Reply.Signal();
        break;
    case kGfxCmdInsertCPUFence:
        // The space is released before the counter rises, and the counter rises before the signal,
        // because WaitForFence looks at the counter again when it wakes. Its acquire load pairs
        // with this increment, so work done before the fence is visible to the waiting thread.
        reader->ReadReleaseData();
        m_FencesPassed.fetch_add(1, std::memory_order_acq_rel);
        m_FencePassed.Signal();
        break;
    case kGfxCmdInitContextState:
        d.InitContextState(static_cast<int>(r.U64()));
        m_Reply.Signal();
        break;
    case kGfxCmdResetFrameStats:
        d.ResetFrameStats();
        break;
    case kGfxCmdBeginFrameStats:
        d.GetFrameStats().BeginFrame();
        // Starts the waiting time at zero with the frame, so the end of the frame subtracts only
        // this frame's waits: 0.016 s measured with 0.006 s waited leaves 0.010 s.
        reader->ResetReaderWaitedSeconds();
        break;
    case kGfxCmdEndFrameStats:
    {
        // Render-thread time without the time spent waiting for commands.
        GfxDeviceStats& stats = d.GetFrameStats();
        stats.EndRenderThreadFrame();
        stats.m_RenderThreadFrameTime = static_cast<float>(
            static_cast<double>(stats.m_RenderThreadFrameTime) - reader->GetReaderWaitedSeconds());
        break;
    }
    case kGfxCmdSaveStats:
        d.SaveStats();
        break;
    case kGfxCmdRestoreStats:
        d.RestoreStats();
        break;
    case kGfxCmdSynchronizeStats:
    {
        ScopedMutexLock lock(m_StatsLock);
        d.GetFrameStats().Synchronize();
        GfxDeviceStats::CopyCounters(m_LastStats, d.GetFrameStats());
        GfxDeviceStats::CopyTotals(m_LastStats, d.GetFrameStats());
        break;
    }
    case kGfxCmdEndOfStream:
        // Set before the reply, so a writer woken by it already finds IsQuitting() true.
        m_Quit = true;
        m_Reply.Signal();
        break;
    // The name is the client's view: when the client gives the device up, the worker takes it, and
    // the next command does the reverse. The reply comes after the change, so the client goes on
    // only when the device has changed hands.
    case kGfxCmdReleaseThreadOwnership:
        d.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwner();
        m_Reply.Signal();
        break;
    case kGfxCmdAcquireThreadOwnership:
        d.ReleaseThreadOwnership();
        m_Reply.Signal();
        break;
    case kGfxCmdIssuePluginEvent:
        d.IssuePluginEvent(r.I32());
        break;
    case kGfxCmdIssuePluginEventAndData:
    {
        PluginEventCallback callback = reinterpret_cast<PluginEventCallback>(r.Ptr());
        d.IssuePluginEventAndData(callback, r.I32());
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
}

// Commands whose writer waits for an answer in a result slot.
void GfxDeviceWorker::ExecuteQueries(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    GfxDevice& d = *m_Device;
    switch (id)
    {
    case kGfxCmdHandleInvalidState:
    {
        // The slot is the waiting writer's memory, so it is written before the signal and not
        // touched afterwards.
        void* slot = r.Ptr();
        const uint8_t answer = d.HandleInvalidState() ? 1 : 0;
        StoreSlot(slot, answer);
        m_Reply.Signal();
        break;
    }
    case kGfxCmdCaptureScreenshot:
    {
        r.BeginRecord();
        const int x = r.I32();
        const int y = r.I32();
        const int w = r.I32();
        const int h = r.I32();
        uint8_t* destination = static_cast<uint8_t*>(r.Ptr());
        void* slot = r.Ptr();
        const uint8_t answer = d.CaptureScreenshot(x, y, w, h, destination) ? 1 : 0;
        StoreSlot(slot, answer);
        reader->ReadReleaseData();
        m_Reply.Signal();
        break;
    }
    case kGfxCmdReadbackImage:
    {
        r.BeginRecord();
        ImageReference* image = static_cast<ImageReference*>(r.Ptr());
        int a[6];
        for (int i = 0; i < 6; ++i)
            a[i] = r.I32();
        void* slot = r.Ptr();
        const uint8_t answer = d.ReadbackImage(*image, a[0], a[1], a[2], a[3], a[4], a[5]) ? 1 : 0;
        StoreSlot(slot, answer);
        m_Reply.Signal();
        break;
    }
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
}

// Display-list calls and ends, stream switches.
void GfxDeviceWorker::ExecuteDisplayLists(uint32_t id, BlockingRingBuffer* reader)
{
    GfxCommandReader r(*reader, id);
    switch (id)
    {
    case kGfxCmdCallDisplayList:
    {
        ThreadedDisplayList* list = reader->ReadValue<ThreadedDisplayList*>();
        // The patch values are read even if the call is then refused for its depth, so that the
        // reader stands behind the whole command.
        list->ApplyPatchValues(*reader);
        reader->ReadReleaseData();
        if (m_Depth >= m_Count)
        {
            ErrorString("Display lists are nested too deeply: the innermost call is not played");
            break;
        }
        // A call read from a list's bytes is played once per playing of that
        // list: it takes its own reference, dropped at the list's kGfxCmdEndOfDisplayList.
        if (m_Depth > 0)
            list->AddRef();
        PushDisplayList(list);
        break;
    }
    case kGfxCmdEndOfDisplayList:
        if (m_Depth > 0)
        {
            // Drops the reference held for this playing and goes back one level: a list that ends
            // at depth 2 leaves depth 1, read by m_ListReaders[0], and one that ends at depth 1
            // returns to the main reader.
            --m_Depth;
            if (m_ListStack[m_Depth] != nullptr)
            {
                ThreadSharedObject::ReleaseWithoutLabel(m_ListStack[m_Depth]);
                m_ListStack[m_Depth] = nullptr;
            }
            m_CurrentReader = m_Depth >= 1 ? m_ListReaders[m_Depth - 1] : m_MainReader;
        }
        break;
    case kGfxCmdSwitchStream:
    {
        // A null stream leaves the current reader as it is.
        BlockingRingBuffer* stream = static_cast<BlockingRingBuffer*>(r.Ptr());
        if (stream != nullptr)
            m_CurrentReader = stream;
        break;
    }
    case kGfxCmdReturnStream:
        // The pointer has to be consumed although the way back always leads to the main reader.
        r.Ptr();
        m_CurrentReader = m_MainReader;
        break;
    default:
        OnCommandNotHandled(GetLastCommand(), static_cast<int>(id), reader);
        break;
    }
}
