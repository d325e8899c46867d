/*
 * Resolves a directional light's shadow map into a screen-sized texture by drawing one quad over
 * the whole target with a shared collect material. CollectScreenSpaceShadows drives it: it fetches
 * the material, sets the shadow keywords, takes a temporary buffer, picks a subshader through
 * ChooseScreenSpaceShadowSubShader and draws. The material lives in one static reference that is
 * filled on first use and emptied by CleanupScreenSpaceShadowMaterial. Keywords and the shadow map
 * texture must be set before the pass is applied, and the light's command buffers run on both
 * sides of the draw.
 */
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatrixUtility.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowMapRendering.h"
#include "Runtime/Lighting/Shadows/ShadowShaderState.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
constexpr int kHideAndDontSave = 61;
// Light command-buffer events around the collection.
constexpr int kLightEventBeforeScreenspaceMask = 2;
constexpr int kLightEventAfterScreenspaceMask = 3;

// Tested for null at each use, so a missing material leads to a new one being made instead of a
// stale pointer being followed.
PPtr<Material> s_CollectMaterial;

int32_t ShadowMapTextureID()
{
    static const int32_t id = FastPropertyName::LookupOrRegister("_ShadowMapTexture");
    return id;
}

bool IsStereoScreen()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoRendering();
}
} // namespace

Material* GetScreenSpaceShadowCollectMaterial()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader =
        mapper != nullptr ? mapper->FindShader("Hidden/Internal-PrePassCollectShadows") : nullptr;
    if (shader == nullptr)
        return nullptr;
    if (Material* material = s_CollectMaterial)
    {
        // The shader of that name may have been replaced since.
        if (material->GetShaderInstanceID() != shader->GetInstanceID())
            material->SetShader(shader);
        return material;
    }
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSave);
    s_CollectMaterial = PPtr<Material>(material);
    return material;
}

void CleanupScreenSpaceShadowMaterial()
{
    if (Material* material = s_CollectMaterial)
        DestroyObjectImmediate(material, 0);
    // Cleared even when there was nothing to destroy, so the next request takes the creation path.
    s_CollectMaterial = PPtr<Material>();
}

int ChooseScreenSpaceShadowSubShader(const Material& material, int shadowType)
{
    if (shadowType != 2 || !AreSoftShadowsEnabled() || GetGraphicsCaps().shaderLevel < 30)
        return 0;
    const Shader* shader = material.GetShader();
    if (shader == nullptr)
        return 0;
    static const int32_t filterTag = GetShaderTagID("ShadowmapFilter");
    static const int32_t pcf5x5 = GetShaderTagID("PCF_5x5");
    const int index = shader->FindSubShaderWithTag(filterTag, pcf5x5);
    // Index 0 is also the fallback, so a result below 1 and a match on the first subshader both
    // give 0.
    return index >= 1 ? index : 0;
}

RenderTexture* CollectScreenSpaceShadows(const Camera& camera, const SharedLightData& light,
                                         RenderTexture* shadowMap, int shadowType,
                                         ShaderPassContext& passContext)
{
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    Material* material = GetScreenSpaceShadowCollectMaterial();
    if (material == nullptr || buffers == nullptr || !IsGfxDevice())
        return nullptr;
    // Set before SetPass, which receives the same pass context; the closing call passes true for
    // both flags where this one passes false.
    SetShadowKeywords(passContext.keywords, kLightDirectional, shadowType, false, false);

    RenderTexture* screen = buffers->GetTempBuffer(-1, -1, 0, 0, 0, 1, 1);
    if (screen == nullptr)
        return nullptr;
    screen->SetName("Screenspace ShadowMap");
    GfxDevice& device = GetGfxDevice();
    // The target is made active first so that the clear and the quad land in it.
    RenderTexture::SetActive(screen, 0, -1, 0);
    device.Clear(kGfxClearColor, ColorRGBA(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
    SetUnitOrthoProjection(0, device, -1.0f, 100.0f);
    material->SetTexture(ShadowMapTextureID(), shadowMap);
    // Runs before SetPass, so the collect pass is applied after whatever these buffers do to the
    // device state.
    RunLightCommandBuffers(light, kLightEventBeforeScreenspaceMask, passContext);

    const int subShader = ChooseScreenSpaceShadowSubShader(*material, shadowType);
    const VertexChannelBindings* channels = material->SetPass(0, passContext, subShader);
    // Camera space looks down -z, so z is mirrored to make the rays point forward: a point 10
    // units ahead has z = -10 there and +10 here.
    Matrix4x4f toView;
    toView.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    toView *= camera.GetWorldToCameraMatrix();
    const float far = camera.GetFar();
    static const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    // The corners run round the edge of the quad. Each carries, as its normal, the view-space
    // vector to its far-plane corner, which interpolates to a ray for each pixel.
    for (const float* corner : corners)
    {
        const Vector3f ray =
            toView.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], far)));
        // In immediate mode a vertex takes the attributes set before it, so the position comes
        // last.
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();

    // The quad samples the map, so it is handed back only after the draw has ended.
    if (!IsStereoScreen())
        buffers->ReleaseTempBuffer(shadowMap);
    SetShadowKeywords(passContext.keywords, kLightDirectional, shadowType, true, true);
    RunLightCommandBuffers(light, kLightEventAfterScreenspaceMask, passContext);
    // The result is still a temporary buffer of the pool; it is not released here.
    return screen;
}
