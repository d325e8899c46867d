/*
 * Finds the scene nodes that can throw a shadow into the camera's view, light by light, and then
 * the cascades each caster can reach. PrepareShadowCullData must come first: it turns the camera
 * into six planes ending at the shadow distance. Each light derives its own planes from these,
 * block jobs filter the node boxes with them or with an occlusion query, and a combine job joins
 * the lists; results are ready once the light's fence completes. The cascade half reuses the same
 * plane builder per depth slice and writes one bit per cascade into each caster's mask, eight,
 * four or one caster at a time.
 */
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Foundation/Geometry/Frustum.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/Culling/CascadeCasterLanes.h"
#include "Runtime/Camera/Culling/CullingJobBlocks.h"
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
// Stands for "no sphere limit" when stable fit is off. It is large enough to hold any scene, yet
// its square, 1e30, still fits in a float, which matters because PrepareShadowCullData squares the
// radius.
constexpr float kNoCullSphereRadius = 1e15f;
static_assert(kCascadeLaneMaxPlanes >= kMaxCullingPlanes, "the wide test holds every plane of a cascade");

// Clip-space direction of each frame plane: left, right, bottom, top, near, far.
const Vector3f kPlaneClipDirections[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),  Vector3f(0, -1, 0),
                                          Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes in cycle order; the next one gives a near or far edge's
// other corner.
const int kSideCycle[4] = {0, 2, 1, 3};

// True when the current quality level has a nonzero shadowProjection. Missing settings or an empty
// list of levels count as false, and both are ruled out before GetCurrent is called.
bool IsStableFit()
{
    const QualitySettings* quality = GetQualitySettingsIfExists();
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 &&
           quality->GetCurrent().shadowProjection != 0;
}

