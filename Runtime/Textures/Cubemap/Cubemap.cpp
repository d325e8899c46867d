/*
 * Keeps six square faces in the pixel storage of Texture2D and replaces the steps where the face
 * count matters. InitTexture refuses bad sizes and fixes the image count at six; UploadTexture and
 * RebuildMipMap check that count again before they touch pixels. Both unshare the data first and
 * then work on m_TexData. Upload and streaming command each force the wrap mode to clamp, so a
 * different setting does not survive them.
 */
#include "Runtime/Textures/Cubemap/Cubemap.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Textures/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr int kCubeFaceCount = 6;
constexpr int kWrapClamp = 1;

bool IsPowerOfTwoSize(int value)
{
    // A power of two has a single bit set, so clearing its lowest bit leaves zero: 8 & 7 is 0, but
    // 6 & 5 is 4. Zero would pass the bit test, hence the first condition.
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

Cubemap::Cubemap(MemoryLabel label, CreationMode mode)
    : Texture2D(label, mode), m_SourceTextures(kCubeFaceCount)
{
}

Cubemap::~Cubemap() = default;

// The size checks run before the base call, so a refused size leaves the texture as it was. The
// caller's image count is ignored.
bool Cubemap::InitTexture(int width, int height, TextureFormat format, int flags, int /*imageCount*/,
                          int mipCount, void* nativeTexture)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    if (!Texture2D::InitTexture(width, width, format, flags, kCubeFaceCount, mipCount, nativeTexture))
        return false;
    m_TextureDimension = kTexDimCUBE;
    return true;
}

void Cubemap::UploadTexture(bool dontUseSubImage)
{
    if (GetGLWidth() != GetGLHeight() || m_TexData == nullptr || !m_TexData->HasBuffer() ||
        m_TexData->GetImageCount() != kCubeFaceCount)
    {
        // Nothing goes to the device: the faces it would read are not there.
        ErrorString("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Must come before m_TexData is copied into the local pointer, since unsharing may put another
    // block there.
    UnshareTextureData();
    SharedTextureData* data = m_TexData;
    // This reference belongs to the upload and is given back through the device below, apart from
    // the texture's own, which ReleasePixelData may drop at the end.
    data->AddRef();

    // The first upload carries the no-sub-image flag whatever the caller passed, because
    // m_TextureUploaded is still false then.
    const uint32_t flags = (dontUseSubImage || !m_TextureUploaded)
                               ? (kUploadTextureDefault | kUploadTextureDontUseSubImage)
                               : kUploadTextureDefault;
    UploadTextureCubeToGfxDevice(m_TexID, data->GetData(), data->GetDataSize(), data->GetImageSize(),
                                 GetGLWidth(), data->GetFormat(), m_MipCount, flags,
                                 GetActiveTextureColorSpace(), device);
    device.ReleaseSharedTextureData(data);

    TextureObjectMap::Insert(m_TexID, this);
    // Set before ApplySettings, so that the settings applied already hold clamp.
    m_TextureSettings.m_WrapMode = kWrapClamp;
    ApplySettings();
    m_TextureUploaded = true;
    device.SetTextureDebugName(m_TexID, GetName());
    if (!m_IsReadable)
        ReleasePixelData();
}

void Cubemap::FillAsyncUploadCommand(AsyncUploadCommand& command)
{
    const TextureFormat format = GetTextureFormat();
    // Bytes of one face. Without pixel data the size is worked out from the stored dimensions, as
    // a full mip chain or a single level.
    const int faceSize =
        m_TexData != nullptr
            ? m_TexData->GetImageSize()
            : (HasMipMap() ? static_cast<int>(CalculateFullMipChainSize(m_DataWidth, m_DataHeight, format))
                           : CalculateImageSize(m_DataWidth, m_DataHeight, format));
    command.imageSize = faceSize * kCubeFaceCount;
    // The six faces travel as one block: with 84 bytes per face, imageSize is 504 and the count
    // stays 1.
    command.imageCount = 1;
    command.dimension = kTexDimCUBE;
    command.width = GetGLWidth();
    command.height = GetGLHeight();
    m_TextureSettings.m_WrapMode = kWrapClamp;
    command.wrapMode = kWrapClamp;
    command.hasMipMap = HasMipMap();
    command.needsConvertedCopy = false;
    command.secondUpload = false;
    command.mipCount = m_MipCount;
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    const TextureFormat format = GetTextureFormat();
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr || !m_TexData->HasBuffer() || m_TexData->GetImageCount() != kCubeFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // The mip levels are written in place, so other holders of shared data must not see the
    // change.
    UnshareTextureData();
    for (int face = 0; face < kCubeFaceCount; ++face)
        CreateMipMap(m_TexData->GetImageData(face, 0), m_TexData->GetWidth(), m_TexData->GetHeight(), 1,
                     format);
}

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the serialized layout; the base fields come ahead of the array.
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Cubemap)

Cubemap* Cubemap::CreateFromCode(int awakeMode, MemoryLabel label)
{
    Object* object = ProduceObject(kClassID, 0, label, kCreationModeRegister);
    if (object == nullptr)
        return nullptr;
    Cubemap* cubemap = static_cast<Cubemap*>(object);
    // Reset runs before the after-load step, which then works on an object with its defaults set.
    cubemap->Reset();
    cubemap->AwakeAfterLoad(awakeMode);
    return cubemap;
}

void Cubemap::RegisterClass()
{
    // The parent has to be registered first, as the next call refers to it by class ID.
    RegisterBaseClassIfNeeded(Texture2D::kClassID);
    RegisterObjectClass(kClassID, Texture2D::kClassID, "Cubemap", sizeof(Cubemap),
                        &ProduceObjectOfClass<Cubemap>, false);
}

bool UploadTextureCubeToGfxDevice(TextureID textureID, const uint8_t* data, size_t dataSize, int faceDataSize,
                                  int size, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                  int colorSpace, GfxDevice& device)
{
    device.UploadTextureCube(textureID, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                             colorSpace);
    return true;
}
