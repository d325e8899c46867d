#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

namespace
{
constexpr int kMaxTextureDimension = 16384;

bool IsPowerOfTwoSize(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

Texture2D::Texture2D(MemoryLabel label, CreationMode mode)
    : Texture(label, mode), m_TextureDimension(0), m_DataWidth(0), m_DataHeight(0), m_StoredFormat(-1),
      m_GLWidth(0), m_GLHeight(0), m_InitFlags(0), m_PowerOfTwo(true), m_TextureUploaded(false),
      m_UnscaledUploaded(false), m_IsReadable(true), m_ReadAllowed(true), m_IsUnreloadable(false),
      m_AsyncUploadQueued(false), m_UnscaledTexID(CreateTextureIDOnDevice()), m_AsyncUploadFence(0),
      m_AsyncUploadCommand(nullptr)
{
}

Texture2D::~Texture2D()
{
    ReleasePixelData();
    DestroyGfxTextures();
}

void Texture2D::CleanupBeforeDestroy()
{
    DestroyGfxTextures();
    TextureObjectMap::Remove(m_UnscaledTexID);
    FreeTextureIDOnDevice(m_UnscaledTexID);
    m_UnscaledTexID = 0;
    Texture::CleanupBeforeDestroy();
}

void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

MemoryLabel Texture2D::GetTextureDataLabel() const
{
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

TextureFormat Texture2D::GetTextureFormat() const
{
    if (m_TexData != nullptr)
        return m_TexData->GetFormat();
    return m_StoredFormat == -1 ? kTexFormatARGB32 : m_StoredFormat;
}

int Texture2D::GetImageCount() const
{
    return m_TexData != nullptr ? m_TexData->GetImageCount() : 1;
}

bool Texture2D::CanUseNonPowerOfTwoSize() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotTextureLevel == 0)
        return false;
    if (caps.npotTextureLevel == 1 && caps.compressedNeedsPowerOfTwo &&
        IsCompressedTextureFormat(GetTextureFormat()))
        return false;
    return HasMipMap() ? caps.npotTextureLevel == 2 : caps.npotTextureLevel > 0;
}

void Texture2D::ApplySettings()
{
    ApplySettingsToID(m_TexID, HasMipMap());
    if (m_UnscaledUploaded)
        ApplySettingsToID(GetTextureID(), HasMipMap());
}

// ---------------------------------------------------------------------------
// Initialisation

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int flags, int imageCount,
                            int mipCount, void* nativeTexture)
{
    if (width < 0 || height < 0 || width > kMaxTextureDimension || height > kMaxTextureDimension)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMaps = (flags & kTextureInitMipMaps) != 0;
    const uint64_t imageSize = mipMaps ? CalculateFullMipChainSize(width, height, format)
                                       : static_cast<uint64_t>(CalculateImageSize(width, height, format));
    if (mipCount == -1)
        mipCount = mipMaps ? CalculateMipMapCount3D(GetGLTextureSize(width, true, format),
                                                    GetGLTextureSize(height, true, format), 1)
                           : 1;
    if (imageCount < 1)
        imageCount = 1;
    const uint64_t total = imageSize * static_cast<uint64_t>(imageCount);
    if (total > INT32_MAX || total + static_cast<uint64_t>(GetTextureAllocationSlack(format)) > INT32_MAX)
        return false;

    if (nativeTexture != nullptr)
    {
        if (IsGfxDevice())
            GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        flags |= kTextureInitNativeTexture;
    }
    InitTextureInternal(width, height, format, static_cast<int>(imageSize), imageCount, flags, mipCount);
    UpdatePOTStatus();
    return true;
}

