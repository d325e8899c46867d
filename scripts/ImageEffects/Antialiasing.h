#pragma once

// Antialiasing: smooths the edges of the finished image with one of seven
// post-process filters, chosen by aaMode (0 .. 6). Each mode has its own
// shader and material; the script picks the material, hands it its
// parameters and, for modes 2, 4 and 6, sets the source's anisotropic level
// (mode 2 filters with level 4 during its blit and puts it back to 0). A mode
// whose shader does not run here copies the image unchanged; the mode-5
// shader is the one the effect cannot do without. The materials live with
// the component and go with it. Main thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class Antialiasing : public CameraImageEffect
{
    ZEMBLA_CLASS(Antialiasing, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Destroys the seven materials.
    virtual void OnDestroy();
    // The material of mode aaMode; null for a mode outside 0 .. 6 or one
    // whose shader does not run here.
    zembla::Ref<OrvexEngine::Material> CurrentAAMaterial();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    int32_t aaMode;
    bool mode4AltPass;
    float mode4OffsetScale;
    float mode4BlurRadius;
    float mode1EdgeThresholdMin;
    float mode1EdgeThreshold;
    float mode1EdgeSharpness;
    bool mode6Sharper;
    zembla::Ref<OrvexEngine::Shader> mode5Shader;
    zembla::Ref<OrvexEngine::Material> mode5Material;
    zembla::Ref<OrvexEngine::Shader> mode6Shader;
    zembla::Ref<OrvexEngine::Material> mode6Material;
    zembla::Ref<OrvexEngine::Shader> mode4Shader;
    zembla::Ref<OrvexEngine::Material> mode4Material;
    zembla::Ref<OrvexEngine::Shader> mode2Shader;
    zembla::Ref<OrvexEngine::Material> mode2Material;
    zembla::Ref<OrvexEngine::Shader> mode3Shader;
    zembla::Ref<OrvexEngine::Material> mode3Material;
    zembla::Ref<OrvexEngine::Shader> mode0Shader;
    zembla::Ref<OrvexEngine::Material> mode0Material;
    zembla::Ref<OrvexEngine::Shader> mode1Shader;
    zembla::Ref<OrvexEngine::Material> mode1Material;
};
} // namespace image_effects