// Returns the zero vector when the length does not exceed minimumLength, so callers get no
// division by zero. A minimum of 0 rejects just the zero-length vector and keeps very short ones.
Vector3f SafeNormalize(const Vector3f& v, float minimumLength)
{
    const float length = Magnitude(v);
    return length > minimumLength ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Applies the perspective divide by w. A w within 1e-7 of zero has no usable world point, so the
// world origin is returned in its place.
Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    const Vector4f p = clipToWorld.MultiplyVector4(Vector4f(clip.x, clip.y, clip.z, 1.0f));
    if (std::fabs(p.w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
}

// A light's job record, freed by its combine step.
struct ShadowCasterLightJobs
{
    // Borrowed from the caller's array. The block jobs and the combine job both reach through it,
    // so the array must stay in place until the light's fence completes.
    ShadowedLightCulling* light;
    SceneCullingBlockCallback blockCallback;
    void* blockCallbackUserData;
    CullingJobLists lists;
};

// The shadow casters' boxes as occluders (the nodes of lists 1 to 4), built
// by one job for every light's occlusion query. Freed by the last of its
// holders: the scheduling thread, the building job and each light's feed.
struct ShadowOccluders
{
    // Borrowed as well: the building job reads the node bounds through it after the scheduling
    // call may have returned.
    const CullingSourceArrays* sources = nullptr;
    dynamic_array<MinMaxAABB> boxes = dynamic_array<MinMaxAABB>(kMemTempJobAlloc);
    // Starts at 2 for the scheduling thread and the building job, and each light's feed adds one.
    // With three lights that get a query the count can reach 5.
    std::atomic<int> holders{2};
    // Completes when the boxes are filled; each light's feed job is scheduled to depend on it.
    JobWaitHandle fence;
};

// fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
// acquire-release order makes the other holders' work on the record visible to the thread that
// deletes it.
void ReleaseShadowOccluders(ShadowOccluders* occluders)
{
    if (occluders->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ORVEX_DELETE(occluders, kMemTempJobAlloc);
}

// Counts first and fills second, so the reserve covers every push_back and the array does not
// regrow. List 0 is left out of both passes. A negative count adds nothing to the reserve and runs
// no iterations in the fill loop.
void BuildShadowOccludersJob(void* userData)
{
    ShadowOccluders& occluders = *static_cast<ShadowOccluders*>(userData);
    size_t count = 0;
    for (int list = 1; list < kVisibleListCount; ++list)
        count += static_cast<size_t>(std::max(occluders.sources[list].count, 0));
    occluders.boxes.reserve(count);
    for (int list = 1; list < kVisibleListCount; ++list)
    {
        const CullingSourceArrays& source = occluders.sources[list];
        for (int32_t i = 0; i < source.count; ++i)
            occluders.boxes.push_back(MinMaxAABB(source.bounds[i].GetMin(), source.bounds[i].GetMax()));
    }
    // Must be the last step: once the hold is gone another holder may free the record, including
    // the sources and boxes used above.
    ReleaseShadowOccluders(&occluders);
}

// One light's hand-over of the occluders to its query.
struct ShadowOccluderFeed
{
    ShadowOccluders* occluders;
    void* query;
    Vector3f lightDirection;
};

// Runs after the occluders' fence, so the boxes are complete. Without an interface nothing is
// handed over, but the hold and the feed record are still given back, otherwise both would leak.
void FeedShadowOccludersJob(void* userData)
{
    ShadowOccluderFeed* feed = static_cast<ShadowOccluderFeed*>(userData);
    if (IOcclusionCulling* occlusion = GetOcclusionCullingInterface())
        occlusion->SetShadowOccluders(feed->query, feed->occluders->boxes.data(),
                                      feed->occluders->boxes.size(), feed->lightDirection);
    // The boxes may be freed from here on, so the hand-over to the query has to come before the
    // release.
    ReleaseShadowOccluders(feed->occluders);
    ORVEX_DELETE(feed, kMemTempJobAlloc);
}

// Handles one block of one of the light's lists in two stages: a broad test against the planes or
// the occlusion query, then a test for the light's type that works on the survivors. The block
// index runs over all lists together, and ListOfBlock maps it to a list and a range inside that
// list.
void ShadowCasterBlockJob(void* userData, unsigned block)
{
    ShadowCasterLightJobs& jobs = *static_cast<ShadowCasterLightJobs*>(userData);
    int32_t rangeIndex;
    CullingJobList& list = jobs.lists.ListOfBlock(block, rangeIndex);
    const ShadowedLightCulling& light = *jobs.light;
    const CullingSourceArrays& source = *list.source;
    int32_t first;
    int32_t end;
    IndexList visible = list.BeginBlock(rangeIndex, first, end);
    // The query exists only if ScheduleLightCasterJobs created one; otherwise the planes in
    // cullingParameters do the broad test.
    IOcclusionCulling* occlusion = light.occlusionQuery != nullptr ? GetOcclusionCullingInterface() : nullptr;
    if (occlusion != nullptr)
    {
        // The query call takes an index list and no range, so the block's indices are written out
        // first. The plane test below receives first and end itself.
        for (int32_t i = first; i < end; ++i)
            visible.indices[visible.size++] = i;
        occlusion->CullShadowCasters(light.occlusionQuery, source.bounds, visible);
    }
    else
        CullAABBRangeByFrustum(visible, light.cullingParameters, source.bounds, first, end);
    // Types other than point and spot, directional among them, share the general test. The spot
    // case depends on the projection and planes that PrepareCasterParameters fills for spots
    // alone.
    switch (light.light->m_Type)
    {
    case kLightPoint:
        CullShadowCastersBySphere(light.casterParameters, source.nodes, source.bounds, visible);
        break;
    case kLightSpot:
        CullShadowCastersBySpotFrustum(light.casterParameters, source.nodes, source.bounds, visible);
        break;
    default:
        CullShadowCasters(light.casterParameters, source.nodes, source.bounds, visible);
        break;
    }
    // The callback sees the list after both stages and is called from the block's own job, not
    // from the thread that scheduled the culling.
    if (jobs.blockCallback != nullptr)
        jobs.blockCallback(source, visible, jobs.blockCallbackUserData);
    // Each block stores its count in its own slot; the combine step joins the blocks after all of
    // them have run.
    list.blockVisibleCounts[rangeIndex] = visible.size;
}

// Runs once per light after its blocks. It joins the lists and then frees what the blocks were
// still using: the occlusion query and the job record.
void ShadowCasterCombineJob(void* userData)
{
    ShadowCasterLightJobs* jobs = static_cast<ShadowCasterLightJobs*>(userData);
    for (int32_t i = 0; i < jobs->lists.listCount; ++i)
        jobs->lists.lists[i].Join();
    // The pointer is cleared before the query is destroyed, so the light's record does not keep a
    // handle to a dead query after the fence completes.
    if (void* query = jobs->light->occlusionQuery)
    {
        jobs->light->occlusionQuery = nullptr;
        if (IOcclusionCulling* occlusion = GetOcclusionCullingInterface())
            occlusion->DestroyQuery(query);
    }
    ORVEX_DELETE(jobs, kMemTempJobAlloc);
}

// The caster tests' input of one light: its own record, the layer mask, the
// lightmapped-light flag and its volume.
void PrepareCasterParameters(const ShadowCasterCullingInput& input, ShadowedLightCulling& culling)
{
    const SharedLightData& light = *culling.light;
    ShadowCasterCullingParams& params = culling.casterParameters;
    // Points into the same ShadowedLightCulling. The record must keep its address while jobs run,
    // and a plain copy of it would still refer to the cullData of the original.
    params.shadowCullData = &culling.cullData;
    // A caster's layer must be enabled for the light and for the camera, hence the intersection of
    // both masks.
    params.casterCullingMask = light.m_CullingMask & input.cameraCullingMask;
    // All four conditions must hold before lightmapped casters are skipped; an area light never
    // sets the flag.
    params.skipLightmappedCasters = light.m_Type != kLightArea && light.m_ActuallyLightmapped &&
                                    light.m_Lightmapping == 1 && input.excludeLightmappedShadowCasters;
    // Packs position and range as a sphere: centre in xyz, radius in w.
    params.lightSphere =
        Vector4f(light.m_WorldPosition.x, light.m_WorldPosition.y, light.m_WorldPosition.z, light.m_Range);
    if (light.m_Type == kLightSpot)
    {
        // The spot shines down its local +z, the perspective looks down -z:
        // the flip turns the light's space before the projection, so that
        // the frustum lies in front of the light.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        params.lightProjection.SetPerspectiveCotan(light.m_CotanHalfSpotAngle, 0.0001f, light.m_Range);
        params.lightProjection *= flip;
        params.worldToLight = light.m_WorldToLight;
        // Composed right to left: world to light space, then the flip, then the projection. A
        // point 5 units in front of the spot has z = 5 in light space and z = -5 after the flip,
        // which is where the projection looks.
        Matrix4x4f worldToSpot = params.lightProjection;
        worldToSpot *= params.worldToLight;
        ExtractProjectionPlanes(worldToSpot, params.spotPlanes);
    }
}

// Prepares one light and queues its jobs: the optional feed of its occlusion query first, then the
// blocks that depend on it, then the combine step. The camera data is copied into the light's
// record first, because both the plane setup and the caster tests read that copy.
void ScheduleLightCasterJobs(JobBatchDispatcher& dispatcher, const ShadowCasterCullingInput& input,
                             const ShadowCullData& cameraData, ShadowedLightCulling& culling,
                             ShadowOccluders* occluders)
{
    culling.cullData = cameraData;
    SetupLightCullPlanes(*culling.light, culling.cullData, culling);
    PrepareCasterParameters(input, culling);

    int32_t listCount = 0;
    for (int list = 0; list < kVisibleListCount; ++list)
        if (input.sources[list].count > 0)
            ++listCount;
    // With no nodes there is nothing to schedule. The planes and caster parameters are already
    // filled, but no query or job record has been allocated and the fence is not touched.
    if (listCount == 0)
        return;

    // With occlusion culling the light's query learns the occluders first.
    JobWaitHandle blocksDepend;
    // Without occluders the interface is not asked for, so occlusionQuery becomes null and the
    // blocks fall back to the planes.
    IOcclusionCulling* occlusion = occluders != nullptr ? GetOcclusionCullingInterface() : nullptr;
    culling.occlusionQuery = occlusion != nullptr ? occlusion->CreateQuery(input.occlusionContext) : nullptr;
    if (culling.occlusionQuery != nullptr)
    {
        // The hold is taken before the feed job is scheduled, because that job releases it and may
        // run early. Relaxed order is enough: the scheduling thread still owns a hold, so the
        // record cannot vanish here.
        occluders->holders.fetch_add(1, std::memory_order_relaxed);
        ShadowOccluderFeed* feed = ORVEX_NEW(ShadowOccluderFeed, kMemTempJobAlloc)();
        feed->occluders = occluders;
        feed->query = culling.occlusionQuery;
        feed->lightDirection = -culling.light->m_Direction;
        // Chains building job, feed and blocks: the feed waits for the boxes, and blocksDepend
        // makes the blocks wait for the feed. Without a query blocksDepend keeps its default
        // state.
        dispatcher.ScheduleJobDepends(blocksDepend, &FeedShadowOccludersJob, feed, occluders->fence);
    }

    ShadowCasterLightJobs* jobs = ORVEX_NEW(ShadowCasterLightJobs, kMemTempJobAlloc)();
    jobs->light = &culling;
    jobs->blockCallback = input.blockCallback;
    jobs->blockCallbackUserData = input.blockCallbackUserData;
    // Both counters start at zero because the loop below appends list by list, and blockCount is
    // afterwards the number of block jobs.
    jobs->lists.listCount = 0;
    jobs->lists.blockCount = 0;
    // Only lists with nodes are added, so an entry's position in the job can differ from its list
    // number. The number is passed along, and the results go to visibleCasters under that same
    // number.
    for (int list = 0; list < kVisibleListCount; ++list)
        if (input.sources[list].count > 0)
            jobs->lists.Add(input.sources[list], culling.visibleCasters[list], list,
                            kMinimumNodesPerShadowCasterBlock, false);
    dispatcher.ScheduleJobForEachDepends(culling.fence, &ShadowCasterBlockJob, jobs,
                                         static_cast<uint32_t>(jobs->lists.blockCount), blocksDepend,
                                         &ShadowCasterCombineJob);
}

// With occluders (occlusion culling of the main lights) their building job
// is scheduled first and each light's query waits for it.
void CullShadowCastersForRange(int first, int end, const ShadowCasterCullingInput& input,
                               const ShadowCullData& cameraData, ShadowedLightCulling* lights,
                               bool withOcclusion)
{
    // Collects the jobs of all lights in the range, so a single kick at the end releases the whole
    // batch.
    JobBatchDispatcher dispatcher;
    ShadowOccluders* occluders = nullptr;
    // The occluders are built once for all lights, and only if the caller wants occlusion, has a
    // context and the interface is present.
    if (withOcclusion && input.occlusionContext != nullptr && GetOcclusionCullingInterface() != nullptr)
    {
        occluders = ORVEX_NEW(ShadowOccluders, kMemTempJobAlloc)();
        occluders->sources = input.sources;
        dispatcher.ScheduleJob(occluders->fence, &BuildShadowOccludersJob, occluders);
    }
    for (int i = first; i < end; ++i)
    {
        ShadowedLightCulling& culling = lights[i];
        // Lists are emptied for entries without a light too, so a reader finds no casters there
        // instead of results from an earlier use.
        for (dynamic_array<int32_t>& list : culling.visibleCasters)
            list.resize_uninitialized(0);
        if (culling.light != nullptr)
            ScheduleLightCasterJobs(dispatcher, input, cameraData, culling, occluders);
    }
    dispatcher.KickJobs();
    // Gives up the scheduling thread's hold only after the last light has been scheduled. Released
    // earlier, the count could reach zero between two lights, and the next one would add a hold to
    // freed memory.
    if (occluders != nullptr)
        ReleaseShadowOccluders(occluders);
}
} // namespace

// The share of the shadow distance by which the stable-fit sphere moves ahead of the eye. A narrow
// view moves it further: 60 degrees gives 0.4 * (1 - 60/180), about 0.267, while 180 degrees gives
// 0. The result stays within 0 to 0.4, and an orthographic camera takes the upper end.
float GetCascadeSphereShift(const Camera& camera)
{
    if (camera.GetOrthographic())
        return 0.4f;
    const float x = 1.0f - camera.GetFov() / 180.0f;
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 0.4f;
    return 0.4f * x;
}

bool ComputeStableFitCullSphere(const Camera& camera, Vector3f& center, float& distance)
{
    if (!IsStableFit())
        return false;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    center = cameraToWorld.GetPosition();
    distance = camera.GetShadowDistance();
    const float shift = GetCascadeSphereShift(camera);
    // The camera looks down its local -z, so the view direction is the negated z axis.
    const Vector3f viewDirection = SafeNormalize(-cameraToWorld.GetAxisZ(), 1e-5f);
    center += viewDirection * (shift * distance);
    distance = (1.0f - shift) * distance;
    return true;
}

// Fills the per-camera record that every light copies. The order matters: the matrix is settled
// first, then planes are extracted from it, then the far plane is pulled in, and only then are the
// planes copied for the lights.
void PrepareShadowCullData(const Camera& camera, const Vector3f& eyePosition,
                           const ShaderReplaceData& replacement, const CullingSourceArrays* sceneNodeData,
                           ShadowCullData& data)
{
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // Kept as a pointer: the light and cascade setup later ask it whether the view is
    // orthographic, so the camera must outlive the record's use.
    data.camera = &camera;
    data.cameraPosition = eyePosition;
    data.viewDirection = SafeNormalize(-cameraToWorld.GetAxisZ(), 1e-5f);
    data.shadowDistance = camera.GetShadowDistance();
    data.cameraNear = camera.GetNear();
    data.cameraFar = camera.GetFar();
    data.shadowDistanceOverFar = data.cameraFar != 0.0f ? data.shadowDistance / data.cameraFar : 0.0f;
    const Rectf pixels = camera.GetPixelRect();
    data.pixelWidth = pixels.width;
    data.pixelHeight = pixels.height;
    data.cameraWorldToClip = camera.GetWorldToClipMatrix();
    // The two matrices can part ways below: cameraWorldToClip stays the camera's real one, while
    // cullingWorldToClip may be replaced by a regular projection.
    data.cullingWorldToClip = data.cameraWorldToClip;
    InvertMatrix4x4General(data.cullingWorldToClip, data.clipToWorld);

    // A projection whose corner rays do not meet at the eye (oblique or
    // shifted) would give the silhouette planes a wrong apex: cull with a
    // regular projection of the same camera instead.
    Vector3f corners[8];
    GetFrustumCorners(data.clipToWorld, corners);
    // In a regular perspective the far corner is the near corner scaled from the eye by far /
    // near. With near 0.3 and far 300, each eye-to-near-corner vector times 1000 must land on its
    // far corner.
    const float farOverNear = data.cameraNear != 0.0f ? data.cameraFar / data.cameraNear : 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        const Vector3f& e = eyePosition;
        // Both sides are squared, so the tolerance is a tenth of the corner edge's length: an edge
        // of 300 allows a miss of 30. Orthographic corner rays are parallel and do not meet at the
        // eye, so such cameras normally take this branch as well.
        if (SqrMagnitude(e + (n - e) * farOverNear - f) > 0.01f * SqrMagnitude(f - n))
        {
            Matrix4x4f projection;
            if (camera.GetOrthographic())
            {
                // The orthographic size is half the view height. Size 5 with aspect 2 gives a half
                // width of 10, so a box 20 wide and 10 high.
                const float size = camera.GetOrthographicSize();
                const float width = size * camera.GetAspect();
                projection.SetOrtho(-width, width, -size, size, data.cameraNear, data.cameraFar);
            }
            else
                projection.SetPerspective(camera.GetFov(), camera.GetAspect(), data.cameraNear,
                                          data.cameraFar);
            // The planes and clipToWorld must describe the same frustum, so the inverse is rebuilt
            // with the matrix. One bad corner is enough, and the remaining corners belong to the
            // old projection.
            data.cullingWorldToClip = projection;
            data.cullingWorldToClip *= camera.GetWorldToCameraMatrix();
            InvertMatrix4x4General(data.cullingWorldToClip, data.clipToWorld);
            break;
        }
    }

    ExtractProjectionPlanes(data.cullingWorldToClip, data.cameraCullPlanes);
    // The plane's distance is the eye's depth along the view direction plus the far distance, so
    // subtracting the far distance leaves the eye's depth. With the eye at depth 10 and far 300,
    // the distance is 310 and the offset 10. A shadow distance of 50 then moves the plane to 60,
    // which is 50 ahead of the eye.
    data.farPlaneOffset = data.cameraCullPlanes[5].distance - data.cameraFar;
    data.farPlaneDistance = data.farPlaneOffset + data.cameraFar;
    data.cameraCullPlanes[5].distance = data.farPlaneOffset + data.shadowDistance;
    // Copied after the far plane was moved, so the lights cull against the shadow distance and not
    // the camera's far distance.
    std::memcpy(data.shadowCullPlanes, data.cameraCullPlanes, sizeof(data.shadowCullPlanes));
    // The base distance is this plane placed at the eye; adding a depth to it gives the parallel
    // plane that far ahead.
    data.planarLayerCullPlane = data.cameraCullPlanes[5];
    data.planarBaseDistance = data.farPlaneOffset;

    data.shadowCullCenter = Vector3f(0.0f, 0.0f, 0.0f);
    data.shadowCullRadius = kNoCullSphereRadius;
    // Overwrites the centre and radius only with stable fit; otherwise the huge default sphere
    // stays and limits nothing.
    data.useShadowCullSphere =
        ComputeStableFitCullSphere(camera, data.shadowCullCenter, data.shadowCullRadius);
    data.shadowCullSquareRadius = data.shadowCullRadius * data.shadowCullRadius;

    std::memcpy(data.layerShadowCullDistances, camera.GetLayerCullDistances(),
                sizeof(data.layerShadowCullDistances));
    data.useSphericalShadowCulling = camera.GetLayerCullSpherical();
    data.sceneNodeData = sceneNodeData;
    data.replacementShader = replacement.replacementShader;
    data.replacementTagID = replacement.replacementTagID;
}

// Builds the plane through one frustum edge and the light, which bounds the volume swept from that
// edge. Planes a and b meet in the edge, and c names the plane at its second end. Returns false
// when edge and light direction do not span a plane.
bool BuildEdgePlane(bool orthographic, const Plane framePlanes[6], const Matrix4x4f& clipToWorld,
                    const Vector3f& eye, int a, int b, int c, float nearScale, float farScale, int lightType,
                    const Vector3f& lightDirectionOrPosition, Plane& outPlane)
{
    // Adding two plane directions gives the middle of their shared edge in clip space, and
    // stepping by c both ways gives its ends. Left (0), bottom (2) and far (5) give (-1,-1,0),
    // then the corners (-1,-1,-1) and (-1,-1,1).
    const Vector3f base = kPlaneClipDirections[a] + kPlaneClipDirections[b];
    const Vector3f clip[2] = {base - kPlaneClipDirections[c], base + kPlaneClipDirections[c]};
    Vector3f points[2];
    for (int i = 0; i < 2; ++i)
    {
        points[i] = ClipToWorldPoint(clipToWorld, clip[i]);
        // clipToWorld yields corners at the matrix's own near and far depth. Scaling them from the
        // eye slides them along their rays to the wanted depth, which works only because the rays
        // meet at the eye. Orthographic corners stay as they are.
        if (!orthographic)
            points[i] = eye + (points[i] - eye) * (clip[i].z < 0.0f ? nearScale : farScale);
    }
    Vector3f normal;
    // A directional light's plane contains the edge and the light direction; any other light's
    // plane contains the edge and the light's position.
    if (lightType == kLightDirectional)
    {
        const Vector3f edge = SafeNormalize(points[1] - points[0], 1e-5f);
        normal = Cross(edge, lightDirectionOrPosition);
        const float length = Magnitude(normal);
        // For a unit light direction this length is the sine of the angle to the edge. Near zero
        // the two are parallel and the normal would be mostly rounding noise, so no plane is made.
        if (length < 0.001f)
            return false;
        normal = normal / length;
    }
    else
        normal = SafeNormalize(Cross(points[1] - points[0], lightDirectionOrPosition - points[0]), 0.0f);
    // The cross product's sign depends on the order of the corners. The sum of the two inward
    // frame normals points into the frustum, so the new normal is turned to agree with it.
    if (Dot(normal, framePlanes[a].normal + framePlanes[b].normal) < 0.0f)
        normal = -normal;
    outPlane.SetNormalAndPosition(normal, points[0]);
    return true;
}

// Writes planes enclosing everything that could shadow the frustum, and returns their number.
// Frame planes stay where a caster behind them cannot shadow the inside; the others open towards
// the light. Edges between a kept and an opened plane form the silhouette, and each gets a plane
// along the light. With light straight down on a level orthographic box, only the bottom stays and
// its four edges add four side planes, five in all.
int BuildShadowCasterCullPlanes(bool orthographic, const Plane framePlanes[6], const Matrix4x4f& clipToWorld,
                                const Vector3f& eye, int lightType, const Vector3f& lightDirectionOrPosition,
                                Plane outPlanes[kMaxCullingPlanes], const bool skipPlanes[6], float nearScale,
                                float farScale)
{
    Plane planes[6];
    bool facing[6];
    bool candidate[6];
    int count = 0;
    for (int i = 0; i < 6; ++i)
    {
        planes[i] = framePlanes[i];
        const Vector3f& n = planes[i].normal;
        if (lightType == kLightDirectional)
        {
            // Frame normals point inward, so a negative dot product means the light leaves the
            // volume through this plane. Light going down (0,-1,0) against the bottom normal
            // (0,1,0) gives -1: casters below it throw their shadows away from the view.
            facing[i] = Dot(n, lightDirectionOrPosition) < 0.0f;
            candidate[i] = true;
        }
        else
        {
            // Signed distance of the light from the plane, positive inside. If the light and the
            // receiver are both inside, a caster fully outside cannot come between them, so the
            // plane may be kept.
            const float s = Dot(n, lightDirectionOrPosition) + planes[i].distance;
            facing[i] = s > -0.01f;
            // A light within 0.01 of the plane nearly lies in it, and an edge plane through the
            // light would almost repeat the plane itself, so its edges are left out.
            candidate[i] = s <= -0.01f || s >= 0.01f;
            // A light slightly outside still counts as inside, so the plane moves out to pass
            // through it: s = -0.005 raises the distance by 0.005.
            if (facing[i] && s < 0.0f)
                planes[i].distance -= s;
        }
        if (facing[i] && !skipPlanes[i] && count < kMaxCullingPlanes)
            outPlanes[count++] = planes[i];
    }

    // Edges are dropped once the output is full. This errs on the loose side, since a missing
    // plane can only let more casters through.
    auto addEdge = [&](int a, int b, int c)
    {
        if (count >= kMaxCullingPlanes)
            return;
        Plane plane;
        if (BuildEdgePlane(orthographic, planes, clipToWorld, eye, a, b, c, nearScale, farScale, lightType,
                           lightDirectionOrPosition, plane))
            outPlanes[count++] = plane;
    };
    // Walks the four edges running from near to far: left-bottom, bottom-right, right-top and
    // top-left. An edge is on the silhouette if exactly one of its two planes is kept.
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSideCycle[k];
        const int b = kSideCycle[(k + 1) % 4];
        if (!skipPlanes[a] && !skipPlanes[b] && candidate[a] && candidate[b] && facing[a] != facing[b])
            addEdge(a, b, 5);
    }
    // Handles the four edges around the near plane and the four around the far plane. Only the
    // near or far plane's own skip flag counts here, so a cascade that skips all sides still gets
    // the edges of its slice.
    for (int p = 4; p <= 5; ++p)
    {
        if (skipPlanes[p] || !candidate[p])
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const int side = kSideCycle[k];
            if (candidate[side] && facing[side] != facing[p])
                addEdge(p, side, kSideCycle[(k + 1) % 4]);
        }
    }
    return count;
}

