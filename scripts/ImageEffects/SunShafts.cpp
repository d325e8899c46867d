/*
 * Draws light shafts by masking the bright sky, smearing the mask radially about the sun's
 * viewport position and blending it over the image. OnRenderImage builds the mask either from
 * depth or by comparing with a freshly drawn skybox, clears its border, then runs the radial
 * rounds with a growing radius. Work textures come from the pool and go back within the frame; the
 * two materials last until the component is disabled or destroyed. The mask passes, radial passes
 * and final blend share one material, so its parameters must be set in step with the blits.
 */
#include "scripts/ImageEffects/SunShafts.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/LensCamera.h"

#include <algorithm>

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Scales the first radial blit only: a shaftBlurRadius of 2.5 becomes about 0.00326. The later
// radii are worked out in the loop in steps of 6/768.
constexpr float kRadiusUnit = 0.0013020834f; // 1/768
constexpr int32_t kAddPass = 0;
constexpr int32_t kRadialPass = 1;
constexpr int32_t kDepthMaskPass = 2;
constexpr int32_t kSkyMaskPass = 3;
constexpr int32_t kScreenPass = 4;
} // namespace

void SunShafts::Ctor()
{
    CameraImageEffect::Ctor();
    // Gives a half-size mask, see the divider in OnRenderImage.
    textureScale = 1;
    screenBlend = 0;
    radialRepeats = 2;
    shaftColor = OrvexEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    shaftBlurRadius = 2.5f;
    shaftStrength = 1.15f;
    skyboxMaskAmount = 0.75f;
    shaftReach = 0.75f;
    maskFromDepth = true;
}

