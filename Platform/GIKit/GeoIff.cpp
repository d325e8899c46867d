/*
 * Loads a texture from a chunked stream of the IFF kind: a form header, then chunks that each
 * carry an id, a length and their data. The reader tracks where the form and the current chunk
 * end, so reads through ReadChunkData cannot run past a chunk. Load drives it: ReadForm first,
 * then NextChunk before each chunk's data, with ReadBody taking the texels. A failed load leaves
 * the texture cleared.
 */
#include "Platform/GIKit/GeoIff.h"

#include <cstring>
#include <new>

#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace gikit
{
namespace Geo
{
namespace
{
bool ReadWord(IGeoStream& stream, uint32_t* value)
{
    return stream.Read(value, sizeof(uint32_t), 1) == 1;
}
} // namespace

bool IffReader::ReadForm(uint32_t* formType)
{
    uint32_t id = 0;
    uint32_t length = 0;
    if (!ReadWord(m_Stream, &id) || !ReadWord(m_Stream, &length) || id != kChunkForm || length < 4)
        return false;
    // The length counts the form type word, so the end is taken before that word is read; a length
    // of 4 means a form without chunks.
    m_FormEnd = m_Stream.GetPosition() + length;
    m_InForm = true;
    m_InChunk = false;
    return ReadWord(m_Stream, formType);
}

bool IffReader::NextChunk(uint32_t* id, uint32_t* length)
{
    if (!m_InForm || !m_Stream.IsOk())
        return false;
    // Data the caller left unread is skipped here, so a chunk may be ignored or read in part. The
    // next header is expected right at the chunk's end, with no pad byte.
    if (m_InChunk && m_Stream.GetPosition() != m_ChunkEnd)
        m_Stream.SetPosition(m_ChunkEnd);
    m_InChunk = false;
    uint64_t position = m_Stream.GetPosition();
    // The first test keeps the unsigned subtraction from wrapping. Fewer than 8 bytes left cannot
    // hold a header and count as the end, not as damage.
    if (position >= m_FormEnd || m_FormEnd - position < 8)
        return false;
    if (!ReadWord(m_Stream, id) || !ReadWord(m_Stream, length))
        return false;
    if (*length > m_FormEnd - m_Stream.GetPosition())
    {
        // False alone also means a normal end; this flag lets Load tell the two apart.
        m_Damaged = true;
        return false;
    }
    m_ChunkEnd = m_Stream.GetPosition() + *length;
    m_InChunk = true;
    return true;
}

uint64_t IffReader::GetChunkBytesLeft() const
{
    uint64_t position = m_Stream.GetPosition();
    return m_InChunk && position < m_ChunkEnd ? m_ChunkEnd - position : 0;
}

bool IffReader::ReadChunkData(void* destination, size_t size)
{
    if (size > GetChunkBytesLeft())
        return false;
    return size == 0 || m_Stream.Read(destination, size, 1) == 1;
}

GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* memory = GeoAlignedMalloc(sizeof(GeoRGBXTexture), 16, "GeoRGBXTexture");
    return memory != nullptr ? new (memory) GeoRGBXTexture() : nullptr;
}

// Placement new in Create means the destructor must be called by hand before the block is freed;
// the object is gone afterwards.
void GeoRGBXTexture::Release()
{
    Clear();
    this->~GeoRGBXTexture();
    GeoAlignedFree(this);
}

void GeoRGBXTexture::Clear()
{
    GeoAlignedFree(m_Texels);
    m_Texels = nullptr;
    m_Width = 0;
    m_Height = 0;
    m_Version = 0;
    m_Values[0] = m_Values[1] = 0;
}

namespace
{
// The texels of a body: the chunk's length is only what the file claims, so
// the block grows with the bytes actually read (doubling from 4 KB) and
// never holds more than twice what the file had. Null when the file ends
// first.
uint32_t* ReadTexelsAsTheyCome(IffReader& reader, size_t bytes)
{
    constexpr size_t kFirstPiece = 4096;
    size_t capacity = bytes < kFirstPiece ? bytes : kFirstPiece;
    uint8_t* block = static_cast<uint8_t*>(GeoAlignedMalloc(capacity, 16, "GeoRGBXTexture texels"));
    size_t read = 0;
    while (block != nullptr && read < bytes)
    {
        if (read == capacity)
        {
            // For 10000 bytes the capacity goes 4096, 8192, 10000. Comparing the remainder avoids
            // doubling past the target.
            const size_t grown = bytes - capacity < capacity ? bytes : capacity * 2;
            uint8_t* larger = static_cast<uint8_t*>(GeoAlignedMalloc(grown, 16, "GeoRGBXTexture texels"));
            if (larger != nullptr)
                std::memcpy(larger, block, read);
            GeoAlignedFree(block);
            // If the allocation failed this is null, which ends the loop and returns null with the
            // old block already freed.
            block = larger;
            capacity = grown;
            continue;
        }
        if (!reader.ReadChunkData(block + read, capacity - read))
        {
            GeoAlignedFree(block);
            return nullptr;
        }
        read = capacity;
    }
    return reinterpret_cast<uint32_t*>(block);
}
} // namespace

bool GeoRGBXTexture::ReadBody(IffReader& reader)
{
    int32_t header[4];
    if (!reader.ReadChunkData(header, sizeof(header)) || header[0] < 0 || header[1] < 0)
        return false;
    // The texels must be in the chunk before anything is allocated for them.
    uint64_t bytes = uint64_t(uint32_t(header[0])) * uint64_t(uint32_t(header[1])) * 4;
    // Two non-negative 32-bit sizes times 4 still fit in 64 bits, so the product cannot wrap past
    // this check. A 2 x 3 body needs 24 bytes after its 16-byte header.
    if (bytes > reader.GetChunkBytesLeft())
        return false;
    GeoAlignedFree(m_Texels);
    m_Texels = nullptr;
    m_Width = m_Height = 0;
    // A zero width or height is valid and leaves the texels null.
    if (bytes != 0)
    {
        m_Texels = ReadTexelsAsTheyCome(reader, size_t(bytes));
        if (m_Texels == nullptr)
            return false;
    }
    m_Width = header[0];
    m_Height = header[1];
    m_Values[0] = uint32_t(header[2]);
    m_Values[1] = uint32_t(header[3]);
    return true;
}

bool GeoRGBXTexture::Load(IGeoStream& stream)
{
    Clear();
    IffReader reader(stream);
    uint32_t formType = 0;
    uint32_t id = 0;
    uint32_t length = 0;
    bool ok = reader.ReadForm(&formType);
    if (ok && formType != kFormType)
    {
        ErrorString("Stream is not a GeoRGBXTexture object");
        ok = false;
    }
    // The version must be the first chunk and hold at least 4 bytes.
    ok = ok && reader.NextChunk(&id, &length) && id == kVersionChunk && reader.ReadChunkData(&m_Version, 4);
    // A later body replaces an earlier one, and a form with no body still loads, as an empty
    // texture.
    while (ok && reader.NextChunk(&id, &length))
    {
        if (id == kBodyChunk)
            ok = ReadBody(reader);
        else
            PrintConsole("Unknown block : %c%c%c%c\n", char(id), char(id >> 8), char(id >> 16),
                         char(id >> 24));
    }
    ok = ok && !reader.IsDamaged() && stream.IsOk();
    if (!ok)
        Clear();
    return ok;
}
} // namespace Geo
} // namespace gikit
