/*
 * Fills a CulledLightSet with one record per light a camera keeps, and hands shadow-cull entries
 * to the records that need them. CullLights drives it: directional records are added first on the
 * calling thread, then a job tests the spot and point lights range by range. A range writes its
 * indices, rectangles, fades and records only at its own lights' positions, so the ranges need no
 * locks; the calling thread waits on the fence before it joins their records behind the
 * directional ones. AddLocalCulledLights builds the same local records in the same order without
 * the job, so a change to the selection or order in one path has to be made in the other too.
 */
#include "Runtime/Lighting/Culling/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Frustum.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/PolygonClipping.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
// Bounds the ranges of one cull: it sizes both the range array and the table of run counts in
// LightCullingJobData, which share the same range index.
constexpr int kMaxLightCullingRanges = 16;

// The order of the tests matters. An area light is baked-only whatever its flags say, and the
// mixed setting counts only once the light is actually lightmapped: a spot light with
// m_Lightmapping 1 but m_ActuallyLightmapped unset is realtime.
int32_t LightmapStateOf(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return kLightmapStateBakedOnly;
    if (!light.m_ActuallyLightmapped)
        return kLightmapStateRealtime;
    return light.m_Lightmapping == 1 ? kLightmapStateMixed : kLightmapStateBakedOnly;
}

// The fields every record copies from its light, with the reference the
// record holds.
void CopyLightFields(const SharedLightData& light, CulledLight& out)
{
    // Taking a reference changes the light's count although the light is read-only here, hence the
    // cast. Job ranges reach this line as well, through SetupCulledLight.
    const_cast<SharedLightData&>(light).AddRef();
    out.lightData = &light;
    // Stays empty until AssignShadowCullEntries gives the record an entry.
    out.shadowSlot = nullptr;
    out.lightmapState = LightmapStateOf(light);
    out.cullingMask = light.m_CullingMask;
    out.hasCookie = light.HasCookie();
    out.renderMode = light.m_RenderMode;
    out.type = light.m_Type;
    // The range is the sphere's radius, in w; the culling tests read it from there.
    out.sphere = Vector4f(light.m_WorldPosition, light.m_Range);
    out.intensityLuminance = GetLightLuminance(light);
    out.hasShadowCasters = false;
}

// A directional light has no position to test, so its record is fixed: infinite bounds, the whole
// viewport as rectangle, no near or far crossing. The list index is -1 because the light is not in
// the local-light arrays.
void SetupDirectionalCulledLight(const SharedLightData& light, CulledLight& out)
{
    CopyLightFields(light, out);
    out.shadowsVisible = true;
    out.onScreen = true;
    out.offScreen = false;
    out.intersectsNear = 0;
    out.intersectsFar = 0;
    const float infinity = std::numeric_limits<float>::infinity();
    out.worldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
    out.screenRect = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    out.listIndex = -1;
    out.fade = 1.0f;
}

// The runs of records each range leaves in its slice of the record array,
// in this order: the visible lights with a usable rectangle on screen, the
// just-outside ones and the visible ones without a rectangle, spot and point
// apart. The calling thread joins the runs of every range group by group.
enum LightRecordRun
{
    // The order of these values is also the order of the runs in a range's slice.
    // SetupRangeRecords lays the runs out by it, and JoinLocalCulledLights finds a run's start by
    // adding the counts of the runs with lower values.
    kRunOnScreenSpot,
    kRunOnScreenPoint,
    kRunOutsideSpot,
    kRunNoRectSpot,
    kRunOutsidePoint,
    kRunNoRectPoint,
    kLightRecordRunCount,
    // One past the last run, so it must never index a table of run counts; callers test for it
    // first. In JoinLocalCulledLights it only pads the unused second entry of a group.
    kRunNone = kLightRecordRunCount
};

// The local lights of one cull and what the job writes for them. Each range
// writes only its own slice of the index and record arrays (at the range's
// start) and the rectangles and fades of its own lights, so the ranges never
// share an element.
struct LightCullingJobData
{
    // Parallel to lights: the centre in xyz and the range in w. Both are borrowed from CullLights,
    // which keeps them alive until the fence is synced.
    const Vector4f* spheres = nullptr;
    const SharedLightData* const* lights = nullptr;
    const ShadowCullData* cullingData = nullptr;
    CulledLightCameraPlane cameraPlane;
    CulledLight* records = nullptr;
    Plane planes[kMaxCullingPlanes];
    int planeCount = 0;
    // Null turns the occlusion step off; lightBounds is then null as well.
    void* occlusionContext = nullptr;
    // Indexed by light like the spheres, but filled only for lights that passed the plane test.
    AABB* lightBounds = nullptr;
    BlockRange ranges[kMaxLightCullingRanges];
    int rangeCount = 0;
    // A range writes only its own row. The calling thread reads the table after the fence to find
    // and size the runs.
    int32_t rangeRuns[kMaxLightCullingRanges][kLightRecordRunCount] = {};
    int32_t* visible = nullptr;
    int32_t* offScreen = nullptr;
    LightScreenRect* rects = nullptr;
    float* fades = nullptr;
};

