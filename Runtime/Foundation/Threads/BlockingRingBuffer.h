#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class Semaphore;

// A stream of variable-sized entries from exactly one writer thread to exactly
// one reader thread, without locks.
//
// Threading contract: the writer calls only the writer-side operations
// (ReserveWrite, Write*, WriteSubmitData, WriteStreamingData), the reader only
// the reader-side ones (ReserveRead, Read*, ReadReleaseData,
// ReadStreamingData). Each side writes only its own cursor group and its own
// published position; the other side's published position is the only shared
// value it reads. Create, Destroy, ResetPositions and the setters are called
// while neither side is active.
//
// The stream carries no framing: the reader must request exactly the sizes and
// alignments the writer wrote, in the same order, because both sides make the
// same wrap decisions from those numbers alone.
class BlockingRingBuffer
{
public:
    enum Mode : int32_t
    {
        Ring = 0,     // a writer and a reader that block on each other
        Fixed = 1,    // caller-sized storage, nothing to wait on
        Growable = 2, // the storage grows instead of wrapping (recordings)
    };

    typedef void (*WaitCallback)(bool aboutToSleep);
    typedef bool (*PollCallback)();

    static constexpr uint32_t kDefaultGrowStep = 8192;
    static constexpr uint32_t kDefaultSpinCount = 10000;
    static constexpr uint32_t kStreamingChunkMarker = 1234;

    BlockingRingBuffer();
    BlockingRingBuffer(Mode mode, uint32_t size);
    // A read view over caller memory that already holds size bytes of
    // entries; the memory stays the caller's.
    BlockingRingBuffer(void* buffer, uint32_t size);
    ~BlockingRingBuffer();
    BlockingRingBuffer(const BlockingRingBuffer&) = delete;
    BlockingRingBuffer& operator=(const BlockingRingBuffer&) = delete;

    void Create(Mode mode, uint32_t size);
    void Destroy();
    void ResetPositions();

    Mode GetMode() const { return m_Mode; }
    uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetCurrentSize() const;
    uint32_t GetHalfSize() const { return m_Size / 2; }

    void SetGrowStep(uint32_t step) { m_GrowStep = step; }
    void SetSpinCount(uint32_t count) { m_SpinCount = count; }
    void SetReaderWaitCallback(WaitCallback callback) { m_ReaderWaitCallback = callback; }
    void SetWriterWaitCallback(WaitCallback callback) { m_WriterWaitCallback = callback; }
    void SetReaderPollCallback(PollCallback callback) { m_ReaderPollCallback = callback; }
    double GetReaderWaitedSeconds() const { return m_ReaderWaitedSeconds; }
    double GetWriterWaitedSeconds() const { return m_WriterWaitedSeconds; }
    // The writer side restarts its waited time (per frame statistics).
    void ResetWaitedSeconds() { m_WriterWaitedSeconds = 0.0; }
    // The reader side likewise.
    void ResetReaderWaitedSeconds() { m_ReaderWaitedSeconds = 0.0; }