// Turns the camera's planes into the light's own and stores them in its culling parameters.
// Directional lights pass their travel direction, the local z axis, and all others pass their
// position. Returns the number of planes.
int SetupLightCullPlanes(const SharedLightData& light, const ShadowCullData& cameraData,
                         ShadowedLightCulling& lightCulling)
{
    for (dynamic_array<int32_t>& list : lightCulling.visibleCasters)
        list.resize_uninitialized(0);
    const bool directional = light.m_Type == kLightDirectional;
    const Vector3f lightVector = directional ? light.m_LocalToWorld.GetAxisZ() : light.m_WorldPosition;
    const bool orthographic = cameraData.camera != nullptr && cameraData.camera->GetOrthographic();
    const bool noSkip[6] = {false, false, false, false, false, false};
    Plane planes[kMaxCullingPlanes];
    // The far plane already sits at the shadow distance, but clipToWorld still reaches to the
    // camera's far depth, so the far corners are scaled to match. A shadow distance of 50 with far
    // 1000 gives 0.05.
    const int count = BuildShadowCasterCullPlanes(
        orthographic, cameraData.shadowCullPlanes, cameraData.clipToWorld, cameraData.cameraPosition,
        light.m_Type, lightVector, planes, noSkip, 1.0f, cameraData.shadowDistanceOverFar);
    lightCulling.worldToClip = cameraData.cullingWorldToClip;
    lightCulling.eyePosition = cameraData.cameraPosition;
    lightCulling.cullingParameters.SetCullingPlanes(planes, count);
    lightCulling.cullingParameters.cameraPosition = cameraData.cameraPosition;
    // Written for directional lights only and points back towards the light, opposite to the
    // vector used for the planes.
    if (directional)
        lightCulling.lightDirection = -lightVector;
    return count;
}

