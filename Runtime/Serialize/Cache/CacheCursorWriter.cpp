#include "Runtime/Serialize/Cache/CacheCursorWriter.h"

#include <algorithm>

void CacheCursorWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetCacheSize();
    m_Block = 0;
    cacher.LockCacheBlock(0, &m_Begin, &m_End);
    m_Current = m_Begin;
}

bool CacheCursorWriter::CompleteWriting()
{
    uint64_t position = GetPosition();
    m_Cacher->UnlockCacheBlock(m_Block);
    return m_Cacher->CompleteWriting(position);
}

void CacheCursorWriter::SetPosition(uint64_t position)
{
    uint64_t blockSize = m_BlockSize;
    int64_t block = static_cast<int64_t>(position / blockSize);
    if (block == m_Block + 1)
    {
        m_Cacher->UnlockCacheBlock(m_Block);
        m_Block = static_cast<int32_t>(block);
        m_Cacher->LockCacheBlock(m_Block, &m_Begin, &m_End);
    }
    else if (block != m_Block)
        return;
    m_Current = m_Begin + (position - static_cast<uint64_t>(block) * blockSize);
}

void CacheCursorWriter::Write(const void* source, uint64_t size)
{
    // A range longer than a block cannot be placed by one move to the next
    // block; rather than dropping it, write it piece by piece.
    if (size > m_BlockSize)
    {
        WriteLarge(source, size);
        return;
    }
    WriteWithinTwoBlocks(static_cast<const uint8_t*>(source), size);
}

void CacheCursorWriter::WriteWithinTwoBlocks(const uint8_t* source, uint64_t size)
{
    ptrdiff_t room = m_End - m_Current;
    uint64_t head = room > 0 ? std::min(static_cast<uint64_t>(room), size) : 0;
    if (head > 0)
        std::memcpy(m_Current, source, head);
    // The end of the range, counted from the locked block's start. A range of
    // at most a block ends in this block or the next: move there directly,
    // as SetPosition would, without dividing absolute positions.
    const uint64_t offset = static_cast<uint64_t>(m_Current - m_Begin) + size;
    if (offset < m_BlockSize)
        m_Current = m_Begin + offset;
    else if (offset - m_BlockSize < m_BlockSize)
    {
        m_Cacher->UnlockCacheBlock(m_Block);
        ++m_Block;
        m_Cacher->LockCacheBlock(m_Block, &m_Begin, &m_End);
        m_Current = m_Begin + (offset - m_BlockSize);
    }
    else
        SetPosition(static_cast<uint64_t>(m_Block) * m_BlockSize + offset);
    if (size > head)
        std::memcpy(m_Begin, source + head, size - head);
}

void CacheCursorWriter::WriteLarge(const void* source, uint64_t size)
{
    if (size == 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    if (m_End - m_Current > 0 && static_cast<uint64_t>(m_End - m_Current) > size)
    {
        std::memcpy(m_Current, in, size);
        m_Current += size;
        return;
    }
    uint64_t blockSize = m_BlockSize;
    while (size > 0)
    {
        uint64_t piece = std::min(blockSize, size);
        WriteWithinTwoBlocks(in, piece);
        in += piece;
        size -= piece;
    }
}

void CacheCursorWriter::Align()
{
    while (((m_Current - m_Begin) & 3) != 0)
        WriteByte(0);
}
