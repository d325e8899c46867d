#include "Runtime/Textures/Texture2D/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Decompression/DecompressFormats.h"
#include "Runtime/Textures/Texture/Texture.h"

SharedTextureData::SharedTextureData(MemoryLabel bufferLabel, int width, int height, TextureFormat format,
                                     int imageSize, int imageCount, int mipCount, uint16_t allocationMode)
    : m_Data(bufferLabel), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
    if ((allocationMode >> 8) == 0)
        return;
    const size_t bytes = GetDataSize() + static_cast<size_t>(GetTextureAllocationSlack(format));
    m_Data.resize_uninitialized(bytes);
    // One memset: the element-wise fill stores a byte at a time.
    if ((allocationMode & 0xFF) != 0)
        std::memset(m_Data.data(), kTextureDataFillByte, bytes);
}

SharedTextureData::SharedTextureData(const SharedTextureData& source, MemoryLabel bufferLabel)
    : m_Data(bufferLabel), m_Width(source.m_Width), m_Height(source.m_Height), m_Format(source.m_Format),
      m_ImageSize(source.m_ImageSize), m_ImageCount(source.m_ImageCount), m_MipCount(source.m_MipCount)
{
    if (source.m_Data.empty())
        return;
    m_Data.resize_uninitialized(source.m_Data.size());
    std::memcpy(m_Data.data(), source.m_Data.data(), source.m_Data.size());
}

SharedTextureData* SharedTextureData::Create(MemoryLabel bufferLabel, int width, int height,
                                             TextureFormat format, int imageSize, int imageCount,
                                             int mipCount, uint16_t allocationMode)
{
    return ORVEX_NEW(SharedTextureData, kMemTexture)(bufferLabel, width, height, format, imageSize,
                                                     imageCount, mipCount, allocationMode);
}

void SharedTextureData::Release()
{
    ThreadSharedObject::Release(kMemTexture);
}

int SharedTextureData::GetStoredLevelCount() const
{
    return std::max(1, std::min(m_MipCount, CalculateMipMapCount3D(m_Width, m_Height, 1)));
}

uint8_t* SharedTextureData::GetImageData(int image, int mipLevel)
{
    return const_cast<uint8_t*>(static_cast<const SharedTextureData*>(this)->GetImageData(image, mipLevel));
}

const uint8_t* SharedTextureData::GetImageData(int image, int mipLevel) const
{
    if (m_Data.empty())
        return nullptr;
    return m_Data.data() + static_cast<size_t>(image) * static_cast<size_t>(m_ImageSize) +
           CalculateImageMipMapSize(m_Width, m_Height, m_Format, mipLevel);
}

bool SharedTextureData::GetImageReference(ImageReference& image, int imageIndex, int mipLevel) const
{
    if (m_Data.empty() || IsCompressedTextureFormat(m_Format))
        return false;
    const int width = std::max(1, m_Width >> mipLevel);
    const int height = std::max(1, m_Height >> mipLevel);
    image = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_Format), m_Format,
                           const_cast<uint8_t*>(GetImageData(imageIndex, mipLevel)));
    return true;
}

bool SharedTextureData::ExtractImage(const ImageReference& destination, ImageBlitMode blitMode, bool pickMip,
                                     int imageIndex) const
{
    if (m_Data.empty())
        return false;
    int level = 0;
    if (pickMip)
        level = std::min(
            GetStoredLevelCount() - 1,
            GetMipLevelForTargetSize(m_Width, m_Height, destination.GetWidth(), destination.GetHeight()));
    level = std::max(0, level);
    const int width = std::max(1, m_Width >> level);
    const int height = std::max(1, m_Height >> level);

    PixelImage decoded;
    ImageReference source;
    if (IsCompressedTextureFormat(m_Format))
    {
        const int paddedWidth = (width + 3) & ~3;
        const int paddedHeight = (height + 3) & ~3;
        decoded.SetImageFormat(paddedWidth, paddedHeight, kTexFormatRGBA32, true);
        const uint8_t* levelData = GetImageData(imageIndex, level);
        const size_t available = m_Data.size() - static_cast<size_t>(levelData - m_Data.data());
        const size_t levelSize =
            std::min(available, static_cast<size_t>(CalculateImageSize(width, height, m_Format)));
        if (!DecodeCompressedImage(m_Format, width, height, levelData, levelSize, paddedWidth, paddedHeight,
                                   decoded.GetImageData()))
            return false;
        source = decoded.ClipImage(0, 0, width, height);
    }
    else
    {
        GetImageReference(source, imageIndex, level);
    }

    if (blitMode != ImageBlitMode::Copy)
        BlitImage(destination, source, blitMode);
    else
    {
        BlitImage(destination, source, ImageBlitMode::Copy);
        ReplicateImageBorder(destination, width, height);
    }
    return true;
}

void SharedTextureData::CopyImageForUpload(const SharedTextureData& source, SharedTextureData& destination,
                                           int imageIndex, int mipLevel, bool pad, bool scale)
{
    if (source.m_Width == 0 || source.m_Height == 0 || !source.HasBuffer() || !destination.HasBuffer())
        return;
    const int width = std::max(1, destination.m_Width >> mipLevel);
    const int height = std::max(1, destination.m_Height >> mipLevel);
    if (pad && IsCompressedTextureFormat(destination.m_Format))
    {
        const int level = std::min(source.GetStoredLevelCount() - 1,
                                   GetMipLevelForTargetSize(source.m_Width, source.m_Height, width, height));
        const int sourceWidth = std::max(1, source.m_Width >> level);
        const int sourceHeight = std::max(1, source.m_Height >> level);
        PadCompressedImage(destination.m_Format, source.GetImageData(imageIndex, level), sourceWidth,
                           sourceHeight, destination.GetImageData(imageIndex, mipLevel), width, height, true);
        return;
    }
    ImageReference target;
    if (!destination.GetImageReference(target, imageIndex, mipLevel))
        return;
    // A failed decode leaves the level as allocated.
    source.ExtractImage(target, scale ? ImageBlitMode::Bilinear : ImageBlitMode::Copy, true, imageIndex);
}

ImageReference TextureDataView::GetImageReference(int imageIndex, int mipLevel) const
{
    if (data == nullptr || IsCompressedTextureFormat(format))
        return ImageReference();
    const int w = std::max(1, width >> mipLevel);
    const int h = std::max(1, height >> mipLevel);
    uint8_t* start = data + static_cast<size_t>(imageIndex) * static_cast<size_t>(imageSize) +
                     CalculateImageMipMapSize(width, height, format, mipLevel);
    return ImageReference(w, h, GetRowBytesFromWidthAndFormat(w, format), format, start);
}

void SwapTextureDataEndianness(TextureFormat format, uint8_t* data, size_t byteCount)
{
    if (data == nullptr)
        return;
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
    {
        for (size_t i = 0; i + 2 <= byteCount; i += 2)
            std::swap(data[i], data[i + 1]);
    }
    else if (format == kTexFormatARGBFloat)
    {
        for (size_t i = 0; i + 4 <= byteCount; i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    }
}

namespace
{
// The device drops its references to texture data through this.
struct SharedTextureDataDeviceHook
{
    SharedTextureDataDeviceHook()
    {
        GetGfxDeviceTextureHooks().releaseSharedTextureData = [](SharedTextureData* data)
        { data->Release(); };
    }
} s_SharedTextureDataDeviceHook;
} // namespace
