#include "Runtime/Shaders/Procedural/ProceduralTexture.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

int ProceduralFormatToTextureFormat(int format)
{
    switch (format)
    {
    case 1:
    case 3:
        return kTexFormatRGBA32;
    case 2:
        return kTexFormatPVRTC_RGB4;
    default:
        return kTexFormatPVRTC_RGBA4;
    }
}

ProceduralTexture::ProceduralTexture(MemoryLabel label, CreationMode mode) : Texture(label, mode) {}

ProceduralTexture::~ProceduralTexture() = default;

void ProceduralTexture::RegisterClass()
{
    RegisterObjectClass(kClassID, Texture::kClassID, "ProceduralTexture", sizeof(ProceduralTexture),
                        &ProduceObjectOfClass<ProceduralTexture>, false);
}

ProceduralTexture* ProceduralTexture::CreateProceduralTexture(int awakeMode)
{
    auto* texture = static_cast<ProceduralTexture*>(
        AllocateInstanceID(ProduceObjectOfClass<ProceduralTexture>(kMemBaseObject, kCreationModeRegister)));
    texture->Reset();
    texture->AwakeAfterLoad(awakeMode);
    return texture;
}

void ProceduralTexture::CleanupBeforeDestroy()
{
    ReleaseDeviceTexture();
    Texture::CleanupBeforeDestroy();
}

void ProceduralTexture::AwakeAfterLoad(int awakeMode)
{
    Texture::AwakeAfterLoad(awakeMode);
    m_Output.textureInstanceID = GetInstanceID();
    if ((awakeMode & 2) == 0 && m_SubstanceMaterial.GetInstanceID() != 0)
    {
        Object* material = InstanceIDToObject(m_SubstanceMaterial.GetInstanceID(), 0);
        if (material == nullptr)
            LoadObjectByInstanceID(m_SubstanceMaterial.GetInstanceID());
    }
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        if (m_Output.uploadState == 0 || m_Output.uploadState == 1)
            UploadBakedData();
    }
    else if (m_Output.uploadState == 0)
        UploadPlaceholder();
    FixFormat();
}

void ProceduralTexture::FixFormat()
{
    m_Output.textureFormat = ProceduralFormatToTextureFormat(m_Output.Format);
    if (m_UsageMode == 3)
        m_UsageMode = 4;
    m_Output.usageMode = m_UsageMode;
}

void ProceduralTexture::ReleaseDeviceTexture()
{
    if ((m_Output.stateFlags & kProceduralOutputHasDeviceTexture) == 0)
        return;
    TextureObjectMap::Remove(m_TexID);
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Output.stateFlags &= ~kProceduralOutputHasDeviceTexture;
    m_Output.uploadState = 0;
}

void ProceduralTexture::ForgetUploadedSize()
{
    m_CurrentWidth = m_CurrentHeight = m_CurrentMipCount = 0;
    m_CurrentFormat = 62;
}

void ProceduralTexture::ApplyTextureSettings(bool mipmaps)
{
    if (IsGfxDevice())
        ApplySettingsToID(m_TexID, mipmaps);
}

void ProceduralTexture::UploadPlaceholder()
{
    ReleaseDeviceTexture();
    if (!IsGfxDevice())
        return;
    static const uint8_t kRed[4] = {0xFF, 0x00, 0x00, 0xFF};
    GetGfxDevice().UploadTexture2D(m_TexID, GetDimension(), kRed, sizeof(kRed), 1, 1, kTexFormatARGB32, 1,
                                   kUploadTextureDontUseSubImage, m_UsageMode, 0);
    TextureObjectMap::Insert(m_TexID, this);
    m_Output.stateFlags |= kProceduralOutputHasDeviceTexture;
    m_Output.uploadState = 1;
    ApplyTextureSettings(false);
}

