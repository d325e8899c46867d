#pragma once

// ColorCorrectionLookup: maps every colour of the image through a 3D lookup
// table held in a volume texture, converted on the CPU from a strip image
// (the cube's slices side by side) or, when none was converted, the 16 x 16
// x 16 identity. The table is owned by the component and goes with it; the
// material goes at disable. Main thread only.

#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/Texture3D.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class ColorCorrectionLookup : public CameraImageEffect
{
    ZEMBLA_CLASS(ColorCorrectionLookup, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the material at once.
    virtual void OnDisable();
    // Destroys the lookup volume at once.
    virtual void OnDestroy();
    virtual void SetIdentityLut();
    // Whether the strip exists and its height is the whole part of the square
    // root of its width.
    virtual bool ValidDimensions(zembla::Ref<OrvexEngine::Texture2D> strip);
    // Builds the table from a strip of N slices of N x N (N its height); a
    // missing strip is reported and a malformed one warned about, clearing
    // convertedFrom; the table in use stays in both cases.
    virtual void Convert(zembla::Ref<OrvexEngine::Texture2D> strip, zembla::Ref<zembla::String> name);
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    zembla::Ref<OrvexEngine::Shader> lookupShader;
    zembla::Ref<OrvexEngine::Material> lookupMaterial;
    zembla::Ref<OrvexEngine::Texture3D> lookupVolume;
    zembla::Ref<zembla::String> convertedFrom;

private:
    void ReplaceVolume(int32_t size, zembla::Ref<zembla::Array<OrvexEngine::Color>> colors);
};
} // namespace image_effects
