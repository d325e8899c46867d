#include "Runtime/Serialize/Cache/CacheCursorReader.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
const uint32_t kCorruptedFileLogMode = 0x8011;

// position + size > limit without overflowing.
bool Exceeds(uint64_t position, uint64_t size, uint64_t limit)
{
    return size > limit || position > limit - size;
}
} // namespace

void CacheCursorReader::InitRead(CacheReaderBase& cacher, uint64_t start, uint64_t count)
{
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetCacheSize();
    m_Block = static_cast<int32_t>(start / m_BlockSize);
    m_StartPosition = start;
    m_EndPosition = start + count;
    // A start beyond the data has no block to lock; the cursor stays empty and
    // every read takes the failed path.
    CheckRange(start, 0);
    if (m_Failed && start > cacher.GetFileLength())
    {
        m_Block = -1;
        m_Current = m_Begin = m_End = nullptr;
        return;
    }
    LockFirstBlock();
    SetPosition(start);
}

void CacheCursorReader::LockFirstBlock()
{
    m_Cacher->LockCacheBlock(m_Block, &m_Begin, &m_End);
    // The first block ends where the range ends; blocks locked later are not clipped.
    uint64_t rangeEndInBlock = m_EndPosition - static_cast<uint64_t>(m_Block) * m_BlockSize;
    if (rangeEndInBlock < static_cast<uint64_t>(m_End - m_Begin))
        m_End = m_Begin + rangeEndInBlock;
}

uint64_t CacheCursorReader::EndRead()
{
    uint64_t position = GetPosition();
    CheckRange(position, 0);
    if (m_Block >= 0)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    return position;
}

void ReportFileCorrupted(const char* path)
{
    EngineString message = FormatString(
        "The file '%s' is corrupted! Remove it and launch orvex again!\n[Position out of bounds!]", path);
    ReportLogMessage(message.c_str(), 0, __FILE__, __LINE__, kCorruptedFileLogMode, 0);
}

void CacheCursorReader::ReportCorrupted()
{
    EngineString path = m_Cacher->GetPathName();
    ReportFileCorrupted(path.c_str());
    m_Failed = true;
}

void CacheCursorReader::CheckRange(uint64_t position, uint64_t size)
{
    if (m_Failed)
        return;
    if (Exceeds(position, size, m_Cacher->GetFileLength()))
        ReportCorrupted();
    if (Exceeds(position, size, m_EndPosition))
        ReportCorrupted();
    if (position < m_StartPosition)
        ReportCorrupted();
}

void CacheCursorReader::SetPosition(uint64_t position)
{
    CheckRange(position, 0);
    if (m_Failed)
        return;
    int32_t block = static_cast<int32_t>(position / m_BlockSize);
    if (block != m_Block)
    {
        if (m_Block >= 0)
            m_Cacher->UnlockCacheBlock(m_Block);
        m_Block = block;
        m_Cacher->LockCacheBlock(block, &m_Begin, &m_End);
    }
    m_Current = m_Begin + (position - static_cast<uint64_t>(block) * m_BlockSize);
}

void CacheCursorReader::Read(void* destination, uint64_t size)
{
    uint64_t position = GetPosition();
    CheckRange(position, size);
    if (m_Failed)
    {
        std::memset(destination, 0, size);
        return;
    }
    ReadFrom(position, static_cast<uint8_t*>(destination), size);
}

CacheCursorReader::InlineWindow CacheCursorReader::ReadOutOfLine(CacheCursorReader& cursor, uint8_t* current,
                                                                 void* destination, uint64_t size)
{
    cursor.m_Current = current;
    cursor.Read(destination, size);
    return {cursor.m_Current, cursor.m_End};
}