// The run of a local light the set takes, as AddLocalCulledLights sorts it:
// a visible light with a usable rectangle on screen, a visible one without a
// rectangle off screen, a just-outside one off screen. Lights of other types,
// and visible ones whose rectangle has no area, are not taken.
LightRecordRun RunOfLight(const LightCullingJobData& data, int32_t index, bool visible)
{
    const int32_t type = data.lights[index]->m_Type;
    if (type != kLightSpot && type != kLightPoint)
        return kRunNone;
    const bool spot = type == kLightSpot;
    // Decided before the rectangle is looked at, since a just-outside light has only the default,
    // invalid one.
    if (!visible)
        return spot ? kRunOutsideSpot : kRunOutsidePoint;
    const LightScreenRect& rect = data.rects[index];
    if (!rect.valid)
        return spot ? kRunNoRectSpot : kRunNoRectPoint;
    // Width and height are fractions of the viewport, so 1e-5 of a 1920-pixel width is about 0.02
    // pixel. A rectangle can be valid with extent on one axis only; such a light is dropped here
    // altogether instead of joining the off-screen ones.
    if (rect.rect.z <= 1e-5f || rect.rect.w <= 1e-5f)
        return kRunNone;
    return spot ? kRunOnScreenSpot : kRunOnScreenPoint;
}

// Sets up the record of a taken light as AddLocalCulledLights would. The
// cookie is resolved on the calling thread (a cookie not resident is loaded
// there): the record keeps only the light's flag.
void SetupJobRecord(const LightCullingJobData& data, int32_t index, LightRecordRun run, CulledLight& out)
{
    const SharedLightData& light = *data.lights[index];
    const bool onScreen = run == kRunOnScreenSpot || run == kRunOnScreenPoint;
    const Vector4f rect = onScreen ? data.rects[index].rect : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Only just-outside lights are faded. A visible light without a rectangle goes off screen at
    // full fade, as in AddLocalCulledLights.
    const bool outside = run == kRunOutsideSpot || run == kRunOutsidePoint;
    const float fade = outside ? data.fades[index] : 1.0f;
    SetupCulledLight(data.cameraPlane, *data.cullingData, light, light.m_LocalToWorld, data.spheres[index],
                     onScreen, index, out, rect.x, rect.y, rect.z, rect.w, fade);
    out.hasCookie = light.m_HasCookie;
}

// The records of a range's visible and just-outside lights, run by run in its
// slice of the record array, with the length of each run.
void SetupRangeRecords(const LightCullingJobData& data, int32_t first, const int32_t* visible,
                       int32_t visibleCount, const int32_t* offScreen, int32_t offScreenCount,
                       int32_t* runCounts)
{
    // A counting sort in two passes: count the runs, turn the counts into start positions, then
    // write each record at its run's next position. Order inside a run follows the index lists.
    for (int run = 0; run < kLightRecordRunCount; ++run)
        runCounts[run] = 0;
    for (int32_t k = 0; k < visibleCount; ++k)
    {
        const LightRecordRun run = RunOfLight(data, visible[k], true);
        if (run != kRunNone)
            ++runCounts[run];
    }
    for (int32_t k = 0; k < offScreenCount; ++k)
    {
        const LightRecordRun run = RunOfLight(data, offScreen[k], false);
        if (run != kRunNone)
            ++runCounts[run];
    }
    // With first 16 and counts {2, 3, 1, 0, 0, 1} the runs start at 16, 18, 21, 22, 22 and 22. A
    // light is in at most one of the two lists, so the records fit the range's slice.
    int32_t next[kLightRecordRunCount];
    int32_t start = first;
    for (int run = 0; run < kLightRecordRunCount; ++run)
    {
        next[run] = start;
        start += runCounts[run];
    }
    // Must sort the lights exactly as the counting pass did; a different answer from RunOfLight
    // would write one run over the next.
    for (int32_t k = 0; k < visibleCount; ++k)
    {
        const LightRecordRun run = RunOfLight(data, visible[k], true);
        if (run != kRunNone)
            SetupJobRecord(data, visible[k], run, data.records[next[run]++]);
    }
    for (int32_t k = 0; k < offScreenCount; ++k)
    {
        const LightRecordRun run = RunOfLight(data, offScreen[k], false);
        if (run != kRunNone)
            SetupJobRecord(data, offScreen[k], run, data.records[next[run]++]);
    }
}