// Schedules the main lights' culling, with occlusion where available. The jobs may still be
// running on return, so each light's fence must complete before its lists are read. On an early
// return neither the lists nor the fences are touched.
void CullShadowCastersForLights(int count, const ShadowCasterCullingInput& input,
                                const ShadowCullData& cameraData, ShadowedLightCulling* lights)
{
    if (count <= 0 || !input.shadowsRequested || input.sources == nullptr)
        return;
    CullShadowCastersForRange(0, count, input, cameraData, lights, true);
}

// Takes the half-open range from first to end, without occlusion culling. Unlike the main lights'
// version it does not look at shadowsRequested.
void CullShadowCastersForExtraLights(int first, int end, const ShadowCasterCullingInput& input,
                                     const ShadowCullData& cameraData, ShadowedLightCulling* lights)
{
    if (first >= end || input.sources == nullptr)
        return;
    CullShadowCastersForRange(first, end, input, cameraData, lights, false);
}

namespace
{
#if defined(__SSE2__)
// The box-against-planes test of four casters at once, cascade by cascade:
// clears each caster's bit of a cascade whose planes it lies outside. Every
// plane value is formed in the order of the one-caster test, so the masks
// come out the same.
// One plane spread over four lanes: normal, distance, absolute normal.
struct PlaneLanes
{
    __m128 x, y, z, distance, absX, absY, absZ;
};
static_assert(sizeof(PlaneLanes) == CascadeCasterCuller::kFourPlaneBytes && alignof(PlaneLanes) <= 16,
              "the spread planes fit the culler's storage");

PlaneLanes SpreadPlane(const Plane& plane)
{
    return PlaneLanes{_mm_set1_ps(plane.normal.x),
                      _mm_set1_ps(plane.normal.y),
                      _mm_set1_ps(plane.normal.z),
                      _mm_set1_ps(plane.distance),
                      _mm_set1_ps(std::fabs(plane.normal.x)),
                      _mm_set1_ps(std::fabs(plane.normal.y)),
                      _mm_set1_ps(std::fabs(plane.normal.z))};
}

// Each cascade owns a row of kMaxCullingPlanes entries, whatever its real plane count. The stride
// must match the placement in PrepareCascadeCasterCulling. The planes are constructed inside raw
// byte storage, hence the launder.
const PlaneLanes* FourPlanes(const CascadeCasterCuller& culler, int cascade)
{
    return std::launder(reinterpret_cast<const PlaneLanes*>(culler.fourPlanes)) +
           static_cast<size_t>(cascade) * kMaxCullingPlanes;
}

void CullFourCastersAgainstCascadePlanes(const ShadowCasterCascadeRecord* four, uint32_t masks[4],
                                         const CascadeCasterCuller& culler)
{
    // Turns four box records into one register per coordinate, with caster 0 in the lowest lane,
    // so that movemask bit j later belongs to caster j.
    const __m128 cx = _mm_setr_ps(four[0].worldAABB.m_Center.x, four[1].worldAABB.m_Center.x,
                                  four[2].worldAABB.m_Center.x, four[3].worldAABB.m_Center.x);
    const __m128 cy = _mm_setr_ps(four[0].worldAABB.m_Center.y, four[1].worldAABB.m_Center.y,
                                  four[2].worldAABB.m_Center.y, four[3].worldAABB.m_Center.y);
    const __m128 cz = _mm_setr_ps(four[0].worldAABB.m_Center.z, four[1].worldAABB.m_Center.z,
                                  four[2].worldAABB.m_Center.z, four[3].worldAABB.m_Center.z);
    const __m128 ex = _mm_setr_ps(four[0].worldAABB.m_Extent.x, four[1].worldAABB.m_Extent.x,
                                  four[2].worldAABB.m_Extent.x, four[3].worldAABB.m_Extent.x);
    const __m128 ey = _mm_setr_ps(four[0].worldAABB.m_Extent.y, four[1].worldAABB.m_Extent.y,
                                  four[2].worldAABB.m_Extent.y, four[3].worldAABB.m_Extent.y);
    const __m128 ez = _mm_setr_ps(four[0].worldAABB.m_Extent.z, four[1].worldAABB.m_Extent.z,
                                  four[2].worldAABB.m_Extent.z, four[3].worldAABB.m_Extent.z);
    const __m128 zero = _mm_setzero_ps();
    for (int k = 0; k < culler.cascadeCount; ++k)
    {
        const uint32_t bit = 1u << k;
        // A cascade is skipped if none of the four casters still has its bit. An unused cascade
        // has no planes, and its bits stay as they came in.
        if (!culler.cascades[k].used || ((masks[0] | masks[1] | masks[2] | masks[3]) & bit) == 0)
            continue;
        const PlaneLanes* planes = FourPlanes(culler, k);
        __m128 outside = zero;
        for (int p = 0; p < culler.planeCounts[k]; ++p)
        {
            const PlaneLanes& plane = planes[p];
            const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(plane.x, cx), _mm_mul_ps(plane.y, cy)),
                                          _mm_mul_ps(plane.z, cz));
            const __m128 extent =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(plane.absX, ex), _mm_mul_ps(plane.absY, ey)),
                           _mm_mul_ps(plane.absZ, ez));
            // The centre's signed distance plus the box's reach along the normal, so a negative
            // value puts the whole box outside. For the plane x >= 0, a centre at -3 with extent 2
            // gives -1 and is out, while extent 4 gives 1 and stays.
            const __m128 value = _mm_add_ps(_mm_add_ps(dot, plane.distance), extent);
            outside = _mm_or_ps(outside, _mm_cmplt_ps(value, zero));
            // All four lanes are already outside, so further planes cannot change the result.
            if (_mm_movemask_ps(outside) == 15)
                break;
        }
        const int out = _mm_movemask_ps(outside);
        for (int j = 0; j < 4; ++j)
            if ((out >> j) & 1)
                masks[j] &= ~bit;
    }
}
#endif