// The range is checked; copies block by block from position.
void CacheCursorReader::ReadFrom(uint64_t position, uint8_t* destination, uint64_t size)
{
    for (;;)
    {
        SetPosition(position);
        ptrdiff_t available = m_End - m_Current;
        if (available <= 0)
        {
            // A block that holds fewer bytes than the range promised.
            std::memset(destination, 0, size);
            return;
        }
        if (static_cast<uint64_t>(available) >= size)
        {
            std::memcpy(destination, m_Current, size);
            m_Current += size;
            return;
        }
        std::memcpy(destination, m_Current, static_cast<size_t>(available));
        destination += available;
        size -= static_cast<uint64_t>(available);
        position += static_cast<uint64_t>(available);
    }
}

void CacheCursorReader::ReadLarge(void* destination, uint64_t size)
{
    if (m_End - m_Current >= 0 && static_cast<uint64_t>(m_End - m_Current) >= size)
    {
        std::memcpy(destination, m_Current, size);
        m_Current += size;
        return;
    }
    uint64_t position = GetPosition();
    CheckRange(position, size);
    if (m_Failed)
    {
        std::memset(destination, 0, size);
        return;
    }

    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t inBlock = position % m_BlockSize;
    if (inBlock != 0)
    {
        uint64_t head = std::min(m_BlockSize - inBlock, size);
        Read(out, head);
        out += head;
        size -= head;
        position += head;
    }

    uint64_t wholeBlocks = (std::min(m_Cacher->GetFileLength(), position + size) - position) / m_BlockSize;
    if (wholeBlocks > 0 && wholeBlocks >= m_Cacher->GetDirectReadMinimumBlocks())
    {
        uint64_t direct = wholeBlocks * m_BlockSize;
        m_Cacher->DirectRead(out, position, direct);
        // The current pointer may now stand beyond the locked block; every
        // later operation recomputes the position from it.
        m_Current += direct;
        out += direct;
        size -= direct;
    }

    while (size > 0)
    {
        uint64_t piece = std::min(m_BlockSize, size);
        Read(out, piece);
        out += piece;
        size -= piece;
    }
}

void CacheCursorReader::Skip(uint64_t size)
{
    if (m_End - m_Current >= 0 && static_cast<uint64_t>(m_End - m_Current) >= size)
    {
        m_Current += size;
        return;
    }
    SetPosition(GetPosition() + size);
    // Past a failure no inline read may pick up bytes of the old block.
    if (m_Failed)
        m_Current = m_End;
}

void CacheCursorReader::ReadAt(void* value, size_t size, uint64_t position)
{
    if (m_Block >= 0)
    {
        int64_t offset = static_cast<int64_t>(position) -
                         static_cast<int64_t>(m_Block) * static_cast<int64_t>(m_BlockSize);
        if (offset >= 0 && offset + static_cast<int64_t>(size) <= m_End - m_Begin)
        {
            m_Current = m_Begin + offset;
            std::memcpy(value, m_Current, size);
            m_Current += size;
            return;
        }
    }
    CheckRange(position, size);
    if (m_Failed)
    {
        std::memset(value, 0, size);
        return;
    }
    ReadFrom(position, static_cast<uint8_t*>(value), size);
}

void CacheCursorReader::ReadLargeAt(void* destination, uint64_t size, uint64_t position)
{
    if (size == 0)
        return;
    CheckRange(position, size);
    if (m_Failed)
    {
        std::memset(destination, 0, size);
        return;
    }
    SetPosition(position);
    ReadLarge(destination, size);
}

void CacheCursorReader::ReportCorruptedOnce()
{
    if (!m_Failed && m_Cacher != nullptr)
        ReportCorrupted();
}

uint64_t CacheCursorReader::GetBytesLeft() const
{
    if (m_Cacher == nullptr)
        return 0;
    uint64_t limit = std::min(m_EndPosition, m_Cacher->GetFileLength());
    uint64_t position = GetPosition();
    return position < limit ? limit - position : 0;
}

bool CacheCursorReader::IsCountPlausible(int64_t count, uint64_t minimumElementSize)
{
    if (count >= 0 &&
        (minimumElementSize == 0 || static_cast<uint64_t>(count) <= GetBytesLeft() / minimumElementSize))
        return true;
    if (!m_Failed && m_Cacher != nullptr)
        ReportCorrupted();
    return false;
}
