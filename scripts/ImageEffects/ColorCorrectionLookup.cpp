#include "scripts/ImageEffects/ColorCorrectionLookup.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <cmath>

namespace image_effects
{
using OrvexEngine::Color;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::Texture2D;
using OrvexEngine::Texture3D;
using zembla::Array;
using zembla::Ref;

namespace
{
constexpr int32_t kIdentitySize = 16;
constexpr float kIdentityStep = 0.06666667f; // 1/15
constexpr int32_t kGammaPass = 0;
constexpr int32_t kLinearPass = 1;
constexpr const char* kMissingStrip = "Color correction (3D lookup): there is no strip texture to convert.";
constexpr const char* kMalformedLead = "Color correction (3D lookup): the strip ";
constexpr const char* kMalformedTail =
    " cannot be converted: its height must be the square root of its width (N slices of N x N side by side).";
// Read row by row, a strip exactly N x N wide is an N x N grid of N-texel
// rows: cell [y][k] is row y of slice k. Table row j of slice k is cell
// [k][j] of the table's grid and comes from strip row N - 1 - j of slice k,
// so table[k][j] = strip[N - 1 - j][k]: a quarter turn of the grid, done in
// place by moving the cells round in fours, a texel at a time.
void TurnRowGrid(Color* texels, int32_t n)
{
    const size_t side = static_cast<size_t>(n);
    auto cell = [texels, side](size_t row, size_t column) { return texels + (row * side + column) * side; };
    for (size_t a = 0; a < side / 2; ++a)
        for (size_t b = a; b + 1 + a < side; ++b)
        {
            Color* p0 = cell(a, b);
            Color* p1 = cell(side - 1 - b, a);
            Color* p2 = cell(side - 1 - a, side - 1 - b);
            Color* p3 = cell(b, side - 1 - a);
            for (size_t i = 0; i < side; ++i)
            {
                const Color kept = p0[i];
                p0[i] = p1[i];
                p1[i] = p2[i];
                p2[i] = p3[i];
                p3[i] = kept;
            }
        }
}
} // namespace

void ColorCorrectionLookup::Ctor()
{
    CameraImageEffect::Ctor();
    convertedFrom = zembla::String::FromUtf8("");
}

bool ColorCorrectionLookup::PrepareResources()
{
    CheckPlatformSupport(false);
    lookupMaterial = RequireMaterial(lookupShader, lookupMaterial);
    if (!effectSupported || !OrvexEngine::SystemInfo::get_supports3DTextures())
        WarnUnsupported();
    return effectSupported;
}

void ColorCorrectionLookup::Main() {}

void ColorCorrectionLookup::OnDisable()
{
    DestroyOwned(lookupMaterial);
}

void ColorCorrectionLookup::OnDestroy()
{
    DestroyOwned(lookupVolume);
}

void ColorCorrectionLookup::ReplaceVolume(int32_t size, Ref<Array<Color>> colors)
{
    DestroyOwned(lookupVolume);
    lookupVolume = zembla::New<Texture3D>(size, size, size, OrvexEngine::TextureFormat::ARGB32, false);
    lookupVolume->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    lookupVolume->SetPixels(colors, 0);
    lookupVolume->Apply(true);
}

void ColorCorrectionLookup::SetIdentityLut()
{
    constexpr int32_t n = kIdentitySize;
    Ref<Array<Color>> colors = Array<Color>::New(n * n * n);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            for (int32_t k = 0; k < n; ++k)
                (*colors)[i + n * j + n * n * k] =
                    Color(static_cast<float>(i) * kIdentityStep, static_cast<float>(j) * kIdentityStep,
                          static_cast<float>(k) * kIdentityStep, 1.0f);
    ReplaceVolume(n, colors);
    convertedFrom = zembla::String::FromUtf8("");
}

bool ColorCorrectionLookup::ValidDimensions(Ref<Texture2D> strip)
{
    if (!Object::op_Implicit(strip.Get()))
        return false;
    const int32_t width = strip->get_width();
    return strip->get_height() == OrvexEngine::Mathf::FloorToInt(std::sqrt(static_cast<float>(width)));
}

void ColorCorrectionLookup::Convert(Ref<Texture2D> strip, Ref<zembla::String> name)
{
    if (!Object::op_Implicit(strip.Get()))
    {
        OrvexEngine::Debug::LogError(EffectLiteral(kMissingStrip));
        return;
    }
    const int32_t n = strip->get_height();
    if (!ValidDimensions(strip))
    {
        OrvexEngine::Debug::LogWarning(
            EffectText({EffectLiteral(kMalformedLead), Ref<zembla::String>(strip->get_name()),
                        EffectLiteral(kMalformedTail)}));
        convertedFrom = zembla::String::FromUtf8("");
        return;
    }
    // Rows are read at the strip's own width: a strip a few columns wider
    // than N x N still passes the check, and its extra columns are skipped
    // rather than shifting every row after the first.
    const int32_t rowLength = strip->get_width();
    Ref<Array<Color>> c = strip->GetPixels();
    if (rowLength == n * n)
    {
        TurnRowGrid(c->Data(), n);
        ReplaceVolume(n, c);
    }
    else
    {
        // Every entry of the table is written below, so it is not cleared first.
        Ref<Array<Color>> table = Array<Color>::NewUninitialized(n * n * n);
        const Color* from = c->Data();
        Color* to = table->Data();
        // Entry (i, j, k) = strip pixel (i + N k, N - 1 - j); the loops run in
        // the table's order, red fastest.
        for (int32_t k = 0; k < n; ++k)
            for (int32_t j = 0; j < n; ++j)
            {
                const Color* row = from + static_cast<size_t>(rowLength) * (n - 1 - j) + n * k;
                Color* out = to + n * j + n * n * k;
                for (int32_t i = 0; i < n; ++i)
                    out[i] = row[i];
            }
        ReplaceVolume(n, table);
    }
    convertedFrom = name;
}

void ColorCorrectionLookup::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    if (!OrvexEngine::SystemInfo::get_supports3DTextures())
    {
        OrvexEngine::Graphics::Blit(source.Get(), destination);
        return;
    }
    if (!Object::op_Implicit(lookupVolume.Get()))
        SetIdentityLut();
    const int32_t size = lookupVolume->get_width();
    lookupVolume->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
    const float s = static_cast<float>(size);
    const ScreenEffectPropertyIDs& ids = GetScreenEffectPropertyIDs();
    lookupMaterial->SetFloat(ids.lookupScale, (s - 1.0f) / s);
    lookupMaterial->SetFloat(ids.lookupOffset, 1.0f / (2.0f * s));
    lookupMaterial->SetTexture(ids.lookupTex, lookupVolume);
    const bool linear =
        OrvexEngine::QualitySettings::get_activeColorSpace() == OrvexEngine::kColorSpaceLinear;
    OrvexEngine::Graphics::Blit(source, destination, lookupMaterial, linear ? kLinearPass : kGammaPass);
}

void ZemblaDescribe(zembla::ClassBuilder<ColorCorrectionLookup>& c)
{
    using L = ColorCorrectionLookup;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "ColorCorrectionLookup").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>(
        "Image Effects/Color Adjustments/Color Correction (3D Lookup Texture)");
    ZEMBLA_FIELD(c, L, lookupShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, L, lookupMaterial, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, L, lookupVolume, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, L, convertedFrom, zembla::kFieldAttrPublic);
    c.Method<&L::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&L::OnDisable>("OnDisable", kVirtual);
    c.Method<&L::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&L::SetIdentityLut>("SetIdentityLut", kVirtual);
    c.Method<&L::ValidDimensions>("ValidDimensions", kVirtual);
    c.Method<&L::Convert>("Convert", kVirtual);
    c.Method<&L::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&L::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(ColorCorrectionLookup);
} // namespace image_effects
