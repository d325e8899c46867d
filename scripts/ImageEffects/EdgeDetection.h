#pragma once

// EdgeDetection: draws the edges found from depth, from depth and normals or
// from colour in one full-screen pass whose number is the detection mode;
// the camera renders the depth textures the mode reads. Only the material
// persists between frames. Main thread only.

#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class EdgeDetection : public CameraImageEffect
{
    ZEMBLA_CLASS(EdgeDetection, CameraImageEffect)
public:
    void Ctor();
    // Modes 0 and 1 add the depth-and-normals bit to the camera's depth
    // textures, modes 2 and 3 the depth bit; bits already set stay.
    virtual void RequestDepthModes();
    bool PrepareResources() override;
    // Only records the mode the camera's depth bits are set for.
    void Start() override;
    // Requests the mode's depth textures (and leaves effectSupported as it is).
    void OnEnable() override;
    void Main() override;
    // Destroys the material at once.
    virtual void OnDisable();
    virtual void OnDestroy();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    // The detection mode, used as the pass as it stands.
    int32_t detectMode;
    float sensitivityX;
    float sensitivityY;
    float brightnessThreshold;
    float edgePower;
    float sampleStep;
    float edgeOnlyBlend;
    OrvexEngine::Color backgroundColor;
    zembla::Ref<OrvexEngine::Shader> edgePassShader;
    zembla::Ref<OrvexEngine::Material> edgePassMaterial;
    int32_t appliedMode;
};
} // namespace image_effects
