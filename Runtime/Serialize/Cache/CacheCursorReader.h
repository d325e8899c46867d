#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/Cache/CacheReaderBase.h"

struct ResourceImage;

// Reads a byte range of a CacheReaderBase through exactly one locked block at
// a time. Values that lie inside the locked block are copied inline; block
// crossings, range failures and large ranges take the out-of-line paths.
//
// Only the slow paths check the range. The first failed check logs that the
// file is corrupted and sets the failed flag; from then on every slow-path
// read yields zero bytes and logs nothing more, so a transfer over damaged
// data completes with zeroed values and the caller compares EndRead's
// position with the size it expected.
//
// One thread at a time uses a cursor and its cacher.
struct CacheCursorReader
{
    CacheCursorReader() = default;
    CacheCursorReader(const CacheCursorReader&) = delete;
    CacheCursorReader& operator=(const CacheCursorReader&) = delete;

    void InitRead(CacheReaderBase& cacher, uint64_t start, uint64_t count);
    // Final absolute position; unlocks the block.
    uint64_t EndRead();

    void Read(void* destination, uint64_t size);
    void ReadLarge(void* destination, uint64_t size);
    void Skip(uint64_t size);
    // Advances to a multiple of 4 counted inside the current block; no range check.
    void Align()
    {
        m_Current = m_Begin + ((static_cast<size_t>(m_Current - m_Begin) + 3) & ~static_cast<size_t>(3));
    }

    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Current - m_Begin) + static_cast<uint64_t>(m_Block) * m_BlockSize;
    }
    void SetPosition(uint64_t position);

    // The readable bytes of the locked block after an out-of-line read.
    struct InlineWindow
    {
        uint8_t* current;
        uint8_t* end;
    };
    // The out-of-line path of the inline reads: places the cursor at current,
    // reads as Read does and gives back where the inline reads go on.
    static InlineWindow ReadOutOfLine(CacheCursorReader& cursor, uint8_t* current, void* destination,
                                      uint64_t size);

    // Both paths end with the position in a local that is stored once: in a
    // loop of reads the next read then starts from that local rather than
    // loading the position the previous read has just stored.
    template <class T> void ReadValue(T& value)
    {
        uint8_t* current = m_Current;
        if (m_End - current >= static_cast<ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(&value, current, sizeof(T));
            current += sizeof(T);
        }
        else
            current = ReadOutOfLine(*this, current, &value, sizeof(T)).current;
        m_Current = current;
    }
    void ReadByte(uint8_t& value) { ReadValue(value); }

    // Reads at an absolute position, for readers that know where each stored
    // field lies.
    void ReadUInt8At(uint8_t& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }
    void ReadSInt8AtPosition(int8_t& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }
    void ReadUInt16AtPosition(uint16_t& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }
    void ReadSInt32At(int32_t& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }
    void ReadUInt32At(uint32_t& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }
    void ReadSInt64At(int64_t& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }
    void ReadUInt64At(uint64_t& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }
    void ReadFloatAt(float& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }
    void ReadDoubleAtPosition(double& value, uint64_t position) { ReadAt(&value, sizeof(value), position); }
    // A run of bytes at an absolute position; zeros when it lies outside the range.
    void ReadLargeAt(void* destination, uint64_t size, uint64_t position);

    // Bytes between the position and the end of the readable range.
    uint64_t GetBytesLeft() const;
    // A count read from the stream is plausible when count elements of at
    // least minimumElementSize bytes each fit in the bytes left. An
    // implausible count reports the file as corrupted (as a failed range check
    // does) and answers false, so that no container is sized from it.
    bool IsCountPlausible(int64_t count, uint64_t minimumElementSize);

    bool HasFailed() const { return m_Failed; }
    // For readers that find the data inconsistent on their own: the same
    // corruption report as a failed range check, logged once.
    void ReportCorruptedOnce();

    uint8_t* m_Current = nullptr;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    int32_t m_Block = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_StartPosition = 0;
    uint64_t m_EndPosition = 0;
    bool m_Failed = false;
    // Copied in by the serialized-file reader before a read; the cursor never uses them.
    ResourceImage* m_ResourceImages[3] = {nullptr, nullptr, nullptr};

private:
    void ReadAt(void* value, size_t size, uint64_t position);
    void ReadFrom(uint64_t position, uint8_t* destination, uint64_t size);
    void LockFirstBlock();
    void CheckRange(uint64_t position, uint64_t size);
    void ReportCorrupted();
};

// A stretch of inline reads that holds the read position in a local object.
// The cursor's own position is a field in memory: in a loop of reads each
// read loads the position the previous one stored, and since the out-of-line
// path gets the cursor, the compiler cannot keep the position in a register.
// A run takes the cursor's position and end over when it is made, reads
// exactly as the cursor's inline reads do (a value inside the locked block is
// copied, anything else goes through CacheCursorReader::Read), and hands the
// position back when it is destroyed. Nothing else may use the cursor while a
// run over it lives. Made as a local and never passed by address, it stays in
// registers.
class CacheCursorReadRun
{
public:
    explicit CacheCursorReadRun(CacheCursorReader& cursor)
        : m_Cursor(cursor), m_Current(cursor.m_Current), m_End(cursor.m_End)
    {
    }
    ~CacheCursorReadRun() { m_Cursor.m_Current = m_Current; }
    CacheCursorReadRun(const CacheCursorReadRun&) = delete;
    CacheCursorReadRun& operator=(const CacheCursorReadRun&) = delete;

    template <class T> void ReadValue(T& value)
    {
        uint8_t* current = m_Current;
        if (m_End - current >= static_cast<ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(&value, current, sizeof(T));
            m_Current = current + sizeof(T);
        }
        else
        {
            // Through a copy, so that the caller's variable need not live in memory.
            T copy;
            CacheCursorReader::InlineWindow window =
                CacheCursorReader::ReadOutOfLine(m_Cursor, current, &copy, sizeof(T));
            value = copy;
            m_Current = window.current;
            m_End = window.end;
        }
    }
    void ReadByte(uint8_t& value) { ReadValue(value); }

private:
    CacheCursorReader& m_Cursor;
    uint8_t* m_Current;
    uint8_t* m_End;
};

// Logs the corrupted-file message for a path (the message of a read out of
// range, used as well for stored data that does not decode as stated).
void ReportFileCorrupted(const char* path);
