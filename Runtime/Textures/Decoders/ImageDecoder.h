#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Textures/Formats/TextureFormat.h"

// Decoded images larger than this on either side are refused at the header,
// before any pixel memory exists: it is the texture size limit.
constexpr int kMaxDecodedImageSize = 16384;

// The read callback of a decoder: copies up to count bytes into destination
// and answers how many it copied (fewer only at the end of the data).
typedef size_t (*ImageReadCallback)(void* userData, void* destination, size_t count);
// The write callback of the encoders: receives every piece of output in order.
typedef void (*ImageWriteCallback)(void* userData, const void* bytes, size_t count);

// Bytes in memory handed out front to back; the read callback of a decoder
// may point at one (ReadFromMemorySource).
struct ImageMemorySource
{
    const uint8_t* data = nullptr;
    uint32_t remaining = 0;
};
size_t ReadFromMemorySource(void* source, void* destination, size_t count);

// One PNG or JPEG image decoded once: construct, SetSource (which reads the
// header), look at the size, Decode, destroy. A failed decoder keeps failed
// set and a size of 0 x 0 and has freed its library records already.
//
// Threading: no shared state; a decoder belongs to one thread.
class ImageDecoder
{
public:
    ImageDecoder() = default;
    virtual ~ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Stores the source and reads the header.
    virtual void SetSource(void* userData, ImageReadCallback readCallback);
    virtual void ReadHeader() = 0;
    // Writes width x height pixels of the format into rows of rowBytes; with
    // flip, file row 0 lands in the last destination row. Sets failed on any
    // error; the caller checks IsFailed afterwards.
    virtual void Decode(uint8_t* destination, int rowBytes, bool flip, TextureFormat format) = 0;

    bool IsFailed() const { return m_Failed; }
    // Set when the header declared a side above kMaxDecodedImageSize (the
    // decoder has failed then); the declared size stays readable.
    bool IsOversized() const
    {
        return m_DeclaredWidth > kMaxDecodedImageSize || m_DeclaredHeight > kMaxDecodedImageSize;
    }
    int GetDeclaredWidth() const { return m_DeclaredWidth; }
    int GetDeclaredHeight() const { return m_DeclaredHeight; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // For callers without any data: failed, 0 x 0.
    void SetFailed();
    ImageMemorySource& GetMemorySource() { return m_MemorySource; }

protected:
    size_t Read(void* destination, size_t count)
    {
        return m_ReadCallback != nullptr ? m_ReadCallback(m_UserData, destination, count) : 0;
    }

    bool m_Failed = false;
    // The header's size before any check, as far as it was read.
    int64_t m_DeclaredWidth = 0;
    int64_t m_DeclaredHeight = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    void* m_UserData = nullptr;
    ImageReadCallback m_ReadCallback = nullptr;
    ImageMemorySource m_MemorySource;
};
