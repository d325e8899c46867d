#include "Runtime/Lighting/Shadows/ShadowMapJob.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeHelpers.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Geometry/Frustum.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/PolygonClipping.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool IsBoxEmpty(const MinMaxAABB& box)
{
    return (box.m_Min.x == kInfinity && box.m_Min.y == kInfinity && box.m_Min.z == kInfinity) ||
           (box.m_Max.x == -kInfinity && box.m_Max.y == -kInfinity && box.m_Max.z == -kInfinity);
}

ShadowedLightCulling* GetLightCulling(const CulledLight& light)
{
    return static_cast<ShadowedLightCulling*>(light.shadowSlot);
}

BaseRenderer* GetCasterRenderer(const ShadowCullData& data, int list, int32_t index)
{
    if (data.sceneNodeData == nullptr)
        return nullptr;
    const CullingSourceArrays& source = data.sceneNodeData[list];
    if (source.nodes == nullptr || index < 0 || index >= source.count)
        return nullptr;
    return source.nodes[index].renderer;
}

void DestroyHeader(ShadowMapJobHeader* header)
{
    header->Release(kMemTempJobAlloc);
}

// The caster parts of every node of the queue (step 2 of the set-up); with
// keepBoxes each caster's box for the cascade culling too.
void GatherCasterParts(ShadowMapJobHeader& header, bool keepBoxes)
{
    header.cascadeCasters.resize_uninitialized(0);
    if (keepBoxes)
        header.cascadeCasters.reserve(header.casters.size() + header.nodes.nodes.size());
    Shader* replacement = header.cullData.replacementShader;
    const int32_t tagID = header.cullData.replacementTagID;
    Tintforge::RuntimeShader* replacementRuntime = replacement != nullptr ? replacement->GetRuntimeShader() : nullptr;
    const bool directional = header.light.type == kLightDirectional;
    RenderNodeQueue& queue = header.nodes;
    for (size_t n = 0; n < queue.nodes.size(); ++n)
    {
        const RenderNode& node = queue.nodes[n];
        const RenderNodeMaterial* materials = queue.GetMaterials(node);
        const int32_t* subsets = queue.GetSubsetIndices(node);
        const int32_t begin = static_cast<int32_t>(header.parts.size());
        for (int m = 0; m < node.materialCount; ++m)
        {
            SharedMaterialData* shared = materials[m].sharedMaterial;
            if (shared == nullptr)
                continue;
            Shader* shader = replacement != nullptr ? replacement : shared->shader;
            if (shader == nullptr)
                continue;
            int subShader;
            if (replacement == nullptr)
            {
                subShader = shader->GetActiveSubShaderIndex();
            }
            else
            {
                if (replacementRuntime == nullptr || replacementRuntime->subShaders.empty())
                    continue;
                Tintforge::RuntimeShader* own = shared->shader != nullptr ? shared->shader->GetRuntimeShader() : nullptr;
                subShader = tagID < 0 ? 0
                                      : GetReplacementSubShaderIndex(own, replacementRuntime, tagID,
                                                                     materials[m].replacementTagValue);
                if (subShader < 0)
                    continue;
            }
            int passIndex = -1;
            if (shader->GetShadowCasterPassToUse(subShader, passIndex) == nullptr)
                continue;
            ShadowCasterPart part;
            part.subsetIndex = subsets[m];
            part.subShaderIndex = subShader;
            part.shader = shader;
            part.material = shared;
            header.parts.push_back(part);
        }
        const int32_t end = static_cast<int32_t>(header.parts.size());
        if (end == begin)
            continue;
        ShadowCasterNodeRecord record;
        record.nodeIndex = static_cast<int32_t>(n);
        record.partsBegin = begin;
        record.partsEnd = end;
        record.lodFade = 0.0f;
        header.casters.push_back(record);
        if (keepBoxes)
        {
            // Filled in place: a record built on the stack and copied in
            // whole waited on its own narrower stores.
            ShadowCasterCascadeRecord& box = header.cascadeCasters.emplace_back();
            box.worldAABB = node.worldBounds;
            box.cascadeMask = record.cascadeMask;
        }
        if (directional && TestAABBAgainstFrustum(node.worldBounds, header.cullData.cameraCullPlanes))
        {
            header.visibleCasterBox.Encapsulate(node.worldBounds.GetMin());
            header.visibleCasterBox.Encapsulate(node.worldBounds.GetMax());
        }
    }
}