// Handles one range from start to end: plane test, screen rectangles, occlusion, then records. The
// index lists start at the range's own offset, so they need no more room than the range has
// lights.
void LightCullingRangeJob(void* userData, unsigned rangeIndex)
{
    LightCullingJobData& data = *static_cast<LightCullingJobData*>(userData);
    const BlockRange& range = data.ranges[rangeIndex];
    const int32_t first = static_cast<int32_t>(range.startIndex);
    const int32_t end = first + static_cast<int32_t>(range.rangeSize);
    int32_t* visible = data.visible + first;
    int32_t* offScreen = data.offScreen + first;
    int32_t visibleCount = 0;
    int32_t offScreenCount = 0;
    for (int32_t i = first; i < end; ++i)
    {
        const Vector4f& sphere = data.spheres[i];
        const Vector3f centre(sphere.x, sphere.y, sphere.z);
        const float r = sphere.w;
        const float d = GetSmallestPlaneViolation(centre, data.planes, data.planeCount);
        // Written for every light of the range, because the arrays arrive uninitialized and a
        // light of another type gets no rectangle later on.
        data.rects[i] = LightScreenRect();
        data.fades[i] = 1.0f;
        // d is how far the centre lies outside the planes, so the sphere reaches inside while d is
        // below the radius. From there up to twice the radius the light is kept as just outside,
        // and beyond that it is in neither list.
        if (r > d)
        {
            visible[visibleCount++] = i;
            const SharedLightData& light = *data.lights[i];
            if (light.m_Type == kLightSpot || light.m_Type == kLightPoint)
                ComputeLightScreenRect(light, *data.cullingData, data.rects[i]);
        }
        else if (d < 2.0f * r)
        {
            offScreen[offScreenCount++] = i;
            // Falls from 1 at the edge to 0 at a full radius beyond it: with r = 10, d = 12 gives
            // 0.8. The radius cannot be zero here, since d >= r and d < 2r cannot both hold for r
            // = 0.
            data.fades[i] = 1.0f - (d - r) / r;
        }
    }
    // Only visible lights go through occlusion; the just-outside ones are kept without it. It has
    // to come before the records are set up, because a record takes a reference on its light.
    if (data.occlusionContext != nullptr && visibleCount > 0)
    {
        IOcclusionCulling* occlusion = GetOcclusionCullingInterface();
        for (int32_t k = 0; k < visibleCount; ++k)
        {
            const Vector4f& sphere = data.spheres[visible[k]];
            // A box of half-size range around the light, stored at the light's own index because
            // the index list handed to the occlusion system refers to this array.
            data.lightBounds[visible[k]] =
                AABB(Vector3f(sphere.x, sphere.y, sphere.z), Vector3f(sphere.w, sphere.w, sphere.w));
        }
        IndexList list;
        // The list works directly on this range's slice of visible, and the size is read back
        // afterwards as the new visible count. Without an occlusion interface the list is
        // unchanged and all visible lights stay.
        list.indices = visible;
        list.size = visibleCount;
        if (occlusion != nullptr)
            occlusion->CullNodes(data.occlusionContext, data.lightBounds, list);
        visibleCount = list.size;
    }
    SetupRangeRecords(data, first, visible, visibleCount, offScreen, offScreenCount,
                      data.rangeRuns[rangeIndex]);
}

