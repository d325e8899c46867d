/*
 * Prepares the state that differs from node to node while rendering: world matrix, lightmap
 * keywords and textures, light probe coefficients, replacement sub-shader and quality filtering of
 * passes. Keywords and properties go into the caller's ShaderPassContext, while matrices and
 * builtin textures go straight to the device and are skipped when there is none.
 * ShouldUseLightProbes settles whether a renderer's usage and lightmap indices permit probes;
 * GetNodeLightProbeSH takes such a decision as a flag and falls back to default coefficients.
 * Apart from keyword indices and property names cached on first use, the helpers keep no state of
 * their own.
 */
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"

#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Foundation/Math/SphericalHarmonicsL2.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"

namespace
{
// Indexes the table built by LightmapKeywords, so the order here must match the order of the names
// there.
enum LightmapKeyword
{
    kKeywordLightmapOff,
    kKeywordLightmapOn,
    kKeywordDirLightmapOff,
    kKeywordDirLightmapCombined,
    kKeywordDirLightmapSeparate,
    kKeywordDynamicLightmapOff,
    kKeywordDynamicLightmapOn,
    kLightmapKeywordCount,
};

// The builtin keyword indices, looked up once.
const int32_t* LightmapKeywords()
{
    // The lambda runs on the first call only, and the static table outlives it, so the returned
    // pointer stays valid.
    static const int32_t* const indices = []
    {
        static int32_t table[kLightmapKeywordCount];
        const char* const names[kLightmapKeywordCount] = {
            "LIGHTMAP_OFF",         "LIGHTMAP_ON",         "DIRLIGHTMAP_OFF",    "DIRLIGHTMAP_COMBINED",
            "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON",
        };
        for (int i = 0; i < kLightmapKeywordCount; ++i)
            table[i] = GetShaderKeywordIndex(names[i]);
        return table;
    }();
    return indices;
}

// Builtin texture slots of the device.
enum LightmapTextureSlot
{
    // These values index the device's builtin texture array directly, so they must agree with the
    // slots the device uses.
    kTexLightmap = 10,
    kTexLightmapInd = 11,
    kTexDynamicLightmap = 12,
    kTexDynamicDirectionality = 13,
    kTexDynamicNormal = 14,
};

void SetBuiltin2D(int slot, int32_t textureID)
{
    if (!IsGfxDevice())
        return;
    BuiltinTextureRecord& record = GetGfxDevice().GetBuiltinParamValues().textures[slot];
    record.textureID = textureID;
    record.dimension = 2;
}
} // namespace

void SetNodeWorldMatrix(const RenderNode& node)
{
    if (IsGfxDevice())
        GetGfxDevice().SetWorldMatrixAndType(node.worldMatrix, node.transformType);
}

