#pragma once

// The simple single-shader effects: a material parameter or two over
// ShaderImageEffect and one blit with every pass of the material.
// ColorCorrectionRamp remaps each channel through a ramp texture, Grayscale
// maps luminance through the same ramp property with an offset, SepiaTone
// tints, Twirl and Vortex rotate the image about a pivot through the
// distortion blit. Main thread only.

#include "managed/OrvexEngine/Texture.h"
#include "scripts/ImageEffects/Legacy/ShaderImageEffect.h"

namespace image_effects
{
class ColorCorrectionRamp : public ShaderImageEffect
{
    ZEMBLA_CLASS(ColorCorrectionRamp, ShaderImageEffect)
public:
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    zembla::Ref<OrvexEngine::Texture> rampTexture;
};

class Grayscale : public ShaderImageEffect
{
    ZEMBLA_CLASS(Grayscale, ShaderImageEffect)
public:
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    zembla::Ref<OrvexEngine::Texture> rampTexture;
    float rampShift;
};

class SepiaTone : public ShaderImageEffect
{
    ZEMBLA_CLASS(SepiaTone, ShaderImageEffect)
public:
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);
};

class Twirl : public ShaderImageEffect
{
    ZEMBLA_CLASS(Twirl, ShaderImageEffect)
public:
    void Ctor();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    OrvexEngine::Vector2 extent;
    float turnDegrees;
    OrvexEngine::Vector2 pivot;
};

class Vortex : public ShaderImageEffect
{
    ZEMBLA_CLASS(Vortex, ShaderImageEffect)
public:
    void Ctor();
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    OrvexEngine::Vector2 extent;
    float turnDegrees;
    OrvexEngine::Vector2 pivot;
};
} // namespace image_effects
