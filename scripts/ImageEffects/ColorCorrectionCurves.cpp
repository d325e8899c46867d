/*
 * Bakes colour curves into small lookup textures and draws the camera image through them. The
 * constructor, Start and OnDisable set rebuildPending; OnRenderImage then bakes through
 * RebuildRamps before it draws, and UpdateRamps bakes on demand. RebuildRamps calls
 * PrepareResources first so that the textures exist, fills them through RampBake and applies them.
 * OnRenderImage hands the ramps to one of two materials and, when a colour is to be replaced, adds
 * a second pass fed from a temporary texture.
 */
#include "scripts/ImageEffects/ColorCorrectionCurves.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <cmath>
#include <optional>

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
// One step moves t by one column: 256 columns span 255 intervals, so t = 0 is column 0 and t = 1
// is column 255.
constexpr float kRampStep = 1.0f / 255.0f;

// A ramp the component owns: four 8-bit channels, linear, no mipmaps.
void RequireRamp(Ref<Texture2D>& ramp, int32_t height)
{
    // A ramp that still exists keeps its baked texels, so repeated PrepareResources calls do not
    // force a new bake.
    if (!Object::op_Implicit(ramp.Get()))
        ramp = zembla::New<Texture2D>(kRampWidth, height, OrvexEngine::TextureFormat::ARGB32, false, true);
    ramp->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    // Clamping keeps a filtered read near 0 or 1 from blending in the texel at the opposite edge.
    ramp->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
}

float Sample(const Ref<AnimationCurve>& curve, float t)
{
    // A curve can overshoot between its keys; the clamp keeps the sample in the range a ramp
    // channel can hold.
    return OrvexEngine::Mathf::Clamp(curve->Evaluate(t), 0.0f, 1.0f);
}

Color Grey(float v)
{
    return Color(v, v, v, 1.0f);
}

