#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/Graphics/GLTextureSettings.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image/Image.h"

class GfxDevice;
class SharedTextureData;

// Texture dimension numbers.
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
};

// The base of every texture object: a texture ID on the graphics device, the
// sampler settings, the usage mode and stored colour space that decoding the
// texels needs, the texel size and the mip count. Derived classes upload,
// unload and read their pixels through the virtual operations below.
//
// Also home of the global texture policies (master texture limit, anisotropic
// filtering mode and limits) and of the map from texture ID to texture.
//
// Threading: main thread only. The policies and the map take no lock; device
// calls go through the current device.
class Texture : public NamedObject
{
public:
    static constexpr int kClassID = 27;

    Texture(MemoryLabel label, CreationMode mode);
    ~Texture() override;

    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void Reset() override;
    bool HasSpecialClassProperty() const override { return true; }
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    virtual int GetDimension() const = 0;
    // 2 leaves the sampler comparison state alone.
    virtual int GetCompareMode() const { return 2; }
    virtual TextureID GetTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool CanUseNonPowerOfTwoSize() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int CountMipmaps() const { return m_MipCount; }
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;
    virtual bool ExtractImage(ImageReference& image, ImageBlitMode blitMode, bool pickMip,
                              int imageIndex) const = 0;

    // Setters store a changed value and apply the sampler settings; an
    // unchanged value does nothing.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetUsageMode(int mode);
    void SetStoredColorSpace(int colorSpace);
    void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }

    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    int GetUsageMode() const { return m_UsageMode; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space when the player renders in linear space, else 0.
    int GetActiveTextureColorSpace() const;
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    SharedTextureData* GetPixelData() const { return m_TexData; }
    // The device ID of the main texture, whatever GetTextureID answers.
    TextureID GetUnderlyingTextureID() const { return m_TexID; }

    // The texel height turns positive (flag set) or negative (0 stays 0);
    // nothing on devices whose texture coordinates start at the top.
    static void SetUVVerticalFlip(Texture* texture, bool flag);

    // Global policies.
    static int GetMasterTextureLimit();
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static void ReloadAll(bool unload, bool upload, bool forceUnload);
    static int GetAnisotropicFilteringMode();
    static void SetAnisotropicFilteringMode(int mode, bool force);
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

protected:
    // Applies settings to one device texture of this texture.
    void ApplySettingsToID(TextureID textureID, bool hasMipMap) const;

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;
    SharedTextureData* m_TexData;
    int32_t m_UsageMode;
    int32_t m_ColorSpace;
    float m_TexelSizeX;
    float m_TexelSizeY;
    int32_t m_MipCount;
};

// Texture ID to texture, for the textures that are on the device.
typedef std::map<TextureID, Texture*> TextureIDToTextureMap;
struct TextureObjectMap
{
    // Keeps an existing entry for the ID.
    static void Insert(TextureID textureID, Texture* texture);
    static void Remove(TextureID textureID);
    // Null when the ID is not on the map (or the map does not exist).
    static Texture* Find(TextureID textureID);
    static size_t Count();
};

// A texture ID from the real device, or from the process counter before a
// device exists.
TextureID CreateTextureIDOnDevice();
void FreeTextureIDOnDevice(TextureID textureID);

// Uploads a packed mip chain, honouring the master texture limit (never below
// an 8 x 8 top level) and the device's size limit; a texture that does not fit
// even at its smallest level is uploaded as a one-pixel placeholder.
bool UploadTexture2DToGfxDevice(TextureID textureID, const uint8_t* data, size_t dataSize, int width,
                                int height, int mipCount, TextureFormat format, uint32_t uploadFlags,
                                int usageMode, int colorSpace, int masterTextureLimit, GfxDevice& device);
// The size a texture dimension gets on the device.
int GetGLTextureSize(int size, bool hasMipMap, TextureFormat format);
// The source mip level whose size is the first not smaller than the target.
int GetMipLevelForTargetSize(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
// Bytes allocated beyond every pixel buffer: one pixel, none for block formats.
int GetTextureAllocationSlack(TextureFormat format);

// Upload flags.
enum TextureUploadFlags : uint32_t
{
    kUploadTextureDefault = 1,
    kUploadTextureDontUseSubImage = 2,
    kUploadTextureOSDrawingCompatible = 4,
    kUploadTextureReadable = 16,
};