// Appends the local lights the ranges set up to the set, group by group and
// in each group in the ranges' order (so in light-list order, the just-outside
// lights before the visible ones without a rectangle), as AddLocalCulledLights
// lists them; the cookie of a flagged light is resolved here.
void JoinLocalCulledLights(const LightCullingJobData& data, CulledLightSet& set)
{
    // Names the runs that make up one light group. An off-screen group has two: the just-outside
    // lights, then the visible ones without a rectangle.
    struct GroupRuns
    {
        CulledLightGroup group;
        int runCount;
        LightRecordRun runs[2];
    };
    // The order of this table is the order of the groups in the set, behind the directional
    // lights. The group counts describe consecutive stretches of the record array, so the two must
    // stay in step.
    const GroupRuns kGroups[] = {{kOnScreenSpotLights, 1, {kRunOnScreenSpot, kRunNone}},
                                 {kOnScreenPointLights, 1, {kRunOnScreenPoint, kRunNone}},
                                 {kOffScreenSpotLights, 2, {kRunOutsideSpot, kRunNoRectSpot}},
                                 {kOffScreenPointLights, 2, {kRunOutsidePoint, kRunNoRectPoint}}};
    // Records already in the set, the directional ones, keep their places; local records start
    // behind them.
    const size_t firstLocal = set.lights.size();
    size_t taken = 0;
    for (int r = 0; r < data.rangeCount; ++r)
        for (int run = 0; run < kLightRecordRunCount; ++run)
            taken += static_cast<size_t>(data.rangeRuns[r][run]);
    // Reserved for every light of the cull: no allocation here.
    set.lights.resize_uninitialized(firstLocal + taken);
    CulledLight* out = set.lights.data() + firstLocal;
    for (const GroupRuns& entry : kGroups)
    {
        uint32_t added = 0;
        // Runs outside, ranges inside: the just-outside lights of all ranges are written before
        // any visible light without a rectangle. Swapping the loops would mix the two kinds range
        // by range.
        for (int i = 0; i < entry.runCount; ++i)
            for (int r = 0; r < data.rangeCount; ++r)
            {
                const int32_t* counts = data.rangeRuns[r];
                // Finds the run by skipping the earlier ones in the slice. For a range starting at
                // 16 with counts {2, 3, 1, 1, 0, 0}, the kRunNoRectSpot run starts at 16 + 2 + 3 +
                // 1 = 22.
                int32_t start = static_cast<int32_t>(data.ranges[r].startIndex);
                for (int run = 0; run < entry.runs[i]; ++run)
                    start += counts[run];
                const int32_t count = counts[entry.runs[i]];
                std::copy(data.records + start, data.records + start + count, out);
                out += count;
                added += static_cast<uint32_t>(count);
            }
        set.groupCounts[entry.group] = added;
    }
    for (size_t i = firstLocal; i < set.lights.size(); ++i)
    {
        CulledLight& light = set.lights[i];
        if (light.hasCookie)
            light.hasCookie = light.lightData->HasCookie();
    }
    set.numLights = static_cast<uint32_t>(set.lights.size());
}

// Missing quality settings count as shadows being off.
bool QualityAllowsShadows()
{
    const QualitySettings* quality = GetQualitySettingsIfExists();
    return quality != nullptr && quality->GetCurrent().shadows != 0;
}

// Packs the polygon's corners behind those already written and records how many there are, moving
// both cursors on. The caller provides the room.
void AddPolygon(Vector3f*& points, uint8_t*& counts, std::initializer_list<Vector3f> polygon)
{
    for (const Vector3f& p : polygon)
        *points++ = p;
    *counts++ = static_cast<uint8_t>(polygon.size());
}
} // namespace

CulledLightCameraPlane MakeCulledLightCameraPlane(const ShadowCullData& cullingData)
{
    CulledLightCameraPlane out;
    // With a unit view direction, the distance to this plane is the depth in front of the camera,
    // so it compares directly with the near, far and shadow distances.
    out.plane.SetNormalAndPosition(cullingData.viewDirection, cullingData.cameraPosition);
    out.nearClip = cullingData.cameraNear;
    out.farClip = cullingData.cameraFar;
    out.shadowDistance = cullingData.shadowDistance;
    out.shadowsPossible = cullingData.shadowDistance > cullingData.cameraNear;
    return out;
}