// The cascades a caster's box can reach by the split spheres alone (every
// cascade without stable fit).
uint32_t StableFitMask(const CascadeCasterCuller& culler, const AABB& box)
{
    // One bit per cascade: three cascades give binary 111. Bits are only cleared from here on, and
    // those of unused cascades stay set.
    uint32_t mask = (1u << culler.cascadeCount) - 1u;
    if (!culler.stableFit)
        return mask;
    // Shadows run along the light, so depth in that direction does not matter. Box and spheres are
    // compared as circles on the plane of the two light axes, the box by the radius of its
    // bounding sphere.
    const float x = Dot(box.m_Center, culler.axes[0]);
    const float y = Dot(box.m_Center, culler.axes[1]);
    const float reach = Magnitude(box.m_Extent);
    for (int k = 0; k < culler.cascadeCount; ++k)
    {
        if (!culler.cascades[k].used)
            continue;
        const float dx = x - culler.centers[k][0];
        const float dy = y - culler.centers[k][1];
        // The circles are apart when their centres are further away than both radii together.
        // Extent (3,4,0) reaches 5, so with a split radius of 10 the bit stays up to a distance of
        // 15.
        if (std::sqrt(dx * dx + dy * dy) > reach + culler.cascades[k].splitSphereRadius)
            mask &= ~(1u << k);
    }
    return mask;
}
} // namespace

