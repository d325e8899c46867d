// The serialized form of Texture3D: sizes, format, mip count, the byte size,
// the sampler settings and the pixel bytes of every level.
#include <cstdio>
#include <type_traits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"

namespace
{
// Passed as the flag of the "image data" count below.
constexpr uint32_t kNotEditable = 1;

// Zero passes, so an empty 0 x 0 x 0 texture can be stored and read back. Negative sizes and sizes
// above kMaxSize fail.
bool IsStoredSizeValid(int32_t size)
{
    return size >= 0 && size <= Texture3D::kMaxSize;
}
} // namespace

// One body serves reading, writing and reference remapping. The order of the Transfer calls is the
// stored layout, so moving, adding or dropping one needs a new version and a branch for the old
// data.
template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.SetVersion(2);
    // A remap visits only what the base class transfers and skips every field and pixel byte
    // below.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    else
    {
        // Format and mip count go through locals: on a read, m_Format keeps its old value until
        // the old pixels and device texture are gone, and m_MipCount until the stored values have
        // passed the check.
        int32_t format = m_Format;
        int32_t mipCount = m_MipCount;
        transfer.Transfer(m_Width, "m_Width", kHideInSimplifiedViewFlag);
        transfer.Transfer(m_Height, "m_Height", kHideInSimplifiedViewFlag);
        transfer.Transfer(m_Depth, "m_Depth", kHideInSimplifiedViewFlag);
        transfer.Transfer(format, "m_Format", 0);
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        {
            // Version 1 stored a flag in place of the count, so the count is worked out from the
            // sizes.
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                bool mipMap = false;
                transfer.Transfer(mipMap, "m_MipMap", kHideInSimplifiedViewFlag);
                // The sizes come straight from the stream and are checked before the mip
                // calculation uses them. A bad size gives 1 here and is rejected further down.
                mipCount = mipMap && IsStoredSizeValid(m_Width) && IsStoredSizeValid(m_Height) &&
                                   IsStoredSizeValid(m_Depth)
                               ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth)
                               : 1;
            }
            else
                transfer.Transfer(mipCount, "m_MipCount", kHideInSimplifiedViewFlag);
        }
        else
            transfer.Transfer(mipCount, "m_MipCount", kHideInSimplifiedViewFlag);
        // The one-byte flag of version 1 can leave the stream unaligned before the next field.
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize", kHideInSimplifiedViewFlag);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");

        int32_t byteCount = 0;
        // Without pixels the count is written as 0, whatever m_DataSize says, so the count and the
        // block that follows agree.
        if constexpr (!TransferFunction::kIsReading)
            byteCount = m_Data != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
        transfer.TransferTypeless(&byteCount, "image data", kNotEditable);
        if constexpr (!TransferFunction::kIsReading)
        {
            transfer.TransferTypelessData(byteCount, m_Data);
            return;
        }
        else
        {
            FreePixelData();
            DestroyGfxTexture();
            m_Format = format;
            // The order matters: && stops at the first failure, so the mip limit is computed only
            // from sizes already known to be in range. A mip count of 0 is refused even for an
            // empty texture.
            const bool valid =
                IsValidTextureFormat(format) && format <= kTexFormatAlpha16 && IsStoredSizeValid(m_Width) &&
                IsStoredSizeValid(m_Height) && IsStoredSizeValid(m_Depth) && mipCount >= 1 &&
                mipCount <= CalculateMipMapCount3D(m_Width, m_Height, m_Depth) && byteCount >= 0;
            if (!valid)
            {
                char message[512];
                std::snprintf(
                    message, sizeof(message),
                    "Texture3D '%s': the stored size %d x %d x %d, format %d and mip count %d are not "
                    "those of a 3D texture; it is read without pixels",
                    GetName(), m_Width, m_Height, m_Depth, format, mipCount);
                ErrorStringObject(message, GetInstanceID());
                // Leaves a consistent empty texture with one level, so no rejected size or format
                // stays in the object.
                m_Width = m_Height = m_Depth = 0;
                m_Format = kTexFormatARGB32;
                m_MipCount = 1;
                m_DataSize = 0;
                transfer.TransferTypelessData(byteCount, nullptr);
                return;
            }
            m_MipCount = mipCount;
            // The length of the pixel block replaces the m_DataSize read earlier, since that
            // length is what gets allocated and filled.
            m_DataSize = static_cast<uint32_t>(byteCount);
            if (!AllocatePixelData(static_cast<uint64_t>(byteCount), false))
            {
                m_DataSize = 0;
                transfer.TransferTypelessData(byteCount, nullptr);
                return;
            }
            transfer.TransferTypelessData(byteCount, m_Data);
            // A size of 0 counts as 1 to avoid dividing by zero; a width of 64 gives 0.015625.
            SetTexelSize(1.0f / static_cast<float>(m_Width > 0 ? m_Width : 1),
                         1.0f / static_cast<float>(m_Height > 0 ? m_Height : 1));
        }
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Texture3D)