// The range correction of stable fit: how far the cull sphere reaches past
// the shadow distance along the frustum's corner ray.
float ComputeRangeCorrection(const Camera& camera, const ShadowCullData& data, bool stableFit)
{
    if (!stableFit)
        return 1.0f;
    Matrix4x4f projection;
    if (camera.GetOrthographic())
    {
        const float size = camera.GetOrthographicSize();
        const float aspect = data.pixelHeight > 0.0f ? data.pixelWidth / data.pixelHeight : 1.0f;
        projection.SetOrtho(-size * aspect, size * aspect, -size, size, data.cameraNear, data.cameraFar);
    }
    else
    {
        projection = camera.GetProjectionMatrix();
    }
    Matrix4x4f inverse;
    if (!InvertMatrix4x4General(projection, inverse))
        return 1.0f;
    const Vector4f corner = inverse.MultiplyVector4(Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    if (std::fabs(corner.w) <= 1e-7f || data.cameraFar <= 0.0f)
        return 1.0f;
    const Vector3f point(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    const float g = Magnitude(point) / data.cameraFar;
    const float a = GetCascadeSphereShift(camera);
    return (a + std::sqrt(a * a + g * g * ((1.0f - a) * (1.0f - a) - a * a))) / (g * g);
}

void MarkCascadeUnused(ShadowCascadeSetup& cascade)
{
    cascade.view.SetIdentity();
    cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    cascade.used = false;
}

void SetupDirectionalCascade(ShadowMapJobHeader& header, int k, const Camera& camera, bool stableFit,
                             float rangeCorrection, const Vector3f corners[8], const Vector3f axes[3])
{
    ShadowCascadeSetup& cascade = header.cascades[k];
    const ShadowCullData& data = header.cullData;
    cascade.view.SetIdentity();
    cascade.projection.SetIdentity();
    cascade.shadowMatrix.SetIdentity();
    cascade.sphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
    cascade.sphereRadius = -1e9f;
    cascade.used = false;
    if (!header.visibleCasterBox.IsValid())
    {
        MarkCascadeUnused(cascade);
        return;
    }
    const float nearPlane = data.cameraNear;
    const float farPlane = data.cameraFar;
    const float total = (data.shadowDistance * rangeCorrection - nearPlane) / (farPlane - nearPlane);
    if (!(total > 1e-5f))
    {
        MarkCascadeUnused(cascade);
        return;
    }
    const float from = total * header.splits.fractions[k];
    const float to = total * header.splits.fractions[k + 1];
    cascade.nearDistance = nearPlane + (farPlane - nearPlane) * from;
    cascade.farDistance = nearPlane + (farPlane - nearPlane) * to;
    Vector3f slice[8];
    SliceFrustumCorners(corners, from, to, slice);

    const Vector3f& right = axes[0];
    const Vector3f& up = axes[1];
    const Vector3f& forward = axes[2];
    float minRight = kInfinity, maxRight = -kInfinity, minUp = kInfinity, maxUp = -kInfinity;
    if (!stableFit)
    {
        dynamic_array<Vector3f> points(kMemTempJobAlloc);
        ClipFrustumToBoxAlongDirection(slice, forward, header.casterBounds, points);
        if (points.empty())
        {
            MarkCascadeUnused(cascade);
            return;
        }
        for (const Vector3f& p : points)
        {
            minRight = std::min(minRight, Dot(p, right));
            maxRight = std::max(maxRight, Dot(p, right));
            minUp = std::min(minUp, Dot(p, up));
            maxUp = std::max(maxUp, Dot(p, up));
        }
    }

    // Depth range over the casters, from a provisional origin behind them.
    const MinMaxAABB& visible = header.visibleCasterBox;
    const Vector3f halfDiagonal = visible.GetExtent();
    const Vector3f provisional = visible.GetCenter() - forward * (1.2f * Magnitude(halfDiagonal));
    MinMaxAABB depthBox = visible;
    if (header.casterBounds.IsValid())
    {
        depthBox.Encapsulate(header.casterBounds.m_Min);
        depthBox.Encapsulate(header.casterBounds.m_Max);
    }
    Vector3f boxCorners[8];
    GetMinMaxAABBCorners(depthBox, boxCorners);
    float minDepth = kInfinity, maxDepth = -kInfinity;
    for (const Vector3f& corner : boxCorners)
    {
        const float d = Dot(corner - provisional, forward);
        minDepth = std::min(minDepth, d);
        maxDepth = std::max(maxDepth, d);
    }
    const float halfDepth = (maxDepth - minDepth) * 0.5f;

    float width, height, centreRight, centreUp;
    if (stableFit)
    {
        Vector3f centre;
        float radius;
        GetFrustumBoundingSphere(slice, &centre, &radius);
        const float viewZ = std::fabs(camera.GetWorldToCameraMatrix().MultiplyPoint3(centre).z);
        cascade.farDistance = std::min(viewZ + radius, data.shadowDistance);
        cascade.sphereCenter = centre;
        cascade.sphereRadius = radius;
        width = height = 2.0f * radius;
        centreRight = Dot(centre, right);
        centreUp = Dot(centre, up);
    }
    else
    {
        width = maxRight - minRight;
        height = maxUp - minUp;
        centreRight = (minRight + maxRight) * 0.5f;
        centreUp = (minUp + maxUp) * 0.5f;
    }
    const float viewportWidth = static_cast<float>(std::max(header.cascadeWidth, 1));
    const float viewportHeight = static_cast<float>(std::max(header.cascadeHeight, 1));
    if (header.splits.count >= 2)
    {
        width += width / viewportWidth * 10.0f;
        height += height / viewportHeight * 10.0f;
    }
    cascade.texelWidth = width / viewportWidth;
    cascade.texelHeight = height / viewportHeight;

    const float centreForward = Dot(provisional, forward) + (minDepth + maxDepth) * 0.5f;
    Vector3f centre = right * centreRight + up * centreUp + forward * centreForward;
    if (cascade.texelWidth > 0.0f)
        centre -= right * static_cast<float>(std::fmod(static_cast<double>(Dot(centre, right)),
                                                       static_cast<double>(cascade.texelWidth)));
    if (cascade.texelHeight > 0.0f)
        centre -= up * static_cast<float>(std::fmod(static_cast<double>(Dot(centre, up)),
                                                    static_cast<double>(cascade.texelHeight)));
    const Vector3f origin = centre - forward * (halfDepth * 1.1f);

    const QualitySetting* quality = GetCurrentShadowQuality();
    const float nearOffset = quality != nullptr ? std::max(quality->shadowNearPlaneOffset, 0.0f) : 0.0f;
    cascade.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f,
                                0.1f * halfDepth - nearOffset, 2.2f * halfDepth);
    // The view looks down the light's forward axis (view space looks down
    // -z, as the device expects).
    Matrix4x4f lightToWorld;
    lightToWorld.SetPositionAndBasis(origin, right, up, forward);
    Matrix4x4f worldToLight;
    InvertMatrix4x4Affine(lightToWorld, worldToLight);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    cascade.view = flip;
    cascade.view *= worldToLight;
    cascade.shadowMatrix = GetClipToTextureMatrix();
    cascade.shadowMatrix *= cascade.projection;
    cascade.shadowMatrix *= cascade.view;
    header.worldToShadow[k] = cascade.shadowMatrix;
    cascade.used = true;
    header.splitSpheres[k] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                      cascade.sphereRadius * cascade.sphereRadius);
}

} // namespace