// The same condition under which PrepareCascadeCasterCulling returns true, so a caller can ask
// before gathering casters. The two must change together.
bool CascadeCasterCullingRuns(int cascadeCount)
{
    return cascadeCount > 1 || (cascadeCount == 1 && IsStableFit());
}

// Fills a culler once, so that many batches can be tested with it. On false, which covers no
// cascades or a single one without stable fit, the culler is not filled and must not be used.
bool PrepareCascadeCasterCulling(const ShadowCascadeRecord* cascades, int cascadeCount,
                                 const Vector3f lightAxes[3], const Vector3f& lightDirection,
                                 const ShadowCullData& cameraData, CascadeCasterCuller& out)
{
    const bool stableFit = IsStableFit();
    if (cascadeCount <= 0 || (cascadeCount == 1 && !stableFit))
        return false;
    // Cascades beyond the culler's capacity are ignored, and the last one that fits then counts as
    // the outermost.
    cascadeCount = std::min(cascadeCount, CascadeCasterCuller::kMaxCascades);
    out.cascadeCount = cascadeCount;
    out.stableFit = stableFit;
    out.axes[0] = lightAxes[0];
    out.axes[1] = lightAxes[1];
    const bool orthographic = cameraData.camera != nullptr && cameraData.camera->GetOrthographic();
    for (int k = 0; k < cascadeCount; ++k)
    {
        const ShadowCascadeRecord& cascade = cascades[k];
        out.cascades[k] = cascade;
        out.centers[k][0] = 0.0f;
        out.centers[k][1] = 0.0f;
        // Set before the check for unused cascades, because the later spreading loops go through
        // every cascade and must find zero planes there.
        out.planeCounts[k] = 0;
        if (!cascade.used)
            continue;
        if (stableFit)
        {
            out.centers[k][0] = Dot(cascade.splitSphereCenter, lightAxes[0]);
            out.centers[k][1] = Dot(cascade.splitSphereCenter, lightAxes[1]);
        }
        // A single cascade covers the whole range, so depth slices would separate nothing and the
        // sphere test alone is used.
        if (cascadeCount > 1)
        {
            Plane frame[6];
            std::memcpy(frame, cameraData.shadowCullPlanes, sizeof(frame));
            // Moves the near and far planes to the cascade's slice. With the eye at depth 10 and a
            // cascade from 20 to 50, the distances become -30 and 60, which keeps depths 30 to 60.
            frame[4].distance = -cameraData.farPlaneOffset - cascade.nearDistance;
            frame[5].distance = cameraData.farPlaneOffset + cascade.farDistance;
            // The side planes are equal for every cascade and cannot tell them apart. The first
            // cascade has no neighbour in front and the last none behind, so those end planes are
            // skipped too.
            const bool skip[6] = {true, true, true, true, k == 0, k == cascadeCount - 1};
            // Slides the camera's corners to the cascade's depths, matching the moved planes. With
            // far 1000 and a cascade ending at 50, farScale is 0.05. A zero near or far distance
            // leaves the corners where they are.
            const float nearScale =
                cameraData.cameraNear != 0.0f ? cascade.nearDistance / cameraData.cameraNear : 1.0f;
            const float farScale =
                cameraData.cameraFar != 0.0f ? cascade.farDistance / cameraData.cameraFar : 1.0f;
            out.planeCounts[k] = BuildShadowCasterCullPlanes(
                orthographic, frame, cameraData.clipToWorld, cameraData.cameraPosition, kLightDirectional,
                lightDirection, out.planes[k], skip, nearScale, farScale);
        }
    }
    out.wide = cascadeCount > 1 && HasWideCascadeCasterTest();
    out.four = false;
    if (out.wide)
    {
        CascadeLaneInput& input = out.laneInput;
        input.cascadeCount = cascadeCount;
        for (int k = 0; k < cascadeCount; ++k)
        {
            input.used[k] = out.cascades[k].used;
            input.planeCounts[k] = out.planeCounts[k];
            for (int p = 0; p < out.planeCounts[k]; ++p)
            {
                const Plane& plane = out.planes[k][p];
                input.planes[k][p] = CascadePlaneValues{plane.normal.x,
                                                        plane.normal.y,
                                                        plane.normal.z,
                                                        plane.distance,
                                                        std::fabs(plane.normal.x),
                                                        std::fabs(plane.normal.y),
                                                        std::fabs(plane.normal.z)};
            }
        }
        SpreadCascadeLanePlanes(input, out.widePlanes);
    }
#if defined(__SSE2__)
    if (cascadeCount > 1)
    {
        // Set even when the wide test is available, since groups of four also take what is left
        // after the groups of eight.
        out.four = true;
        // Only real planes are constructed; the rest of each row stays raw, so readers must stop
        // at planeCounts.
        for (int k = 0; k < cascadeCount; ++k)
            for (int p = 0; p < out.planeCounts[k]; ++p)
                ::new (static_cast<void*>(
                    out.fourPlanes + (static_cast<size_t>(k) * kMaxCullingPlanes + static_cast<size_t>(p)) *
                                         CascadeCasterCuller::kFourPlaneBytes))
                    PlaneLanes(SpreadPlane(out.planes[k][p]));
    }
#endif
    return true;
}