void ComputeLightScreenRect(const SharedLightData& light, const ShadowCullData& cullingData,
                            LightScreenRect& out)
{
    // Room for the larger case, the cube: six faces of four corners. The pyramid needs 4 + 4 * 3 =
    // 16 points and five counts.
    Vector3f points[24];
    uint8_t counts[6];
    Vector3f* p = points;
    uint8_t* c = counts;
    int polygonCount;
    // Any type other than point is treated as a spot pyramid, so callers must filter the types
    // first, as the range job does.
    if (light.m_Type == kLightPoint)
    {
        const Vector3f& o = light.m_WorldPosition;
        const float r = light.m_Range;
        Vector3f v[8];
        // The bits of i choose the signs of x, y and z: corner 5 (binary 101) is +x, -y, +z. The
        // faces below list their corners around the edge, which is why the first reads 0, 1, 3, 2;
        // in plain order it would cross itself.
        for (int i = 0; i < 8; ++i)
            v[i] = Vector3f(o.x + ((i & 1) ? r : -r), o.y + ((i & 2) ? r : -r), o.z + ((i & 4) ? r : -r));
        AddPolygon(p, c, {v[0], v[1], v[3], v[2]});
        AddPolygon(p, c, {v[4], v[6], v[7], v[5]});
        AddPolygon(p, c, {v[0], v[4], v[5], v[1]});
        AddPolygon(p, c, {v[2], v[3], v[7], v[6]});
        AddPolygon(p, c, {v[0], v[2], v[6], v[4]});
        AddPolygon(p, c, {v[1], v[5], v[7], v[3]});
        polygonCount = 6;
    }
    else
    {
        Vector3f v[5];
        // Corner 0 is shared by the four triangles, and corners 1 to 4 form the base.
        GetPyramidCorners(light.m_LocalToWorld, v, light.m_Range, light.m_CotanHalfSpotAngle);
        AddPolygon(p, c, {v[1], v[2], v[3], v[4]});
        AddPolygon(p, c, {v[0], v[1], v[2]});
        AddPolygon(p, c, {v[0], v[2], v[3]});
        AddPolygon(p, c, {v[0], v[3], v[4]});
        AddPolygon(p, c, {v[0], v[4], v[1]});
        polygonCount = 5;
    }
    // The near plane, pushed a little further out so that nothing kept
    // projects from behind it.
    Plane clip;
    clip.SetNormalAndPosition(cullingData.viewDirection, cullingData.cameraPosition);
    clip.distance -= cullingData.cameraNear;
    // The margin grows with the light's range and with the plane's offset from the world origin,
    // where floats are coarser. With range 10 and a distance of -100.3 it is 1e-4 * 110.3, about
    // 0.011.
    clip.distance -= 1e-4f * (light.m_Range + std::fabs(clip.distance));
    MinMaxAABB bounds;
    ProjectClippedPolygonsBounds(points, counts, polygonCount, clip, cullingData.cameraWorldToClip, bounds);
    const Vector3f& lo = bounds.m_Min;
    const Vector3f& hi = bounds.m_Max;
    // Bounds without extent on either axis, as when clipping leaves nothing, make the rectangle
    // invalid. Extent on one axis is enough to be valid here; the size test on width and height
    // comes later.
    out.valid = lo.x < hi.x || lo.y < hi.y;
    // Maps clip coordinates from -1..1 to 0..1. The corner is shifted and halved, the size only
    // halved: x from -0.5 to 0.5 gives position 0.25 and width 0.5.
    out.rect = out.valid ? Vector4f((lo.x + 1.0f) * 0.5f, (lo.y + 1.0f) * 0.5f, (hi.x - lo.x) * 0.5f,
                                    (hi.y - lo.y) * 0.5f)
                         : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

void SetupCulledLight(const CulledLightCameraPlane& cameraPlane, const ShadowCullData& cullingData,
                      const SharedLightData& light, const Matrix4x4f& lightMatrix, const Vector4f& sphere,
                      bool onScreen, int32_t listIndex, CulledLight& out, float rectX, float rectY,
                      float rectWidth, float rectHeight, float fade)
{
    CopyLightFields(light, out);
    out.onScreen = onScreen;
    // Follows the caller's choice and is not touched again. The steps below that take a light off
    // screen clear onScreen and the rectangle only, so a record can end with both flags false.
    out.offScreen = !onScreen;
    out.screenRect = Vector4f(rectX, rectY, rectWidth, rectHeight);
    out.fade = fade;
    out.listIndex = listIndex;
    out.shadowsVisible = false;

    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    const float r = sphere.w;
    const float d = cameraPlane.plane.GetDistanceToPoint(centre);
    // Both limits are moved 0.1 percent inwards, so a light that just touches a clip plane counts
    // as crossing it: near 0.3 becomes 0.3003, far 1000 becomes 999.
    const float nearLimit = cameraPlane.nearClip * 1.001f;
    const float farLimit = cameraPlane.farClip * 0.999f;
    float nearDistance;
    if (light.m_Type == kLightSpot)
    {
        Vector3f corners[5];
        GetPyramidCorners(lightMatrix, corners, light.m_Range, light.m_CotanHalfSpotAngle);
        // The depths of the five corners give the span of the pyramid along the view direction,
        // and the same loop grows the world box around them.
        float smallest = cameraPlane.plane.GetDistanceToPoint(corners[0]);
        float largest = smallest;
        MinMaxAABB box;
        for (const Vector3f& corner : corners)
        {
            const float distance = cameraPlane.plane.GetDistanceToPoint(corner);
            smallest = std::fmin(smallest, distance);
            largest = std::fmax(largest, distance);
            box.Encapsulate(corner);
        }
        // Only the nearest depth is tested, so a light wholly in front of the near limit is
        // flagged as well.
        out.intersectsNear = smallest <= nearLimit ? 1 : 0;
        out.intersectsFar = largest >= farLimit ? 1 : 0;
        // The pyramid and the range sphere each give a lower bound for the depth where the light
        // begins, and the larger is the tighter. A spot at depth 50 with range 10 that points
        // straight away from the camera starts at 50, not at 40.
        nearDistance = std::fmax(smallest, d - r);
        out.worldBounds = AABB(box);
        if (nearDistance > cameraPlane.farClip)
        {
            out.onScreen = false;
            out.screenRect = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    else
    {
        out.worldBounds = AABB(centre, Vector3f(r, r, r));
        nearDistance = d - r;
        // The crossing tests widen the radius by 1.27, while nearDistance uses the plain one. With
        // d = 12, r = 10 and near 0.3, 12 - 12.7 is below the limit, so the near flag is set
        // although the sphere begins at depth 2.
        out.intersectsNear = d - 1.27f * r <= nearLimit ? 1 : 0;
        out.intersectsFar = d + 1.27f * r >= farLimit ? 1 : 0;
    }

    // A light that begins at or beyond the shadow distance keeps the false set above.
    if (nearDistance < cameraPlane.shadowDistance)
    {
        out.shadowsVisible = cameraPlane.shadowsPossible;
        if (out.shadowsVisible && cullingData.useShadowCullSphere)
        {
            // Compares squares to avoid a root: with range 5, cull radius 20 and centres 24 apart,
            // 576 <= 625 overlaps. The box test can still refuse a spot light, whose pyramid may
            // miss a cull sphere that its range sphere reaches.
            const Vector3f between = centre - cullingData.shadowCullCenter;
            const float reach = r + cullingData.shadowCullRadius;
            const bool overlaps = Dot(between, between) <= reach * reach;
            // The shadow-caster test with a cull sphere: the box reaches it.
            const bool touches = SqrDistancePointAABB(cullingData.shadowCullCenter, out.worldBounds) <=
                                 cullingData.shadowCullSquareRadius;
            if (!overlaps || !touches)
                out.shadowsVisible = false;
        }
    }

    // Needs the final shadowsVisible, so it has to stay behind the shadow tests. With a shadow
    // distance of 50, a mixed light that begins at depth 60 loses its place on screen.
    if (out.lightmapState == kLightmapStateMixed && !out.shadowsVisible)
    {
        out.onScreen = false;
        out.screenRect = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

void AddDirectionalCulledLights(const SharedLightData* const* lights, int count, CulledLightSet& set)
{
    set.hasShadowedLights = false;
    const int main = ChooseMainLight(lights, static_cast<size_t>(count));
    set.hasMainLight = main >= 0;
    uint32_t added = 0;
    if (main >= 0)
    {
        // The main light takes the first free place. CullLights reports its index as 0, which
        // holds because the set is empty when this is called.
        SetupDirectionalCulledLight(*lights[main], set.lights.emplace_back());
        ++added;
    }
    for (int i = 0; i < count; ++i)
    {
        // Tested before the main light is skipped, so its shadows count towards the flag too.
        if (lights[i]->m_Shadows.m_Type != kShadowsNone)
            set.hasShadowedLights = true;
        if (i == main)
            continue;
        SetupDirectionalCulledLight(*lights[i], set.lights.emplace_back());
        ++added;
    }
    set.groupCounts[kDirectionalLights] = added;
    set.numLights = static_cast<uint32_t>(set.lights.size());
}

void AddLocalCulledLights(const CulledLightCameraPlane& cameraPlane, const ShadowCullData& cullingData,
                          const LocalLightCullingOutput& culled, CulledLightSet& set)
{
    // Visible lights without a rectangle join the off-screen ones at fade 1;
    // the off-screen list is rebuilt here so the job's output stays as it is.
    dynamic_array<int32_t> offScreen(kMemTempAlloc);
    dynamic_array<float> offScreenFades(kMemTempAlloc);
    // Enough for the worst case, in which each visible light turns out to have no rectangle and is
    // moved over, so the lists do not grow while they are filled.
    offScreen.reserve(static_cast<size_t>(culled.visibleCount) + static_cast<size_t>(culled.offScreenCount));
    offScreenFades.reserve(offScreen.capacity());
    for (int32_t k = 0; k < culled.offScreenCount; ++k)
    {
        offScreen.push_back(culled.offScreen[k]);
        // Fades are stored per light, so they are looked up by the light's index and not by its
        // place in the list.
        offScreenFades.push_back(culled.fades[culled.offScreen[k]]);
    }

    auto typeOf = [&](int32_t index) { return culled.lights[index]->m_Type; };
    auto setup = [&](int32_t index, bool onScreen, const Vector4f& rect, float fade)
    {
        const SharedLightData& light = *culled.lights[index];
        SetupCulledLight(cameraPlane, cullingData, light, light.m_LocalToWorld, culled.spheres[index],
                         onScreen, index, set.lights.emplace_back(), rect.x, rect.y, rect.z, rect.w, fade);
    };
    const int32_t kTypes[2] = {kLightSpot, kLightPoint};
    const CulledLightGroup kOnScreenGroups[2] = {kOnScreenSpotLights, kOnScreenPointLights};
    const CulledLightGroup kOffScreenGroups[2] = {kOffScreenSpotLights, kOffScreenPointLights};
    // Both types must finish this pass before the next one begins, because it appends to the
    // off-screen list that the next one reads. Appended lights land behind the just-outside ones,
    // which fixes their order within each type.
    for (int t = 0; t < 2; ++t)
    {
        uint32_t added = 0;
        for (int32_t k = 0; k < culled.visibleCount; ++k)
        {
            const int32_t index = culled.visible[k];
            if (typeOf(index) != kTypes[t])
                continue;
            const LightScreenRect& rect = culled.rects[index];
            if (!rect.valid)
            {
                offScreen.push_back(index);
                offScreenFades.push_back(1.0f);
                continue;
            }
            if (rect.rect.z <= 1e-5f || rect.rect.w <= 1e-5f)
                continue;
            setup(index, true, rect.rect, 1.0f);
            ++added;
        }
        set.groupCounts[kOnScreenGroups[t]] = added;
    }
    for (int t = 0; t < 2; ++t)
    {
        uint32_t added = 0;
        for (size_t k = 0; k < offScreen.size(); ++k)
        {
            const int32_t index = offScreen[k];
            if (typeOf(index) != kTypes[t])
                continue;
            setup(index, false, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), offScreenFades[k]);
            ++added;
        }
        set.groupCounts[kOffScreenGroups[t]] = added;
    }
    set.numLights = static_cast<uint32_t>(set.lights.size());
}

void SetupCulledLightsForCamera(const ShadowCullData& cullingData, const LocalLightCullingOutput& culled,
                                CulledLightSet& set)
{
    AddLocalCulledLights(MakeCulledLightCameraPlane(cullingData), cullingData, culled, set);
}

int AssignShadowCullEntries(CulledLightSet& set, ShadowedLightCullingList& shadowCullList, int first, int end)
{
    int added = 0;
    for (int i = first; i < end; ++i)
    {
        CulledLight& light = set.lights[static_cast<size_t>(i)];
        // Cleared before the tests, so a skipped record does not keep a slot from an earlier
        // assignment.
        light.shadowSlot = nullptr;
        if (!light.shadowsVisible || !light.onScreen || light.lightData == nullptr ||
            light.lightData->m_Shadows.m_Type == kShadowsNone)
            continue;
        // Growing the list would move its entries and leave the slots already given out pointing
        // at the old memory.
        if (shadowCullList.lights.size() == shadowCullList.lights.capacity())
            continue; // never: the list is reserved for every light of the cull
        ShadowedLightCulling& entry = shadowCullList.lights.emplace_back();
        entry.light = light.lightData;
        // The entry refers to its record by position, so records must not be reordered in the set
        // afterwards.
        entry.culledLightIndex = i;
        light.shadowSlot = &entry;
        ++added;
    }
    return added;
}

void CullLights(CullResults& results)
{
    // The reset comes before the early returns, so a cull without lights leaves an empty set, no
    // main light and an empty shadow list instead of the previous results.
    ReleaseCulledLights(results.activeLights);
    results.mainLightIndex = -1;
    if (results.shadowedLights != nullptr)
        results.shadowedLights->lights.resize_uninitialized(0);
    const LightManager* manager = GetLightManagerPtr();
    const size_t lightCount = manager != nullptr ? manager->GetLightCount() : 0;
    if (lightCount == 0 || results.shadowCullData == nullptr)
        return;
    const ShadowCullData& cullingData = *results.shadowCullData;
    const SceneCullingParameters& parameters = results.sceneCullParameters;

    dynamic_array<const SharedLightData*> localLights(kMemTempAlloc);
    dynamic_array<const SharedLightData*> directionalLights(kMemTempAlloc);
    dynamic_array<Vector4f> spheres(kMemTempAlloc);
    dynamic_array<uint8_t> shadowFlags(kMemTempAlloc);
    localLights.reserve(lightCount);
    directionalLights.reserve(lightCount);
    spheres.reserve(lightCount);
    shadowFlags.reserve(lightCount);
    GatherSceneLights(localLights, directionalLights, spheres, shadowFlags, parameters.cullingMask);

    const size_t total = localLights.size() + directionalLights.size();
    CulledLightSet& set = results.activeLights;
    set.lights.reserve(total);
    // The list stays with the results after this function; a later cull that finds it only empties
    // and refills it.
    if (results.shadowedLights == nullptr)
        results.shadowedLights = ORVEX_NEW(ShadowedLightCullingList, kMemTempAlloc)();
    ShadowedLightCullingList& shadowed = *results.shadowedLights;
    // Must happen before the first entry is assigned, because records keep pointers into this
    // list.
    shadowed.lights.reserve(total);

    AddDirectionalCulledLights(directionalLights.data(), static_cast<int>(directionalLights.size()), set);
    results.mainLightIndex = set.hasMainLight ? 0 : -1;
    // Only directional records exist at this point, so the range covers exactly those.
    AssignShadowCullEntries(set, shadowed, 0, static_cast<int>(set.lights.size()));

    const int32_t localCount = static_cast<int32_t>(localLights.size());
    // With directional lights alone the set still has to be classified, but no job is needed.
    if (localCount == 0)
    {
        ClassifyCulledLights(set);
        return;
    }
    dynamic_array<int32_t> visible(kMemTempAlloc);
    dynamic_array<int32_t> offScreen(kMemTempAlloc);
    dynamic_array<LightScreenRect> rects(kMemTempAlloc);
    dynamic_array<float> fades(kMemTempAlloc);
    dynamic_array<AABB> lightBounds(kMemTempAlloc);
    dynamic_array<CulledLight> records(kMemTempAlloc);
    // Left uninitialized on purpose: the ranges write rectangle and fade for each of their lights,
    // and the index lists are read only up to the counts just written.
    visible.resize_uninitialized(static_cast<size_t>(localCount));
    offScreen.resize_uninitialized(static_cast<size_t>(localCount));
    rects.resize_uninitialized(static_cast<size_t>(localCount));
    fades.resize_uninitialized(static_cast<size_t>(localCount));
    // The jobs write the record of every light the set takes, at the start
    // of their range's slice; nothing else is read.
    records.resize_for_overwrite(static_cast<size_t>(localCount));

    LightCullingJobData* job = ORVEX_NEW(LightCullingJobData, kMemTempJobAlloc)();
    job->spheres = spheres.data();
    job->lights = localLights.data();
    job->cullingData = &cullingData;
    job->cameraPlane = MakeCulledLightCameraPlane(cullingData);
    job->records = records.data();
    job->planeCount = parameters.cullingPlaneCount;
    // The job keeps its own copy of the planes; the count must not exceed kMaxCullingPlanes, the
    // size of that array.
    for (int i = 0; i < parameters.cullingPlaneCount; ++i)
        job->planes[i] = parameters.cullingPlanes[i];
    // The bounds are allocated only when occlusion can run; otherwise the job sees a null context
    // and skips the step.
    if (results.occlusionContext != nullptr && GetOcclusionCullingInterface() != nullptr)
    {
        lightBounds.resize_uninitialized(static_cast<size_t>(localCount));
        job->occlusionContext = results.occlusionContext;
        job->lightBounds = lightBounds.data();
    }
    job->rangeCount = BuildJobBlockRanges(job->ranges, localCount, kMinimumLightsPerCullingJob);
    job->visible = visible.data();
    job->offScreen = offScreen.data();
    job->rects = rects.data();
    job->fades = fades.data();
    ScheduleJobForEach(results.lightCullingFence, &LightCullingRangeJob, job,
                       static_cast<uint32_t>(job->rangeCount), nullptr);
    // The job holds pointers into the local arrays above, so it must have finished before they go
    // out of scope, before its records are joined and before the job data is deleted.
    SyncFence(results.lightCullingFence);

    // Taken before the join makes the set longer, so that shadow entries are later assigned to the
    // local records only and the directional ones keep theirs.
    const int firstLocal = static_cast<int>(set.lights.size());
    JoinLocalCulledLights(*job, set);
    ORVEX_DELETE(job, kMemTempJobAlloc);
    ClassifyCulledLights(set);

    // Shadow culling of the local entries is prepared with the others when
    // CullScene schedules the casters' jobs.
    if (QualityAllowsShadows())
        AssignShadowCullEntries(set, shadowed, firstLocal, static_cast<int>(set.lights.size()));
}
