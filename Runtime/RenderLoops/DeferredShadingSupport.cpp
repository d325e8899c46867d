/*
 * Helpers that give the deferred stages one common way to set shader properties, bind targets,
 * compute fades and build stencil marks. A property name is resolved to an ID whose flag bits tell
 * whether the value belongs in the device's built-in parameters or in a property sheet. The
 * helpers keep no state of their own between calls: results are returned or land in the device,
 * the sheet passed in or the global pass context.
 */
#include "Runtime/RenderLoops/DeferredShadingSupport.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/CulledLights.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

int32_t DeferredPropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The ID packs a kind flag under the mask and an array index in the remaining bits. A name that is
// not a built-in vector, or an index past the array, makes the call do nothing, and the caller is
// not told.
void SetBuiltinVectorByName(GfxDevice& device, const char* name, const Vector4f& value)
{
    const uint32_t id = static_cast<uint32_t>(DeferredPropertyID(name));
    if ((id & kBuiltinPropertyMask) != kBuiltinVectorPropertyFlag)
        return;
    const uint32_t index = id & ~kBuiltinPropertyMask;
    if (index < kBuiltinVectorParamCount)
        device.GetBuiltinParamValues().vectors[index] = value;
}

void RunDeferredCameraEvent(Camera& camera, int event)
{
    if (CommandBufferList* list = camera.GetCommandBuffers())
        ExecuteCommandBuffers(list, event, GlobalPassContext());
}

// Null entries are skipped and the later ones move down, so {A, null, C} binds A at 0 and C at 1.
// Targets beyond the device maximum are ignored.
void BindDeferredTargets(RenderTexture* const* targets, int count, RenderSurfaceBase* depth, uint32_t flags,
                         int width, int height)
{
    if (!IsGfxDevice())
        return;
    RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
    RenderTexture* owners[kMaxColorRenderTargets] = {};
    int bound = 0;
    for (int i = 0; i < count && bound < kMaxColorRenderTargets; ++i)
    {
        if (targets[i] == nullptr)
            continue;
        colors[bound] = targets[i]->GetColorSurface();
        owners[bound] = targets[i];
        ++bound;
    }
    // With nothing to bind, the previous targets and viewport stay in force.
    if (bound == 0)
        return;
    RenderTargetSetup setup;
    SetRenderTargetSurfaces(setup, bound, colors, depth, 0, -1, flags);
    ApplyRenderTargetSetup(setup, owners);
    RectInt viewport;
    viewport.x = 0;
    viewport.y = 0;
    viewport.width = width;
    viewport.height = height;
    GetGfxDevice().SetViewport(viewport);
}

// The fade is a scale and an offset over the last fifth of the shadow distance. For a distance of
// 100 it starts at 80 with a range of 20, giving (0.05, -4, 100, 0.01): depth 80 maps to 0.05 * 80
// - 4 = 0 and depth 100 to 1.
DeferredFadeValues ComputeDeferredFadeValues(const Camera& camera)
{
    DeferredFadeValues values;
    const Vector3f position = camera.GetCameraToWorldMatrix().GetPosition();
    const float distance = camera.GetShadowDistance();
    // Planar fade (type 0) from the camera position.
    values.centerAndType = Vector4f(position.x, position.y, position.z, 0.0f);
    const float fadeStart = distance * 0.8f;
    const float fadeRange = distance - fadeStart;
    // A shadow distance of 0 gives a range of 0, and the divisions below would then produce
    // infinities or NaN.
    if (fadeRange > 0.0f)
        values.fade = Vector4f(1.0f / fadeRange, -fadeStart / fadeRange, distance, 1.0f / distance);
    else
        values.fade = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    return values;
}

Vector4f GetDeferredAmbientColor()
{
    // Without render settings the scene has no ambient light.
    const RenderSettings* settings = GetRenderSettings();
    if (settings == nullptr)
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBA ambient = settings->GetAmbientSkyColorWithIntensity();
    // The colour is converted only when rendering in linear space; in gamma space it is used as
    // stored.
    if (GetActiveColorSpace() == kLinearColorSpace)
        ambient = GammaToLinearSpace(ambient);
    return Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
}

// True only when an object has neither a static lightmap, shown by an index below the limit, nor
// usable light probes. The probe test takes the same inputs as the one in RenderGBufferPass, so
// the stencil mark and the pushed probe light agree.
bool ReceivesNoBakedLight(const BaseRenderer& renderer, uint16_t staticLightmapIndex)
{
    if (staticLightmapIndex < kLightmapIndexNotLightmapped)
        return false;
    // Usage 1 needs the scene's probes with their baked light, usage 2 the
    // probes alone.
    const LightProbes* probes = GetLightProbes();
    const bool hasProbes = probes != nullptr && probes->GetProbePositionCount() > 0;
    return !ShouldUseLightProbes(renderer, hasProbes && probes->HasBakedCoefficients(), hasProbes);
}