void SetupDirectionalShadowCascades(ShadowMapJobHeader& header, const SharedLightData& lightData, bool cullCascades)
{
    const ShadowCullData& data = header.cullData;
    const Camera& camera = *data.camera;
    const QualitySetting* quality = GetCurrentShadowQuality();
    const bool stableFit = quality != nullptr && quality->shadowProjection == 1;
    const float rangeCorrection = ComputeRangeCorrection(camera, data, stableFit);
    Vector3f corners[8];
    GetFrustumCorners(data.clipToWorld, corners);
    const Vector3f axes[3] = {NormalizeSafe(lightData.m_LocalToWorld.GetAxisX()),
                              NormalizeSafe(lightData.m_LocalToWorld.GetAxisY()),
                              NormalizeSafe(lightData.m_LocalToWorld.GetAxisZ())};
    for (int row = 0; row < header.rows; ++row)
        for (int column = 0; column < header.columns; ++column)
        {
            const int k = row * header.columns + column;
            if (k < header.splits.count)
                SetupDirectionalCascade(header, k, camera, stableFit, rangeCorrection, corners, axes);
        }

    // Per-cascade caster masks.
    ShadowCascadeRecord records[kMaxShadowCascades];
    for (int k = 0; k < header.splits.count; ++k)
    {
        records[k].used = header.cascades[k].used;
        records[k].nearDistance = header.cascades[k].nearDistance;
        records[k].farDistance = header.cascades[k].farDistance;
        records[k].splitSphereCenter = header.cascades[k].sphereCenter;
        records[k].splitSphereRadius = header.cascades[k].sphereRadius;
    }
    // Without the culling the masks stay as they are and nothing is copied.
    if (cullCascades && CascadeCasterCullingRuns(header.splits.count))
    {
        // The boxes the gathering took, or taken here from the nodes.
        dynamic_array<ShadowCasterCascadeRecord>& casters = header.cascadeCasters;
        if (casters.size() != header.casters.size())
        {
            casters.resize_uninitialized(header.casters.size());
            for (size_t i = 0; i < header.casters.size(); ++i)
            {
                casters[i].worldAABB =
                    header.nodes.nodes[static_cast<size_t>(header.casters[i].nodeIndex)].worldBounds;
                casters[i].cascadeMask = header.casters[i].cascadeMask;
            }
        }
        CullCascadeCasters(casters.data(), static_cast<int>(casters.size()), records, header.splits.count, axes,
                           axes[2], data);
        for (size_t i = 0; i < header.casters.size(); ++i)
            header.casters[i].cascadeMask = casters[i].cascadeMask;
        casters.resize_uninitialized(0);
    }

    bool used[kMaxShadowCascades] = {};
    for (int k = 0; k < header.splits.count; ++k)
        used[k] = header.cascades[k].used;
    PackShadowCascadeMatrices(header.worldToShadow, used, header.columns, header.rows);
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    SyncFence(setupFence);
    nodes.Clear();
}

