#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/GIKit/GeoStream.h"

namespace gikit
{
namespace Geo
{
// A chunk identifier: its four characters in order, read as one
// little-endian 32-bit word.
constexpr uint32_t MakeChunkId(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kChunkForm = MakeChunkId('F', 'O', 'R', 'M');

// Reads a chunked container: one "FORM" chunk (identifier, 32-bit length of
// the bytes after the 8-byte header, then a 4-character form type) holding
// chunks laid out the same way. A chunk may be read in part: the next step
// skips what is left of it. Chunks reaching past the form are refused.
class IffReader
{
public:
    explicit IffReader(IGeoStream& stream) : m_Stream(stream) {}

    // False when the stream does not begin with a "FORM" chunk.
    bool ReadForm(uint32_t* formType);
    // The next chunk of the form: false at the form's end, for a chunk longer
    // than what is left of the form, or when the stream fails.
    bool NextChunk(uint32_t* id, uint32_t* length);
    // False when the bytes are not all inside the current chunk or the
    // stream does not deliver them.
    bool ReadChunkData(void* destination, size_t size);
    uint64_t GetChunkBytesLeft() const;
    // True once a chunk claimed more bytes than its form has left.
    bool IsDamaged() const { return m_Damaged; }

private:
    IGeoStream& m_Stream;
    uint64_t m_FormEnd = 0;
    uint64_t m_ChunkEnd = 0;
    bool m_InForm = false;
    bool m_InChunk = false;
    bool m_Damaged = false;
};

// An RGBX texture of a system: width x height texels of 4 bytes, with the
// two further values its file keeps beside the size. Kit memory.
class GeoRGBXTexture
{
public:
    static constexpr uint32_t kFormType = MakeChunkId('R', 'T', 'E', 'X');
    static constexpr uint32_t kVersionChunk = MakeChunkId('V', 'E', 'R', 'S');
    static constexpr uint32_t kBodyChunk = MakeChunkId('B', 'O', 'D', 'Y');

    // An empty texture, or null when the kit allocator refuses.
    static GeoRGBXTexture* Create();
    // Frees the texels and the texture.
    void Release();

    // Reads a texture container ("FORM" of type "RTEX": "VERS" first, then
    // "BODY"; other chunks are reported on the console and skipped). True
    // when the stream stayed good. A failed load leaves the texture empty.
    bool Load(IGeoStream& stream);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint32_t GetVersion() const { return m_Version; }
    uint32_t GetValue(int index) const { return m_Values[index & 1]; }
    const uint32_t* GetTexels() const { return m_Texels; }

private:
    GeoRGBXTexture() = default;
    ~GeoRGBXTexture() = default;
    void Clear();
    bool ReadBody(IffReader& reader);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_Version = 0;
    uint32_t m_Values[2] = {0, 0};
    uint32_t* m_Texels = nullptr;
};
} // namespace Geo
} // namespace gikit
