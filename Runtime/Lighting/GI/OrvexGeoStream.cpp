/*
 * Moves the kit's reads and writes through one page that serves both directions, so a run of small
 * calls can share a file access. Read fills the page from an aligned offset, while Write starts it
 * at the current position and lets touching writes grow it. Requests that don't fit go straight to
 * the file. Pending bytes leave through WritePending, which has to run before the page is given a
 * new range.
 */
#include "Runtime/Lighting/GI/OrvexGeoStream.h"

#include <cstring>

#include "Runtime/Files/FileSystem/FileAccessor.h"

OrvexGeoStream::OrvexGeoStream(FileAccessor& file) : m_File(file), m_FileSize(file.Size()) {}

// The result is dropped here, so a caller that must know whether the last bytes arrived calls
// Flush first.
OrvexGeoStream::~OrvexGeoStream()
{
    WritePending();
}

bool OrvexGeoStream::SetPosition(uint64_t offset)
{
    m_Position = offset;
    return true;
}

size_t OrvexGeoStream::Read(void* destination, size_t itemSize, size_t itemCount)
{
    if (itemSize == 0 || itemCount == 0)
        return 0;
    if (itemCount > SIZE_MAX / itemSize)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t n = uint64_t(itemSize) * itemCount;
    if (n > UINT64_MAX - m_Position)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t end = m_Position + n;
    bool inPage = m_Position >= m_PageStart && end <= m_PageStart + m_PageLength;
    if (!inPage)
    {
        // Reading 8 bytes at 5000 loads 4096 to 8192; 8 bytes at 8190 would end at 8198, past that
        // page, and go directly to the file.
        const uint64_t pageStart = m_Position & ~uint64_t(kPageSize - 1);
        if (end <= pageStart + kPageSize)
        {
            uint64_t loaded = 0;
            if (!WritePending() || !m_File.ReadAt(pageStart, kPageSize, m_Page, &loaded))
            {
                m_PageLength = 0;
                m_Ok = false;
                return 0;
            }
            m_PageStart = pageStart;
            m_PageLength = loaded;
            // A page at the end of the file loads short, so the request is checked again against
            // what arrived.
            inPage = end <= m_PageStart + m_PageLength;
        }
    }
    if (inPage)
    {
        std::memcpy(destination, m_Page + (m_Position - m_PageStart), size_t(n));
    }
    else
    {
        uint64_t delivered = 0;
        if (!m_File.ReadAt(m_Position, n, destination, &delivered) || delivered < n)
        {
            m_Ok = false;
            // Whole items count: 10 of 12 bytes delivered for 4-byte items give 2, and the
            // position stays put.
            return size_t(delivered < n ? delivered : n) / itemSize;
        }
    }
    m_Position = end;
    return itemCount;
}

bool OrvexGeoStream::WritePending()
{
    if (!m_PagePending || m_PageLength == 0)
    {
        m_PagePending = false;
        return true;
    }
    uint64_t written = 0;
    if (!m_File.WriteAt(m_PageStart, m_PageLength, m_Page, &written) || written != m_PageLength)
        return false;
    if (m_PageStart + m_PageLength > m_FileSize)
        m_FileSize = m_PageStart + m_PageLength;
    m_PageLength = 0;
    m_PagePending = false;
    return true;
}

bool OrvexGeoStream::Flush()
{
    if (WritePending())
        return true;
    m_Ok = false;
    return false;
}

size_t OrvexGeoStream::Write(const void* source, size_t itemSize, size_t itemCount)
{
    if (itemSize == 0 || itemCount == 0)
        return 0;
    if (itemCount > SIZE_MAX / itemSize || uint64_t(itemSize) * itemCount > UINT64_MAX - m_Position)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t n = uint64_t(itemSize) * itemCount;
    // With 20 bytes held from offset 100, a write at 120 joins, while one at 121 would leave a gap
    // and starts a new page.
    const bool joins = m_Position >= m_PageStart && m_Position <= m_PageStart + m_PageLength &&
                       m_Position + n <= m_PageStart + kPageSize;
    if (!joins)
    {
        if (!WritePending())
        {
            m_Ok = false;
            return 0;
        }
        m_PageStart = m_Position;
        m_PageLength = 0;
    }
    if (m_Position + n <= m_PageStart + kPageSize)
    {
        const uint64_t offset = m_Position - m_PageStart;
        std::memcpy(m_Page + offset, source, size_t(n));
        if (offset + n > m_PageLength)
            m_PageLength = offset + n;
        m_PagePending = true;
        m_Position += n;
        return itemCount;
    }
    // Larger than a page, so it can't have joined; the page was emptied above and holds no older
    // copy of these bytes.
    uint64_t written = 0;
    if (!m_File.WriteAt(m_Position, n, source, &written) || written != n)
    {
        m_Ok = false;
        return 0;
    }
    m_Position += n;
    if (m_Position > m_FileSize)
        m_FileSize = m_Position;
    return itemCount;
}