// Leaves exactly one keyword enabled from each of three groups: static lightmap, directional mode
// and dynamic lightmap. Texture slots that a node does not need are not cleared; they keep what an
// earlier node bound, and only the keywords tell the cases apart.
void SetupNodeLightmaps(const LightmapSettings* settings, const uint16_t lightmapIndex[2],
                        ShaderPassContext& context)
{
    ShaderKeywordSet& keywords = context.keywords;
    const int32_t* k = LightmapKeywords();
    const uint16_t staticIndex = lightmapIndex[0];
    const uint16_t dynamicIndex = lightmapIndex[1];
    // The two highest values are reserved, so 0xFFFD is the last index that counts as a static
    // lightmap.
    const bool hasStatic = staticIndex < kLightmapIndexNotLightmapped;
    const bool hasDynamic = dynamicIndex != kLightmapIndexNone;
    const int32_t mode = settings != nullptr ? settings->m_LightmapsMode : kLightmapsModeNonDirectional;
    // Clears all seven keywords first, because the context may still carry those of the previous
    // node. Each word holds 64 bits: keyword 70 is bit 6 of word 1.
    for (int i = 0; i < kLightmapKeywordCount; ++i)
        keywords.bits[k[i] / 64] &= ~(uint64_t(1) << (k[i] % 64));

    // Without any lightmap the directional keyword is off whatever mode the settings have.
    if (!hasStatic && !hasDynamic)
        keywords.Enable(k[kKeywordDirLightmapOff]);
    else
        keywords.Enable(k[mode == 1   ? kKeywordDirLightmapCombined
                          : mode == 2 ? kKeywordDirLightmapSeparate
                                      : kKeywordDirLightmapOff]);

    // Default entries take the place of the settings' textures when there are no settings.
    static const LightmapTextures kNoLightmap;
    static const RealtimeLightmapTextures kNoRealtimeLightmap;
    if (!hasStatic)
    {
        keywords.Enable(k[kKeywordLightmapOff]);
    }
    else
    {
        keywords.Enable(k[kKeywordLightmapOn]);
        const LightmapTextures& entry =
            settings != nullptr ? settings->GetLightmapTextures(staticIndex) : kNoLightmap;
        SetBuiltin2D(kTexLightmap, entry.lightmap);
        SetBuiltin2D(kTexLightmapInd, entry.indirectLightmap);
    }

    if (!hasDynamic)
    {
        keywords.Enable(k[kKeywordDynamicLightmapOff]);
    }
    else
    {
        keywords.Enable(k[kKeywordDynamicLightmapOn]);
        const RealtimeLightmapTextures& entry =
            settings != nullptr ? settings->GetRealtimeLightmapTextures(dynamicIndex) : kNoRealtimeLightmap;
        SetBuiltin2D(kTexDynamicLightmap, entry.textures[0]);
        // The second realtime texture is bound in modes 1 and 2, the third in mode 2 alone.
        if (mode == 1 || mode == 2)
            SetBuiltin2D(kTexDynamicDirectionality, entry.textures[1]);
        if (mode == 2)
            SetBuiltin2D(kTexDynamicNormal, entry.textures[2]);
    }
}

void SetLightmapDecodeValues(const LightmapSettings* settings, ShaderPassContext& context)
{
    static FastPropertyName lightmapHDR, dynamicLightmapHDR;
    // Both names are initialised together, so testing the first covers the second.
    if (lightmapHDR.index == FastPropertyName::kUninitialized)
    {
        lightmapHDR.Init("orvex_Lightmap_HDR");
        dynamicLightmapHDR.Init("orvex_DynamicLightmap_HDR");
    }
    float values[4];
    Vector4f decode;
    if (settings != nullptr)
    {
        decode = settings->GetLightmapDecodeValues();
    }
    else
    {
        // Without settings the static decode comes from the generic texture decode values. The
        // dynamic decode below does not depend on the settings at all.
        GetTextureDecodeValues(0, false, values);
        decode = Vector4f(values[0], values[1], values[2], values[3]);
    }
    context.properties.SetVector(lightmapHDR.index, decode.x, decode.y, decode.z, decode.w);
    const Vector4f dynamicDecode = GetRealtimeLightmapDecodeValues();
    context.properties.SetVector(dynamicLightmapHDR.index, dynamicDecode.x, dynamicDecode.y, dynamicDecode.z,
                                 dynamicDecode.w);
}

bool ShouldUseLightProbes(const BaseRenderer& renderer, bool allowUsage1, bool allowUsage2)
{
    // Each usage has its own permission, so a caller can admit interpolated probes (1) and refuse
    // baked ones (2), or the reverse. Any other usage is refused.
    const bool allowed =
        (renderer.m_LightProbeUsage == 1 && allowUsage1) || (renderer.m_LightProbeUsage == 2 && allowUsage2);
    return allowed && renderer.m_LightmapIndex >= kLightmapIndexNotLightmapped &&
           renderer.m_DynamicLightmapIndex >= kLightmapIndexNotLightmapped;
}

