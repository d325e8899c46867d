/*
 * Narrows lists of node indices to what a camera or a shadowed light needs, with tests on layer,
 * LOD, distance, planes and spheres. Range functions append passing indices to an output list,
 * while list functions compact their list in place, so the tests can be chained in sequence over
 * one list. Nodes and boxes are parallel arrays: index i means the same object in both. The
 * frustum tests send full groups of eight boxes to the wide lanes and finish the remainder one box
 * at a time. Shadow casters pass a shared candidate test before any test against the light's own
 * shape.
 */
#include "Runtime/Camera/Culling/NodeCulling.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/FrustumCullLanes.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RendererScene.h"

namespace
{
float SquaredDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The box-outside rule against one plane.
bool IsAABBInFrontOfPlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const float distance = Dot(box.m_Center, n) + plane.distance;
    // The radius is the extent projected on the normal. Extent (1, 2, 3) and normal (0.6, 0.8, 0)
    // give 0.6 + 1.6 = 2.2, so a box whose centre is up to 2.2 behind the plane still passes,
    // touching included.
    const float radius =
        box.m_Extent.x * std::fabs(n.x) + box.m_Extent.y * std::fabs(n.y) + box.m_Extent.z * std::fabs(n.z);
    return distance + radius >= 0.0f;
}

// Stable in-place filter that calls keep once per entry. kept never passes i, so a write cannot
// destroy an entry that is still to be read.
template <class Keep> void Compact(IndexList& list, Keep keep)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (keep(index))
            list.indices[kept++] = index;
    }
    list.size = kept;
}
} // namespace

bool IsNodeVisible(const SceneNode& node, const SceneCullingParameters& params)
{
    // The mask keeps the shift within 0 to 31, as a shift by 32 or more is undefined; layer 33
    // would count as layer 1.
    if ((params.cullingMask & (1u << (node.layer & 31))) == 0)
        return false;
    if (node.renderer == nullptr || node.disabled != 0)
        return false;
    if (node.lodMask == 0)
        return true;
    // Without a LOD table no level can be ruled out, so the node stays visible.
    if (params.lodDataArray == nullptr)
        return true;
    const uint8_t* masks = params.lodDataArray[node.lodDataIndex].activeLODMasks;
    // A table entry without masks hides the node, unlike a missing table. One shared bit is
    // enough: active 0b110 and node 0b010 pass.
    return masks != nullptr && (masks[node.lodGroupIndex] & node.lodMask) != 0;
}

float GetNodeLODFade(const SceneNode& node, const LODDataEntry* lodDataArray)
{
    if (node.lodMask == 0 || lodDataArray == nullptr)
        return 0.0f;
    const LODDataEntry& entry = lodDataArray[node.lodDataIndex];
    if (entry.activeLODMasks == nullptr || entry.lodFades == nullptr)
        return 0.0f;
    return ComputeLODFade(node.lodGroupIndex, node.lodMask, entry.activeLODMasks, entry.lodFades);
}

bool IsInsideLayerCullDistance(const SceneCullingParameters& params, const SceneNode& node,
                               const AABB& bounds)
{
    const float distance = params.layerCullDistances[node.layer & 31];
    if (params.layerCullMode == kLayerCullSpherical)
    {
        // Zero means no limit in spherical mode only; the planar branch uses the entry as it is,
        // as the plane's distance term.
        if (distance == 0.0f)
            return true;
        // Only the box centre counts, not its size. Comparing squares avoids a root: a centre
        // offset by (30, 40, 0) gives 2500 and passes a distance of 50 exactly.
        return SquaredDistance(bounds.m_Center, params.cameraPosition) <= distance * distance;
    }
    if (params.layerCullMode == kLayerCullPlanar)
        return IsAABBInFrontOfPlane(bounds, Plane(params.layerFarCullPlane.normal, distance));
    return true;
}

