#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Serialize/Transfer/StreamingInfo.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture2D/SharedTextureData.h"

struct AsyncUploadCommand;

// Init flags of Texture2D::InitTexture.
enum TextureInitFlags : int32_t
{
    kTextureInitMipMaps = 1,
    kTextureInitOSDrawingCompatible = 8,
    kTextureInitNoFill = 16,
    kTextureInitKeepGfxTextures = 32,
    kTextureInitNativeTexture = 64,
};

// A texture whose pixels live on the CPU in a SharedTextureData and are
// uploaded to the device: from data files, scripts or the engine itself.
// Devices that cannot take its size or format get converted copies: a
// bilinear-scaled one at the texture ID and a padded one at the unscaled ID.
//
// Threading: main thread, except that the transfers and the streamed-upload
// queueing (AwakeFromLoadThreaded, FillAsyncUploadCommand) run on the loading
// thread before the main thread runs AwakeAfterLoad. The data handed to the
// device is read by the render thread until the device releases it, so every
// writer unshares the data first.
class Texture2D : public Texture
{
public:
    static constexpr int kClassID = 28;

    Texture2D(MemoryLabel label, CreationMode mode);
    ~Texture2D() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    // The post-load hook of the loading thread.
    void AfterReadFromFile() override { AwakeFromLoadThreaded(); }
    void Reset() override;
    int64_t GetRuntimeMemorySize() const override { return sizeof(Texture2D); }
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    int GetDimension() const override { return m_TextureDimension; }
    TextureID GetTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool CanUseNonPowerOfTwoSize() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& image, ImageBlitMode blitMode, bool pickMip,
                      int imageIndex) const override
    {
        return ExtractImageInternal(image, blitMode, pickMip, imageIndex);
    }

    virtual void UploadTexture(bool dontUseSubImage);
    virtual void FillAsyncUploadCommand(AsyncUploadCommand& command);
    virtual uint32_t GetAsyncUploadFence() const { return m_AsyncUploadFence; }
    AsyncUploadCommand* GetAsyncUploadCommand() const { return m_AsyncUploadCommand; }
    bool IsAsyncUploadQueued() const { return m_AsyncUploadQueued; }
    virtual int GetStoredFormat() const { return m_StoredFormat; }
    virtual bool InitTexture(int width, int height, TextureFormat format, int flags, int imageCount,
                             int mipCount, void* nativeTexture);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    // Queues the upload of streamed pixel data; false without a stream path.
    bool AwakeFromLoadThreaded();

    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool Resize(int width, int height, TextureFormat format, bool hasMipMap);
    void UnshareTextureData();
    bool GetWritableImageReference(ImageReference& image, int imageIndex, int mipLevel);
    int CountDataMipmaps() const;
    bool ExtractImageInternal(ImageReference& image, ImageBlitMode blitMode, bool pickMip,
                              int imageIndex) const;

    // Picks or builds the two upload copies; each holds one reference for the caller.
    void PrepareUploadData(SharedTextureData*& main, SharedTextureData*& unscaled);
    SharedTextureData* CreateUploadTextureData(TextureFormat format) const;

    // The texture's format: its data's, else the stored one (-1 counts as ARGB32).
    TextureFormat GetTextureFormat() const;
    int GetImageCount() const;
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    // An unreloadable texture keeps no pixel copy once it is uploaded.
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    int GetInitFlags() const { return m_InitFlags; }
    TextureID GetUnscaledTextureID() const { return m_UnscaledTexID; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }

    // Pixel access (main thread). Writers unshare the pixel data first; every
    // failure is reported and gives a neutral result.
    // True when the texture has pixel data of a non-zero size; else one report per texture and text.
    bool CheckPixelAccess() const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    // (1, 1, 1, 1) when the pixels cannot be read.
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colors,
                   int image) const;
    bool GetPixels32Block(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBA32* colors,
                          int image) const;
    // A whole level of image 0 as RGBA32, block formats decoded. With
    // toFreshMemory (colors is memory no one has touched lately, such as a new
    // array), a large level already in RGBA32 is copied past the cache.
    bool GetPixels32(int mipLevel, ColorRGBA32* colors, int count, bool toFreshMemory = false) const;
    // Replaces a level of image 0 when count matches its size; else does nothing.
    void SetPixels32(int mipLevel, const ColorRGBA32* colors, int count);
    // Copies a rectangle of the active render target into level 0 at (dx, dy).
    void ReadPixels(int image, int sx, int sy, int width, int height, int dx, int dy, bool flip,
                    bool rebuildMipMaps);
    // kind 0 PNG, any other JPG (with the quality).
    bool EncodeTo(dynamic_array<uint8_t>& out, int kind, int quality);
    bool EncodeToPNG(dynamic_array<uint8_t>& out) { return EncodeTo(out, 0, 0); }

    static void RegisterClass();
    // A texture made in code: instance ID, Reset and the after-load step.
    static Texture2D* CreateFromCode(int awakeMode, MemoryLabel label);

protected:
    friend bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress,
                                     bool markNonReadable);

    void InitTextureInternal(int width, int height, TextureFormat format, int imageSize, int imageCount,
                             int flags, int mipCount);
    void ReleasePixelData();
    void ReleasePixelDataAndGfxTextures();
    void DestroyGfxTextures();
    void UpdatePOTStatus();
    MemoryLabel GetTextureDataLabel() const;
    // The report of a failed CheckPixelAccess, kept out of its per-texel path.
    void ReportNoPixelAccess() const;

    template <class TransferFunction>
    void TransferImageData(TransferFunction& transfer, int32_t width, int32_t height,
                           int32_t completeImageSize, TextureFormat format, int32_t mipCount,
                           int32_t imageCount);

    int32_t m_TextureDimension;
    int32_t m_DataWidth;
    int32_t m_DataHeight;
    int32_t m_StoredFormat;
    int32_t m_GLWidth;
    int32_t m_GLHeight;
    int32_t m_InitFlags;
    bool m_PowerOfTwo;
    bool m_TextureUploaded;
    bool m_UnscaledUploaded;
    bool m_IsReadable;
    bool m_ReadAllowed;
    bool m_IsUnreloadable;
    bool m_AsyncUploadQueued;
    TextureID m_UnscaledTexID;
    StreamingInfo m_StreamData;
    uint32_t m_AsyncUploadFence;
    AsyncUploadCommand* m_AsyncUploadCommand;
};

// The async upload buffer size of the current quality level; false when there
// are no quality levels. The player's quality settings set it when their unit
// starts; without it the default size is used.
typedef bool (*AsyncUploadBufferSizeQuery)(int& size);
void SetAsyncUploadBufferSizeQuery(AsyncUploadBufferSizeQuery query);
