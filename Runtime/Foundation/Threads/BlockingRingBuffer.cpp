#include "Runtime/Foundation/Threads/BlockingRingBuffer.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformTime.h"
#include "Runtime/Foundation/Runtime/TicksToNanoseconds.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

#include <algorithm>
#include <sched.h>

namespace
{
inline uint32_t RoundUp(uint32_t value, uint32_t alignment)
{
    if (alignment <= 1)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}

inline int32_t Signed(uint32_t value)
{
    return static_cast<int32_t>(value);
}

constexpr uint32_t kWriterPausesPerLook = 16;

// Waited time is kept as statistics; the conversion goes through single
// precision.
inline double TicksToSeconds(uint64_t ticks)
{
    return static_cast<double>(static_cast<float>(TicksToNanoseconds(ticks)) * 1e-9f);
}
} // namespace

BlockingRingBuffer::BlockingRingBuffer()
{
    InitDefaults();
}

BlockingRingBuffer::BlockingRingBuffer(Mode mode, uint32_t size)
{
    InitDefaults();
    Create(mode, size);
}

BlockingRingBuffer::BlockingRingBuffer(void* buffer, uint32_t size)
{
    InitDefaults();
    m_Mode = Fixed;
    m_Buffer = static_cast<uint8_t*>(buffer);
    m_Size = size;
    ClearPositions();
    m_ReadLimit = size;
    m_WriterPublished.store(size, std::memory_order_relaxed);
    m_WriteLimit = 0;
}

BlockingRingBuffer::~BlockingRingBuffer()
{
    Destroy();
}

void BlockingRingBuffer::InitDefaults()
{
    m_Mode = Fixed;
    m_Buffer = nullptr;
    m_Size = 0;
    m_GrowStep = kDefaultGrowStep;
    m_SpinCount = kDefaultSpinCount;
    m_OwnsBuffer = false;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterWaiting.store(0, std::memory_order_relaxed);
    m_ReaderWaiting.store(0, std::memory_order_relaxed);
    m_ReaderWaitedSeconds = 0.0;
    m_WriterWaitedSeconds = 0.0;
    m_ReaderWaitCallback = nullptr;
    m_WriterWaitCallback = nullptr;
    m_ReaderPollCallback = nullptr;
    m_ReaderPublished.store(0, std::memory_order_relaxed);
    m_WriterPublished.store(0, std::memory_order_relaxed);
    ClearPositions();
}

void BlockingRingBuffer::ClearPositions()
{
    m_ReadPosition = 0;
    m_ReadLimit = 0;
    m_ReadLapBase = 0;
    m_ReadHeld = 0;
    m_ReadHolding = false;
    m_WritePosition = 0;
    m_WriteLimit = 0;
    m_WriteLapBase = 0;
    m_BatchLimit = 0;
}

void BlockingRingBuffer::Create(Mode mode, uint32_t size)
{
    m_Mode = mode;
    if (size != 0)
    {
        m_Buffer = static_cast<uint8_t*>(
            MemoryManagerAllocate(size, 64, kMemUtility, kAllocateOptionNone, __FILE__, __LINE__));
        m_OwnsBuffer = true;
    }
    m_Size = size;
    m_ReaderPublished.store(0, std::memory_order_relaxed);
    m_WriterPublished.store(0, std::memory_order_relaxed);
    ClearPositions();
    m_WriteLimit = size;
    if (mode == Ring)
    {
        m_WriterSemaphore = new Semaphore();
        m_ReaderSemaphore = new Semaphore();
    }
}

void BlockingRingBuffer::Destroy()
{
    // A Fixed ring made by Create owns its storage just like the other modes;
    // only a view over caller memory leaves it alone.
    if (m_Buffer != nullptr && m_OwnsBuffer)
        MemoryManagerFree(m_Buffer, kMemUtility);
    delete m_WriterSemaphore;
    delete m_ReaderSemaphore;
    InitDefaults();
}

void BlockingRingBuffer::ResetPositions()
{
    ClearPositions();
    m_WriteLimit = m_Size;
}

uint32_t BlockingRingBuffer::GetCurrentSize() const
{
    return m_Mode == Growable ? m_WritePosition : m_Size;
}

// ---------------------------------------------------------------------------
// Writer side

void* BlockingRingBuffer::ReserveWriteSpan(uint32_t size, uint32_t startAlign, uint32_t endAlign)
{
    uint32_t start = RoundUp(m_WritePosition, startAlign);
    uint32_t end = RoundUp(start + size, endAlign);
    if (end > m_WriteLimit)
        HandleWriteOverflow(start, end);
    m_WritePosition = end;
    return m_Buffer + start;
}

