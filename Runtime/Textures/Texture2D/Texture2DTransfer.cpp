// The serialized form of Texture2D: its sizes and format, the sampler
// settings, the bytes of every image and the place of streamed pixel data.
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kNotEditable = 1;
// Readers keep a pixel buffer for textures whose file holds no image bytes.
constexpr uint32_t kTransferKeepTextureBuffer = 1u << 24;

// This settles the swap at compile time for one kind of read. ConvertingRead is false here because
// it learns at run time whether its source needs swapping.
template <class TransferFunction>
constexpr bool kSwapsPixels = std::is_same_v<TransferFunction, SwappedStreamRead>;

// The stored sizes must describe the stored image: the mip count is one the
// size on the device can have, the levels the data holds lie inside the image
// size, and the images fit 32 bits.
bool AreStoredSizesConsistent(int32_t width, int32_t height, int32_t completeImageSize, TextureFormat format,
                              int32_t mipCount, int32_t imageCount)
{
    if (width < 0 || height < 0 || completeImageSize < 0 || imageCount < 0 || mipCount < 1)
        return false;
    // An empty texture passes whatever its format is. This matches what Transfer writes for a
    // texture without data: sizes of 0 and a mip count of 1.
    if (width == 0 && height == 0 && completeImageSize == 0)
        return true;
    if (!IsValidTextureFormat(format) || width > 16384 || height > 16384)
        return false;
    const int fullCount = CalculateMipMapCount3D(GetGLTextureSize(width, true, format),
                                                 GetGLTextureSize(height, true, format), 1);
    if (mipCount > fullCount)
        return false;
    // The device size can allow more levels than the data size has, so only the levels that the
    // data itself can hold are measured against the image size.
    const int storedLevels = std::min(mipCount, CalculateMipMapCount3D(width, height, 1));
    if (CalculateImageMipMapSize(width, height, format, storedLevels) >
        static_cast<uint64_t>(completeImageSize))
        return false;
    // Both factors are non-negative 32-bit values, so the 64-bit product cannot overflow. Two
    // images of 2^30 bytes each give 2^31, one more than INT32_MAX, and are refused.
    const uint64_t total = static_cast<uint64_t>(completeImageSize) * static_cast<uint64_t>(imageCount);
    return total + static_cast<uint64_t>(GetTextureAllocationSlack(format)) <= INT32_MAX;
}
} // namespace

// Reading and writing go through the same sequence of calls, so moving, adding or removing one
// changes the stored layout for both.
template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    // The texture holds no references.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
    {
        Texture::Transfer(transfer);
        return;
    }
    else
    {
        // A read replaces the data as a whole, so only the other kinds need the
        // data to be the texture's own.
        if constexpr (!TransferFunction::kIsReading)
            UnshareTextureData();
        Texture::Transfer(transfer);
        transfer.SetVersion(2);

        // The values go through locals so that a read changes the texture's sizes only after
        // TransferImageData has checked them as a set.
        int32_t width = 0, height = 0, completeImageSize = 0, format = 0, mipCount = 1, imageCount = 0;
        if constexpr (!TransferFunction::kIsReading)
        {
            if (m_TexData != nullptr)
            {
                width = m_TexData->GetWidth();
                height = m_TexData->GetHeight();
                completeImageSize = m_TexData->GetImageSize();
                format = m_TexData->GetFormat();
                mipCount = m_TexData->GetMipCount();
                imageCount = m_TexData->GetImageCount();
            }
        }

        transfer.Transfer(width, "m_Width", kHideInSimplifiedViewFlag);
        transfer.Transfer(height, "m_Height", kHideInSimplifiedViewFlag);
        transfer.Transfer(completeImageSize, "m_CompleteImageSize", kHideInSimplifiedViewFlag);
        transfer.Transfer(format, "m_TextureFormat", kNotEditable);
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        {
            // Version 1 stored only whether there were mipmaps, so the count is rebuilt as the
            // full chain for the device size. That needs width, height and format, which are read
            // above.
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                bool mipMap = false;
                transfer.Transfer(mipMap, "m_MipMap", kHideInSimplifiedViewFlag);
                mipCount = mipMap ? CalculateMipMapCount3D(GetGLTextureSize(width, true, format),
                                                           GetGLTextureSize(height, true, format), 1)
                                  : 1;
            }
            else
                transfer.Transfer(mipCount, "m_MipCount", kHideInSimplifiedViewFlag);
        }
        else
            transfer.Transfer(mipCount, "m_MipCount", kHideInSimplifiedViewFlag);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kHideInSimplifiedViewFlag);
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", kHideInSimplifiedViewFlag);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kNotEditable);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");

        // This must come after m_IsReadable has been read, because that flag helps to decide
        // whether a pixel buffer is made.
        TransferImageData(transfer, width, height, completeImageSize, format, mipCount, imageCount);
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
}

