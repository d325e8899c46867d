/*
 * Caches shader property ids and keyword strings, derives scale ratios that keep a text material's
 * effects within its spread, and works out how much padding those effects need around a glyph. The
 * ids are static and shared, and RegisterPropertyIds must fill them before a property lookup means
 * anything, so the ratio, padding and mask-query methods call it first. Both ComputePadding
 * overloads send materials through AccumulatePadding, which first has RecomputeScaleRatios write
 * fresh ratios into the material and then reads them back. Asking for padding therefore modifies
 * the material. The last part publishes the same static variables to the zembla type system.
 */
#include "scripts/TextKit/TextKitShaderIds.h"

#include <algorithm>
#include <cmath>

namespace text_kit
{
using OrvexEngine::Material;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// Order matters: entry i here is the property whose id is stored through entry i of kIds. Adding,
// removing or moving a name needs the same change there, plus the size 28 in both arrays and in
// the registration loop.
const char* const kTextKitShaderPropertyNames[28] = {
    "_MainTex",         "_FaceColor",      "_FaceDilate",    "_ShadowOffsetX",     "_ShadowOffsetY",
    "_ShadowDilate",    "_ShadowSoftness", "_WeightRegular", "_WeightBold",        "_OutlineWidth",
    "_OutlineSoftness", "_OutlineColor",   "_Spread",        "_PerspectiveFilter", "_GlowOffset",
    "_GlowPower",       "_GlowOuter",      "_EnvTex",        "_EnvMatrix",         "_EnvRotation",
    "_ClipRect",        "_MaskSoftnessX",  "_MaskSoftnessY", "_StencilRef",        "_StencilComp",
    "_FaceRatio",       "_GlowRatio",      "_ShadowRatio"};

// The ids are zero until RegisterPropertyIds runs, and zero can't be told apart from a real id
// here, so code that reads them has to come after that call.
int32_t TextKitShaderIds::MainTextureId;
int32_t TextKitShaderIds::FaceColorId;
int32_t TextKitShaderIds::FaceDilateId;
int32_t TextKitShaderIds::ShadowOffsetXId;
int32_t TextKitShaderIds::ShadowOffsetYId;
int32_t TextKitShaderIds::ShadowDilateId;
int32_t TextKitShaderIds::ShadowSoftnessId;
int32_t TextKitShaderIds::WeightRegularId;
int32_t TextKitShaderIds::WeightBoldId;
int32_t TextKitShaderIds::OutlineWidthId;
int32_t TextKitShaderIds::OutlineSoftnessId;
int32_t TextKitShaderIds::OutlineColorId;
int32_t TextKitShaderIds::SpreadId;
int32_t TextKitShaderIds::PerspectiveFilterId;
int32_t TextKitShaderIds::GlowOffsetId;
int32_t TextKitShaderIds::GlowPowerId;
int32_t TextKitShaderIds::GlowOuterId;
int32_t TextKitShaderIds::EnvTextureId;
int32_t TextKitShaderIds::EnvMatrixId;
int32_t TextKitShaderIds::EnvRotationId;
int32_t TextKitShaderIds::ClipRectId;
int32_t TextKitShaderIds::MaskSoftnessXId;
int32_t TextKitShaderIds::MaskSoftnessYId;
int32_t TextKitShaderIds::StencilRefId;
int32_t TextKitShaderIds::StencilCompareId;
int32_t TextKitShaderIds::FaceRatioId;
int32_t TextKitShaderIds::GlowRatioId;
int32_t TextKitShaderIds::ShadowRatioId;
// These strings are created once at registration and then compared with, or passed to, a
// material's keywords.
Ref<String> TextKitShaderIds::GlowKeyword;
Ref<String> TextKitShaderIds::ShadowKeyword;
Ref<String> TextKitShaderIds::NoRatiosKeyword;
Ref<String> TextKitShaderIds::SoftMaskKeyword;
Ref<String> TextKitShaderIds::HardMaskKeyword;
Ref<String> TextKitShaderIds::SpareMaskKeyword;
Ref<String> TextKitShaderIds::DepthTestModeTag;
Ref<String> TextKitShaderIds::CullModeTag;
// Part of the spread held back from the effects, in the same unit as the spread.
// RecomputeScaleRatios reads it on each call, so a new value takes effect at the next recompute
// and leaves ratios already stored in materials as they were.
float TextKitShaderIds::RatioPadding = 1.0f;
bool TextKitShaderIds::IsInitialized;

namespace
{
// Destinations for the looked-up ids, in step with kTextKitShaderPropertyNames. A swapped pair
// would still compile but would make two properties trade places without any error.
int32_t* const kIds[28] = {&TextKitShaderIds::MainTextureId,     &TextKitShaderIds::FaceColorId,
                           &TextKitShaderIds::FaceDilateId,      &TextKitShaderIds::ShadowOffsetXId,
                           &TextKitShaderIds::ShadowOffsetYId,   &TextKitShaderIds::ShadowDilateId,
                           &TextKitShaderIds::ShadowSoftnessId,  &TextKitShaderIds::WeightRegularId,
                           &TextKitShaderIds::WeightBoldId,      &TextKitShaderIds::OutlineWidthId,
                           &TextKitShaderIds::OutlineSoftnessId, &TextKitShaderIds::OutlineColorId,
                           &TextKitShaderIds::SpreadId,          &TextKitShaderIds::PerspectiveFilterId,
                           &TextKitShaderIds::GlowOffsetId,      &TextKitShaderIds::GlowPowerId,
                           &TextKitShaderIds::GlowOuterId,       &TextKitShaderIds::EnvTextureId,
                           &TextKitShaderIds::EnvMatrixId,       &TextKitShaderIds::EnvRotationId,
                           &TextKitShaderIds::ClipRectId,        &TextKitShaderIds::MaskSoftnessXId,
                           &TextKitShaderIds::MaskSoftnessYId,   &TextKitShaderIds::StencilRefId,
                           &TextKitShaderIds::StencilCompareId,  &TextKitShaderIds::FaceRatioId,
                           &TextKitShaderIds::GlowRatioId,       &TextKitShaderIds::ShadowRatioId};

using Ids = TextKitShaderIds;

// Linear search that compares through String::op_Equality. A null keyword array counts as having
// no keywords.
bool HasKeyword(const Ref<Array<Ref<String>>>& keywords, const Ref<String>& keyword)
{
    if (keywords == nullptr)
        return false;
    for (Ref<String>& candidate : *keywords)
        if (String::op_Equality(candidate, keyword))
            return true;
    return false;
}

// The property's value, or what `fallback` holds when the material lacks it.
float FloatOr(Material& material, int32_t id, float fallback)
{
    return material.HasProperty(id) ? material.GetFloat(id) : fallback;
}

// What one pass over the materials carries from one material to the next.
struct PaddingState
{
    // The four sides are fractions of the spread, starting at 0 and capped at 1 after each
    // material. FinishPadding later turns them into a distance by multiplying by the spread.
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    // The remaining fields keep the last value read, so they serve as fallbacks when a later
    // material lacks the property. For the first material the fallback is 0.
    float faceDilate = 0.0f;
    float outlineSoftness = 0.0f;
    float outlineWidth = 0.0f;
    float faceRatio = 0.0f;
    float glowRatio = 0.0f;
    float glowOffset = 0.0f;
    float glowOuter = 0.0f;
    float shadowRatio = 0.0f;
    float shadowDilate = 0.0f;
    float shadowSoftness = 0.0f;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
};

// Adds one material to the running four-sided padding (steps before the
// spread is applied); properties the material lacks keep the running value.
void AccumulatePadding(Ref<Material> material, float extra, bool isBold, PaddingState& s)
{
    // Has to come before the reads below, because it writes the face, glow and shadow ratios that
    // they pick up from the material.
    Ids::RecomputeScaleRatios(material, isBold);
    Ref<Array<Ref<String>>> keywords = material->get_shaderKeywords();
    Material& m = *material;

    s.faceRatio = FloatOr(m, Ids::FaceRatioId, s.faceRatio);
    s.faceDilate = FloatOr(m, Ids::FaceDilateId, s.faceDilate);
    s.outlineSoftness = FloatOr(m, Ids::OutlineSoftnessId, s.outlineSoftness);
    s.outlineWidth = FloatOr(m, Ids::OutlineWidthId, s.outlineWidth);
    const float dilate = s.faceDilate * s.faceRatio;
    const float softness = s.outlineSoftness * s.faceRatio;
    const float thickness = s.outlineWidth * s.faceRatio;
    // Reach of the face and outline, equal on all sides. Dilate 0.2, softness 0.1 and outline
    // width 0.1 with a face ratio of 0.9 give 0.18 + 0.09 + 0.09 = 0.36.
    float uniform = dilate + softness + thickness;

    // Having the property isn't enough: the effect counts only while its keyword is enabled, so
    // values left on a material with glow switched off add no padding.
    if (m.HasProperty(Ids::GlowOffsetId) && HasKeyword(keywords, Ids::GlowKeyword))
    {
        s.glowRatio = FloatOr(m, Ids::GlowRatioId, s.glowRatio);
        s.glowOffset = FloatOr(m, Ids::GlowOffsetId, s.glowOffset);
        s.glowOuter = FloatOr(m, Ids::GlowOuterId, s.glowOuter);
        // Glow is an alternative reach from the dilated face, not an addition to the outline, so
        // the larger one wins. Dilate 0.1, offset 0.2 and outer 0.4 at ratio 0.5 give 0.1 + 0.1 +
        // 0.2 = 0.4.
        uniform = std::max(uniform, dilate + s.glowOffset * s.glowRatio + s.glowOuter * s.glowRatio);
    }

    if (m.HasProperty(Ids::ShadowSoftnessId) && HasKeyword(keywords, Ids::ShadowKeyword))
    {
        s.shadowRatio = FloatOr(m, Ids::ShadowRatioId, s.shadowRatio);
        s.shadowOffsetX = FloatOr(m, Ids::ShadowOffsetXId, s.shadowOffsetX);
        s.shadowOffsetY = FloatOr(m, Ids::ShadowOffsetYId, s.shadowOffsetY);
        s.shadowDilate = FloatOr(m, Ids::ShadowDilateId, s.shadowDilate);
        s.shadowSoftness = FloatOr(m, Ids::ShadowSoftnessId, s.shadowSoftness);
        const float c = s.shadowRatio;
        // Reach of the shadow before it is shifted. The offset then takes from one side what it
        // adds to the opposite one. With n = 0.4, c = 0.5 and offsets X 0.4 and Y -0.2, left is
        // 0.2, right 0.6, bottom 0.5 and top 0.3.
        const float n = dilate + c * s.shadowDilate + c * s.shadowSoftness;
        s.left = std::max(s.left, n - c * s.shadowOffsetX);
        s.bottom = std::max(s.bottom, n - c * s.shadowOffsetY);
        s.right = std::max(s.right, n + c * s.shadowOffsetX);
        s.top = std::max(s.top, n + c * s.shadowOffsetY);
    }

    // Each side keeps the largest reach so far, so with several materials it can only grow. The
    // extra is added before the cap, so no side passes one full spread.
    s.left = std::min(std::max(s.left, uniform) + extra, 1.0f);
    s.bottom = std::min(std::max(s.bottom, uniform) + extra, 1.0f);
    s.right = std::min(std::max(s.right, uniform) + extra, 1.0f);
    s.top = std::min(std::max(s.top, uniform) + extra, 1.0f);
}

// Reduces the four sides to one number, the widest side times the spread, plus a constant 0.25.
// Sides of 0.3, 0.2, 0.5 and 0.1 with a spread of 10 give 5.25.
float FinishPadding(const PaddingState& s, float spread)
{
    return std::max(std::max(s.left * spread, s.bottom * spread),
                    std::max(s.right * spread, s.top * spread)) +
           0.25f;
}
} // namespace

// Does its work once; later calls return at the flag, which makes it cheap to call at the top of
// other methods. There is no locking around the flag.
void TextKitShaderIds::RegisterPropertyIds()
{
    if (IsInitialized)
        return;
    IsInitialized = true;
    GlowKeyword = String::FromUtf8("TEXTKIT_GLOW");
    ShadowKeyword = String::FromUtf8("TEXTKIT_SHADOW");
    NoRatiosKeyword = String::FromUtf8("TEXTKIT_NO_RATIOS");
    SoftMaskKeyword = String::FromUtf8("TEXTKIT_MASK_SOFT");
    HardMaskKeyword = String::FromUtf8("TEXTKIT_MASK_HARD");
    SpareMaskKeyword = String::FromUtf8("TEXTKIT_MASK_SPARE");
    DepthTestModeTag = String::FromUtf8("_DepthTestMode");
    CullModeTag = String::FromUtf8("_CullMode");
    for (int i = 0; i < 28; ++i)
        *kIds[i] = OrvexEngine::Shader::PropertyToID(String::FromUtf8(kTextKitShaderPropertyNames[i]));
}

// Writes ratios into the material that shrink its effects to fit the spread less RatioPadding. A
// null material is ignored. With the no-ratios keyword enabled, each ratio written is 1, which
// leaves the effect values unscaled.
void TextKitShaderIds::RecomputeScaleRatios(Ref<Material> material, bool isBold)
{
    RegisterPropertyIds();
    if (material == nullptr)
        return;
    Material& m = *material;
    const float spread = m.GetFloat(SpreadId);
    const float faceDilate = m.GetFloat(FaceDilateId);
    const float outlineWidth = m.GetFloat(OutlineWidthId);
    const float outlineSoftness = m.GetFloat(OutlineSoftnessId);
    const float weight = isBold ? m.GetFloat(WeightBoldId) : m.GetFloat(WeightRegularId);
    const float margin = RatioPadding;
    const bool noRatios = HasKeyword(m.get_shaderKeywords(), NoRatiosKeyword);

    // Face growth from dilate and font weight, as a fraction of the spread. Dilate 0, weight 0.5
    // and spread 10 give 0.1.
    const float t = faceDilate + 2.0f * weight / spread;
    // The floor of 1 means small effects are not scaled up to fill the space. Continuing with t =
    // 0.1, outline width 0.2, softness 0 and margin 1, the range stays 1 and the ratio is 9 / 10 =
    // 0.9.
    const float faceRange = std::max(1.0f, outlineSoftness + outlineWidth + t);
    m.SetFloat(FaceRatioId, noRatios ? 1.0f : (spread - margin) / (spread * faceRange));

    // What the face growth leaves for glow and shadow: 9 - 0.1 * 9 = 8.1 in the same example. When
    // t goes above 1 with a spread larger than the margin, the difference turns negative and the
    // clamp makes the glow and shadow ratios 0.
    const float remaining = std::max(0.0f, (spread - margin) - t * (spread - margin));
    if (m.HasProperty(GlowOffsetId))
    {
        // Offset 0.5 and outer 1 give a range of 1.5, so the ratio is 8.1 / (10 * 1.5) = 0.54.
        const float range = std::max(1.0f, m.GetFloat(GlowOffsetId) + m.GetFloat(GlowOuterId));
        m.SetFloat(GlowRatioId, noRatios ? 1.0f : remaining / (spread * range));
    }
    if (m.HasProperty(ShadowOffsetXId))
    {
        // Only the larger offset by magnitude counts, so direction doesn't affect the ratio.
        // Offsets -0.5 and 0.25 with dilate 0.2 and softness 0.5 give a range of 1.2 and a ratio
        // of 8.1 / 12 = 0.675.
        const float offset =
            std::max(std::fabs(m.GetFloat(ShadowOffsetXId)), std::fabs(m.GetFloat(ShadowOffsetYId)));
        const float range =
            std::max(1.0f, offset + m.GetFloat(ShadowDilateId) + m.GetFloat(ShadowSoftnessId));
        m.SetFloat(ShadowRatioId, noRatios ? 1.0f : remaining / (spread * range));
    }
}

// Padding for a single material: 0 for null, and just the extra when the material has no spread
// property. In both cases it returns before any ratio is written.
float TextKitShaderIds::ComputePadding(Ref<Material> material, bool enableExtraPadding, bool isBold)
{
    RegisterPropertyIds();
    if (material == nullptr)
        return 0.0f;
    // Sides start at 0 and are capped at 1 after this is added, so 4 brings every side to the cap.
    // A spread of 10 then gives 10.25 whatever the effects are.
    const float extra = enableExtraPadding ? 4.0f : 0.0f;
    if (!material->HasProperty(SpreadId))
        return extra;
    PaddingState state;
    AccumulatePadding(material, extra, isBold, state);
    return FinishPadding(state, material->GetFloat(SpreadId));
}

// Padding wide enough for all the materials together. The first entry decides whether there is a
// result and supplies the spread that scales it, so a null first entry gives 0 even if others are
// set, while later nulls are skipped. The order of entries also matters because missing properties
// fall back to values from earlier materials.
float TextKitShaderIds::ComputePadding(Ref<Array<Ref<Material>>> materials, bool enableExtraPadding,
                                       bool isBold)
{
    RegisterPropertyIds();
    if (materials == nullptr || materials->Length() == 0 || (*materials)[0] == nullptr)
        return 0.0f;
    const float extra = enableExtraPadding ? 4.0f : 0.0f;
    Ref<Material> first = (*materials)[0];
    if (!first->HasProperty(SpreadId))
        return extra;
    PaddingState state;
    for (Ref<Material>& material : *materials)
        if (material != nullptr)
            AccumulatePadding(material, extra, isBold, state);
    return FinishPadding(state, first->GetFloat(SpreadId));
}

// True only when the material has the clip rectangle property and at least one of the three mask
// keywords is enabled.
bool TextKitShaderIds::UsesMasking(Ref<Material> material)
{
    RegisterPropertyIds();
    if (material == nullptr || !material->HasProperty(ClipRectId))
        return false;
    Ref<Array<Ref<String>>> keywords = material->get_shaderKeywords();
    return HasKeyword(keywords, SoftMaskKeyword) || HasKeyword(keywords, HardMaskKeyword) ||
           HasKeyword(keywords, SpareMaskKeyword);
}

// Sets the soft and hard keywords independently, so both can be on or off together, and always
// disables the spare one. After a call with both false, UsesMasking finds none of the three.
void TextKitShaderIds::SetMaskKeywords(zembla::Ref<OrvexEngine::Material> material, bool soft, bool hard)
{
    if (OrvexEngine::Object::op_Equality(material.Get(), nullptr))
        return;
    const auto set = [&material](const Ref<zembla::String>& keyword, bool on)
    {
        if (on)
            material->EnableKeyword(keyword);
        else
            material->DisableKeyword(keyword);
    };
    set(TextKitShaderIds::SoftMaskKeyword, soft);
    set(TextKitShaderIds::HardMaskKeyword, hard);
    set(TextKitShaderIds::SpareMaskKeyword, false);
}

// Binds each static variable by address under its name, so managed code and this file share the
// same storage. A new static field needs its definition above and an entry here to be visible by
// name.
void ZemblaDescribe(zembla::ClassBuilder<TextKitShaderIds>& c)
{
    c.Name("", "TextKitShaderIds")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.StaticField("MainTextureId", &Ids::MainTextureId, kPublic);
    c.StaticField("FaceColorId", &Ids::FaceColorId, kPublic);
    c.StaticField("FaceDilateId", &Ids::FaceDilateId, kPublic);
    c.StaticField("ShadowOffsetXId", &Ids::ShadowOffsetXId, kPublic);
    c.StaticField("ShadowOffsetYId", &Ids::ShadowOffsetYId, kPublic);
    c.StaticField("ShadowDilateId", &Ids::ShadowDilateId, kPublic);
    c.StaticField("ShadowSoftnessId", &Ids::ShadowSoftnessId, kPublic);
    c.StaticField("WeightRegularId", &Ids::WeightRegularId, kPublic);
    c.StaticField("WeightBoldId", &Ids::WeightBoldId, kPublic);
    c.StaticField("OutlineWidthId", &Ids::OutlineWidthId, kPublic);
    c.StaticField("OutlineSoftnessId", &Ids::OutlineSoftnessId, kPublic);
    c.StaticField("OutlineColorId", &Ids::OutlineColorId, kPublic);
    c.StaticField("SpreadId", &Ids::SpreadId, kPublic);
    c.StaticField("PerspectiveFilterId", &Ids::PerspectiveFilterId, kPublic);
    c.StaticField("GlowOffsetId", &Ids::GlowOffsetId, kPublic);
    c.StaticField("GlowPowerId", &Ids::GlowPowerId, kPublic);
    c.StaticField("GlowOuterId", &Ids::GlowOuterId, kPublic);
    c.StaticField("EnvTextureId", &Ids::EnvTextureId, kPublic);
    c.StaticField("EnvMatrixId", &Ids::EnvMatrixId, kPublic);
    c.StaticField("EnvRotationId", &Ids::EnvRotationId, kPublic);
    c.StaticField("ClipRectId", &Ids::ClipRectId, kPublic);
    c.StaticField("MaskSoftnessXId", &Ids::MaskSoftnessXId, kPublic);
    c.StaticField("MaskSoftnessYId", &Ids::MaskSoftnessYId, kPublic);
    c.StaticField("StencilRefId", &Ids::StencilRefId, kPublic);
    c.StaticField("StencilCompareId", &Ids::StencilCompareId, kPublic);
    c.StaticField("FaceRatioId", &Ids::FaceRatioId, kPublic);
    c.StaticField("GlowRatioId", &Ids::GlowRatioId, kPublic);
    c.StaticField("ShadowRatioId", &Ids::ShadowRatioId, kPublic);
    c.StaticField("GlowKeyword", &Ids::GlowKeyword, kPublic);
    c.StaticField("ShadowKeyword", &Ids::ShadowKeyword, kPublic);
    c.StaticField("NoRatiosKeyword", &Ids::NoRatiosKeyword, kPublic);
    c.StaticField("SoftMaskKeyword", &Ids::SoftMaskKeyword, kPublic);
    c.StaticField("HardMaskKeyword", &Ids::HardMaskKeyword, kPublic);
    c.StaticField("SpareMaskKeyword", &Ids::SpareMaskKeyword, kPublic);
    c.StaticField("DepthTestModeTag", &Ids::DepthTestModeTag, kPublic);
    c.StaticField("CullModeTag", &Ids::CullModeTag, kPublic);
    c.StaticField("RatioPadding", &Ids::RatioPadding, kPublic);
    c.StaticField("IsInitialized", &Ids::IsInitialized, kPublic);
}

ZEMBLA_REGISTER(TextKitShaderIds);
} // namespace text_kit
