// Texture2D's way to the device: the upload copies a device needs when it
// cannot take the texture's size or format, the upload itself, and the
// streamed upload of pixel data that lies in a data file.
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Textures/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
// Usage mode whose textures are padded, never scaled.
constexpr int kUsageModeNoScaling = 6;
constexpr int kAsyncUploadTimeSliceMs = 2;
constexpr int kDefaultAsyncUploadBufferSize = 4;
// Awake mode bit: the streamed upload is waited for elsewhere.
constexpr int kAwakeNoAsyncUploadSync = 32;

AsyncUploadBufferSizeQuery s_BufferSizeQuery = nullptr;

int GetAsyncUploadBufferSize()
{
    int size = 0;
    if (s_BufferSizeQuery == nullptr || !s_BufferSizeQuery(size))
        return kDefaultAsyncUploadBufferSize;
    return size;
}

float Inverse(int size)
{
    return 1.0f / static_cast<float>(std::max(1, size));
}
} // namespace

void SetAsyncUploadBufferSizeQuery(AsyncUploadBufferSizeQuery query)
{
    s_BufferSizeQuery = query;
}

SharedTextureData* Texture2D::CreateUploadTextureData(TextureFormat format) const
{
    const bool mipMaps = HasMipMap();
    const int width = GetGLTextureSize(m_DataWidth, mipMaps, format);
    const int height = GetGLTextureSize(m_DataHeight, mipMaps, format);
    const int imageSize = mipMaps ? static_cast<int>(CalculateFullMipChainSize(width, height, format))
                                  : CalculateImageSize(width, height, format);
    const int mipCount = mipMaps ? CalculateMipMapCount3D(width, height, 1) : 1;
    return SharedTextureData::Create(kMemTexture, width, height, format, imageSize, GetImageCount(), mipCount,
                                     kTextureDataAllocateAndFill);
}