// Writes cascadeMask for each caster. The culler must come from a successful
// PrepareCascadeCasterCulling. With every path available, 15 casters split into one group of
// eight, one of four and three single ones.
void CullCascadeCasterBatch(const CascadeCasterCuller& culler, ShadowCasterCascadeRecord* casters,
                            int casterCount)
{
    int i = 0;
    if (culler.wide && casterCount >= 8)
    {
        static_assert(offsetof(ShadowCasterCascadeRecord, worldAABB) == 0 &&
                          offsetof(ShadowCasterCascadeRecord, cascadeMask) == 6 * sizeof(float),
                      "the wide test reads the box and the mask at these places");
        // Rounds down to a multiple of eight, so 15 becomes 8.
        const int wide = casterCount & ~7;
        // The masks must hold their starting bits before the wide call, which works on the records
        // in place. Without stable fit that is every cascade's bit.
        if (culler.stableFit)
            for (int j = 0; j < wide; ++j)
                casters[j].cascadeMask = StableFitMask(culler, casters[j].worldAABB);
        else
            for (int j = 0; j < wide; ++j)
                casters[j].cascadeMask = (1u << culler.cascadeCount) - 1u;
        CullCascadeCasterGroupsWide(reinterpret_cast<uint8_t*>(casters), sizeof(ShadowCasterCascadeRecord),
                                    static_cast<size_t>(wide / 8), culler.widePlanes);
        i = wide;
    }
#if defined(__SSE2__)
    if (culler.four)
    {
        for (; i + 4 <= casterCount; i += 4)
        {
            uint32_t masks[4];
            for (int j = 0; j < 4; ++j)
                masks[j] = StableFitMask(culler, casters[i + j].worldAABB);
            CullFourCastersAgainstCascadePlanes(casters + i, masks, culler);
            for (int j = 0; j < 4; ++j)
                casters[i + j].cascadeMask = masks[j];
        }
    }
#endif
    // Takes the remainder, or all casters when neither group test applies, as with a single
    // cascade.
    for (; i < casterCount; ++i)
    {
        ShadowCasterCascadeRecord& caster = casters[i];
        const AABB& box = caster.worldAABB;
        uint32_t mask = StableFitMask(culler, box);
        // A single cascade has no planes, so its mask rests on the sphere test alone.
        if (culler.cascadeCount > 1)
            for (int k = 0; k < culler.cascadeCount; ++k)
                if (culler.cascades[k].used && (mask & (1u << k)) != 0 &&
                    !TestAABBAgainstPlanes(box, culler.planes[k], culler.planeCounts[k]))
                    mask &= ~(1u << k);
        caster.cascadeMask = mask;
    }
}

