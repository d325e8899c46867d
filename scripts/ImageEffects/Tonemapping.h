#pragma once

// Tonemapping: maps the camera's high-dynamic-range image to displayable
// range with one of several operators: fixed-exposure passes, a user curve
// baked into a 256 x 1 ramp, or an adaptive operator that reduces the image
// to its average luminance through a chain of ever smaller temporaries and
// adapts a 1 x 1 luminance texture over the frames. The ramp, the material
// and the luminance texture are its own and go when it is disabled. Main
// thread only.

#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class Tonemapping : public CameraImageEffect
{
    ZEMBLA_CLASS(Tonemapping, CameraImageEffect)
public:
    void Ctor();
    bool PrepareResources() override;
    void Main() override;
    // Bakes userCurve into curveRamp (a default curve when it has no keys);
    // answers 1 / the curve's time range.
    virtual float BakeCurveRamp();
    virtual void OnDisable();
    // The same release: objects made while the effect was already switched
    // off go with it too.
    virtual void OnDestroy();
    // False when the adapted-luminance texture exists already.
    virtual bool CreateLuminanceTextureIfNeeded();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    // The side of the adaptive chain's first texture actually used: sizes
    // below 2 take 2, so the chain always has a texture to read.
    int32_t EffectiveLuminanceSize() const;

    int32_t operatorKind;
    int32_t luminanceTextureSize;
    zembla::Ref<OrvexEngine::AnimationCurve> userCurve;
    zembla::Ref<OrvexEngine::Texture2D> curveRamp;
    float exposure;
    float keyValue;
    float whitePoint;
    float adaptRate;
    zembla::Ref<OrvexEngine::Shader> toneShader;
    zembla::Ref<OrvexEngine::Material> toneMaterial;
    zembla::Ref<OrvexEngine::RenderTexture> adaptedLuminance;
    int32_t luminanceFormat;

private:
    void RunAdaptive(zembla::Ref<OrvexEngine::RenderTexture> source,
                     zembla::Ref<OrvexEngine::RenderTexture> destination);
};
} // namespace image_effects