void ReleaseShadowMapJob(ShadowMapJobHeader* header)
{
    if (header != nullptr)
        header->Release(kMemTempJobAlloc);
}

void InvokeShadowCasterHooks(const ShadowedLightCulling& lightCulling, const ShadowCullData& cullData)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    if (cullData.camera == nullptr)
        return;
    std::vector<BaseRenderer*> renderers;
    for (int kind = 0; kind < GlobalCallbacks::kRendererTypeCount; ++kind)
    {
        const GlobalCallbacks::RendererTypeList& hooks = callbacks.rendererType[kind];
        if (hooks.size() == 0)
            continue;
        renderers.clear();
        for (int list = 0; list < kVisibleListCount; ++list)
            for (int32_t index : lightCulling.visibleCasters[list])
            {
                BaseRenderer* renderer = GetCasterRenderer(cullData, list, index);
                if (renderer != nullptr && renderer->GetRendererType() == kind)
                    renderers.push_back(renderer);
            }
        if (renderers.empty())
            continue;
        for (size_t i = 0; i < hooks.size(); ++i)
            hooks[i](renderers.data(), renderers.size(), *const_cast<Camera*>(cullData.camera));
    }
}

ShadowMapJobHeader* PrepareShadowMap(const CullResults& cullResults, const CulledLight& activeLight,
                                     const MinMaxAABB& casterBounds)
{
    if (cullResults.shadowCullData == nullptr)
        return nullptr;
    ShadowMapJobHeader* header = PrepareShadowMapWithCullData(*cullResults.shadowCullData, activeLight, casterBounds);
    if (header != nullptr)
        header->cullResults = &cullResults;
    return header;
}