void CullNodeRangeByLayerAndLOD(const SceneCullingParameters& params, const SceneNode* nodes, int32_t first,
                                int32_t end, IndexList& out)
{
    // Appends behind what the list already holds, so the array needs room for up to end - first
    // more entries.
    int32_t count = out.size;
    for (int32_t i = first; i < end; ++i)
        if (IsNodeVisible(nodes[i], params))
            out.indices[count++] = i;
    out.size = count;
}

// Planes has a fixed array, and the two frustum functions below hand planePackLanes on as it is,
// so this bound keeps them inside it.
static_assert(kMaxCullingPlaneBlocks * 4 <= kWideFrustumMaxLanes,
              "the wide frustum test takes every plane pack");

// A list of 21 makes two wide groups for entries 0 to 15, and the loop tests 16 to 20. The loop
// goes on from the wide test's kept count, so the survivors stay contiguous and in order.
void CullIndexListByFrustum(const SceneCullingParameters& params, const AABB* bounds, IndexList& list)
{
    const int lanes = params.planePackLanes;
    // No planes means nothing can be outside, so the list stays whole.
    if (lanes == 0)
        return;
    // Eight boxes at a time where the processor can, the rest one at a time.
    int32_t groups = HasWideBoxPlaneTest() ? list.size / 8 : 0;
    int32_t kept =
        groups > 0 ? CullIndexGroupsByPlanesWide(bounds, list.indices, groups, params.planePacks, lanes) : 0;
    for (int32_t i = groups * 8; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (TestAABBAgainstPlanesSoA(bounds[index], params.planePacks, lanes))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

void CullAABBRangeByFrustum(IndexList& out, const SceneCullingParameters& params, const AABB* bounds,
                            int32_t first, int32_t end)
{
    const int lanes = params.planePackLanes;
    int32_t count = out.size;
    if (lanes == 0)
    {
        for (int32_t i = first; i < end; ++i)
            out.indices[count++] = i;
        out.size = count;
        return;
    }
    // The end > first check keeps an inverted range from giving a negative group count, which
    // would start the loop below before first.
    const int32_t groups = HasWideBoxPlaneTest() && end > first ? (end - first) / 8 : 0;
    if (groups > 0)
        count +=
            CullBoxGroupsByPlanesWide(bounds, first, groups, out.indices + count, params.planePacks, lanes);
    for (int32_t i = first + groups * 8; i < end; ++i)
        if (TestAABBAgainstPlanesSoA(bounds[i], params.planePacks, lanes))
            out.indices[count++] = i;
    out.size = count;
}

void CullIndexListByOcclusion(const SceneCullingParameters& params, const AABB* bounds, IndexList& list)
{
    CullIndexListByFrustum(params, bounds, list);
}

void CullIndexListByLayerDistance(const SceneCullingParameters& params, const SceneNode* nodes,
                                  const AABB* bounds, IndexList& list)
{
    Compact(list,
            [&](int32_t index) { return IsInsideLayerCullDistance(params, nodes[index], bounds[index]); });
}

void CullIndexListVisibleAndInDistance(const SceneCullingParameters& params, const SceneNode* nodes,
                                       const AABB* bounds, IndexList& list)
{
    // One pass does both tests, and the distance is worked out only for nodes that are visible.
    Compact(list,
            [&](int32_t index)
            {
                return IsNodeVisible(nodes[index], params) &&
                       IsInsideLayerCullDistance(params, nodes[index], bounds[index]);
            });
}

void CullSpheresByFrustum(const SceneCullingParameters& params, const float* spheres, int32_t first,
                          int32_t end, uint8_t* states, uint8_t bit, bool clearWhenOut)
{
    for (int32_t i = first; i < end; ++i)
    {
        // Widened before the multiplication, since 4 * i would overflow 32 bits for large indices.
        const float* s = spheres + 4 * static_cast<size_t>(i);
        // Without planes each sphere counts as in view.
        const bool visible = params.planePackLanes == 0 ||
                             TestSphereAgainstPlanesSoA(Vector4f(s[0], s[1], s[2], s[3]), params.planePacks,
                                                        params.planePackLanes);
        if (visible)
            states[i] |= bit;
        else if (clearWhenOut)
            states[i] &= static_cast<uint8_t>(~bit);
    }
}

// Shadow casters

bool IsShadowCasterCandidate(const ShadowCasterCullingParams& params, const SceneNode& node,
                             const AABB& worldAABB)
{
    // A node whose removal is pending may point at a renderer already gone.
    if (node.disabled != 0)
        return false;
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || renderer->m_CastShadows == kShadowCastingOff)
        return false;
    // Any index other than kLightmapIndexNone drops the caster here, before layer and distance are
    // looked at.
    if (params.skipLightmappedCasters && renderer->m_LightmapIndex != kLightmapIndexNone)
        return false;
    const uint32_t layer = node.layer & 31;
    if ((params.casterCullingMask & (1u << layer)) == 0)
        return false;
    const ShadowCullData& data = *params.shadowCullData;
    const float distance = data.layerShadowCullDistances[layer];
    // Zero means no limit here in both modes, because the check comes before the mode is chosen.
    if (distance == 0.0f)
        return true;
    if (data.useSphericalShadowCulling)
        return SquaredDistance(worldAABB.m_Center, data.cameraPosition) <= distance * distance;
    // The layer's distance moves the shared plane. With normal (-1, 0, 0), base -30 and layer
    // distance 80 the plane's distance is 50, so a point-sized box passes up to x = 50.
    return IsAABBInFrontOfPlane(worldAABB,
                                Plane(data.planarLayerCullPlane.normal, distance + data.planarBaseDistance));
}

void CullShadowCasters(const ShadowCasterCullingParams& params, const SceneNode* nodes, const AABB* bounds,
                       IndexList& list)
{
    Compact(list,
            [&](int32_t index) { return IsShadowCasterCandidate(params, nodes[index], bounds[index]); });
}

void CullShadowCastersBySphere(const ShadowCasterCullingParams& params, const SceneNode* nodes,
                               const AABB* bounds, IndexList& list)
{
    Compact(list,
            [&](int32_t index)
            {
                return IsShadowCasterCandidate(params, nodes[index], bounds[index]) &&
                       TestAABBAgainstSphere(bounds[index], params.lightSphere);
            });
}

void CullShadowCastersBySpotFrustum(const ShadowCasterCullingParams& params, const SceneNode* nodes,
                                    const AABB* bounds, IndexList& list)
{
    Compact(list,
            [&](int32_t index)
            {
                // The candidate test has to come first: it rejects nodes that are disabled or have
                // no renderer, and the renderer is dereferenced below.
                if (!IsShadowCasterCandidate(params, nodes[index], bounds[index]) ||
                    !TestAABBAgainstPlanes(bounds[index], params.spotPlanes, 6))
                    return false;
                const TransformInfo& info = nodes[index].renderer->GetTransformInfo();
                // The product takes a local point to world, then light, then projection space, so
                // the planes taken from it lie in the renderer's own space. The local box fits a
                // rotated object more tightly than its world box, which drops casters the first
                // test let through.
                Matrix4x4f m = params.lightProjection;
                m *= params.worldToLight;
                m *= info.worldMatrix;
                Plane planes[6];
                ExtractProjectionPlanes(m, planes);
                return TestAABBAgainstPlanes(info.localAABB, planes, 6);
            });
}

bool IsAABBInShadowRange(const ShadowCullData& data, const AABB& box)
{
    // This plane uses the base distance alone, without a layer's own distance.
    if (!data.useShadowCullSphere)
        return IsAABBInFrontOfPlane(box, Plane(data.planarLayerCullPlane.normal, data.planarBaseDistance));
    // A centre inside the sphere settles it cheaply; otherwise the box itself may still reach the
    // sphere.
    if (SquaredDistance(box.m_Center, data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    return TestAABBAgainstSphere(box, Vector4f(data.shadowCullCenter, data.shadowCullRadius));
}