void Texture2D::PrepareUploadData(SharedTextureData*& main, SharedTextureData*& unscaled)
{
    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;
    const TextureFormat format = GetTextureFormat();
    const int blockMask = GetTextureFormatBlockSize(format) - 1;
    if ((m_DataWidth & blockMask) == 0 && (m_DataHeight & blockMask) == 0 &&
        (m_PowerOfTwo || CanUseNonPowerOfTwoSize()))
    {
        m_TexData->AddRef();
        m_TexData->AddRef();
        main = m_TexData;
        unscaled = m_TexData;
        SetTexelSize(Inverse(m_DataWidth), Inverse(m_DataHeight));
        return;
    }

    const bool noScaling = m_UsageMode == kUsageModeNoScaling;
    main = noScaling ? nullptr
                     : CreateUploadTextureData(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
    unscaled = CreateUploadTextureData(format);
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
    {
        for (int level = 0; level < m_MipCount; ++level)
        {
            if (!noScaling)
                SharedTextureData::CopyImageForUpload(*m_TexData, *main, image, level, false, true);
            SharedTextureData::CopyImageForUpload(*m_TexData, *unscaled, image, level, true, false);
        }
    }
    if (noScaling)
    {
        main = unscaled;
        m_TexData->AddRef();
        unscaled = m_TexData;
    }
}

void Texture2D::UploadTexture(bool dontUseSubImage)
{
    if (m_TexData == nullptr || !m_TexData->HasBuffer())
    {
        // An unreadable texture read without its bytes has sizes but no
        // pixels: nothing may be read from it.
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();

    SharedTextureData* main = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadData(main, unscaled);
    if (m_UsageMode == kUsageModeNoScaling)
    {
        m_GLWidth = main->GetWidth();
        m_GLHeight = main->GetHeight();
        SetTexelSize(Inverse(m_GLWidth), Inverse(m_GLHeight));
    }

    const int mipCount = HasMipMap() ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
    const int limit = GetMasterTextureLimit();
    const int colorSpace = GetActiveTextureColorSpace();
    uint32_t flags = kUploadTextureDefault;
    if (dontUseSubImage || !m_TextureUploaded)
        flags |= kUploadTextureDontUseSubImage;
    if ((m_InitFlags & kTextureInitOSDrawingCompatible) != 0)
        flags |= kUploadTextureOSDrawingCompatible;
    if (m_IsReadable)
        flags |= kUploadTextureReadable;

    UploadTexture2DToGfxDevice(m_TexID, main->GetData(), static_cast<size_t>(main->GetImageSize()),
                               main->GetWidth(), main->GetHeight(), mipCount, main->GetFormat(), flags,
                               m_UsageMode, colorSpace, limit, device);
    TextureObjectMap::Insert(m_TexID, this);
    ApplySettingsToID(m_TexID, main->GetMipCount() > 1);
    m_TextureUploaded = true;
    device.ReleaseSharedTextureData(main);

    if (m_UsageMode == kUsageModeNoScaling || (m_DataWidth == m_GLWidth && m_DataHeight == m_GLHeight))
        unscaled->Release();
    else
    {
        uint32_t unscaledFlags = kUploadTextureDefault;
        if (dontUseSubImage || !m_UnscaledUploaded)
            unscaledFlags |= kUploadTextureDontUseSubImage;
        if ((m_InitFlags & kTextureInitOSDrawingCompatible) != 0)
            unscaledFlags |= kUploadTextureOSDrawingCompatible;
        m_UnscaledUploaded = true;
        const TextureID unscaledID = GetTextureID();
        UploadTexture2DToGfxDevice(unscaledID, unscaled->GetData(),
                                   static_cast<size_t>(unscaled->GetImageSize()), unscaled->GetWidth(),
                                   unscaled->GetHeight(), mipCount, unscaled->GetFormat(), unscaledFlags,
                                   m_UsageMode, colorSpace, limit, device);
        TextureObjectMap::Insert(unscaledID, this);
        ApplySettingsToID(unscaledID, unscaled->GetMipCount() > 1);
        device.ReleaseSharedTextureData(unscaled);
    }
    device.SetTextureDebugName(m_TexID, GetName());
    if (!m_IsReadable)
        ReleasePixelData();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr || !IsPersistent())
        return;
    const GLTextureSettings settings = m_TextureSettings;
    manager->ReloadFromDisk(*this);
    m_TextureSettings = settings;
    ApplySettings();
}

// ---------------------------------------------------------------------------
// Streamed data

bool Texture2D::AwakeFromLoadThreaded()
{
    if (m_StreamData.path.empty())
        return false;
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr)
        return false;
    AsyncUploadCommand* command = manager->AcquireCommand();
    if (command == nullptr)
        return false;
    command->uploadFlags =
        m_TextureUploaded ? kUploadTextureDefault : (kUploadTextureDefault | kUploadTextureDontUseSubImage);
    if ((m_InitFlags & kTextureInitOSDrawingCompatible) != 0 && GetClassID() == kClassID)
        command->uploadFlags |= kUploadTextureOSDrawingCompatible;
    command->format = GetTextureFormat();
    command->path = ToAbsolutePath(m_StreamData.path.c_str());
    command->name = GetName();
    command->dataOffset = m_StreamData.offset;
    command->width = m_DataWidth;
    command->height = m_DataHeight;
    command->mipCount = m_MipCount;
    command->usageMode = m_UsageMode;
    command->colorSpace = GetActiveTextureColorSpace();
    command->dimension = m_TextureDimension;
    command->texture = this;
    command->filterMode = m_TextureSettings.m_FilterMode;
    command->aniso = m_TextureSettings.GetEffectiveAniso();
    command->mipBias = m_TextureSettings.m_MipBias;
    command->dataHasMipMaps = m_MipCount > 1;
    command->textureID = m_TexID;
    FillAsyncUploadCommand(*command);
    m_TextureUploaded = true;
    m_AsyncUploadCommand = command;
    m_AsyncUploadFence = manager->QueueCommand(command);
    m_AsyncUploadQueued = true;
    return true;
}

