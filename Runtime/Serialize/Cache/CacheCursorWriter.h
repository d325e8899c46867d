#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/Cache/CacheWriterBase.h"

// Writes bytes in order into the blocks of a CacheWriterBase, one locked
// block at a time, moving forward a block at a time. Values that fit before
// the end of the locked block are copied inline; a value that reaches the
// end takes the out-of-line path, which moves on to the next block.
//
// One thread at a time uses a cursor and its cacher.
struct CacheCursorWriter
{
    CacheCursorWriter() = default;
    CacheCursorWriter(const CacheCursorWriter&) = delete;
    CacheCursorWriter& operator=(const CacheCursorWriter&) = delete;

    void InitWrite(CacheWriterBase& cacher);
    bool CompleteWriting();

    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Current - m_Begin) + static_cast<uint64_t>(m_Block) * m_BlockSize;
    }
    // Moves within the locked block or to the next one; any other target
    // leaves the cursor where it is.
    void SetPosition(uint64_t position);

    // Ranges longer than a block are handed on to WriteLarge.
    void Write(const void* source, uint64_t size);
    void WriteLarge(const void* source, uint64_t size);
    // Pads with zero bytes to a multiple of 4 counted inside the block.
    void Align();

    template <class T> void WriteValue(const T& value)
    {
        // The bytes stored may alias anything, the cursor's own fields too:
        // working on a local copy of the pointer saves reloading it.
        uint8_t* current = m_Current;
        if (m_End - current > static_cast<ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(current, &value, sizeof(T));
            m_Current = current + sizeof(T);
        }
        else
        {
            // The out-of-line path gets a copy: handing it the caller's own
            // variable would make the compiler keep that variable in memory
            // on the inline path too.
            const T copy = value;
            Write(&copy, sizeof(T));
        }
    }
    void WriteByte(uint8_t value) { WriteValue(value); }

    uint8_t* m_Current = nullptr;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    int32_t m_Block = -1;
    CacheWriterBase* m_Cacher = nullptr;

private:
    // The cacher's block size, asked once at InitWrite.
    uint64_t m_BlockSize = 0;

    void WriteWithinTwoBlocks(const uint8_t* source, uint64_t size);
};
