#include "scripts/ImageEffects/ColorCorrectionCurves.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <cmath>

namespace image_effects
{
using OrvexEngine::AnimationCurve;
using OrvexEngine::Color;
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::Texture2D;
using zembla::Ref;

namespace
{
constexpr int32_t kRampWidth = 256;
constexpr float kRampStep = 1.0f / 255.0f;

// A ramp the component owns: four 8-bit channels, linear, no mipmaps.
void RequireRamp(Ref<Texture2D>& ramp, int32_t height)
{
    if (!Object::op_Implicit(ramp.Get()))
        ramp = zembla::New<Texture2D>(kRampWidth, height, OrvexEngine::TextureFormat::ARGB32, false, true);
    ramp->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    ramp->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
}

float Sample(const Ref<AnimationCurve>& curve, float t)
{
    return OrvexEngine::Mathf::Clamp(curve->Evaluate(t), 0.0f, 1.0f);
}

Color Grey(float v)
{
    return Color(v, v, v, 1.0f);
}
} // namespace

void ColorCorrectionCurves::Ctor()
{
    CameraImageEffect::Ctor();
    useDepthCorrection = false;
    saturation = 1.0f;
    selectiveCorrection = false;
    selectiveFromColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    selectiveToColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    curveMode = 0;
    rebuildPending = true;
}

void ColorCorrectionCurves::Start()
{
    CameraImageEffect::Start();
    rebuildPending = true;
}

bool ColorCorrectionCurves::PrepareResources()
{
    CheckPlatformSupport(curveMode == 1);
    simpleMaterial = RequireMaterial(simpleCurvesShader, simpleMaterial);
    depthMaterial = RequireMaterial(depthCurvesShader, depthMaterial);
    selectiveMaterial = RequireMaterial(selectiveShader, selectiveMaterial);
    RequireRamp(rgbRamp, 4);
    RequireRamp(rgbDepthRamp, 4);
    RequireRamp(depthRamp, 1);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void ColorCorrectionCurves::Main() {}

void ColorCorrectionCurves::RebuildRamps()
{
    PrepareResources();
    if (!redCurve.IsNull() && !greenCurve.IsNull() && !blueCurve.IsNull())
    {
        // A missing depth curve leaves its ramp as it is, as missing colour
        // curves leave all three.
        const bool depth = !depthCurve.IsNull();
        const bool depthSet =
            !depthRedCurve.IsNull() && !depthGreenCurve.IsNull() && !depthBlueCurve.IsNull();
        // Single-precision accumulation, as the ramps have always been baked:
        // the last column written is 254 or 255.
        for (float t = 0.0f; t <= 1.0f; t += kRampStep)
        {
            const int32_t x = static_cast<int32_t>(std::floor(t * 255.0f));
            rgbRamp->SetPixel(x, 0, Grey(Sample(redCurve, t)));
            rgbRamp->SetPixel(x, 1, Grey(Sample(greenCurve, t)));
            rgbRamp->SetPixel(x, 2, Grey(Sample(blueCurve, t)));
            if (depth)
                depthRamp->SetPixel(x, 0, Grey(Sample(depthCurve, t)));
            if (depthSet)
            {
                rgbDepthRamp->SetPixel(x, 0, Grey(Sample(depthRedCurve, t)));
                rgbDepthRamp->SetPixel(x, 1, Grey(Sample(depthGreenCurve, t)));
                rgbDepthRamp->SetPixel(x, 2, Grey(Sample(depthBlueCurve, t)));
            }
        }
    }
    rgbRamp->Apply(true, false);
    rgbDepthRamp->Apply(true, false);
    depthRamp->Apply(true, false);
}

void ColorCorrectionCurves::UpdateRamps()
{
    RebuildRamps();
}

void ColorCorrectionCurves::OnDisable()
{
    DestroyOwned(simpleMaterial);
    DestroyOwned(depthMaterial);
    DestroyOwned(selectiveMaterial);
    DestroyOwned(rgbRamp);
    DestroyOwned(rgbDepthRamp);
    DestroyOwned(depthRamp);
    // The ramps made again hold nothing until they are baked.
    rebuildPending = true;
}

void ColorCorrectionCurves::OnDestroy()
{
    OnDisable();
}

void ColorCorrectionCurves::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    if (rebuildPending)
    {
        RebuildRamps();
        rebuildPending = false;
    }
    if (useDepthCorrection)
    {
        OrvexEngine::Camera* camera = GetComponent<OrvexEngine::Camera>();
        if (camera == nullptr)
            zembla::RaiseNullReferenceException();
        camera->set_depthTextureMode(static_cast<OrvexEngine::DepthTextureMode>(
            camera->get_depthTextureMode() | OrvexEngine::kDepthTextureDepth));
    }
    Ref<RenderTexture> target = destination;
    if (selectiveCorrection)
        target = RenderTexture::GetTemporary(source->get_width(), source->get_height(), 0);

    const ScreenEffectPropertyIDs& ids = GetScreenEffectPropertyIDs();
    Ref<Material> m;
    if (useDepthCorrection)
    {
        depthMaterial->SetTexture(ids.rgbRampTex, rgbRamp);
        depthMaterial->SetTexture(ids.zCurveTex, depthRamp);
        depthMaterial->SetTexture(ids.rgbDepthRampTex, rgbDepthRamp);
        m = depthMaterial;
    }
    else
    {
        simpleMaterial->SetTexture(ids.rgbRampTex, rgbRamp);
        m = simpleMaterial;
    }
    m->SetFloat(GetEffectPropertyIDs().saturation, saturation);
    Graphics::Blit(source, target, m);

    if (selectiveCorrection)
    {
        selectiveMaterial->SetColor(ids.selectiveFrom, selectiveFromColor);
        selectiveMaterial->SetColor(ids.selectiveTo, selectiveToColor);
        Graphics::Blit(target, destination, selectiveMaterial);
        RenderTexture::ReleaseTemporary(target);
    }
}

void ZemblaDescribe(zembla::ClassBuilder<ColorCorrectionCurves>& c)
{
    using C = ColorCorrectionCurves;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "ColorCorrectionCurves").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>(
        "Image Effects/Color Adjustments/Color Correction (Curves, Saturation)");
    ZEMBLA_FIELD(c, C, redCurve, kPublic);
    ZEMBLA_FIELD(c, C, greenCurve, kPublic);
    ZEMBLA_FIELD(c, C, blueCurve, kPublic);
    ZEMBLA_FIELD(c, C, useDepthCorrection, kPublic);
    ZEMBLA_FIELD(c, C, depthCurve, kPublic);
    ZEMBLA_FIELD(c, C, depthRedCurve, kPublic);
    ZEMBLA_FIELD(c, C, depthGreenCurve, kPublic);
    ZEMBLA_FIELD(c, C, depthBlueCurve, kPublic);
    ZEMBLA_FIELD(c, C, simpleMaterial, kPrivate);
    ZEMBLA_FIELD(c, C, depthMaterial, kPrivate);
    ZEMBLA_FIELD(c, C, selectiveMaterial, kPrivate);
    ZEMBLA_FIELD(c, C, rgbRamp, kPrivate);
    ZEMBLA_FIELD(c, C, rgbDepthRamp, kPrivate);
    ZEMBLA_FIELD(c, C, depthRamp, kPrivate);
    ZEMBLA_FIELD(c, C, saturation, kPublic);
    ZEMBLA_FIELD(c, C, selectiveCorrection, kPublic);
    ZEMBLA_FIELD(c, C, selectiveFromColor, kPublic);
    ZEMBLA_FIELD(c, C, selectiveToColor, kPublic);
    ZEMBLA_FIELD(c, C, curveMode, kPublic);
    ZEMBLA_FIELD(c, C, depthCurvesShader, kPublic);
    ZEMBLA_FIELD(c, C, simpleCurvesShader, kPublic);
    ZEMBLA_FIELD(c, C, selectiveShader, kPublic);
    ZEMBLA_FIELD(c, C, rebuildPending, kPrivate);
    c.Method<&C::Start>("Start", kVirtual);
    c.Method<&C::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&C::RebuildRamps>("RebuildRamps", kVirtual);
    c.Method<&C::UpdateRamps>("UpdateRamps", zembla::kMethodAttrPublic);
    c.Method<&C::OnDisable>("OnDisable", kVirtual);
    c.Method<&C::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&C::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&C::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(ColorCorrectionCurves);
} // namespace image_effects