void Texture2D::FillAsyncUploadCommand(AsyncUploadCommand& command)
{
    const TextureFormat format = GetTextureFormat();
    command.imageSize =
        m_TexData != nullptr
            ? m_TexData->GetImageSize()
            : (HasMipMap() ? static_cast<int>(CalculateFullMipChainSize(m_DataWidth, m_DataHeight, format))
                           : CalculateImageSize(m_DataWidth, m_DataHeight, format));
    command.imageCount = GetImageCount();
    command.width = m_DataWidth;
    command.height = m_DataHeight;
    command.wrapMode = m_TextureSettings.m_WrapMode;

    const int blockMask = GetTextureFormatBlockSize(format) - 1;
    const bool mipMaps = HasMipMap();
    command.hasMipMap = mipMaps;
    command.needsConvertedCopy = (m_DataWidth & blockMask) != 0 || (m_DataHeight & blockMask) != 0 ||
                                 (!m_PowerOfTwo && !CanUseNonPowerOfTwoSize());
    if (!command.needsConvertedCopy)
        SetTexelSize(Inverse(m_DataWidth), Inverse(m_DataHeight));
    else
    {
        auto describe =
            [&](TextureFormat copyFormat, int32_t& width, int32_t& height, int32_t& size, int32_t& count)
        {
            width = GetGLTextureSize(m_DataWidth, mipMaps, copyFormat);
            height = GetGLTextureSize(m_DataHeight, mipMaps, copyFormat);
            size = mipMaps ? static_cast<int32_t>(CalculateFullMipChainSize(width, height, copyFormat))
                           : CalculateImageSize(width, height, copyFormat);
            count = command.imageCount;
        };
        command.convertedFormat = IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format;
        describe(command.convertedFormat, command.convertedGLWidth, command.convertedGLHeight,
                 command.convertedImageSize, command.convertedImageCount);
        describe(format, command.ownGLWidth, command.ownGLHeight, command.ownImageSize,
                 command.ownImageCount);
        if (m_UsageMode == kUsageModeNoScaling)
        {
            m_GLWidth = command.convertedGLWidth;
            m_GLHeight = command.convertedGLHeight;
        }
    }
    command.mipCount = mipMaps ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
    command.secondUpload = false;
    if ((m_DataWidth != m_GLWidth || m_DataHeight != m_GLHeight) && m_UsageMode != kUsageModeNoScaling)
    {
        command.secondUpload = true;
        m_UnscaledUploaded = true;
        command.secondTextureID = GetTextureID();
    }
    if (m_UsageMode == kUsageModeNoScaling && command.needsConvertedCopy)
        SetTexelSize(Inverse(m_GLWidth), Inverse(m_GLHeight));
}

void Texture2D::AwakeAfterLoad(int awakeMode)
{
    Texture::AwakeAfterLoad(awakeMode);
    if ((awakeMode & kAwakeNoAsyncUploadSync) != 0)
        return;
    if (!m_StreamData.path.empty() && m_AsyncUploadQueued)
    {
        TextureObjectMap::Insert(m_TexID, this);
        if ((m_DataWidth != m_GLWidth || m_DataHeight != m_GLHeight) && m_UsageMode != kUsageModeNoScaling)
            TextureObjectMap::Insert(m_UnscaledTexID, this);
        if (IsGfxDevice())
            GetGfxDevice().SyncAsyncResourceUpload(kAsyncUploadTimeSliceMs, m_AsyncUploadCommand,
                                                   m_AsyncUploadFence, GetAsyncUploadBufferSize());
        m_AsyncUploadQueued = false;
        m_AsyncUploadCommand = nullptr;
        ReleasePixelData();
        return;
    }
    if (m_TexData != nullptr)
        UploadTexture(false);
}