void ProceduralTexture::UploadBakedData()
{
    ReleaseDeviceTexture();
    if (!IsGfxDevice() || m_BakedParameters.width <= 0 || m_BakedParameters.height <= 0)
        return;
    SetTexelSize(1.0f / m_BakedParameters.width, 1.0f / m_BakedParameters.height);
    UploadTexture2DToGfxDevice(m_TexID, m_BakedData.data(), m_BakedData.size(), m_BakedParameters.width,
                               m_BakedParameters.height, m_BakedParameters.mipLevels,
                               static_cast<TextureFormat>(m_BakedParameters.textureFormat),
                               kUploadTextureDontUseSubImage, m_UsageMode, GetActiveTextureColorSpace(),
                               GetMasterTextureLimit(), GetGfxDevice());
    TextureObjectMap::Insert(m_TexID, this);
    m_Output.stateFlags |= kProceduralOutputHasDeviceTexture;
    m_Output.uploadState = 3;
    ApplyTextureSettings(m_BakedParameters.mipLevels != 1);
    m_CurrentWidth = m_BakedParameters.width;
    m_CurrentHeight = m_BakedParameters.height;
    m_CurrentMipCount = m_BakedParameters.mipLevels;
    m_CurrentFormat = m_BakedParameters.textureFormat;
    m_BakedData.clear();
}

void ProceduralTexture::UploadGeneratedOutput(SubstanceOutputData& output)
{
    if (output.mipCount == 0)
        output.mipCount = static_cast<uint8_t>(CalculateMipMapCount3D(output.width, output.height, 1));
    const int format = m_Output.textureFormat;
    uint32_t flags = 0;
    if (output.width != m_CurrentWidth || output.height != m_CurrentHeight ||
        output.mipCount != m_CurrentMipCount || format != m_CurrentFormat ||
        (m_Output.stateFlags & kProceduralOutputHasDeviceTexture) == 0)
    {
        ReleaseDeviceTexture();
        flags = kUploadTextureDontUseSubImage;
    }
    const uint32_t size = CalculateImageMipMapSize(output.width, output.height,
                                                   static_cast<TextureFormat>(format), output.mipCount);
    SetTexelSize(1.0f / output.width, 1.0f / output.height);
    if (IsGfxDevice())
        UploadTexture2DToGfxDevice(m_TexID, static_cast<const uint8_t*>(output.pixels), size, output.width,
                                   output.height, output.mipCount, static_cast<TextureFormat>(format), flags,
                                   m_UsageMode, GetActiveTextureColorSpace(), GetMasterTextureLimit(),
                                   GetGfxDevice());
    TextureObjectMap::Insert(m_TexID, this);
    m_Output.stateFlags |= kProceduralOutputHasDeviceTexture;
    m_CurrentWidth = output.width;
    m_CurrentHeight = output.height;
    m_CurrentMipCount = output.mipCount;
    m_CurrentFormat = format;
    if (m_Owner != nullptr && (format == kTexFormatRGBA32 || format == kTexFormatARGB32) &&
        (m_Owner->GetSubstanceFlags() & kSubstanceReadable) != 0)
    {
        const size_t bytes = static_cast<size_t>(output.width) * output.height * 4;
        const auto* pixels = static_cast<const uint8_t*>(output.pixels);
        m_BakedData.assign(pixels, pixels + bytes);
        m_BakedParameters = TextureParameters{output.width, output.height, output.mipCount, format};
    }
    if ((m_Output.stateFlags & kProceduralOutputRepoint) != 0)
        RepointMaterialTextures();
    ApplyTextureSettings(output.mipCount != 1);
    m_Output.uploadState = 4;
    m_Output.hasGeneratedData = true;
}

void ProceduralTexture::RepointMaterialTextures()
{
    if (m_Owner != nullptr)
    {
        m_Owner->BuildProperties();
        m_Owner->UnshareMaterialData();
        for (auto& [name, env] : m_Owner->GetSavedProperties().m_TexEnvs)
        {
            Texture* current = env.m_Texture;
            if (current != nullptr && current->GetTextureID() == m_RepointSourceID)
                m_Owner->SetTexture(name.index, this);
        }
    }
    m_Output.stateFlags &= ~kProceduralOutputRepoint;
}

