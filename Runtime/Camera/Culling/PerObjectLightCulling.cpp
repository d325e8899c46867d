/*
 * Builds, for each visible node, the list of lights that reach it, sorted by importance. The
 * calling thread first marks the nodes that need such lights, then splits the nodes into ranges
 * for jobs. Each job collects light and importance pairs in its own array and notes where each
 * node's pairs start. The combine step joins those arrays in job order, shifts the starts to match
 * and frees the shared data. Node and light arrays are read through raw pointers, so they must not
 * be resized or destroyed before the fence is done.
 */
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"

#include <algorithm>
#include <new>

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Lighting/CulledLights.h"
#include "Runtime/Lighting/LightCurves.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// Sizes both the range array and the job slots, which are indexed alike.
constexpr int kMaxJobs = 16;
constexpr int kOpaqueQueueLimit = 2500;

struct PerObjectLightJob
{
    int32_t first = 0;
    int32_t count = 0;
    // Private to the job while it runs, so pushing needs no lock; the combine step reads it
    // afterwards.
    dynamic_array<LightImportance> pairs = dynamic_array<LightImportance>(kMemCulling);
};

struct PerObjectLightJobData
{
    int renderingPath = 1;
    LightProbeConditions probes;
    VisibleNode* nodes = nullptr;
    uint32_t nodeCount = 0;
    const CulledLightSet* lights = nullptr;
    dynamic_array<LightImportance>* outLights = nullptr;
    dynamic_array<int32_t>* outOffsets = nullptr;
    dynamic_array<uint32_t> rendererMask = dynamic_array<uint32_t>(kMemCulling);
    // Start of each node's pairs, counted within its own job's array until the combine step
    // rebases it.
    dynamic_array<int32_t> offsets = dynamic_array<int32_t>(kMemCulling);
    PerObjectLightJob jobs[kMaxJobs];
    int jobCount = 0;
};

bool MaterialNeedsForwardLights(Material* material, int renderingPath)
{
    if (material == nullptr)
        material = Material::GetDefaultMaterial();
    // With neither a material nor a default one there is nothing to light.
    if (material == nullptr)
        return false;
    // A queue of exactly 2500 still goes on to the shader check; 2501 needs forward lights
    // whatever its shader.
    if (material->GetActualRenderQueue() > kOpaqueQueueLimit)
        return true;
    Shader* shader = material->GetShader();
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return true;
    const int pathClass = renderingPath == 2 ? Tintforge::kPathLegacyDeferred : Tintforge::kPathDeferred;
    // A negative index means the shader has no subshader for this deferred path, so the object has
    // to be lit in forward.
    return runtime->renderPathSubShader[pathClass] < 0;
}

void BuildRendererMask(PerObjectLightJobData& data)
{
    // Rounds up to whole words: 33 nodes need (33 + 31) / 32 = 2.
    data.rendererMask.resize_fill((data.nodeCount + 31) / 32, 0u);
    const bool deferred = data.renderingPath == 2 || data.renderingPath == 3;
    for (uint32_t i = 0; i < data.nodeCount; ++i)
    {
        bool lit = true;
        if (deferred)
        {
            // In the deferred paths a node starts unlit and one material that needs forward lights
            // is enough; a node without renderer or materials stays unlit.
            lit = false;
            BaseRenderer* renderer = data.nodes[i].renderer;
            const int count = renderer != nullptr ? renderer->GetMaterialCount() : 0;
            for (int m = 0; m < count && !lit; ++m)
                lit = MaterialNeedsForwardLights(renderer->GetMaterial(m), data.renderingPath);
        }
        if (lit)
            data.rendererMask[i / 32] |= 1u << (i % 32);
    }
}

bool UsesLightProbes(const BaseRenderer& renderer, const LightProbeConditions& probes)
{
    const bool usage = (renderer.m_LightProbeUsage == 1 && probes.usage1) ||
                       (renderer.m_LightProbeUsage == 2 && probes.usage2);
    // Probes count only while neither lightmap index is below kLightmapIndexNotLightmapped.
    return usage && renderer.m_LightmapIndex >= kLightmapIndexNotLightmapped &&
           renderer.m_DynamicLightmapIndex >= kLightmapIndexNotLightmapped;
}