bool GetRendererLightProbeSH(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out)
{
    // Zeroed first, so that every early false return leaves zero coefficients.
    out.SetZero();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    if (renderer.m_LightProbeUsage == 2)
    {
        // For usage 2 the hint is the index of a baked probe. Negative values are rejected before
        // the cast, which would turn -1 into 4294967295.
        if (renderer.m_LightProbeHint < 0 ||
            !settings->GetBakedLightProbe(static_cast<uint32_t>(renderer.m_LightProbeHint), out))
        {
            // Cleared again so that a failed lookup cannot leave partial coefficients behind.
            out.SetZero();
            return false;
        }
        return true;
    }
    if (renderer.m_LightProbeUsage != 1)
        return false;
    const Transform* anchor = renderer.m_ProbeAnchor;
    // The anchor lets several renderers share one sampling point and so receive matching light.
    // For this usage the hint is where the search starts, not a probe index.
    const Vector3f position = anchor != nullptr ? anchor->GetPosition() : worldBounds.GetCenter();
    settings->GetInterpolatedLightProbe(position, renderer.m_LightProbeHint, out);
    return true;
}

void GetNodeLightProbeSH(const VisibleNode& node, const float (&defaults)[27], bool useProbes,
                         float (&out)[27])
{
    SphericalHarmonicsL2 probe;
    if (useProbes && node.renderer != nullptr &&
        GetRendererLightProbeSH(*node.renderer, node.transformInfo.worldAABB, probe))
    {
        // The parameter is a reference to an array, so sizeof covers all 27 floats rather than a
        // pointer. The assertion stops the build if the probe's layout no longer matches.
        static_assert(sizeof(probe.sh) == sizeof(out));
        std::memcpy(out, probe.sh, sizeof(out));
        return;
    }
    std::memcpy(out, defaults, sizeof(out));
}

int GetReplacementSubShaderIndex(const Tintforge::RuntimeShader* shader,
                                 const Tintforge::RuntimeShader* replacement, int32_t tagID, int32_t tagValue)
{
    // No replacement: an index is still returned for a null shader, namely 0.
    if (replacement == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    if (tagID < 0)
        return 0;
    int32_t value = tagValue;
    // A material value of 0 or more wins; otherwise the node's own active sub-shader must carry
    // the tag, and without it the node is skipped.
    if (value < 0)
    {
        const Tintforge::SubShader* active = shader != nullptr ? shader->GetActiveSubShader() : nullptr;
        if (active == nullptr)
            return -1;
        const auto found = active->tags.find(tagID);
        if (found == active->tags.end())
            return -1;
        value = found->second;
    }
    // The first match wins: if the replacement's sub-shaders carry the values 5, 7 and 7, a node
    // value of 7 gives index 1.
    for (size_t i = 0; i < replacement->subShaders.size(); ++i)
    {
        const Tintforge::SubShader* candidate = replacement->subShaders[i];
        const auto found = candidate->tags.find(tagID);
        if (found != candidate->tags.end() && found->second == value)
            return static_cast<int>(i);
    }
    return -1;
}

bool GetSoftVegetationSetting()
{
    const QualitySettings* quality = GetQualitySettingsIfExists();
    // The count is tested before GetCurrent, so no current level is asked for when the list is
    // empty.
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 &&
           quality->GetCurrent().softVegetation;
}

bool IsPassAllowedByQuality(int passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Tintforge::SubShader* active = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    // Returning true here means a missing shader, a missing sub-shader or a pass index out of
    // range does not hide anything.
    if (active == nullptr || passIndex < 0 || passIndex >= active->GetPassCount())
        return true;
    const uint32_t required = active->GetPass(passIndex)->RequiresSoftVegetation() ? 1u : 0u;
    const uint32_t provided = GetSoftVegetationSetting() ? 1u : 0u;
    // Every required bit must be provided. Required 1 with provided 0 gives 0, which differs from
    // 1, so the pass is refused; required 0 passes at any level.
    return (required & provided) == required;
}