template <class TransferFunction>
void Texture2D::TransferImageData(TransferFunction& transfer, int32_t width, int32_t height,
                                  int32_t completeImageSize, TextureFormat format, int32_t mipCount,
                                  int32_t imageCount)
{
    int32_t byteCount = 0;
    if constexpr (!TransferFunction::kIsReading)
    {
        uint8_t* bytes = nullptr;
        // Without a buffer the count stays 0 and the pointer null, so the sizes are still written
        // but no pixels follow.
        if (m_TexData != nullptr && m_TexData->HasBuffer())
        {
            byteCount = static_cast<int32_t>(m_TexData->GetDataSize());
            bytes = byteCount != 0 ? m_TexData->GetData() : nullptr;
        }
        transfer.TransferTypeless(&byteCount, "image data", kNotEditable);
        transfer.TransferTypelessData(byteCount, bytes);
        return;
    }
    else
    {
        transfer.TransferTypeless(&byteCount, "image data", kNotEditable);
        if (!AreStoredSizesConsistent(width, height, completeImageSize, format, mipCount, imageCount))
        {
            char message[512];
            std::snprintf(
                message, sizeof(message),
                "Texture2D '%s': the stored size %d x %d, format %d and mip count %d do not match its "
                "image size of %d bytes; the texture is read without pixels",
                GetName(), width, height, format, mipCount, completeImageSize);
            ErrorStringObject(message, GetInstanceID());
            // The old pixels and device textures go as well, so the texture does not keep showing
            // content that disagrees with its zeroed sizes.
            ReleasePixelDataAndGfxTextures();
            m_DataWidth = m_DataHeight = m_GLWidth = m_GLHeight = 0;
            m_MipCount = 1;
            // The bytes still have to be passed over, or the read of m_StreamData that follows
            // would start in the middle of them.
            transfer.TransferTypelessData(byteCount, nullptr);
            return;
        }

        // Common read steps.
        m_DataWidth = width;
        m_DataHeight = height;
        m_StoredFormat = format;
        m_GLWidth = GetGLTextureSize(width, mipCount > 1, format);
        m_GLHeight = GetGLTextureSize(height, mipCount > 1, format);
        m_MipCount = mipCount;
        ReleasePixelDataAndGfxTextures();

        // A texture that is not readable and has no bytes in the file, such as one with streamed
        // pixels, gets its data object without a buffer unless the transfer flag asks for one.
        // CheckPixelAccess then treats it as having no data.
        const bool allocate =
            byteCount != 0 || m_IsReadable || (transfer.GetFlags() & kTransferKeepTextureBuffer) != 0;
        const size_t dataSize = static_cast<size_t>(completeImageSize) * static_cast<size_t>(imageCount);
        // Fewer bytes than the images need are accepted. A negative count becomes a huge size_t
        // here and so does not fit. The consistency check has already kept dataSize within 32
        // bits.
        const bool fits = static_cast<size_t>(byteCount) <= dataSize;
        // The bytes read overwrite the fill, so only the rest is filled.
        m_TexData = SharedTextureData::Create(GetTextureDataLabel(), width, height, format, completeImageSize,
                                              imageCount, mipCount,
                                              allocate ? kTextureDataAllocate : kTextureDataNoBuffer);
        // With 1000 bytes of pixels and 600 in the file, the fill starts at byte 600. If the data
        // does not fit, none of it is read, so the fill covers the whole buffer.
        const size_t filledFrom = fits ? static_cast<size_t>(byteCount) : 0;
        if (m_TexData->HasBuffer())
            std::memset(m_TexData->GetData() + filledFrom, kTextureDataFillByte,
                        m_TexData->GetBufferSize() - filledFrom);
        // An empty texture has a device size of 0, and the lower bound of 1 avoids dividing by it.
        // A width of 256 gives 0.00390625.
        SetTexelSize(1.0f / static_cast<float>(std::max(1, m_GLWidth)),
                     1.0f / static_cast<float>(std::max(1, m_GLHeight)));
        UpdatePOTStatus();

        if (!fits)
        {
            char message[512];
            std::snprintf(
                message, sizeof(message),
                "Texture2D '%s': %d bytes of image data do not fit its %zu bytes of pixels; the data "
                "is skipped",
                GetName(), byteCount, dataSize);
            ErrorStringObject(message, GetInstanceID());
            transfer.TransferTypelessData(byteCount, nullptr);
            return;
        }
        // A count other than 0 always leads to an allocation above, so the pointer can be null
        // only when there is nothing to read.
        transfer.TransferTypelessData(byteCount, m_TexData->HasBuffer() ? m_TexData->GetData() : nullptr);
        bool swap = kSwapsPixels<TransferFunction>;
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
            swap = transfer.ConvertEndianess();
        // Only the bytes that were read are swapped. The rest holds one repeated fill byte, which
        // reads the same in either order.
        if (swap && m_TexData->HasBuffer())
            SwapTextureDataEndianness(format, m_TexData->GetData(), static_cast<size_t>(byteCount));
    }
}

// The transfer templates are defined only in this file, so they have to be instantiated here,
// below their definitions.
ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Texture2D)