// The byte Texture2D.SetPixel stores for a channel of v in a four-byte
// format: 0 below 0 (and for NaN), 255 above 1, else v * 255 rounded.
uint8_t ChannelByte(float v)
{
    // Written as a negated >= because NaN fails both comparisons: with v < 0 it would slip through
    // to the cast below, which is undefined for NaN.
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1
    // gives 255.5, cut to 255.
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// A ramp's bake: its texels as the ramp holds them, the baked ones replaced
// and all written back in one call (a call per texel took about half of a
// bake). A ramp not of the size the component made keeps the call per
// texel, which clamps what falls outside it.
class RampBake
{
public:
    RampBake(const Ref<Texture2D>& ramp, int32_t height) : m_Ramp(ramp), m_Texels(ramp->GetPixels32())
    {
        // m_Data points into the array m_Texels keeps alive; left null, it selects the call per
        // texel in Set and makes Finish do nothing.
        if (m_Texels != nullptr && m_Texels->Length() == kRampWidth * height)
            m_Data = m_Texels->Data();
    }
    void Set(int32_t x, int32_t y, float v)
    {
        if (m_Data == nullptr)
        {
            m_Ramp->SetPixel(x, y, Grey(v));
            return;
        }
        const uint8_t grey = ChannelByte(v);
        // Rows lie one after another, so x = 10, y = 2 is texel 2 * 256 + 10 = 522. Nothing checks
        // the index here: callers must keep x in 0 to 255 and y below the height.
        m_Data[y * kRampWidth + x] = OrvexEngine::Color32(grey, grey, grey, 255);
    }
    // Must follow the last Set, since buffered texels reach the ramp only here.
    void Finish()
    {
        if (m_Data != nullptr)
            m_Ramp->SetPixels32(m_Texels);
    }

private:
    Ref<Texture2D> m_Ramp;
    Ref<zembla::Array<OrvexEngine::Color32>> m_Texels;
    OrvexEngine::Color32* m_Data = nullptr;
};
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
    // Within this class curveMode feeds just this check; useDepthCorrection decides which material
    // draws.
    CheckPlatformSupport(curveMode == 1);
    simpleMaterial = RequireMaterial(simpleCurvesShader, simpleMaterial);
    depthMaterial = RequireMaterial(depthCurvesShader, depthMaterial);
    selectiveMaterial = RequireMaterial(selectiveShader, selectiveMaterial);
    // Rows 0 to 2 hold red, green and blue; the bake leaves row 3 as it was. The heights must
    // match those RebuildRamps gives to RampBake, or the bake falls back to a call per texel.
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
        RampBake rgb(rgbRamp, 4);
        // Constructing a RampBake copies the whole ramp out, so these two are made only when their
        // curves are present.
        std::optional<RampBake> depthBake;
        std::optional<RampBake> rgbDepth;
        if (depth)
            depthBake.emplace(depthRamp, 1);
        if (depthSet)
            rgbDepth.emplace(rgbDepthRamp, 4);
        // Single-precision accumulation, as the ramps have always been baked:
        // the last column written is 254 or 255.
        for (float t = 0.0f; t <= 1.0f; t += kRampStep)
        {
            // The loop keeps t within 0 to 1, so x stays within 0 to 255, as the unchecked index
            // in RampBake::Set requires.
            const int32_t x = static_cast<int32_t>(std::floor(t * 255.0f));
            rgb.Set(x, 0, Sample(redCurve, t));
            rgb.Set(x, 1, Sample(greenCurve, t));
            rgb.Set(x, 2, Sample(blueCurve, t));
            if (depth)
                depthBake->Set(x, 0, Sample(depthCurve, t));
            if (depthSet)
            {
                rgbDepth->Set(x, 0, Sample(depthRedCurve, t));
                rgbDepth->Set(x, 1, Sample(depthGreenCurve, t));
                rgbDepth->Set(x, 2, Sample(depthBlueCurve, t));
            }
        }
        rgb.Finish();
        if (depth)
            depthBake->Finish();
        if (depthSet)
            rgbDepth->Finish();
    }
    // Passing false keeps the texels readable, which the next bake needs because RampBake starts
    // from GetPixels32.
    rgbRamp->Apply(true, false);
    rgbDepthRamp->Apply(true, false);
    depthRamp->Apply(true, false);
}

// To be called after a curve is changed, as OnRenderImage does not watch the curves. It leaves
// rebuildPending alone, so a bake already due still runs on the next frame.
void ColorCorrectionCurves::UpdateRamps()
{
    RebuildRamps();
}

// OnDestroy calls this too, so it can run twice for one component and has to stay repeatable.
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
        // Cleared once RebuildRamps returns, even if it found curves missing; curves assigned
        // after that need UpdateRamps.
        rebuildPending = false;
    }
    if (useDepthCorrection)
    {
        OrvexEngine::Camera* camera = GetComponent<OrvexEngine::Camera>();
        if (camera == nullptr)
            zembla::RaiseNullReferenceException();
        // The depth bit is added to the current mode, so modes requested by other effects on the
        // camera survive.
        camera->set_depthTextureMode(static_cast<OrvexEngine::DepthTextureMode>(
            camera->get_depthTextureMode() | OrvexEngine::kDepthTextureDepth));
    }
    // Without the second pass the first draws straight into the destination; with it, the first
    // result needs a texture of its own, sized like the source.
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
    // Set on whichever material was chosen, so saturation applies with and without depth
    // correction.
    m->SetFloat(GetEffectPropertyIDs().saturation, saturation);
    Graphics::Blit(source, target, m);

    if (selectiveCorrection)
    {
        selectiveMaterial->SetColor(ids.selectiveFrom, selectiveFromColor);
        selectiveMaterial->SetColor(ids.selectiveTo, selectiveToColor);
        Graphics::Blit(target, destination, selectiveMaterial);
        // Released after the second Blit has read it, and only in this branch: otherwise target is
        // the caller's destination.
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
    // The materials, ramps and rebuildPending are described as private although the C++ class
    // declares them public; they are working state, not settings.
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
