#pragma once

// ContrastStretch: stretches the image's contrast between an adapted minimum
// and maximum luminance. Each frame a luminance image is reduced by halving
// down to one texel (its range), a 1 x 1 adaptation value moves towards that
// measurement at a frame-rate-independent speed (ping-ponging between two
// 1 x 1 targets), and the adapted range is applied to the image. The four
// materials and the two adaptation targets are the component's own and go
// when it is disabled. Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RenderTexture.h"

namespace image_effects
{
// The share of the way to the new measurement taken in a frame of
// deltaTime seconds: adaptRate per thirtieth of a second, kept within
// 0.01 .. 1.
float ContrastAdaptationLerp(float adaptRate, float deltaTime);

class ContrastStretch : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ContrastStretch, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);
    zembla::Ref<OrvexEngine::Material> get_luminanceMaterial();
    zembla::Ref<OrvexEngine::Material> get_reduceMaterial();
    zembla::Ref<OrvexEngine::Material> get_adaptMaterial();
    zembla::Ref<OrvexEngine::Material> get_applyMaterial();

    float adaptRate;
    float stretchFloor;
    float stretchCeiling;
    zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::RenderTexture>>> adaptTargets;
    int32_t adaptIndex;
    zembla::Ref<OrvexEngine::Shader> luminanceShader;
    zembla::Ref<OrvexEngine::Material> luminanceMaterial;
    zembla::Ref<OrvexEngine::Shader> reduceShader;
    zembla::Ref<OrvexEngine::Material> reduceMaterial;
    zembla::Ref<OrvexEngine::Shader> adaptShader;
    zembla::Ref<OrvexEngine::Material> adaptMaterial;
    zembla::Ref<OrvexEngine::Shader> applyShader;
    zembla::Ref<OrvexEngine::Material> applyMaterial;

private:
    void Adapt(zembla::Ref<OrvexEngine::RenderTexture> measurement);
};
} // namespace image_effects