// The same test for casters stored as one array per coordinate, with results in lanes.masks.
// casterCount must not exceed kCascadeLaneBatch, the size of the temporary records below.
void CullCascadeCasterLanes(const CascadeCasterCuller& culler, CascadeCasterLanes& lanes, int casterCount)
{
    const auto box = [&](int j)
    {
        return AABB(Vector3f(lanes.centreX[j], lanes.centreY[j], lanes.centreZ[j]),
                    Vector3f(lanes.extentX[j], lanes.extentY[j], lanes.extentZ[j]));
    };
    // Without the wide test the lanes are copied into records, so the batch routine can pick its
    // four-caster or single path, and the masks are copied back.
    if (!culler.wide)
    {
        ShadowCasterCascadeRecord records[kCascadeLaneBatch];
        for (int j = 0; j < casterCount; ++j)
            records[j].worldAABB = box(j);
        CullCascadeCasterBatch(culler, records, casterCount);
        for (int j = 0; j < casterCount; ++j)
            lanes.masks[j] = records[j].cascadeMask;
        return;
    }
    if (culler.stableFit)
        for (int j = 0; j < casterCount; ++j)
            lanes.masks[j] = StableFitMask(culler, box(j));
    else
        for (int j = 0; j < casterCount; ++j)
            lanes.masks[j] = (1u << culler.cascadeCount) - 1u;
    const int wide = casterCount & ~7;
    CullCascadeCasterLaneGroupsWide(lanes, static_cast<size_t>(wide / 8), culler.widePlanes);
    // Up to seven casters remain after the full groups. With fewer than eight in total the group
    // count is zero and this loop tests them all.
    for (int i = wide; i < casterCount; ++i)
    {
        const AABB caster = box(i);
        for (int k = 0; k < culler.cascadeCount; ++k)
            if (culler.cascades[k].used && (lanes.masks[i] & (1u << k)) != 0 &&
                !TestAABBAgainstPlanes(caster, culler.planes[k], culler.planeCounts[k]))
                lanes.masks[i] &= ~(1u << k);
    }
}

// One-off form that prepares a culler and runs one batch. If preparation returns false,
// cascadeMask keeps whatever the caller put there.
void CullCascadeCasters(ShadowCasterCascadeRecord* casters, int casterCount,
                        const ShadowCascadeRecord* cascades, int cascadeCount, const Vector3f lightAxes[3],
                        const Vector3f& lightDirection, const ShadowCullData& cameraData)
{
    CascadeCasterCuller culler;
    if (PrepareCascadeCasterCulling(cascades, cascadeCount, lightAxes, lightDirection, cameraData, culler))
        CullCascadeCasterBatch(culler, casters, casterCount);
}
