#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image/Image.h"

// Allocation modes of SharedTextureData: the high byte allocates the buffer,
// the low byte (with it) fills every byte with 205.
enum TextureDataAllocation : uint16_t
{
    kTextureDataNoBuffer = 1,
    kTextureDataAllocate = 256,
    kTextureDataAllocateAndFill = 257,
};

constexpr uint8_t kTextureDataFillByte = 205;

// The pixels of a texture: every image with its packed mip chain, one after
// another, plus one pixel of slack (none for block formats). Shared between
// the main thread and the device by reference count; whoever writes makes
// its own copy first (copy on write). The records themselves are allocated
// under the Texture label and released with it.
class SharedTextureData : public ThreadSharedObject
{
public:
    SharedTextureData(MemoryLabel bufferLabel, int width, int height, TextureFormat format, int imageSize,
                      int imageCount, int mipCount, uint16_t allocationMode);
    // A copy of the bytes (under the source buffer's label) and the sizes.
    SharedTextureData(const SharedTextureData& source, MemoryLabel bufferLabel);

    // Makes a record under the Texture label with one reference.
    static SharedTextureData* Create(MemoryLabel bufferLabel, int width, int height, TextureFormat format,
                                     int imageSize, int imageCount, int mipCount, uint16_t allocationMode);
    void Release();

    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    bool HasBuffer() const { return !m_Data.empty(); }
    // Bytes of the images, without the slack.
    size_t GetDataSize() const
    {
        return static_cast<size_t>(m_ImageSize) * static_cast<size_t>(m_ImageCount);
    }
    // The allocated bytes, slack included (0 without a buffer).
    size_t GetBufferSize() const { return m_Data.size(); }
    MemoryLabel GetBufferLabel() const { return m_Data.label(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    int GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }
    // The levels the buffer really holds. The mip count may name one more
    // (that of the size on the device); such a level is never read as a source.
    int GetStoredLevelCount() const;
    // Start of a level of an image, or null without a buffer.
    uint8_t* GetImageData(int image, int mipLevel);
    const uint8_t* GetImageData(int image, int mipLevel) const;

    // A view of an image level; false without a buffer or for block formats.
    bool GetImageReference(ImageReference& image, int imageIndex, int mipLevel) const;
    // Fills the destination from the level that best matches its size (or
    // level 0): blitted with the mode, or copied with the border replicated.
    // Block formats are decoded first; false when that fails.
    bool ExtractImage(const ImageReference& destination, ImageBlitMode blitMode, bool pickMip,
                      int imageIndex) const;

    // Builds one level of an upload copy: padded (block formats: zero filled)
    // or scaled from the source.
    static void CopyImageForUpload(const SharedTextureData& source, SharedTextureData& destination,
                                   int imageIndex, int mipLevel, bool pad, bool scale);

private:
    ~SharedTextureData() override = default;

    dynamic_array<uint8_t> m_Data;
    int32_t m_Width;
    int32_t m_Height;
    TextureFormat m_Format;
    int32_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;
};

// A plain description of texture data, as the asynchronous upload builds it.
struct TextureDataView
{
    uint8_t* data;
    int imageSize;
    int width;
    int height;
    TextureFormat format;

    ImageReference GetImageReference(int imageIndex, int mipLevel) const;
};

// Puts stored pixels of the other byte order into native order: 16-bit units
// of ARGB4444, RGB565 and RGBA4444, 32-bit units of ARGBFloat.
void SwapTextureDataEndianness(TextureFormat format, uint8_t* data, size_t byteCount);