void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    if (m_BakedData.empty())
    {
        GetPersistentManager().ReloadFromDisk(*this);
        return;
    }
    UploadBakedData();
}

bool ProceduralTexture::ReadPixels32(ImageReference& destination) const
{
    const char* owner = m_Owner != nullptr ? m_Owner->GetName() : GetName();
    if (m_Output.Format != 1)
    {
        WarningString(
            FormatString(
                "Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.",
                owner)
                .c_str());
        return false;
    }
    if (m_Owner != nullptr && (m_Owner->GetSubstanceFlags() & kSubstanceReadable) == 0)
    {
        WarningString(
            FormatString("The isReadable property of Substance %s should be set to true in order to use "
                         "GetPixels32 on its texture outputs.",
                         owner)
                .c_str());
        return false;
    }
    if (m_BakedData.empty() || (m_BakedParameters.textureFormat != kTexFormatRGBA32 &&
                                m_BakedParameters.textureFormat != kTexFormatARGB32))
        return false;
    const TextureFormat format = static_cast<TextureFormat>(m_BakedParameters.textureFormat);
    ImageReference source(m_BakedParameters.width, m_BakedParameters.height,
                          GetRowBytesFromWidthAndFormat(m_BakedParameters.width, format), format,
                          const_cast<uint8_t*>(m_BakedData.data()));
    ImageReference target(destination.GetWidth(), destination.GetHeight(), destination.GetWidth() * 4,
                          kTexFormatRGBA32, destination.GetImageData());
    BlitImage(target, source, ImageBlitMode::Copy);
    return true;
}

bool ProceduralTexture::ReadImage(ImageReference& destination, ImageBlitMode mode) const
{
    if (destination.GetImageData() == nullptr)
        return false;
    bool read;
    if (destination.GetFormat() == kTexFormatRGBA32)
        read = ReadPixels32(destination);
    else
    {
        PixelImage temporary(m_BakedParameters.width > 0 ? m_BakedParameters.width : 1,
                             m_BakedParameters.height > 0 ? m_BakedParameters.height : 1, kTexFormatRGBA32);
        read = ReadPixels32(temporary);
        if (read)
            BlitImage(destination, temporary, mode);
    }
    if (!read)
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
    return read;
}

bool ProceduralTexture::ExtractImage(ImageReference& image, ImageBlitMode blitMode, bool, int) const
{
    return ReadImage(image, blitMode);
}

ProceduralTexture* ProceduralTexture::Clone(const ProceduralTexture& source, ProceduralMaterial& material)
{
    ProceduralTexture* texture = CreateProceduralTexture(2);
    texture->m_SubstanceMaterial = &material;
    texture->m_Owner = &material;
    texture->m_Output = source.m_Output;
    texture->m_Output.hasGeneratedData = source.m_Output.hasGeneratedData;
    texture->m_Output.usageMode = source.m_UsageMode;
    texture->m_Output.textureInstanceID = texture->GetInstanceID();
    texture->m_RepointSourceID = source.GetTextureID();
    texture->SetName(source.GetName());
    texture->m_Output.stateFlags &= ~(kProceduralOutputRepoint | 4u);
    texture->m_Output.stateFlags |= kProceduralOutputRepoint;
    texture->SetUsageMode(source.m_UsageMode);
    texture->SetStoredColorSpace(source.GetStoredColorSpace());
    return texture;
}

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_Output.m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Output.Type, "Type");
    transfer.Transfer(m_Output.AlphaSource, "AlphaSource");
    transfer.Transfer(m_Output.m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_Output.AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_Output.m_AlphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_Output.m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Output.Format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    if constexpr (TransferFunction::kIsReading || std::is_same_v<TransferFunction, PPtrRemap>)
        if (m_Output.Format < 0 || m_Output.Format > 3)
            m_Output.Format = 0;
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(ProceduralTexture)
