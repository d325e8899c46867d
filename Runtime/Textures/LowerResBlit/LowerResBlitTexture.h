#pragma once

#include <cstdint>

#include "Runtime/Textures/Texture/Texture.h"

// Stands for a device surface the engine did not upload itself: when the
// player renders into a lower-resolution target, the present step binds that
// target's device texture to this object's texture ID and draws it like any
// other texture. No pixels, no upload, no serialized data of its own; it is
// not in the class registry and reports the class ID of Texture.
//
// Threading: main thread only.
class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemoryLabel label, CreationMode mode);
    ~LowerResBlitTexture() override;

    // The device texture belongs to the surface: only the ID's entry goes.
    void CleanupBeforeDestroy() override;

    int GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool /*forceUnloadAll*/) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, ImageBlitMode, bool, int) const override { return false; }
    virtual int GetStoredImageCount() const { return 0; }

    // Set by the present code; the texel height is negated for devices whose
    // texture coordinates start at the top of the image.
    void SetSize(int width, int height, bool flipTexelHeight);

    // Made on first request: an instance ID, Reset, the after-load step with
    // mode 4 and hide flags 61.
    static LowerResBlitTexture* Create();

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