    // Writer side.
    // Entries start at a multiple of the alignment and end at a multiple of 4.
    [[gnu::always_inline]] void* ReserveWrite(uint32_t size, uint32_t alignment)
    {
        // Fast path: a power-of-two alignment and room before the limit.
        if ((alignment & (alignment - 1)) == 0)
        {
            const uint32_t start = alignment <= 1 ? m_WritePosition : (m_WritePosition + alignment - 1) & ~(alignment - 1);
            const uint32_t end = (start + size + 3) & ~3u;
            if (end <= m_WriteLimit && end >= start)
            {
                m_WritePosition = end;
                return m_Buffer + start;
            }
        }
        return ReserveWriteSpan(size, alignment, 4);
    }
    // For a writer that lays out a whole entry itself: true, with the buffer
    // and the entry's start (the write position, a multiple of 4 since every
    // entry ends at one), when `size` bytes from there fit before the limit;
    // the writer then places values at the positions ReserveWrite would have
    // given them and ends the entry with EndDirectWrite at a multiple of 4.
    // False when the entry must go value by value.
    [[gnu::always_inline]] bool BeginDirectWrite(uint32_t size, uint8_t*& buffer, uint32_t& start) const
    {
        start = m_WritePosition;
        buffer = m_Buffer;
        return static_cast<uint64_t>(start) + size <= m_WriteLimit;
    }
    void EndDirectWrite(uint32_t end) { m_WritePosition = end; }
    template <class T>
    void WriteValue(const T& value)
    {
        std::memcpy(ReserveWrite(sizeof(T), alignof(T)), &value, sizeof(T));
    }
    template <class T>
    void WriteArray(const T* data, uint32_t count)
    {
        uint32_t bytes = static_cast<uint32_t>(count * sizeof(T));
        void* dest = ReserveWrite(bytes, alignof(T));
        if (bytes != 0)
            std::memcpy(dest, data, bytes);
    }
    void WriteSubmitData();
    // Publishes like WriteSubmitData without its store-to-load ordering: a
    // reader falling asleep at the same moment may miss this one wake and is
    // then woken by the next publish. For the many publishes of a stream whose
    // writer runs WriteSubmitData before it waits for the reader (as
    // ReserveWrite does when the ring is full).
    void WritePublish()
    {
        m_WriterPublished.store(m_WriteLapBase + m_WritePosition, std::memory_order_release);
        if (m_ReaderWaiting.load(std::memory_order_relaxed) != 0)
            WakeReader();
    }
    // WritePublish once at least `minBytes` are unpublished or the reader
    // sleeps: a busy reader is not made to fetch the published position for
    // every small entry. What stays unpublished goes with the next publish.
    void WritePublishBatched(uint32_t minBytes)
    {
        const uint32_t position = m_WriteLapBase + m_WritePosition;
        if (position - m_WriterPublished.load(std::memory_order_relaxed) < minBytes &&
            m_ReaderWaiting.load(std::memory_order_relaxed) == 0)
            return;
        WritePublish();
    }
    void WriteStreamingData(const void* source, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Reader side.
    const void* ReserveRead(uint32_t size, uint32_t alignment)
    {
        if ((alignment & (alignment - 1)) == 0)
        {
            const uint32_t start = alignment <= 1 ? m_ReadPosition : (m_ReadPosition + alignment - 1) & ~(alignment - 1);
            const uint32_t end = (start + size + 3) & ~3u;
            if (end <= m_ReadLimit && end >= start)
            {
                m_ReadPosition = end;
                return m_Buffer + start;
            }
        }
        return ReserveReadSpan(size, alignment, 4);
    }
    template <class T>
    T ReadValue()
    {
        T value;
        std::memcpy(&value, ReserveRead(sizeof(T), alignof(T)), sizeof(T));
        return value;
    }
    template <class T>
    const T* ReadArray(uint32_t count)
    {
        return static_cast<const T*>(ReserveRead(static_cast<uint32_t>(count * sizeof(T)), alignof(T)));
    }
    void ReadReleaseData();
    void ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    // Reader side: whether the writer has published bytes not read yet (a read
    // view: whether bytes are left).
    bool HasUnreadData() const
    {
        return m_WriterPublished.load(std::memory_order_acquire) != m_ReadLapBase + m_ReadPosition;
    }

    void WakeReader();
    void WakeWriter();

private:
    static constexpr size_t kCacheLine = 64;

    void InitDefaults();
    void ClearPositions();
    // Places an entry of size bytes after the write position: it starts at a
    // multiple of startAlign and ends at a multiple of endAlign.
    void* ReserveWriteSpan(uint32_t size, uint32_t startAlign, uint32_t endAlign);
    const void* ReserveReadSpan(uint32_t size, uint32_t startAlign, uint32_t endAlign);
    void HandleWriteOverflow(uint32_t& start, uint32_t& end);
    void ReadWaitForData(uint32_t& start, uint32_t& end);
    uint32_t ComputeWriteLimit(uint32_t readerPublished) const;
    uint32_t ComputeReadLimit(uint32_t writerPublished) const;
    void SleepSide(std::atomic<int32_t>& waitingFlag, Semaphore* semaphore, std::atomic<uint32_t>& otherPublished,
                   uint32_t lastSeen, bool isWriter);

    Mode m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_Size;
    uint32_t m_GrowStep;
    uint32_t m_SpinCount;
    bool m_OwnsBuffer;
    Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;
    std::atomic<int32_t> m_WriterWaiting;
    std::atomic<int32_t> m_ReaderWaiting;
    double m_ReaderWaitedSeconds;
    double m_WriterWaitedSeconds;
    WaitCallback m_ReaderWaitCallback;
    WaitCallback m_WriterWaitCallback;
    PollCallback m_ReaderPollCallback;

    alignas(kCacheLine) std::atomic<uint32_t> m_ReaderPublished;
    alignas(kCacheLine) std::atomic<uint32_t> m_WriterPublished;

    alignas(kCacheLine) uint32_t m_ReadPosition;
    uint32_t m_ReadLimit;
    uint32_t m_ReadLapBase;

    alignas(kCacheLine) uint32_t m_WritePosition;
    uint32_t m_WriteLimit;
    uint32_t m_WriteLapBase;
};