bool SunShafts::PrepareResources()
{
    // Depth support is asked for only when the mask is built from depth; the skybox route does
    // without it.
    CheckPlatformSupport(maskFromDepth);
    shaftMaterial = RequireMaterial(shaftShader, shaftMaterial);
    clearMaterial = RequireMaterial(clearShader, clearMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void SunShafts::Main() {}

void SunShafts::OnDisable()
{
    DestroyOwned(shaftMaterial);
    DestroyOwned(clearMaterial);
}

void SunShafts::OnDestroy()
{
    OnDisable();
}

void SunShafts::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    Camera* camera = EffectCameraOf(this);
    if (maskFromDepth)
        RequestDepthTexture(camera);

    // Scale 1 divides by 2, scale 2 by 1, and any other value, 0 included, by 4. A source 1920
    // wide gives a mask of 960, 1920 or 480.
    const int32_t divider = textureScale == 1 ? 2 : textureScale == 2 ? 1 : 4;
    // Without an anchor the shafts start from the middle of the screen. The z of 0 passes the
    // sun.z test further down, so they stay visible.
    Vector3 sun(0.5f, 0.5f, 0.0f);
    if (OrvexEngine::Object::op_Implicit(sunAnchor.Get()))
        sun = camera->WorldToViewportPoint(sunAnchor->get_position());

    const int32_t rtW = source->get_width() / divider;
    const int32_t rtH = source->get_height() / divider;
    const RenderTextureFormat format = RenderTextureFormat::Default;
    Ref<RenderTexture> maskTex = RenderTexture::GetTemporary(rtW, rtH, 0, format);

    const LensEffectPropertyIDs& ids = GetLensEffectPropertyIDs();
    const Vector4 sunPosition(sun.x, sun.y, sun.z, shaftReach);
    // The mask pass gets the radius unscaled; the scaled value replaces it before the radial
    // blits.
    shaftMaterial->SetVector(ids.blurRadius4, Vector4(shaftBlurRadius, shaftBlurRadius, 0.0f, 0.0f));
    shaftMaterial->SetVector(ids.sunPosition, sunPosition);
    // The shader takes the complement, so the default amount of 0.75 is sent as 0.25.
    shaftMaterial->SetFloat(ids.noSkyBoxMask, 1.0f - skyboxMaskAmount);

    if (maskFromDepth)
    {
        Graphics::Blit(source, maskTex, shaftMaterial, kDepthMaskPass);
    }
    else
    {
        // The sky is drawn at the full source size even when the mask is reduced.
        Ref<RenderTexture> skyTex =
            RenderTexture::GetTemporary(source->get_width(), source->get_height(), 0, format);
        // ClearWithSkybox draws into the active target, so skyTex has to be made active first.
        RenderTexture::set_active(skyTex);
        OrvexEngine::GL::ClearWithSkybox(false, camera);
        shaftMaterial->SetTexture(ids.skybox, skyTex);
        Graphics::Blit(source, maskTex, shaftMaterial, kSkyMaskPass);
        // Released only after the mask blit, which reads it through the skybox property.
        RenderTexture::ReleaseTemporary(skyTex);
    }
    // Comes before the radial passes, which would otherwise spread the mask's edge texels across
    // the image.
    DrawPixelBorder(maskTex, clearMaterial);

    // The clamped count is written back to the field, so a script that set 9 reads 4 afterwards.
    // The lower bound of 1 means at least one round runs.
    radialRepeats = std::clamp(radialRepeats, 1, 4);
    float radius = shaftBlurRadius * kRadiusUnit;
    shaftMaterial->SetVector(ids.blurRadius4, Vector4(radius, radius, 0.0f, 0.0f));
    shaftMaterial->SetVector(ids.sunPosition, sunPosition);
    // Each round makes two radial blits, and the radius for a blit is set before it is drawn. With
    // shaftBlurRadius 2.5 and two rounds the blits use about 0.0033, 0.0195, 0.0391 and 0.0586.
    for (int32_t i = 0; i < radialRepeats; ++i)
    {
        Ref<RenderTexture> tmp = RenderTexture::GetTemporary(rtW, rtH, 0, format);
        Graphics::Blit(maskTex.Get(), tmp, shaftMaterial, kRadialPass);
        RenderTexture::ReleaseTemporary(maskTex);
        radius = shaftBlurRadius * static_cast<float>(2 * i + 1) * 6.0f / 768.0f;
        shaftMaterial->SetVector(ids.blurRadius4, Vector4(radius, radius, 0.0f, 0.0f));
        maskTex = RenderTexture::GetTemporary(rtW, rtH, 0, format);
        Graphics::Blit(tmp.Get(), maskTex, shaftMaterial, kRadialPass);
        RenderTexture::ReleaseTemporary(tmp);
        radius = shaftBlurRadius * static_cast<float>(2 * i + 2) * 6.0f / 768.0f;
        shaftMaterial->SetVector(ids.blurRadius4, Vector4(radius, radius, 0.0f, 0.0f));
    }

    // A negative z means the sun is behind the camera. The colour is then zero, so the shafts fade
    // out of the blend while the final blit still runs and fills destination. Strength is not
    // clamped: the default 1.15 turns a white component into 1.15.
    const Vector4 sunColor = sun.z >= 0.0f
                                 ? Vector4(shaftColor.r * shaftStrength, shaftColor.g * shaftStrength,
                                           shaftColor.b * shaftStrength, shaftColor.a * shaftStrength)
                                 : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    shaftMaterial->SetVector(ids.sunColor, sunColor);
    // Bound after the loop, because each round leaves its result in a new maskTex.
    shaftMaterial->SetTexture(GetEffectPropertyIDs().colorBuffer, maskTex);
    // Any non-zero screenBlend selects the screen pass; 0 adds the shafts to the image.
    Graphics::Blit(source, destination, shaftMaterial, screenBlend != 0 ? kScreenPass : kAddPass);
    RenderTexture::ReleaseTemporary(maskTex);
}

void ZemblaDescribe(zembla::ClassBuilder<SunShafts>& c)
{
    using S = SunShafts;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "SunShafts").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Rendering/Sun Shafts");
    ZEMBLA_FIELD(c, S, textureScale, kPublic);
    ZEMBLA_FIELD(c, S, screenBlend, kPublic);
    ZEMBLA_FIELD(c, S, sunAnchor, kPublic);
    ZEMBLA_FIELD(c, S, radialRepeats, kPublic);
    ZEMBLA_FIELD(c, S, shaftColor, kPublic);
    ZEMBLA_FIELD(c, S, shaftBlurRadius, kPublic);
    ZEMBLA_FIELD(c, S, shaftStrength, kPublic);
    ZEMBLA_FIELD(c, S, skyboxMaskAmount, kPublic);
    ZEMBLA_FIELD(c, S, shaftReach, kPublic);
    ZEMBLA_FIELD(c, S, maskFromDepth, kPublic);
    ZEMBLA_FIELD(c, S, shaftShader, kPublic);
    ZEMBLA_FIELD(c, S, shaftMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, S, clearShader, kPublic);
    // Both materials are described as private, while the shaders they come from are public and can
    // be assigned.
    ZEMBLA_FIELD(c, S, clearMaterial, zembla::kFieldAttrPrivate);
    c.Method<&S::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&S::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&S::OnDisable>("OnDisable", kVirtual);
    c.Method<&S::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&S::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(SunShafts);
} // namespace image_effects
