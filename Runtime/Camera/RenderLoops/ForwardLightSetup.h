#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/CulledLights.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/PropertySheet/ShaderPropertySheet.h"

// The forward passes' light setup: which of an object's lights light it per
// pixel and per vertex, and the light values the passes read. This is the
// least the forward loop needs while the scene has no light components: the
// lights come from the CulledLightSet records culling hands over.

// Bits of the flags handed to SetupForwardObjectLights.
enum ForwardLightSetupFlags : uint32_t
{
    kForwardLightsLightmapped = 1,
    kForwardLightsVertexLit = 2,
    kForwardLightsNoVertexLights = 4,
    kForwardLightsBakedLightmaps = 8,
    kForwardLightsRealtimeLightmaps = 16,
};

constexpr int kMaxForwardVertexLights = 4;
// Bytes reserved per object in the loop's light data buffer.
constexpr size_t kForwardObjectLightsReserve = 160;

// One object's lights in the loop's light data buffer; the pointers of the
// additional pixel lights, then of the vertex lights, follow the record.
struct ForwardObjectLights
{
    const CulledLight* mainLight;
    int32_t additionalLightCount;
    int32_t vertexLightCount;
    // The fade of the last additional light and of the last vertex light.
    float lastAdditionalLightFade;
    float lastVertexLightFade;
    float sh[27];

    const CulledLight* const* GetAdditionalLights() const
    {
        return reinterpret_cast<const CulledLight* const*>(this + 1);
    }
    const CulledLight* const* GetVertexLights() const { return GetAdditionalLights() + additionalLightCount; }
};

inline bool SameForwardObjectLights(const ForwardObjectLights& a, const ForwardObjectLights& b)
{
    if (a.mainLight != b.mainLight || a.additionalLightCount != b.additionalLightCount ||
        a.vertexLightCount != b.vertexLightCount)
        return false;
    const int count = a.additionalLightCount + a.vertexLightCount;
    for (int i = 0; i < count; ++i)
        if (a.GetAdditionalLights()[i] != b.GetAdditionalLights()[i])
            return false;
    const auto near = [](float x, float y) { return x - y <= 1e-6f && y - x <= 1e-6f; };
    return near(a.lastAdditionalLightFade, b.lastAdditionalLightFade) &&
           near(a.lastVertexLightFade, b.lastVertexLightFade);
}

// Appends one object's light data to `buffer` and returns its offset. The
// object's lights are `objectLights` (indices into `lights`, most important
// first). The main light is the first directional light, else the first
// light; pixelLightCount lights in all are drawn per pixel, up to four more
// per vertex. Lightmapped and vertex-lit objects get no pixel lights.
inline int32_t SetupForwardObjectLights(dynamic_array<uint8_t>& buffer, const CulledLightSet& lights,
                                        const LightImportance* objectLights, int lightCount, int pixelLightCount,
                                        uint32_t flags, const float ambientSH[27])
{
    const int32_t offset = static_cast<int32_t>(buffer.size());
    const size_t needed = sizeof(ForwardObjectLights) + sizeof(const CulledLight*) * static_cast<size_t>(lightCount);
    buffer.resize_uninitialized(buffer.size() + (needed > kForwardObjectLightsReserve ? needed
                                                                                      : kForwardObjectLightsReserve));
    ForwardObjectLights& out = *reinterpret_cast<ForwardObjectLights*>(buffer.data() + offset);
    out.mainLight = nullptr;
    out.additionalLightCount = 0;
    out.vertexLightCount = 0;
    out.lastAdditionalLightFade = 1.0f;
    out.lastVertexLightFade = 1.0f;
    std::memcpy(out.sh, ambientSH, sizeof(out.sh));
    const CulledLight** list = const_cast<const CulledLight**>(out.GetAdditionalLights());

    const bool pixelLit = (flags & (kForwardLightsVertexLit | kForwardLightsLightmapped)) == 0;
    int pixelBudget = pixelLit ? pixelLightCount : 0;
    int mainIndex = -1;
    if (pixelBudget > 0)
    {
        for (int i = 0; i < lightCount && mainIndex < 0; ++i)
        {
            const CulledLight& light = lights.lights[static_cast<size_t>(objectLights[i].index)];
            if (light.lightData != nullptr && light.lightData->m_Type == kLightDirectional)
                mainIndex = i;
        }
        if (mainIndex < 0 && lightCount > 0)
            mainIndex = 0;
        if (mainIndex >= 0)
        {
            out.mainLight = &lights.lights[static_cast<size_t>(objectLights[mainIndex].index)];
            --pixelBudget;
        }
    }
    const bool vertexLights = (flags & kForwardLightsNoVertexLights) == 0 || (flags & kForwardLightsVertexLit) != 0;
    for (int i = 0; i < lightCount; ++i)
    {
        if (i == mainIndex)
            continue;
        const CulledLight* light = &lights.lights[static_cast<size_t>(objectLights[i].index)];
        if (pixelBudget > 0)
        {
            list[out.additionalLightCount++] = light;
            --pixelBudget;
        }
    }
    if (vertexLights)
        for (int i = 0; i < lightCount && out.vertexLightCount < kMaxForwardVertexLights; ++i)
        {
            const CulledLight* light = &lights.lights[static_cast<size_t>(objectLights[i].index)];
            bool taken = light == out.mainLight;
            for (int k = 0; k < out.additionalLightCount && !taken; ++k)
                taken = list[k] == light;
            if (!taken)
                list[out.additionalLightCount + out.vertexLightCount++] = light;
        }
    return offset;
}

