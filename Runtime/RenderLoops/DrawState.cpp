/*
 * Applies per-object values that lie outside the material: LOD fade, the sign of a mirrored
 * transform, and lightmap scale and offset. The fade goes both to the device and to the keywords
 * that choose the shader variant, so SetLODFade has to run before the pass is applied.
 * LightmapSTSetter works through a batcher and remembers whether the defaults are in place, which
 * lets runs of objects without lightmaps pass with no writes.
 */
#include "Runtime/RenderLoops/DrawState.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawBatcher.h"
#include "Runtime/RenderLoops/RenderObjectData.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

namespace
{
void DisableKeyword(ShaderKeywordSet& set, int index)
{
    set.bits[index / 64] &= ~(uint64_t(1) << (index % 64));
}
} // namespace

void SetLODFade(GfxDevice& device, ShaderPassContext& globalProperties, float fade)
{
    // Both lookups run on the first call and are kept for the life of the process.
    static const int positiveKeyword = GetShaderKeywordIndex("LOD_FADE_PERCENTAGE");
    static const int negativeKeyword = GetShaderKeywordIndex("LOD_FADE_CROSSFADE");
    // The device gets the magnitude; the sign survives as the choice of keyword. A fade of -0.25
    // sends 0.25 and enables the negative keyword.
    device.SetLODFade(std::fabs(fade));
    // Both go off first, so a fade of 0 ends with neither on and a change of sign cannot leave
    // both on.
    DisableKeyword(globalProperties.keywords, positiveKeyword);
    DisableKeyword(globalProperties.keywords, negativeKeyword);
    if (fade > 0.0f)
        globalProperties.keywords.Enable(positiveKeyword);
    else if (fade < 0.0f)
        globalProperties.keywords.Enable(negativeKeyword);
}

void SetWorldTransformSign(GfxDevice& device, bool oddNegativeScale)
{
    // Writes w alone and leaves the other three components as they are.
    device.GetBuiltinParamValues().GetVector(kShaderVecWorldTransformParams).w =
        oddNegativeScale ? -1.0f : 1.0f;
}

LightmapSTSetter::LightmapSTSetter(DrawBatcher& batcher, int callerValue)
    : m_Batcher(&batcher), m_CallerValue(callerValue)
{
    static const float defaults[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // Writing the defaults at once makes m_DefaultsInPlace true from the start, so a first object
    // without lightmaps needs no write.
    Write(defaults, defaults);
    m_DefaultsInPlace = true;
}

void LightmapSTSetter::Write(const float lightmapST[4], const float dynamicLightmapST[4])
{
    // Built-in vectors go by their built-in IDs.
    const int32_t lightmapSTName = static_cast<int32_t>(kBuiltinVectorPropertyFlag + kShaderVecLightmapST);
    const int32_t dynamicLightmapSTName =
        static_cast<int32_t>(kBuiltinVectorPropertyFlag + kShaderVecDynamicLightmapST);
    m_Batcher->SetVector(lightmapSTName, lightmapST[0], lightmapST[1], lightmapST[2], lightmapST[3]);
    m_Batcher->SetVector(dynamicLightmapSTName, dynamicLightmapST[0], dynamicLightmapST[1],
                         dynamicLightmapST[2], dynamicLightmapST[3]);
    BuiltinShaderParamValues& values = m_Batcher->GetBuiltinParamValues();
    values.GetVector(kShaderVecLightmapST) =
        Vector4f(lightmapST[0], lightmapST[1], lightmapST[2], lightmapST[3]);
    values.GetVector(kShaderVecDynamicLightmapST) =
        Vector4f(dynamicLightmapST[0], dynamicLightmapST[1], dynamicLightmapST[2], dynamicLightmapST[3]);
}

void LightmapSTSetter::Apply(const BaseRenderer& renderer, uint32_t staticBatchKey)
{
    // One valid index is enough: an object with just a dynamic lightmap takes this path too.
    const bool lightmapped = renderer.m_LightmapIndex < kLightmapIndexNotLightmapped ||
                             renderer.m_DynamicLightmapIndex < kLightmapIndexNotLightmapped;
    // A statically batched object (key not 0) keeps the defaults even when it is lightmapped.
    if (staticBatchKey == 0 && lightmapped)
    {
        // Draws already waiting were added under the previous values, so they are issued before
        // these are overwritten.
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
    // Neighbouring objects that use the defaults return here, which keeps their batch unbroken.
    if (m_DefaultsInPlace)
        return;
    static const float defaults[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    Write(defaults, defaults);
    m_DefaultsInPlace = true;
}