void Texture2D::InitTextureInternal(int width, int height, TextureFormat format, int imageSize,
                                    int imageCount, int flags, int mipCount)
{
    if ((flags & kTextureInitKeepGfxTextures) != 0)
        ReleasePixelData();
    else
        ReleasePixelDataAndGfxTextures();
    const bool mipMaps = (flags & kTextureInitMipMaps) != 0;
    m_InitFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_DataWidth = width;
    m_DataHeight = height;
    m_StoredFormat = format;
    m_GLWidth = GetGLTextureSize(width, mipMaps, format);
    m_GLHeight = GetGLTextureSize(height, mipMaps, format);
    const int fullCount = CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1);
    m_MipCount = (mipCount > 0 && mipCount <= fullCount) ? mipCount : 1;
    if ((flags & kTextureInitNativeTexture) == 0)
    {
        m_TexData = SharedTextureData::Create(
            GetTextureDataLabel(), width, height, format, imageSize, imageCount, m_MipCount,
            (flags & kTextureInitNoFill) != 0 ? kTextureDataAllocate : kTextureDataAllocateAndFill);
    }
    SetTexelSize(1.0f / static_cast<float>(std::max(1, m_GLWidth)),
                 1.0f / static_cast<float>(std::max(1, m_GLHeight)));
}

void Texture2D::UpdatePOTStatus()
{
    m_PowerOfTwo = IsPowerOfTwoSize(m_DataWidth) && IsPowerOfTwoSize(m_DataHeight);
    if (!m_PowerOfTwo && !HasMipMap() && GetGraphicsCaps().npotTextureLevel == 1)
        m_TextureSettings.m_WrapMode = 1;
}

// ---------------------------------------------------------------------------
// Pixel data

void Texture2D::ReleasePixelData()
{
    if (m_TexData == nullptr)
        return;
    m_TexData->Release();
    m_TexData = nullptr;
}

void Texture2D::ReleasePixelDataAndGfxTextures()
{
    ReleasePixelData();
    DestroyGfxTextures();
}

void Texture2D::UnshareTextureData()
{
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    SharedTextureData* copy =
        ORVEX_NEW(SharedTextureData, kMemTexture)(*m_TexData, m_TexData->GetBufferLabel());
    m_TexData->Release();
    m_TexData = copy;
}

bool Texture2D::GetWritableImageReference(ImageReference& image, int imageIndex, int mipLevel)
{
    if (m_TexData == nullptr)
        return false;
    UnshareTextureData();
    return m_TexData->GetImageReference(image, imageIndex, mipLevel);
}

int Texture2D::CountDataMipmaps() const
{
    return HasMipMap() ? CalculateMipMapCount3D(m_DataWidth, m_DataHeight, 1) : 1;
}

bool Texture2D::ExtractImageInternal(ImageReference& image, ImageBlitMode blitMode, bool pickMip,
                                     int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    return m_TexData->ExtractImage(image, blitMode, pickMip, imageIndex);
}

// ---------------------------------------------------------------------------
// Editing

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    if (IsCompressedTextureFormat(GetTextureFormat()) || !updateMipmaps)
        UpdateImageDataDontTouchMipmap();
    else
        UpdateImageData();
}

void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    const TextureFormat format = GetTextureFormat();
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr || !m_TexData->HasBuffer())
        return;
    UnshareTextureData();
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
        CreateMipMap(m_TexData->GetImageData(image, 0), m_TexData->GetWidth(), m_TexData->GetHeight(), 1,
                     format);
}

bool Texture2D::Resize(int width, int height, TextureFormat format, bool hasMipMap)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, hasMipMap ? kTextureInitMipMaps : 0, 1, -1, nullptr);
}

// ---------------------------------------------------------------------------
// Device textures

void Texture2D::DestroyGfxTextures()
{
    if (m_TextureUploaded)
    {
        if (IsGfxDevice())
            GetGfxDevice().DeleteTexture(m_TexID);
        m_TextureUploaded = false;
    }
    if (m_UnscaledUploaded)
    {
        if (IsGfxDevice())
            GetGfxDevice().DeleteTexture(m_UnscaledTexID);
        m_UnscaledUploaded = false;
    }
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DestroyGfxTextures();
}

void Texture2D::RegisterClass()
{
    RegisterBaseClassIfNeeded(Texture::kClassID);
    RegisterObjectClass(kClassID, Texture::kClassID, "Texture2D", sizeof(Texture2D),
                        &ProduceObjectOfClass<Texture2D>, false);
}

Texture2D* Texture2D::CreateFromCode(int awakeMode, MemoryLabel label)
{
    Object* object = ProduceObject(kClassID, 0, label, kCreationModeRegister);
    if (object == nullptr)
        return nullptr;
    Texture2D* texture = static_cast<Texture2D*>(object);
    texture->Reset();
    texture->AwakeAfterLoad(awakeMode);
    return texture;
}