MinMaxAABB ComputeShadowCasterBounds(const CulledLight& activeLight)
{
    MinMaxAABB bounds;
    ShadowedLightCulling* lightCulling = GetLightCulling(activeLight);
    if (lightCulling == nullptr)
        return bounds;
    SyncFence(lightCulling->fence);
    const CullingSourceArrays* sources = lightCulling->cullData.sceneNodeData;
    if (sources == nullptr)
        return bounds;
    for (int list = 0; list < kVisibleListCount; ++list)
        for (int32_t index : lightCulling->visibleCasters[list])
            if (sources[list].bounds != nullptr && index >= 0 && index < sources[list].count)
            {
                bounds.Encapsulate(sources[list].bounds[index].GetMin());
                bounds.Encapsulate(sources[list].bounds[index].GetMax());
            }
    return bounds;
}

bool LightHasVisibleShadowCasters(const CulledLight& activeLight)
{
    if (activeLight.hasShadowCasters)
        return true;
    ShadowedLightCulling* lightCulling = GetLightCulling(activeLight);
    if (lightCulling == nullptr)
        return false;
    SyncFence(lightCulling->fence);
    for (const dynamic_array<int32_t>& list : lightCulling->visibleCasters)
        if (!list.empty())
            return true;
    return false;
}

ShadowMapJobHeader* PrepareShadowMapJob(const CulledLight& light, const AABB& receiverBounds)
{
    const Vector3f& e = receiverBounds.GetExtent();
    if (e.x <= 0.0f && e.y <= 0.0f && e.z <= 0.0f)
        return nullptr;
    ShadowedLightCulling* lightCulling = GetLightCulling(light);
    if (lightCulling == nullptr)
        return nullptr;
    return PrepareShadowMapWithCullData(lightCulling->cullData, light, ComputeShadowCasterBounds(light));
}