uint32_t BlockingRingBuffer::ComputeWriteLimit(uint32_t readerPublished) const
{
    int32_t ahead = Signed(m_Size + readerPublished - m_WriteLapBase);
    return std::min<uint32_t>(m_Size, static_cast<uint32_t>(std::max<int32_t>(0, ahead)));
}

uint32_t BlockingRingBuffer::ComputeReadLimit(uint32_t writerPublished) const
{
    int32_t available = Signed(writerPublished - m_ReadLapBase);
    return std::min<uint32_t>(m_Size, static_cast<uint32_t>(std::max<int32_t>(0, available)));
}

void BlockingRingBuffer::HandleWriteOverflow(uint32_t& start, uint32_t& end)
{
    if (m_Mode == Growable)
    {
        // The entry keeps its offset. Alignment padding can put its start past
        // the current end, so the new size must also reach the entry's end.
        uint32_t newSize = m_Size + std::max(end - start, m_GrowStep);
        newSize = std::max(newSize, end);
        m_Buffer = static_cast<uint8_t*>(MemoryManagerReallocate(m_Buffer, newSize, 16, kMemUtility,
                                                                 kAllocateOptionNone, __FILE__, __LINE__));
        m_OwnsBuffer = true;
        m_Size = newSize;
        m_WriteLimit = newSize;
        m_BatchLimit = 0;
        return;
    }

    if (end > m_Size)
    {
        end -= start;
        start = 0;
        m_WritePosition = 0;
        m_WriteLapBase += m_Size;
    }

    uint32_t seen = m_ReaderPublished.load(std::memory_order_acquire);
    m_WriteLimit = ComputeWriteLimit(seen);
    // Before waiting for space, publish what is written: the reader may
    // need those bytes to reach the point where it frees space.
    if (end > m_WriteLimit)
        WriteSubmitData();
    // The reader publishes its position on a line of its own after most
    // entries; a look at that line after every pause would take it from the
    // reader each time and slow the very reading that frees the space. The
    // writer looks once per kWriterPausesPerLook pauses (the spin budget
    // counts pauses).
    uint32_t polls = 0;
    while (end > m_WriteLimit)
    {
        if (polls < m_SpinCount)
        {
            for (uint32_t i = 0; i < kWriterPausesPerLook; ++i)
                SpinPause();
            polls += kWriterPausesPerLook;
        }
        else
        {
            SleepSide(m_WriterWaiting, m_WriterSemaphore, m_ReaderPublished, seen, true);
        }
        seen = m_ReaderPublished.load(std::memory_order_acquire);
        m_WriteLimit = ComputeWriteLimit(seen);
    }
    m_BatchLimit = 0;
}

bool BlockingRingBuffer::PublishBatch(uint32_t size)
{
    if (static_cast<uint64_t>(m_WritePosition) + size > m_WriteLimit)
        return false;
    WritePublish();
    m_BatchLimit = static_cast<uint32_t>(
        std::min<uint64_t>(m_WriteLimit, static_cast<uint64_t>(m_WritePosition) + kPublishStep));
    return true;
}

void BlockingRingBuffer::SleepSide(std::atomic<int32_t>& waitingFlag, Semaphore* semaphore,
                                   std::atomic<uint32_t>& otherPublished, uint32_t lastSeen, bool isWriter)
{
    // Without semaphores (Fixed and Growable storage) there is nobody to wake
    // us: give the processor away and poll again rather than block for ever.
    if (semaphore == nullptr)
    {
        sched_yield();
        return;
    }

    // The raise of the flag and the look at the other side's position are
    // both sequentially consistent, as are the other side's publish and its
    // look at the flag (WakeReader, WakeWriter): in their single order one of
    // the two looks comes after the other side's write and sees it.
    waitingFlag.fetch_add(1, std::memory_order_seq_cst);
    if (otherPublished.load(std::memory_order_seq_cst) != lastSeen)
    {
        // The other side moved after our last look: make the coming wait
        // return at once instead of missing that publish.
        if (isWriter)
            WakeWriter();
        else
            WakeReader();
    }
    if (isWriter)
        WakeReader();
    else
        WakeWriter();

    WaitCallback callback = isWriter ? m_WriterWaitCallback : m_ReaderWaitCallback;
    if (callback != nullptr)
        callback(true);
    uint64_t before = PlatformGetTicks();
    semaphore->WaitForSignal();
    uint64_t after = PlatformGetTicks();
    double& waited = isWriter ? m_WriterWaitedSeconds : m_ReaderWaitedSeconds;
    waited += TicksToSeconds(after - before);
    if (callback != nullptr)
        callback(false);
}

