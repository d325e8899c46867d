/*
 * Decides whether consecutive objects can share a batch and sets the per-object values that differ
 * between them. MakeDrawState gathers an object's keys, and the two comparison functions test
 * them, the forward one with the object's lights as well. The setters then write the LOD fade, the
 * transform sign and the lightmap scale and offset to the device, with keywords or the batcher's
 * sheet where those are involved.
 */
#include "Runtime/Camera/RenderLoops/DrawState.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderObjectData.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

namespace
{
int FadeSign(float fade)
{
    return fade > 0.0f ? 1 : (fade < 0.0f ? -1 : 0);
}

bool LODFadesDiffer(float a, float b)
{
    const int sign = FadeSign(a);
    if (sign != FadeSign(b))
        return true;
    if (sign < 0)
        return std::fabs(a - b) > 1e-6f;
    return std::floor(16.0f * a) != std::floor(16.0f * b);
}

// The set is an array of 64-bit words: index 70 is bit 6 of word 1. The index must not be
// negative.
void DisableKeyword(ShaderKeywordSet& set, int index)
{
    set.bits[index / 64] &= ~(uint64_t(1) << (index % 64));
}
} // namespace

float GetVisibleNodeLODFade(const RenderObjectData& entry)
{
    (void)entry;
    return 0.0f;
}

// Leaves lights null; a forward caller has to fill it in before ForwardDrawStateEqual can succeed.
// An entry without a visible node, or a renderer without a custom sheet, gets hash 0, so such
// objects match each other on that key.
DrawState MakeDrawState(const RenderObjectData& entry)
{
    DrawState state;
    state.material = entry.material;
    state.shader = entry.shader;
    const BaseRenderer* renderer = entry.visibleNode != nullptr ? entry.visibleNode->renderer : nullptr;
    const ShaderPropertySheet* custom = renderer != nullptr ? renderer->GetCustomPropertiesSheet() : nullptr;
    state.customPropertiesHash = custom != nullptr ? custom->GetHash() : 0;
    state.subShaderIndex = entry.subShaderIndex;
    state.lightmapIndex = entry.lightmapIndex;
    state.lodFade = GetVisibleNodeLODFade(entry);
    return state;
}

bool DrawStateChanged(const DrawState& a, const DrawState& b)
{
    return a.material != b.material || a.shader != b.shader || a.customPropertiesHash != b.customPropertiesHash ||
           a.subShaderIndex != b.subShaderIndex || a.lightmapIndex != b.lightmapIndex ||
           LODFadesDiffer(a.lodFade, b.lodFade);
}

// Missing lights on either side count as different, even when both are null, so objects without
// light data are not merged by mistake.
bool ForwardDrawStateEqual(const DrawState& a, const DrawState& b)
{
    if (DrawStateChanged(a, b))
        return false;
    if (a.lights == nullptr || b.lights == nullptr)
        return false;
    return SameForwardObjectLights(*a.lights, *b.lights);
}

void SetLODFade(GfxDevice& device, ShaderPassContext& globalProperties, float fade)
{
    static const int positiveKeyword = GetShaderKeywordIndex("LOD_FADE_PERCENTAGE");
    static const int negativeKeyword = GetShaderKeywordIndex("LOD_FADE_CROSSFADE");
    device.SetLODFade(std::fabs(fade));
    // Both keywords are cleared first because the context keeps those of the previous object,
    // whose fade may have had the other sign.
    DisableKeyword(globalProperties.keywords, positiveKeyword);
    DisableKeyword(globalProperties.keywords, negativeKeyword);
    if (fade > 0.0f)
        globalProperties.keywords.Enable(positiveKeyword);
    else if (fade < 0.0f)
        globalProperties.keywords.Enable(negativeKeyword);
}

// Only w is written; the other three components of the vector keep their values.
void SetWorldTransformSign(GfxDevice& device, bool oddNegativeScale)
{
    device.GetBuiltinParamValues().GetVector(kShaderVecWorldTransformParams).w = oddNegativeScale ? -1.0f : 1.0f;
}

// Writing the defaults up front makes the flag true from the start, so a run of objects without
// lightmaps costs no further writes.
LightmapSTSetter::LightmapSTSetter(DrawBatcher& batcher, int callerValue)
    : m_Batcher(&batcher), m_CallerValue(callerValue)
{
    static const float defaults[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    Write(defaults, defaults);
    m_DefaultsInPlace = true;
}

// The same values go to the batcher's sheet and to the built-in parameter values; writing only one
// would leave the two disagreeing.
void LightmapSTSetter::Write(const float lightmapST[4], const float dynamicLightmapST[4])
{
    // Built-in vectors go by their built-in IDs.
    const int32_t lightmapSTName = static_cast<int32_t>(kBuiltinVectorPropertyFlag + kShaderVecLightmapST);
    const int32_t dynamicLightmapSTName =
        static_cast<int32_t>(kBuiltinVectorPropertyFlag + kShaderVecDynamicLightmapST);
    m_Batcher->SetVector(lightmapSTName, lightmapST[0], lightmapST[1], lightmapST[2], lightmapST[3]);
    m_Batcher->SetVector(dynamicLightmapSTName, dynamicLightmapST[0], dynamicLightmapST[1], dynamicLightmapST[2],
                         dynamicLightmapST[3]);
    BuiltinShaderParamValues& values = m_Batcher->GetBuiltinParamValues();
    values.GetVector(kShaderVecLightmapST) = Vector4f(lightmapST[0], lightmapST[1], lightmapST[2], lightmapST[3]);
    values.GetVector(kShaderVecDynamicLightmapST) =
        Vector4f(dynamicLightmapST[0], dynamicLightmapST[1], dynamicLightmapST[2], dynamicLightmapST[3]);
}

// Only an object outside a static batch (key 0) with a baked or dynamic lightmap gets its own
// values; all others use the defaults. After a lightmapped object, the first plain one restores
// the defaults and those following it return early.
void LightmapSTSetter::Apply(const BaseRenderer& renderer, uint32_t staticBatchKey)
{
    const bool lightmapped = renderer.m_LightmapIndex < kLightmapIndexNotLightmapped ||
                             renderer.m_DynamicLightmapIndex < kLightmapIndexNotLightmapped;
    if (staticBatchKey == 0 && lightmapped)
    {
        // Draws still pending were queued under the previous values, so they must go out before
        // these are replaced.
        if (m_Batcher->HasPendingDraws())
            m_Batcher->Flush();
        const Vector4f& st = renderer.m_LightmapST;
        const Vector4f& dynamicST = renderer.m_DynamicLightmapST;
        const float a[4] = {st.x, st.y, st.z, st.w};
        const float b[4] = {dynamicST.x, dynamicST.y, dynamicST.z, dynamicST.w};
        Write(a, b);
        m_DefaultsInPlace = false;
        return;
    }
    if (m_DefaultsInPlace)
        return;
    static const float defaults[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    Write(defaults, defaults);
    m_DefaultsInPlace = true;
}