// Bit 128 marks any drawn object, 64 no baked light, 32 beyond the shadow distance, and 1 to 8 the
// layer. A near, lightmapped object with layer bit 2 gets 128 + 4 = 132; a far one without baked
// light or layer bit gets 224.
int ComputeGBufferStencilReference(const BaseRenderer& renderer, uint16_t staticLightmapIndex,
                                   bool beyondShadowDistance, int layerBit)
{
    int reference = 128;
    if (ReceivesNoBakedLight(renderer, staticLightmapIndex))
        reference |= 64;
    if (beyondShadowDistance)
        reference |= 32;
    // Only bits 0 to 3 are accepted. A layer bit of 4 would land on 16, which the G-buffer's write
    // mask leaves out, and 5 would collide with the shadow distance mark.
    if (layerBit >= 0 && layerBit < 4)
        reference |= 1 << layerBit;
    return reference;
}

// The index refers to the light list of the same cull results, so `lights` has to come from
// `results`. A negative index or one past the end counts as no main light.
bool MainLightIsDirectionalWithShadows(const CulledLightSet& lights, const CullResults* results)
{
    if (results == nullptr || results->mainLightIndex < 0 ||
        static_cast<size_t>(results->mainLightIndex) >= lights.lights.size())
        return false;
    const SharedLightData* data = lights.lights[static_cast<size_t>(results->mainLightIndex)].lightData;
    return data != nullptr && data->m_Type == kLightDirectional && data->m_Shadows.m_Type != 0;
}

// Both names receive the same texture. Without a resolved depth, the camera target's secondary
// texture is used with that target's size; without a target, texture ID 0 goes in with the
// camera's pixel size.
void SetCameraDepthTextureGlobals(ShaderPropertySheet& globals, RenderTexture* resolvedDepth,
                                  RenderTexture* cameraTarget, const Camera& camera)
{
    const int32_t depthID = DeferredPropertyID("_CameraDepthTexture");
    const int32_t lastDepthID = DeferredPropertyID("_LastCameraDepthTexture");
    if (resolvedDepth != nullptr)
    {
        globals.SetTexture(depthID, resolvedDepth);
        globals.SetTexture(lastDepthID, resolvedDepth);
        return;
    }
    int width = static_cast<int>(camera.GetPixelWidth());
    int height = static_cast<int>(camera.GetPixelHeight());
    TextureID texture = 0;
    if (cameraTarget != nullptr)
    {
        width = cameraTarget->GetWidth();
        height = cameraTarget->GetHeight();
        texture = cameraTarget->GetSecondaryTextureID();
    }
    // Texel size is the inverse of the pixel size, 1/1920 for a width of 1920; a size of 0 gives 0
    // instead of a division by zero.
    const float texelWidth = width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    const float texelHeight = height > 0 ? 1.0f / static_cast<float>(height) : 0.0f;
    globals.SetTextureFromID(depthID, texture, width, height, texelWidth, texelHeight);
    globals.SetTextureFromID(lastDepthID, texture, width, height, texelWidth, texelHeight);
}

// The cube texture goes to the device's built-in record or to the sheet, depending on the kind of
// its ID. With a null sheet only built-in properties are written and a value for any other kind is
// dropped.
void SetReflectionProbeGlobals(GfxDevice& device, ShaderPropertySheet* sheet, TextureID texture,
                               const Vector4f& hdrDecode)
{
    const uint32_t textureProperty = static_cast<uint32_t>(DeferredPropertyID("orvex_SpecCube0"));
    if ((textureProperty & kBuiltinPropertyMask) == kBuiltinTexturePropertyFlag)
    {
        const uint32_t index = textureProperty & ~kBuiltinPropertyMask;
        if (index < kBuiltinTexParamCount)
        {
            BuiltinTextureRecord& record = device.GetBuiltinParamValues().textures[index];
            record.textureID = texture;
            record.dimension = 4;
        }
    }
    else if (sheet != nullptr)
        sheet->SetTextureInfo(static_cast<int32_t>(textureProperty), texture, 4);
    SetBuiltinVectorByName(device, "orvex_SpecCube0_HDR", hdrDecode);
    if (sheet != nullptr)
    {
        const int32_t decodeID = DeferredPropertyID("orvex_SpecCube0_HDR");
        // SetBuiltinVectorByName has already handled a built-in ID, so the sheet gets the decode
        // values only when the ID is not built-in.
        if (!IsBuiltinPropertyID(decodeID))
            sheet->SetVector(decodeID, hdrDecode.x, hdrDecode.y, hdrDecode.z, hdrDecode.w);
    }
}