void BlockingRingBuffer::WriteSubmitData()
{
    // The sequentially consistent store publishes the bytes (release) and is
    // ordered before WakeReader's look at the waiting flag; a reader going to
    // sleep raises the flag and then looks at this position again, so one of
    // the two sees the other.
    m_WriterPublished.store(m_WriteLapBase + m_WritePosition, std::memory_order_seq_cst);
    WakeReader();
}

void BlockingRingBuffer::WriteStreamingData(const void* source, uint32_t size, uint32_t alignment,
                                            uint32_t chunkSize)
{
    WriteValue<uint32_t>(size);
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    uint32_t startAlign = alignment <= 4 ? 1 : alignment;
    uint32_t endAlign = std::max<uint32_t>(alignment, 4);
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        uint32_t count = std::min(size - offset, chunkSize);
        void* dest = ReserveWriteSpan(count, startAlign, endAlign);
        std::memcpy(dest, bytes + offset, count);
        WriteValue<uint32_t>(kStreamingChunkMarker);
        WriteSubmitData();
    }
    WriteSubmitData();
}

// ---------------------------------------------------------------------------
// Reader side

const void* BlockingRingBuffer::ReserveReadSpan(uint32_t size, uint32_t startAlign, uint32_t endAlign)
{
    uint32_t start = RoundUp(m_ReadPosition, startAlign);
    uint32_t end = RoundUp(start + size, endAlign);
    if (end > m_ReadLimit)
        ReadWaitForData(start, end);
    m_ReadPosition = end;
    return m_Buffer + start;
}

void BlockingRingBuffer::ReadWaitForData(uint32_t& start, uint32_t& end)
{
    // A batched release held back is the writer's to have before we wait:
    // it may be waiting for exactly that room.
    if (m_ReadHolding)
    {
        m_ReadHolding = false;
        m_ReaderPublished.store(m_ReadHeld, std::memory_order_seq_cst);
        WakeWriter();
    }
    if (end > m_Size)
    {
        end -= start;
        start = 0;
        m_ReadPosition = 0;
        m_ReadLapBase += m_Size;
    }

    uint32_t seen = m_WriterPublished.load(std::memory_order_acquire);
    m_ReadLimit = ComputeReadLimit(seen);
    uint32_t polls = 0;
    while (end > m_ReadLimit)
    {
        if (m_ReaderPollCallback != nullptr && m_ReaderPollCallback())
            polls = 0;
        else if (polls < m_SpinCount)
        {
            ++polls;
            SpinPause();
        }
        else
        {
            SleepSide(m_ReaderWaiting, m_ReaderSemaphore, m_WriterPublished, seen, false);
        }
        seen = m_WriterPublished.load(std::memory_order_acquire);
        m_ReadLimit = ComputeReadLimit(seen);
    }
}

void BlockingRingBuffer::ReadReleaseData()
{
    m_ReadHolding = false;
    // A read view over caller memory (a display list being played) has no
    // writer to publish to or wake: the fences would only cost time.
    if (m_Mode == Fixed && !m_OwnsBuffer)
    {
        m_ReaderPublished.store(m_ReadLapBase + m_ReadPosition, std::memory_order_relaxed);
        return;
    }
    m_ReaderPublished.store(m_ReadLapBase + m_ReadPosition, std::memory_order_seq_cst);
    WakeWriter();
}

void BlockingRingBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment,
                                           uint32_t chunkSize)
{
    ReserveRead(sizeof(uint32_t), alignof(uint32_t));
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    uint32_t startAlign = alignment <= 4 ? 1 : alignment;
    uint32_t endAlign = std::max<uint32_t>(alignment, 4);
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        uint32_t count = std::min(size - offset, chunkSize);
        const void* chunk = ReserveReadSpan(count, startAlign, endAlign);
        if (bytes != nullptr)
            std::memcpy(bytes + offset, chunk, count);
        ReserveRead(sizeof(uint32_t), alignof(uint32_t));
        ReadReleaseData();
    }
}

// ---------------------------------------------------------------------------
// Waking

// A look before the exchange: the flags share a cache line with what both
// sides read on every entry, and an exchange takes the line even when it fails.
void BlockingRingBuffer::WakeReader()
{
    if (m_ReaderWaiting.load(std::memory_order_seq_cst) == 0)
        return;
    int32_t expected = 1;
    if (m_ReaderWaiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        m_ReaderSemaphore->Signal();
}

void BlockingRingBuffer::WakeWriter()
{
    if (m_WriterWaiting.load(std::memory_order_seq_cst) == 0)
        return;
    int32_t expected = 1;
    if (m_WriterWaiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        m_WriterSemaphore->Signal();
}