namespace ForwardLightGlobals
{
// Built-in vector slots the forward passes read.
constexpr BuiltinShaderVectorParam kVertexLightParams = static_cast<BuiltinShaderVectorParam>(32);
constexpr BuiltinShaderVectorParam kWorldSpaceLightPos0 = static_cast<BuiltinShaderVectorParam>(34);
constexpr BuiltinShaderVectorParam kLightColor0 = static_cast<BuiltinShaderVectorParam>(35);

inline void SetLightKindKeyword(ShaderPassContext& context, const SharedLightData* light)
{
    static const int kinds[5] = {GetShaderKeywordIndex("SPOT"), GetShaderKeywordIndex("DIRECTIONAL"),
                                 GetShaderKeywordIndex("DIRECTIONAL_COOKIE"), GetShaderKeywordIndex("POINT"),
                                 GetShaderKeywordIndex("POINT_COOKIE")};
    for (int kind : kinds)
        context.keywords.bits[kind / 64] &= ~(uint64_t(1) << (kind % 64));
    if (light == nullptr)
        return;
    switch (light->m_Type)
    {
    case kLightSpot: context.keywords.Enable(kinds[0]); break;
    case kLightDirectional: context.keywords.Enable(kinds[1]); break;
    default: context.keywords.Enable(kinds[3]); break;
    }
}

// One pixel light's position (directions for directional lights, w 0) and
// colour scaled by `fade`.
inline void SetPixelLight(GfxDevice& device, ShaderPassContext& context, const CulledLight* light, float fade)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const SharedLightData* data = light != nullptr ? light->lightData : nullptr;
    SetLightKindKeyword(context, data);
    if (data == nullptr)
    {
        values.GetVector(kWorldSpaceLightPos0) = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
        values.GetVector(kLightColor0) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    if (data->m_Type == kLightDirectional)
        values.GetVector(kWorldSpaceLightPos0) =
            Vector4f(-data->m_Direction.x, -data->m_Direction.y, -data->m_Direction.z, 0.0f);
    else
        values.GetVector(kWorldSpaceLightPos0) =
            Vector4f(data->m_WorldPosition.x, data->m_WorldPosition.y, data->m_WorldPosition.z, 1.0f);
    const Vector4f& c = data->m_FinalColor;
    values.GetVector(kLightColor0) = Vector4f(c.x * fade, c.y * fade, c.z * fade, c.w * fade);
}

// The passes of an object lit by nothing.
inline void SetNoLights(GfxDevice& device, ShaderPassContext& context)
{
    SetPixelLight(device, context, nullptr, 1.0f);
    device.GetBuiltinParamValues().GetVector(kVertexLightParams) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// The base pass: the main light and the count of vertex lights.
inline void SetMainLight(GfxDevice& device, ShaderPassContext& context, const ForwardObjectLights& lights)
{
    SetPixelLight(device, context, lights.mainLight, 1.0f);
    device.GetBuiltinParamValues().GetVector(kVertexLightParams) =
        Vector4f(static_cast<float>(lights.vertexLightCount), 0.0f, 0.0f, 0.0f);
}

inline void SetVertexLights(GfxDevice& device, const ForwardObjectLights& lights)
{
    device.GetBuiltinParamValues().GetVector(kVertexLightParams) =
        Vector4f(static_cast<float>(lights.vertexLightCount), 0.0f, 0.0f, 0.0f);
}
} // namespace ForwardLightGlobals