ShadowMapJobHeader* PrepareShadowMapWithCullData(const ShadowCullData& cullData, const CulledLight& activeLight,
                                                 const MinMaxAABB& casterBounds)
{
    if (IsBoxEmpty(casterBounds) || activeLight.lightData == nullptr || cullData.camera == nullptr)
        return nullptr;
    const SharedLightData& lightData = *activeLight.lightData;
    ShadowMapJobHeader* header = ORVEX_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
    header->activeLight = &activeLight;
    header->cullData = cullData;
    header->casterBounds = casterBounds;
    header->resolutionShift = 3 - std::clamp(GetLightShadowResolution(lightData), 0, 3);

    const ShadowCullData& data = header->cullData;
    const QualitySetting* quality = GetCurrentShadowQuality();
    const int count = GetShadowCascadeCount(lightData.m_Type, data.camera->GetOrthographic(), AreCascadedShadowMapsOn(),
                                            quality != nullptr ? quality->shadowCascades : 1);
    ComputeShadowCascadeSplits(count, data.cameraNear, data.shadowDistance,
                               quality != nullptr ? quality->shadowCascade2Split : 0.33f,
                               quality != nullptr ? quality->shadowCascade4Split : Vector3f(0.067f, 0.2f, 0.467f),
                               header->splits);
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        header->splitSpheres[k] = Vector4f(0.0f, 0.0f, 0.0f, -kInfinity);
        if (k >= count)
            header->worldToShadow[k].SetZero();
    }

    ShadowedLightCulling* lightCulling = GetLightCulling(activeLight);
    if (lightCulling == nullptr)
    {
        DestroyHeader(header);
        return nullptr;
    }
    SyncFence(lightCulling->fence);
    size_t casterCount = 0;
    for (const dynamic_array<int32_t>& list : lightCulling->visibleCasters)
        casterCount += list.size();
    if (casterCount == 0)
    {
        DestroyHeader(header);
        return nullptr;
    }
    header->nodes.nodes.reserve(casterCount);
    for (int list = 0; list < kVisibleListCount; ++list)
        for (int32_t index : lightCulling->visibleCasters[list])
            if (BaseRenderer* renderer = GetCasterRenderer(data, list, index))
                renderer->AddAsRenderNode(header->nodes, list, index, data.replacementTagID);
    InvokeShadowCasterHooks(*lightCulling, data);

    const ShadowDeviceCaps caps = GetShadowDeviceCaps(GetGraphicsCaps());
    const int size = ComputeShadowMapSize(lightData.m_Type, caps, data.pixelWidth, data.pixelHeight,
                                          activeLight.screenRect.z, activeLight.screenRect.w,
                                          header->resolutionShift);
    header->width = header->height = size;
    bool cube = false;
    const int format = ChooseShadowMapFormat(lightData.m_Type, caps, cube);
    if (format == kShadowFormatNone)
    {
        DestroyHeader(header);
        return nullptr;
    }
    if (!cube && count == 2)
        header->height /= 2;
    header->format = format;
    header->cube = cube;

    const int64_t allocated = IsGfxDevice() ? GetGfxDevice().GetFrameStats().m_RenderTextureBytes : 0;
    const int budget = ComputeShadowMemoryBudgetKB(caps.videoMemoryMB, allocated);
    if (!FitShadowMapToMemory(header->width, header->height, format, cube, budget))
    {
        DestroyHeader(header);
        return nullptr;
    }
    GetShadowCascadeLayout(count, header->columns, header->rows);
    header->cascadeWidth = header->width / header->columns;
    header->cascadeHeight = header->height / header->rows;
    ScheduleJob(header->setupFence, &ShadowMapSetupJob, header);
    return header;
}

void ShadowMapSetupJob(void* userData)
{
    RunShadowMapSetup(*static_cast<ShadowMapJobHeader*>(userData), true);
}

void RunShadowMapSetup(ShadowMapJobHeader& header, bool cullCascades)
{
    const SharedLightData& lightData = *header.activeLight->lightData;
    ShadowLightSnapshot& light = header.light;
    light.type = lightData.m_Type;
    light.position = lightData.m_LocalToWorld.GetPosition();
    light.forward = lightData.m_LocalToWorld.GetAxisZ();
    light.range = lightData.m_Range;
    light.shadowType = lightData.m_Shadows.m_Type;
    light.bias = lightData.m_Shadows.m_Bias;
    light.normalBias = lightData.m_Shadows.m_NormalBias;

    const bool keepBoxes = cullCascades && light.type == kLightDirectional &&
                           CascadeCasterCullingRuns(header.splits.count);
    GatherCasterParts(header, keepBoxes);
    if (header.parts.empty())
        return;
    switch (light.type)
    {
    case kLightSpot:
        header.worldToShadow[0] =
            ComputeSpotShadowMatrices(lightData.m_WorldToLight, lightData.m_CotanHalfSpotAngle,
                                      lightData.m_Shadows.m_NearPlane, light.range, header.spotView,
                                      header.spotProjection);
        break;
    case kLightPoint:
        ComputePointShadowFaces(light.position, lightData.m_Shadows.m_NearPlane, light.range, header.faceViews,
                                header.faceDirections, header.faceProjection);
        break;
    case kLightDirectional:
        SetupDirectionalShadowCascades(header, lightData, cullCascades);
        break;
    default:
        break;
    }
}