bool SpotLightTouches(const CulledLight& light, const TransformInfo& info)
{
    const AABB& a = info.worldAABB;
    const AABB& b = light.worldBounds;
    // A cheap overlap test of the world boxes, which spares most distant pairs the matrix work
    // below.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float gap = std::fabs(a.m_Center[axis] - b.m_Center[axis]);
        // Written as a negated comparison so that a NaN gap is rejected too. Boxes that merely
        // touch do not overlap.
        if (!(gap < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    const SharedLightData& data = *light.lightData;
    Matrix4x4f m;
    // The near plane scales with the range but stays above zero: range 50 gives 0.0005, and ranges
    // under 10 get the floor of 0.0001.
    m.SetPerspectiveCotan(data.m_CotanHalfSpotAngle, std::max(data.m_Range * 0.00001f, 0.0001f),
                          data.m_Range);
    // Mirrors z between the light's space and the projection.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    m *= flip;
    m *= data.m_WorldToLight;
    m *= info.worldMatrix;
    Plane planes[6];
    // The world matrix is part of the product, so the planes are in the renderer's space and are
    // tested against its local box.
    ExtractProjectionPlanes(m, planes);
    return TestAABBAgainstPlanes(info.localAABB, planes, 6);
}

bool PointLightTouches(const CulledLight& light, const TransformInfo& info)
{
    // The world box is the cheap first check; the local box with its transform then decides.
    if (!TestAABBAgainstSphere(info.worldAABB, light.sphere))
        return false;
    return IntersectAABBSphereTransformed(info.localAABB, info.worldMatrix, info.transformType & 3,
                                          light.sphere);
}

void CullNode(const PerObjectLightJobData& data, VisibleNode& node, dynamic_array<LightImportance>& pairs)
{
    // The array already holds the pairs of this job's earlier nodes, so the sort below must start
    // here and leave those alone.
    const size_t firstPair = pairs.size();
    const BaseRenderer& renderer = *node.renderer;
    const uint32_t layerBit = 1u << (renderer.GetLayer() & 31);
    // Path 0 ignores probes, so a node there is treated as dynamically lit unless it is
    // lightmapped.
    const bool usesProbes = UsesLightProbes(renderer, data.probes) && data.renderingPath != 0;
    const bool dynamicallyLit = !usesProbes && !(renderer.m_LightmapIndex < kLightmapIndexNotLightmapped);
    const Vector3f center = node.transformInfo.worldAABB.m_Center;
    const CulledLightSet& lights = *data.lights;
    bool offscreen = false;
    uint32_t index = 0;
    for (int group = 0; group < kCulledLightGroupCount; ++group)
    {
        // Groups lie one after another in the light array, and index carries on between them:
        // counts 1, 2, 3 make group 1 lights 1 and 2 and group 2 lights 3 to 5. The minimum keeps
        // the counts from leading past the array.
        const uint32_t end = std::min<uint32_t>(index + lights.groupCounts[group],
                                                static_cast<uint32_t>(lights.lights.size()));
        for (; index < end; ++index)
        {
            const CulledLight& light = lights.lights[index];
            // A node that is not dynamically lit skips mixed lights; the layer mask applies to
            // each light.
            if (!(dynamicallyLit || light.lightmapState != kLightmapStateMixed) ||
                (light.cullingMask & layerBit) == 0)
                continue;
            // Lights outside the spot and point groups get no shape test and count as reaching the
            // node.
            bool touches = true;
            if (group == kOnScreenSpotLights || group == kOffScreenSpotLights)
                touches = light.lightData != nullptr && SpotLightTouches(light, node.transformInfo);
            else if (group == kOnScreenPointLights || group == kOffScreenPointLights)
                touches = PointLightTouches(light, node.transformInfo);
            if (!touches)
                continue;
            pairs.push_back(
                LightImportance{static_cast<int32_t>(index),
                                GetLightImportance(light, center) + LightRenderModeBias(light.renderMode)});
            // Relies on the order of the group constants: from kOffScreenSpotLights on, a group
            // counts as off-screen.
            if (group >= kOffScreenSpotLights)
                offscreen = true;
        }
    }
    node.litByOffscreenLight = offscreen ? 1 : 0;
    // Strongest first. The sort is not stable, so lights of equal importance may come in either
    // order.
    std::sort(pairs.begin() + firstPair, pairs.end(),
              [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
}

void PerObjectLightJobFunc(void* userData, unsigned jobIndex)
{
    PerObjectLightJobData& data = *static_cast<PerObjectLightJobData*>(userData);
    PerObjectLightJob& job = data.jobs[jobIndex];
    job.pairs.reserve(static_cast<size_t>(job.count) * kPerObjectLightPairsReserved);
    for (int32_t i = job.first; i < job.first + job.count; ++i)
    {
        // Written before the skip below, so a skipped node gets an empty range: its start equals
        // the next node's.
        data.offsets[static_cast<size_t>(i)] = static_cast<int32_t>(job.pairs.size());
        VisibleNode& node = data.nodes[i];
        if ((data.rendererMask[static_cast<size_t>(i) / 32] & (1u << (i % 32))) == 0 ||
            node.renderer == nullptr)
        {
            node.litByOffscreenLight = 0;
            continue;
        }
        CullNode(data, node, job.pairs);
    }
}

void PerObjectLightCombine(void* userData)
{
    PerObjectLightJobData* data = static_cast<PerObjectLightJobData*>(userData);
    size_t total = 0;
    for (int j = 0; j < data->jobCount; ++j)
        total += data->jobs[j].pairs.size();
    dynamic_array<LightImportance>& lights = *data->outLights;
    dynamic_array<int32_t>& offsets = *data->outOffsets;
    lights.reserve(total);
    // One entry more than there are nodes, so node i's lights run from offsets[i] to offsets[i +
    // 1] - 1, the last node's too.
    offsets.resize_uninitialized(data->nodeCount + 1);
    for (int j = 0; j < data->jobCount; ++j)
    {
        const PerObjectLightJob& job = data->jobs[j];
        // If job 0 added 5 pairs to an empty list, a node of job 1 with local start 2 ends up at
        // 7.
        const int32_t base = static_cast<int32_t>(lights.size());
        for (int32_t i = job.first; i < job.first + job.count; ++i)
            offsets[static_cast<size_t>(i)] = data->offsets[static_cast<size_t>(i)] + base;
        for (const LightImportance& pair : job.pairs)
            lights.push_back(pair);
    }
    offsets[data->nodeCount] = static_cast<int32_t>(lights.size());
    delete data;
}
} // namespace

int64_t CalculatePerObjectLightJobCount(uint32_t lightCount, uint32_t visibleCount)
{
    // Division rounded up, in 64 bits because 100000 lights times 100000 nodes already exceeds 32.
    return (static_cast<int64_t>(lightCount) * static_cast<int64_t>(visibleCount) +
            kPerObjectLightPairsPerJob - 1) /
           kPerObjectLightPairsPerJob;
}

int CalculatePerObjectLightRenderersPerJob(uint32_t lightCount, uint32_t visibleCount)
{
    const int64_t jobCount = CalculatePerObjectLightJobCount(lightCount, visibleCount);
    // 100 nodes over 3 jobs give 33 each. Zero jobs, or 40 jobs for 10 nodes, give 0, which the
    // next line raises to 1.
    const int64_t perJob = jobCount == 0 ? 0 : static_cast<int64_t>(visibleCount) / jobCount;
    return static_cast<int>(std::max<int64_t>(perJob, 1));
}

float GetLightImportance(const CulledLight& light, const Vector3f& point)
{
    float importance = light.intensityLuminance;
    const SharedLightData* data = light.lightData;
    if (data == nullptr)
        return importance;
    // A directional light has no distance to fade over; casting shadows makes it count 16 times as
    // much.
    if (data->m_Type == kLightDirectional)
    {
        if (data->m_Shadows.m_Type != 0)
            importance *= 16.0f;
        return importance;
    }
    const Vector3f d = data->m_WorldPosition - point;
    const float distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
    return importance * LightAttenuationAtDistance(distanceSq, data->m_Range);
}

void CullPerObjectLights(JobWaitHandle& fence, int renderingPath, dynamic_array<VisibleNode>& visibleNodes,
                         const CulledLightSet& activeLights, dynamic_array<LightImportance>& outLights,
                         dynamic_array<int32_t>& outOffsets, const LightProbeConditions& probeConditions)
{
    const uint32_t nodeCount = static_cast<uint32_t>(visibleNodes.size());
    const uint32_t lightCount = static_cast<uint32_t>(activeLights.lights.size());
    // Nothing is scheduled then, and the fence and both output arrays stay as they were passed in.
    if (nodeCount == 0 || lightCount == 0)
        return;
    PerObjectLightJobData* data = new PerObjectLightJobData();
    data->renderingPath = renderingPath;
    data->probes = probeConditions;
    data->nodes = visibleNodes.data();
    data->nodeCount = nodeCount;
    data->lights = &activeLights;
    data->outLights = &outLights;
    data->outOffsets = &outOffsets;
    // May stay uninitialised because the jobs write an entry for each node in their ranges,
    // skipped nodes included.
    data->offsets.resize_uninitialized(nodeCount);
    // Done before scheduling, so the jobs only read the mask.
    BuildRendererMask(*data);

    BlockRange ranges[kMaxJobs];
    const int perJob = CalculatePerObjectLightRenderersPerJob(lightCount, nodeCount);
    data->jobCount = BuildJobBlockRanges(ranges, static_cast<int>(nodeCount), perJob);
    for (int j = 0; j < data->jobCount; ++j)
    {
        data->jobs[j].first = static_cast<int32_t>(ranges[j].startIndex);
        data->jobs[j].count = static_cast<int32_t>(ranges[j].rangeSize);
    }
    // The combine step deletes data, so it must not be used after this call.
    ScheduleJobForEach(fence, &PerObjectLightJobFunc, data, static_cast<uint32_t>(data->jobCount),
                       &PerObjectLightCombine);
}
