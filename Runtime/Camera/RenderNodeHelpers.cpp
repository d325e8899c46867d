/*
 * Sets up device and shader state for a single render node and answers two questions about it:
 * whether it takes light probes, and which sub-shader of a replacement shader stands in for its
 * own. The lightmap setup works on seven keywords in three groups (static, directional, dynamic)
 * and leaves exactly one of each group enabled, then binds the textures that go with them. Device
 * writes are skipped when no graphics device exists, while the keywords are still updated. Keyword
 * indices are looked up on first use and shared by later calls.
 */
#include "Runtime/Camera/RenderNodeHelpers.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Shaders/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/SubShader.h"

namespace
{
// The order must match the name table in LightmapKeywords, which is indexed by these values.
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
    // A static local is initialised once, even if several threads arrive together; the table is
    // static too, so the returned pointer stays valid.
    static const int32_t* const indices = [] {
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
    // The slot is used as an index without a check, so it has to be one of the builtin slots
    // above.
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

void SetupNodeLightmaps(const LightmapSettings& settings, const uint16_t lightmapIndex[2], ShaderPassContext& context)
{
    ShaderKeywordSet& keywords = context.keywords;
    const int32_t* k = LightmapKeywords();
    const uint16_t staticIndex = lightmapIndex[0];
    const uint16_t dynamicIndex = lightmapIndex[1];
    // The limits differ: a static index counts as absent from kLightmapIndexNotLightmapped
    // upwards, a dynamic one only at kLightmapIndexNone.
    const bool hasStatic = staticIndex < kLightmapIndexNotLightmapped;
    const bool hasDynamic = dynamicIndex != kLightmapIndexNone;
    // The context may still carry the previous node's choice, so all seven bits are cleared first;
    // otherwise an ON and an OFF keyword could be set together. The bits sit in 64-bit words:
    // index 70 is bit 6 of word 1.
    for (int i = 0; i < kLightmapKeywordCount; ++i)
        keywords.bits[k[i] / 64] &= ~(uint64_t(1) << (k[i] % 64));

    // A directional variant needs at least one lightmap; then mode 1 selects combined, mode 2
    // separate, and other modes off.
    if (!hasStatic && !hasDynamic)
        keywords.Enable(k[kKeywordDirLightmapOff]);
    else
        keywords.Enable(k[settings.m_LightmapsMode == 1   ? kKeywordDirLightmapCombined
                          : settings.m_LightmapsMode == 2 ? kKeywordDirLightmapSeparate
                                                          : kKeywordDirLightmapOff]);

    // Only the keyword changes here. The texture records keep their earlier IDs.
    if (!hasStatic)
    {
        keywords.Enable(k[kKeywordLightmapOff]);
    }
    else
    {
        keywords.Enable(k[kKeywordLightmapOn]);
        // An index past the end of the list falls back to the default lightmap instead of reading
        // out of bounds.
        const LightmapTextures& entry =
            staticIndex < settings.lightmaps.size() ? settings.lightmaps[staticIndex] : settings.defaultLightmap;
        SetBuiltin2D(kTexLightmap, entry.color);
        SetBuiltin2D(kTexLightmapInd, entry.second);
    }

    if (!hasDynamic)
    {
        keywords.Enable(k[kKeywordDynamicLightmapOff]);
    }
    else
    {
        keywords.Enable(k[kKeywordDynamicLightmapOn]);
        const LightmapTextures& entry = dynamicIndex < settings.dynamicLightmaps.size()
                                            ? settings.dynamicLightmaps[dynamicIndex]
                                            : settings.defaultDynamicLightmap;
        SetBuiltin2D(kTexDynamicLightmap, entry.color);
        // Unlike the static case, the extra dynamic textures are bound only in the modes that use
        // them: the second in modes 1 and 2, the third in mode 2 alone.
        if (settings.m_LightmapsMode == 1 || settings.m_LightmapsMode == 2)
            SetBuiltin2D(kTexDynamicDirectionality, entry.second);
        if (settings.m_LightmapsMode == 2)
            SetBuiltin2D(kTexDynamicNormal, entry.third);
    }
}

bool ShouldUseLightProbes(const BaseRenderer& renderer, bool allowUsage1, bool allowUsage2)
{
    // Each usage value needs its own permission from the caller; a renderer with a value other
    // than 1 or 2 gets no probes.
    const bool allowed = (renderer.m_LightProbeUsage == 1 && allowUsage1) ||
                         (renderer.m_LightProbeUsage == 2 && allowUsage2);
    // Probes are for objects without baked lighting, so both the static and the dynamic index must
    // lie in the reserved range.
    return allowed && renderer.m_LightmapIndex >= kLightmapIndexNotLightmapped &&
           renderer.m_DynamicLightmapIndex >= kLightmapIndexNotLightmapped;
}

// Returns -1 when nothing matches, which BuildRenderObjectQueues takes as a sign to skip the
// material.
int GetReplacementSubShaderIndex(const Tintforge::RuntimeShader* shader, const Tintforge::RuntimeShader* replacement,
                                 int32_t tagID, int32_t tagValue)
{
    if (replacement == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    // Replacement without a tag uses the first sub-shader for everything.
    if (tagID < 0)
        return 0;
    int32_t value = tagValue;
    // A negative value means the material gave no tag, so the active sub-shader of its own shader
    // supplies one. If that has none either, there is nothing to match.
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
    // The first match wins: if sub-shaders 1 and 2 both carry the wanted value, the result is 1.
    for (size_t i = 0; i < replacement->subShaders.size(); ++i)
    {
        const Tintforge::SubShader* candidate = replacement->subShaders[i];
        const auto found = candidate->tags.find(tagID);
        if (found != candidate->tags.end() && found->second == value)
            return static_cast<int>(i);
    }
    return -1;
}
