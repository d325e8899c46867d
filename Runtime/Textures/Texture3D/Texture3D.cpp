#include "Runtime/Textures/Texture3D/Texture3D.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"

namespace
{
constexpr size_t kPixelAlignment = 32;
constexpr uint64_t kMaxDataSize = uint64_t(1) << 31;
// The after-load mode of objects made in code.
constexpr int kAwakeFromCode = 4;

// Zero counts as a power of two here.
bool IsPowerOfTwoOrZero(int value)
{
    return value >= 0 && (value & (value - 1)) == 0;
}

int MipSize(int size, int level)
{
    return std::max(1, size >> level);
}
} // namespace

Texture3D::Texture3D(MemoryLabel label, CreationMode mode)
    : Texture(label, mode), m_Width(0), m_Height(0), m_Depth(0), m_Format(kTexFormatARGB32), m_Data(nullptr),
      m_DataSize(0), m_BufferDataSize(0), m_Uploaded(false)
{
}

Texture3D::~Texture3D()
{
    FreePixelData();
    DestroyGfxTexture();
}

void Texture3D::CleanupBeforeDestroy()
{
    DestroyGfxTexture();
    Texture::CleanupBeforeDestroy();
}

void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::AwakeAfterLoad(int awakeMode)
{
    Texture::AwakeAfterLoad(awakeMode);
    if ((awakeMode & ~kAwakeFromCode) != 0 || m_Data != nullptr)
        UploadTexture(false);
}

uint64_t Texture3D::GetDataSize(int mipCount, int width, int height, int depth, TextureFormat format)
{
    const uint64_t bytesPerPixel = static_cast<uint64_t>(GetBytesFromTextureFormat(format));
    uint64_t size = 0;
    for (int level = 0; level < mipCount; ++level)
        size += bytesPerPixel * static_cast<uint64_t>(MipSize(width, level)) *
                static_cast<uint64_t>(MipSize(height, level)) * static_cast<uint64_t>(MipSize(depth, level));
    return size;
}

bool Texture3D::HoldsLevels(int levelCount) const
{
    return m_Data != nullptr &&
           GetDataSize(levelCount, m_Width, m_Height, m_Depth, m_Format) <= m_BufferDataSize;
}

void Texture3D::FreePixelData()
{
    if (m_Data != nullptr)
        ORVEX_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_BufferDataSize = 0;
}

bool Texture3D::AllocatePixelData(uint64_t size, bool fill)
{
    const uint64_t total = size + static_cast<uint64_t>(GetBytesFromTextureFormat(m_Format));
    uint8_t* data = static_cast<uint8_t*>(
        MemoryManagerAllocate(static_cast<size_t>(total), kPixelAlignment, kMemTexture,
                              kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (data == nullptr)
        return false;
    if (fill)
        std::memset(data, 205, static_cast<size_t>(total));
    FreePixelData();
    DestroyGfxTexture();
    m_Data = data;
    m_BufferDataSize = size;
    return true;
}

bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipMaps)
{
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height) || !IsPowerOfTwoOrZero(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format > kTexFormatAlpha16 || !IsValidTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > kMaxSize || height > kMaxSize || depth > kMaxSize)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipMaps ? CalculateMipMapCount3D(width, height, depth) : 1;
    const uint64_t size = GetDataSize(m_MipCount, width, height, depth, format);
    if (size >= kMaxDataSize)
    {
        // The sizes stay; the buffer does not grow, so every later write and
        // upload finds it too small and refuses.
        ErrorStringObject("Texture3D is too large", GetInstanceID());
        return false;
    }
    if (!AllocatePixelData(size, true))
        return false;
    m_DataSize = static_cast<uint32_t>(size);
    SetTexelSize(1.0f / static_cast<float>(std::max(1, width)),
                 1.0f / static_cast<float>(std::max(1, height)));
    return true;
}

bool Texture3D::SetPixels(const ColorRGBAf* colors, int count, int mipLevel)
{
    if (count == 0 || colors == nullptr)
        return false;
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (!HoldsLevels(mipLevel + 1))
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return false;
    }
    const uint64_t offset = GetDataSize(mipLevel, m_Width, m_Height, m_Depth, m_Format);
    const int width = MipSize(m_Width, mipLevel);
    const int height = MipSize(m_Height, mipLevel) * MipSize(m_Depth, mipLevel);
    return SetImageBlock(m_Data + offset, width, height, m_Format, 0, 0, width, height, count, colors);
}

void Texture3D::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    if (CountMipmaps() <= 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (!HoldsLevels(CalculateMipMapCount3D(m_Width, m_Height, m_Depth)))
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UploadTexture(bool forceFull)
{
    if (!GetGraphicsCaps().textures3D || !IsGfxDevice())
        return;
    if (m_Data == nullptr)
        return;
    const int mipCount = CountMipmaps();
    if (!HoldsLevels(mipCount) || GetDataSize(mipCount, m_Width, m_Height, m_Depth, m_Format) > m_DataSize)
    {
        char message[512];
        std::snprintf(
            message, sizeof(message),
            "Texture3D '%s': its %llu bytes of pixel data are fewer than the %llu bytes of its %d x %d x "
            "%d size and %d mip levels; nothing is uploaded",
            GetName(), static_cast<unsigned long long>(std::min<uint64_t>(m_BufferDataSize, m_DataSize)),
            static_cast<unsigned long long>(GetDataSize(mipCount, m_Width, m_Height, m_Depth, m_Format)),
            m_Width, m_Height, m_Depth, mipCount);
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const uint32_t flags = (forceFull || !m_Uploaded) ? uint32_t(kUploadTextureDontUseSubImage) : 0u;
    device.UploadTexture3D(m_TexID, m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format, mipCount,
                           flags);
    TextureObjectMap::Insert(m_TexID, this);
    ApplySettings();
    device.SetTextureDebugName(m_TexID, GetName());
    m_Uploaded = true;
}

void Texture3D::DestroyGfxTexture()
{
    if (!m_Uploaded)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

bool Texture3D::ExtractImage(ImageReference& image, ImageBlitMode blitMode, bool /*pickMip*/,
                             int /*imageIndex*/) const
{
    const uint64_t sliceBytes =
        static_cast<uint64_t>(m_Width) * m_Height * GetBytesFromTextureFormat(m_Format);
    if (m_Data == nullptr || sliceBytes > m_BufferDataSize)
        return false;
    ImageReference source(m_Width, m_Height, m_Width * GetBytesFromTextureFormat(m_Format), m_Format, m_Data);
    BlitImage(image, source, blitMode);
    return true;
}

Texture3D* Texture3D::CreateFromCode(int awakeMode, MemoryLabel label)
{
    Object* object = ProduceObject(kClassID, 0, label, kCreationModeRegister);
    if (object == nullptr)
        return nullptr;
    Texture3D* texture = static_cast<Texture3D*>(object);
    texture->Reset();
    texture->AwakeAfterLoad(awakeMode);
    return texture;
}

void Texture3D::RegisterClass()
{
    RegisterBaseClassIfNeeded(Texture::kClassID);
    RegisterObjectClass(kClassID, Texture::kClassID, "Texture3D", sizeof(Texture3D),
                        &ProduceObjectOfClass<Texture3D>, false);
}
