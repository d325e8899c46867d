/*
 * Lays randomly shifted grain and scratch patterns over the camera image in a single blit. Start
 * decides once whether the effect can run and whether the luminance-chroma shader is usable, and
 * get_material turns that decision into a material for the frame. Grain is placed anew every
 * frame, whereas a scratch position is held until a countdown runs out and only trembles in
 * between. Rendering depends on the settings being clamped first, since some of them are used as
 * divisors.
 */
#include "scripts/ImageEffects/Legacy/NoiseAndScratches.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/ImageEffects/CameraImageEffect.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/Legacy/ShaderImageEffect.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Mathf;
using OrvexEngine::Object;
using OrvexEngine::Random;
using OrvexEngine::RenderTexture;
using OrvexEngine::Screen;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
constexpr const char* kMissingShaders =
    "Noise and scratches: a shader is missing (both the RGB and the luminance-chroma one are needed); the effect has "
    "been switched off.";

// A pattern's size, read as a script reads it: a missing pattern raises.
float Width(const Ref<OrvexEngine::Texture>& texture)
{
    if (!Object::op_Implicit(texture.Get()))
        zembla::RaiseNullReferenceException();
    return static_cast<float>(texture->get_width());
}

float Height(const Ref<OrvexEngine::Texture>& texture)
{
    if (!Object::op_Implicit(texture.Get()))
        zembla::RaiseNullReferenceException();
    return static_cast<float>(texture->get_height());
}
} // namespace

void NoiseAndScratches::Ctor()
{
    monochromeNoise = true;
    yuvUnsupported = false;
    grainStrengthMin = 0.1f;
    grainStrengthMax = 0.2f;
    grainPixelSize = 2.0f;
    scratchStrengthMin = 0.05f;
    scratchStrengthMax = 0.25f;
    scratchRate = 10.0f;
    scratchWobble = 0.01f;
    // Zero makes the first rendered frame choose a scratch position and a duration straight away.
    scratchTimer = 0.0f;
    scratchOffsetX = 0.0f;
    scratchOffsetY = 0.0f;
}

