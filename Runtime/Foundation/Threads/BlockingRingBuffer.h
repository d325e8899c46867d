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
    // How many bytes of batched writes go between two publishes.
    static constexpr uint32_t kPublishStep = 4096;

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
            const uint32_t start =
                alignment <= 1 ? m_WritePosition : (m_WritePosition + alignment - 1) & ~(alignment - 1);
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
    // BeginDirectWrite for entries that are published in batches: once about
    // kPublishStep bytes are written since the last look, the bytes before the
    // entry are published first (WritePublish). The common case is the one
    // compare of BeginDirectWrite, against a limit that is the nearer of the
    // write limit and the next publish point.
    [[gnu::always_inline]] bool BeginBatchedWrite(uint32_t size, uint8_t*& buffer, uint32_t& start)
    {
        if (FitsBatchedWrite(size, buffer, start)) [[likely]]
            return true;
        return PublishBatch(size);
    }
    // The common case of BeginBatchedWrite alone, without a call: when false,
    // BeginBatchedWrite decides (it may publish and answer true).
    [[gnu::always_inline]] bool FitsBatchedWrite(uint32_t size, uint8_t*& buffer, uint32_t& start) const
    {
        start = m_WritePosition;
        buffer = m_Buffer;
        return static_cast<uint64_t>(start) + size <= m_BatchLimit;
    }
    void EndDirectWrite(uint32_t end) { m_WritePosition = end; }
    // BeginBatchedWrite past its limit: publishes and sets the next publish
    // point; whether `size` bytes fit before the write limit (then they also
    // fit before the new batch limit).
    bool PublishBatch(uint32_t size);
    template <class T> void WriteValue(const T& value)
    {
        std::memcpy(ReserveWrite(sizeof(T), alignof(T)), &value, sizeof(T));
    }
    template <class T> void WriteArray(const T* data, uint32_t count)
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
    void WriteStreamingData(const void* source, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Reader side.
    const void* ReserveRead(uint32_t size, uint32_t alignment)
    {
        if ((alignment & (alignment - 1)) == 0)
        {
            const uint32_t start =
                alignment <= 1 ? m_ReadPosition : (m_ReadPosition + alignment - 1) & ~(alignment - 1);
            const uint32_t end = (start + size + 3) & ~3u;
            if (end <= m_ReadLimit && end >= start)
            {
                m_ReadPosition = end;
                return m_Buffer + start;
            }
        }
        return ReserveReadSpan(size, alignment, 4);
    }
    template <class T> T ReadValue()
    {
        T value;
        std::memcpy(&value, ReserveRead(sizeof(T), alignof(T)), sizeof(T));
        return value;
    }
    template <class T> const T* ReadArray(uint32_t count)
    {
        return static_cast<const T*>(ReserveRead(static_cast<uint32_t>(count * sizeof(T)), alignof(T)));
    }
    void ReadReleaseData();
    // ReadReleaseData once at least `minBytes` are read since the last
    // release; otherwise the position is only noted, and released with the
    // next release or before the reader waits for data. For commands read in
    // their thousands, whose every release would be an ordered store to a
    // line the writer polls.
    void ReadReleaseBatched(uint32_t minBytes)
    {
        const uint32_t position = m_ReadLapBase + m_ReadPosition;
        if (position - m_ReaderPublished.load(std::memory_order_relaxed) >= minBytes)
        {
            ReadReleaseData();
            return;
        }
        m_ReadHeld = position;
        m_ReadHolding = true;
    }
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
    void SleepSide(std::atomic<int32_t>& waitingFlag, Semaphore* semaphore,
                   std::atomic<uint32_t>& otherPublished, uint32_t lastSeen, bool isWriter);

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
    // A batched release not published yet: the position it would publish.
    uint32_t m_ReadHeld;
    bool m_ReadHolding;

    alignas(kCacheLine) uint32_t m_WritePosition;
    uint32_t m_WriteLimit;
    uint32_t m_WriteLapBase;
    // At most m_WriteLimit: where the next batched write publishes first. Set
    // to 0 wherever the write limit or position changes otherwise.
    uint32_t m_BatchLimit;
};
