#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

// A cube map: a Texture2D whose data holds six square, power-of-two faces
// (+X, -X, +Y, -Y, +Z, -Z), each with its own mip chain. Initialisation, copy
// on write, pixel access and streaming are Texture2D's; the upload, the mip
// rebuild and the size checks are its own. Cube maps always sample with
// clamp and ignore the master texture limit.
class Cubemap : public Texture2D
{
public:
    static constexpr int kClassID = 89;

    Cubemap(MemoryLabel label, CreationMode mode);
    ~Cubemap() override;

    int GetClassID() const override { return kClassID; }
    int GetDimension() const override { return kTexDimCUBE; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    bool InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, int mipCount,
                     void* nativeTexture) override;
    void UploadTexture(bool dontUseSubImage) override;
    void FillAsyncUploadCommand(AsyncUploadCommand& command) override;
    void RebuildMipMap() override;

    // References kept with the cube map (six entries, null at first); the
    // cube map's own operations do not use them.
    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

    // A cube map made in code: instance ID, Reset and the after-load step.
    static Cubemap* CreateFromCode(int awakeMode, MemoryLabel label);
    static void RegisterClass();

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// Hands a packed set of six faces to the device; the streamed upload of cube
// maps goes through here.
bool UploadTextureCubeToGfxDevice(TextureID textureID, const uint8_t* data, size_t dataSize, int faceDataSize,
                                  int size, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                  int colorSpace, GfxDevice& device);