// The two shaders are not equal: an unsupported RGB shader switches the effect off, while an
// unsupported luminance-chroma one only sets yuvUnsupported, which makes get_material fall back to
// RGB. Both must be assigned, though, even if monochromeNoise is set.
void NoiseAndScratches::Start()
{
    if (!OrvexEngine::SystemInfo::get_supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    if (!Object::op_Implicit(rgbShader.Get()) || !Object::op_Implicit(yuvShader.Get()))
    {
        OrvexEngine::Debug::Log(EffectLiteral(kMissingShaders));
        set_enabled(false);
        return;
    }
    if (!rgbShader->get_isSupported())
        set_enabled(false);
    else if (!yuvShader->get_isSupported())
        yuvUnsupported = true;
}

// OwnedMaterial fills the fields through references, so materials destroyed by OnDisable are
// replaced at the next frame. The luminance-chroma material is also made while monochromeNoise is
// set, which lets that setting be toggled at any time.
Ref<Material> NoiseAndScratches::get_material()
{
    OwnedMaterial(rgbMaterial, rgbShader.Get());
    if (!yuvUnsupported)
        OwnedMaterial(yuvMaterial, yuvShader.Get());
    // The || binds before the ?:, so either flag alone selects the RGB material.
    return yuvUnsupported || monochromeNoise ? rgbMaterial : yuvMaterial;
}

void NoiseAndScratches::OnDisable()
{
    DestroyIfAlive(rgbMaterial.Get());
    DestroyIfAlive(yuvMaterial.Get());
}

// The lower bounds matter most for scratchRate (1) and grainPixelSize (0.1), because OnRenderImage
// divides by both. Results go back into the public fields, so an out-of-range value set by a
// script reads back clamped.
void NoiseAndScratches::SanitizeParameters()
{
    grainStrengthMin = Mathf::Clamp(grainStrengthMin, 0.0f, 5.0f);
    grainStrengthMax = Mathf::Clamp(grainStrengthMax, 0.0f, 5.0f);
    scratchStrengthMin = Mathf::Clamp(scratchStrengthMin, 0.0f, 5.0f);
    scratchStrengthMax = Mathf::Clamp(scratchStrengthMax, 0.0f, 5.0f);
    scratchRate = Mathf::Clamp(scratchRate, 1.0f, 30.0f);
    scratchWobble = Mathf::Clamp(scratchWobble, 0.0f, 1.0f);
    grainPixelSize = Mathf::Clamp(grainPixelSize, 0.1f, 50.0f);
}

void NoiseAndScratches::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    SanitizeParameters();
    if (scratchTimer <= 0.0f)
    {
        // A higher rate means shorter holds: at rate 10 a draw of 0.5 keeps the position for 0.5 *
        // 2 / 10 = 0.1 seconds, and a draw of 1 for 0.2.
        scratchTimer = Random::get_value() * 2.0f / scratchRate;
        scratchOffsetX = Random::get_value();
        scratchOffsetY = Random::get_value();
    }
    // The frame that picks a position also counts against it, and a hold shorter than one frame
    // simply leads to a new pick on the next.
    scratchTimer -= OrvexEngine::Time::get_deltaTime();

    Ref<Material> material = get_material();
    const LegacyEffectPropertyIDs& ids = GetLegacyEffectPropertyIDs();
    material->SetTexture(ids.grainTex, grainPattern);
    material->SetTexture(ids.scratchTex, scratchPattern);
    const float screenWidth = static_cast<float>(Screen::get_width());
    const float screenHeight = static_cast<float>(Screen::get_height());
    // The inverse is used because larger grains need fewer repeats of the pattern.
    const float grainScale = 1.0f / grainPixelSize;
    // Each component's random draw in the order written: x before y.
    const float grainX = Random::get_value();
    // Named locals fix the sequence, since C++ leaves the evaluation order of function arguments
    // open and draws made inside the Vector4 call could swap.
    const float grainY = Random::get_value();
    // The first two components are the offset, the last two the number of repeats. A
    // 1920-pixel-wide screen, a 64-texel pattern and a grain size of 2 give 1920 / 64 * 0.5 = 15
    // repeats, so each texel spans two pixels. A missing pattern raises here, before anything is
    // drawn.
    material->SetVector(ids.grainOffsetScale,
                        Vector4(grainX, grainY, screenWidth / Width(grainPattern) * grainScale,
                                screenHeight / Height(grainPattern) * grainScale));
    const float wobbleX = Random::get_value();
    const float wobbleY = Random::get_value();
    // The wobble is added to the held offset without being stored, so it cannot drift: with
    // scratchOffsetX at 0.3, a wobble setting of 0.01 and a draw of 0.5, this frame uses 0.305.
    // Scratches ignore grainPixelSize and keep one texel per screen pixel.
    material->SetVector(ids.scratchOffsetScale,
                        Vector4(scratchOffsetX + wobbleX * scratchWobble,
                                scratchOffsetY + wobbleY * scratchWobble, screenWidth / Width(scratchPattern),
                                screenHeight / Height(scratchPattern)));
    // Strengths are drawn anew each frame, which makes both patterns flicker even while a scratch
    // holds its position.
    const float grainStrength = Random::Range(grainStrengthMin, grainStrengthMax);
    const float scratchStrength = Random::Range(scratchStrengthMin, scratchStrengthMax);
    material->SetVector(ids.noiseStrength, Vector4(grainStrength, scratchStrength, 0.0f, 0.0f));
    Graphics::Blit(source, destination, material);
}

void ZemblaDescribe(zembla::ClassBuilder<NoiseAndScratches>& c)
{
    using N = NoiseAndScratches;
    // These fields are run-time state: Start, get_material and the scratch countdown set them
    // again, so they are neither public nor serialized.
    constexpr uint32_t kHidden = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    c.Name("", "NoiseAndScratches").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Noise/Noise and Scratches");
    ZEMBLA_FIELD(c, N, monochromeNoise, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, yuvUnsupported, kHidden);
    ZEMBLA_FIELD(c, N, grainStrengthMin, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, grainStrengthMax, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, grainPixelSize, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, scratchStrengthMin, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, scratchStrengthMax, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, scratchRate, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, scratchWobble, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, grainPattern, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, scratchPattern, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, rgbShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, yuvShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, N, rgbMaterial, kHidden);
    ZEMBLA_FIELD(c, N, yuvMaterial, kHidden);
    ZEMBLA_FIELD(c, N, scratchTimer, kHidden);
    ZEMBLA_FIELD(c, N, scratchOffsetX, kHidden);
    ZEMBLA_FIELD(c, N, scratchOffsetY, kHidden);
    c.Method<&N::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&N::OnDisable>("OnDisable", zembla::kMethodAttrPrivate);
    c.Method<&N::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
}

ZEMBLA_REGISTER(NoiseAndScratches);
} // namespace image_effects
