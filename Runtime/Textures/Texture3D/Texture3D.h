#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Textures/Texture/Texture.h"

// A volume texture: power-of-two sizes up to 2048 in uncompressed formats,
// with its own plain pixel buffer (every mip level packed from level 0, each
// level its slices one after another). It stays readable: the buffer is kept
// after uploads. Every write, mip rebuild and upload stays inside the bytes
// the buffer really holds, whatever sizes are stored.
//
// Threading: main thread; the transfers run on the loading thread before the
// after-load step.
class Texture3D : public Texture
{
public:
    static constexpr int kClassID = 117;
    static constexpr int kMaxSize = 2048;

    Texture3D(MemoryLabel label, CreationMode mode);
    ~Texture3D() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    int64_t GetRuntimeMemorySize() const override { return m_DataSize; }
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    int GetDimension() const override { return kTexDim3D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void UnloadFromGfxDevice(bool /*forceUnloadAll*/) override { DestroyGfxTexture(); }
    void UploadToGfxDevice() override { UploadTexture(true); }
    bool ExtractImage(ImageReference& image, ImageBlitMode blitMode, bool pickMip,
                      int imageIndex) const override;

    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipMaps);
    // Writes one mip level as a block of width x (height * depth) colours.
    bool SetPixels(const ColorRGBAf* colors, int count, int mipLevel);
    void Apply(bool updateMipmaps);
    void RebuildMipMap();
    void UploadTexture(bool forceFull);
    void DestroyGfxTexture();

    int GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetPixelBuffer() { return m_Data; }
    const uint8_t* GetPixelBuffer() const { return m_Data; }
    bool IsUploaded() const { return m_Uploaded; }

    // Bytes of the first mipCount levels of a w x h x d texture.
    static uint64_t GetDataSize(int mipCount, int width, int height, int depth, TextureFormat format);
    // A 3D texture made in code: instance ID, Reset and the after-load step.
    static Texture3D* CreateFromCode(int awakeMode, MemoryLabel label);
    static void RegisterClass();

private:
    // Frees the buffer and takes a new one of size bytes plus one pixel.
    bool AllocatePixelData(uint64_t size, bool fill);
    void FreePixelData();
    // True when the buffer holds the first levelCount levels of the stored size.
    bool HoldsLevels(int levelCount) const;

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Depth;
    TextureFormat m_Format;
    uint8_t* m_Data;
    uint32_t m_DataSize;
    // Image bytes the buffer really holds (the slack not counted).
    uint64_t m_BufferDataSize;
    bool m_Uploaded;
};
