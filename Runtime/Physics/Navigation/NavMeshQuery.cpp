/*
 * Answers spatial questions on the navigation mesh: the nearest polygon, surface heights, portals
 * between polygons, the corners of a path and walks that stay on the surface. Box queries choose
 * tiles by x and z, gather polygons in batches and pass them to a callback, which findNearestPoly
 * uses to keep the closest. findStraightPath pulls a funnel through the portals that
 * getPortalPoints supplies. moveAlongSurface searches breadth-first in the query's own small node
 * pool and clears it on each call, so two walks cannot overlap on one query. init must supply a
 * mesh before the other calls can succeed.
 */
#include "Runtime/Physics/Navigation/NavMeshQuery.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kQueryBatch = 32;
constexpr int kMaxTilesPerCoordinate = 32;
constexpr float kTileCoordinateLimit = 16777216.0f;
constexpr float kDetailTolerance = 1e-4f;
constexpr float kSamePointSqr = 1.0f / 268435456.0f; // 2^-28
// Roughly 0.001 units squared: a start this close to the first portal counts as standing on it.
constexpr float kStartOnPortalSqr = 1.0000001e-6f;
constexpr int kTinyNodePoolSize = 64;

inline void vcopy(float* dst, const float* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

inline void vlerp(float* dst, const float* a, const float* b, float t)
{
    for (int k = 0; k < 3; ++k)
        dst[k] = a[k] + (b[k] - a[k]) * t;
}

inline float vdistSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}

inline float triArea2D(const float* a, const float* b, const float* c)
{
    // Twice the signed area of the triangle in x and z; findStraightPath depends on the sign. With
    // a at the origin and b at z = 1, a point c at x = 1 gives 1 * 1 - 0 * 0 = 1, and c at x = -1
    // gives -1.
    const float abx = b[0] - a[0], abz = b[2] - a[2];
    const float acx = c[0] - a[0], acz = c[2] - a[2];
    return acx * abz - abx * acz;
}

float distancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0], pqz = q[2] - p[2];
    float dx = pt[0] - p[0], dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    // Projects onto the line, then clamps to the segment. For p (0, 0), q (4, 0) and pt (5, 3), t
    // is 20 / 16 = 1.25, clamped to 1, and the squared distance is 1 + 9 = 10.
    t = pqx * dx + pqz * dz;
    // When p and q coincide in x and z, t is already 0 and the division is skipped, which leaves
    // the distance to p.
    if (d > 0)
        t /= d;
    t = std::clamp(t, 0.0f, 1.0f);
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

bool pointInPolygon(const float* pt, const float* verts, int count)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Flips once for each edge crossed by a ray from pt towards +x. The strict comparison on
        // both ends counts a vertex shared by two edges once, and it also guarantees that the two
        // z values differ before the division.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
    }
    return inside;
}

// The nearest point to pt on the polygon's edges in x and z, interpolated in 3D;
// pt itself when no edge is nearer than the largest float (no edges, or a
// coordinate that is not a number).
void closestPointOnEdges(const float* pt, const float* verts, int count, float* closest)
{
    // closest must not share storage with pt, because pt is read again for later edges after
    // closest may have been overwritten.
    vcopy(closest, pt);
    float best = DT_LARGEST_FLOAT;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        float t;
        const float d = distancePtSegSqr2D(pt, &verts[j * 3], &verts[i * 3], t);
        if (d < best)
        {
            best = d;
            vlerp(closest, &verts[j * 3], &verts[i * 3], t);
        }
    }
}

bool heightOnTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    const float v0[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float v1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v2[3] = {p[0] - a[0], 0.0f, p[2] - a[2]};
    // Barycentric coordinates in x and z only; the y differences come in when the height is
    // interpolated. u is the weight along a to c, v the weight along a to b.
    const float dot00 = v0[0] * v0[0] + v0[2] * v0[2];
    const float dot01 = v0[0] * v1[0] + v0[2] * v1[2];
    const float dot02 = v0[0] * v2[0] + v0[2] * v2[2];
    const float dot11 = v1[0] * v1[0] + v1[2] * v1[2];
    const float dot12 = v1[0] * v2[0] + v1[2] * v2[2];
    const float denom = dot00 * dot11 - dot01 * dot01;
    // The denominator is the square of twice the triangle's x-z area, so a value near zero means a
    // sliver or a vertical triangle with no usable height. h is left unwritten whenever the result
    // is false.
    if (std::fabs(denom) < 1e-12f)
        return false;
    const float u = (dot11 * dot02 - dot01 * dot12) / denom;
    const float v = (dot00 * dot12 - dot01 * dot02) / denom;
    // The tolerance lets a point on an edge shared by two triangles match at least one of them in
    // spite of rounding.
    if (u >= -kDetailTolerance && v >= -kDetailTolerance && (u + v) <= 1.0f + kDetailTolerance)
    {
        // With a and b at height 1, c at height 3, u = 0.5 and v = 0, the height is 1 + 2 * 0.5 =
        // 2.
        h = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

bool overlapQuantBounds(const uint16_t* amin, const uint16_t* amax, const uint16_t* bmin,
                        const uint16_t* bmax)
{
    // Boxes that merely touch count as overlapping.
    return !(amin[0] > bmax[0] || amax[0] < bmin[0] || amin[1] > bmax[1] || amax[1] < bmin[1] ||
             amin[2] > bmax[2] || amax[2] < bmin[2]);
}

bool overlapBounds(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return !(amin[0] > bmax[0] || amax[0] < bmin[0] || amin[1] > bmax[1] || amax[1] < bmin[1] ||
             amin[2] > bmax[2] || amax[2] < bmin[2]);
}

int tileCoordinate(float value, float tileSize)
{
    // Clamped before the cast, since converting a float outside the range of int is undefined.
    const float scaled = std::clamp(value / tileSize, -kTileCoordinateLimit, kTileCoordinateLimit);
    // floor keeps negative positions in the right tile: -0.5 with tile size 10 scales to -0.05 and
    // gives tile -1, where a plain cast would give 0.
    return static_cast<int>(std::floor(scaled));
}

class NearestPolyCallback : public dtQueryCallback
{
public:
    NearestPolyCallback(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center)
        : m_Query(query), m_Filter(filter), m_Center(center)
    {
    }

    void process(const dtMeshTile* tile, const dtPoly* const* polys, const dtPolyRef* refs,
                 int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            if (!m_Filter.passFilter(polys[i]->flags))
                continue;
            // The closest point lies over the polygon's x-z bounds, so a
            // polygon whose bounds are no nearer than the best so far cannot
            // be strictly nearer.
            if (tile != nullptr && !dtNavMesh::IsOffMeshLinkRef(refs[i]) &&
                BoundsDistanceSqr2D(*tile, *polys[i]) >= m_NearestDistanceSqr)
                continue;
            float closest[3];
            if (dtStatusFailed(m_Query.closestPointOnPoly(refs[i], m_Center, closest)))
                continue;
            const float d = vdistSqr(m_Center, closest);
            // Strictly nearer, so among polygons at equal distance the first one processed is
            // kept.
            if (d < m_NearestDistanceSqr)
            {
                m_NearestDistanceSqr = d;
                m_NearestRef = refs[i];
                vcopy(m_NearestPoint, closest);
            }
        }
    }

    dtPolyRef m_NearestRef = 0;
    float m_NearestPoint[3] = {0.0f, 0.0f, 0.0f};

private:
    float BoundsDistanceSqr2D(const dtMeshTile& tile, const dtPoly& poly) const
    {
        float lo[2] = {DT_LARGEST_FLOAT, DT_LARGEST_FLOAT}, hi[2] = {-DT_LARGEST_FLOAT, -DT_LARGEST_FLOAT};
        for (int j = 0; j < poly.vertCount; ++j)
        {
            const float* v = &tile.verts[poly.verts[j] * 3u];
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[1] = std::max(hi[1], v[2]);
        }
        // Distance to the bounds along x: one of the first two terms is positive outside, and 0
        // wins inside. For bounds 2 to 5 and a centre at 7, the terms are -5, 2 and 0, giving 2.
        // Height is ignored, so the result can only underestimate the true distance.
        const float dx = std::max({lo[0] - m_Center[0], m_Center[0] - hi[0], 0.0f});
        const float dz = std::max({lo[1] - m_Center[2], m_Center[2] - hi[1], 0.0f});
        return dx * dx + dz * dz;
    }

    const dtNavMeshQuery& m_Query;
    const dtQueryFilter& m_Filter;
    // Borrowed from the caller and must stay valid while the query runs.
    const float* m_Center;
    float m_NearestDistanceSqr = DT_LARGEST_FLOAT;
};

struct FunnelSide
{
    float point[3];
    dtPolyRef ref;
    int index;
};

// Appends a straight-path point; a point on top of the previous one takes over
// its flags and reference instead.
class StraightPathWriter
{
public:
    StraightPathWriter(float* points, uint8_t* flags, dtPolyRef* refs, int maxCount)
        : m_Points(points), m_Flags(flags), m_Refs(refs), m_Max(maxCount)
    {
    }

    // False when the buffer has no room for a new point.
    bool Append(const float* pos, uint8_t flags, dtPolyRef ref)
    {
        // Merging is tried before the capacity test, so a full buffer still accepts a repeat of
        // its last point. The limit corresponds to a distance of 2^-14, about 0.00006 units.
        if (m_Count > 0 && vdistSqr(&m_Points[(m_Count - 1) * 3], pos) < kSamePointSqr)
        {
            // The flag and reference arrays are optional; only the points are required.
            if (m_Flags)
                m_Flags[m_Count - 1] = flags;
            if (m_Refs)
                m_Refs[m_Count - 1] = ref;
            return true;
        }
        if (m_Count >= m_Max)
            return false;
        vcopy(&m_Points[m_Count * 3], pos);
        if (m_Flags)
            m_Flags[m_Count] = flags;
        if (m_Refs)
            m_Refs[m_Count] = ref;
        ++m_Count;
        return true;
    }

    int Count() const { return m_Count; }

private:
    float* m_Points;
    uint8_t* m_Flags;
    dtPolyRef* m_Refs;
    int m_Max;
    int m_Count = 0;
};
} // namespace

dtQueryFilter::dtQueryFilter() : includeFlags(0xFFFFFFFFu)
{
    std::fill(std::begin(areaCost), std::end(areaCost), 1.0f);
}

dtNodePool::dtNodePool(int maxNodes, int hashSize)
    : m_Nodes(static_cast<size_t>(maxNodes)), m_First(static_cast<size_t>(hashSize), DT_NULL_IDX),
      m_Next(static_cast<size_t>(maxNodes), DT_NULL_IDX)
{
}

void dtNodePool::clear()
{
    // Emptying the bucket heads is enough: old nodes and chain entries become unreachable, and
    // getNode rewrites both before linking them again. Node pointers obtained earlier must not be
    // used after this.
    std::fill(m_First.begin(), m_First.end(), DT_NULL_IDX);
    m_NodeCount = 0;
}

uint32_t dtNodePool::hashRef(dtPolyRef ref)
{
    // Multiplication and shifts fold the high bits of the reference downwards, because the callers
    // keep only the low bits. Unsigned overflow wraps, so the result is well defined.
    uint64_t a = ref;
    a = a * 0x3FFFFull - 1;
    a ^= a >> 31;
    a *= 21;
    a ^= a >> 11;
    a *= 65;
    a ^= a >> 22;
    return static_cast<uint32_t>(a);
}

dtNode* dtNodePool::findNode(dtPolyRef id)
{
    // The mask works only if the bucket count is a power of two. The 32 buckets of the query's
    // pool give a mask of 31.
    const uint32_t bucket = hashRef(id) & static_cast<uint32_t>(m_First.size() - 1);
    for (uint16_t i = m_First[bucket]; i != DT_NULL_IDX; i = m_Next[i])
    {
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    }
    return nullptr;
}

dtNode* dtNodePool::getNode(dtPolyRef id)
{
    if (dtNode* existing = findNode(id))
        return existing;
    // A full pool yields null and callers have to test for it. The array does not grow, so nodes
    // already handed out keep their addresses.
    if (m_NodeCount >= static_cast<int>(m_Nodes.size()))
        return nullptr;
    const uint32_t bucket = hashRef(id) & static_cast<uint32_t>(m_First.size() - 1);
    const uint16_t index = static_cast<uint16_t>(m_NodeCount++);
    dtNode& node = m_Nodes[index];
    // Resets parent and flags that the slot may still hold from before the last clear.
    node = dtNode{};
    node.id = id;
    // The new node goes to the head of its chain; its link to the old head must be saved before
    // the head is replaced.
    m_Next[index] = m_First[bucket];
    m_First[bucket] = index;
    return &node;
}

uint32_t dtNodePool::getNodeIdx(const dtNode* node) const
{
    // Indices are shifted by one so that 0 can mean "no node": the first node is 1, and
    // getNodeAtIdx(1) returns m_Nodes[0]. Parent chains end on that 0.
    return node ? static_cast<uint32_t>(node - m_Nodes.data()) + 1 : 0;
}

dtNode* dtNodePool::getNodeAtIdx(uint32_t index)
{
    return index == 0 ? nullptr : &m_Nodes[index - 1];
}

dtNavMeshQuery::dtNavMeshQuery() : m_TinyNodePool(kTinyNodePoolSize, 32) {}

dtStatus dtNavMeshQuery::init(const dtNavMesh* mesh, int maxNodes)
{
    if (maxNodes <= 0 || maxNodes > 0xFFFE)
        return DT_FAILURE | DT_INVALID_PARAM;
    // The mesh is kept by pointer, so it must outlive its use here. Null is accepted, and queries
    // then fail with the invalid-parameter bit.
    m_Mesh = mesh;
    m_TinyNodePool.clear();
    return DT_SUCCESS;
}

bool dtNavMeshQuery::isValidPolyRef(dtPolyRef ref, const dtQueryFilter& filter) const
{
    uint32_t flags = 0;
    // Flags are read only after the reference checks out, and the filter sees them last.
    return m_Mesh && dtStatusSucceed(m_Mesh->GetPolyFlags(ref, flags)) && filter.passFilter(flags);
}

void dtNavMeshQuery::queryTile(const dtMeshTile& tile, const float* qmin, const float* qmax,
                               dtQueryCallback& callback) const
{
    const dtMeshHeader& header = tile.header;
    if (!overlapBounds(qmin, qmax, header.bmin, header.bmax))
        return;
    // The index comes from the tile's address, so the argument must be the mesh's own element; a
    // copy would give a meaningless index.
    const int tileIndex = static_cast<int>(&tile - &m_Mesh->GetTile(0));
    const dtPoly* polys[kQueryBatch];
    dtPolyRef refs[kQueryBatch];
    int count = 0;
    auto collect = [&](int polyIndex)
    {
        polys[count] = &tile.polys[static_cast<size_t>(polyIndex)];
        refs[count] = m_Mesh->GetPolyRef(tileIndex, polyIndex);
        // A full batch is delivered at once and the arrays are reused, so a callback must copy
        // whatever it wants to keep. The remainder is flushed at the end.
        if (++count == kQueryBatch)
        {
            callback.process(&tile, polys, refs, count);
            count = 0;
        }
    };

    if (header.bvNodeCount > 0)
    {
        uint16_t bmin[3], bmax[3];
        for (int k = 0; k < 3; ++k)
        {
            // Clamping to the tile's bounds keeps the offsets from going negative before the
            // unsigned casts.
            const float lo = std::clamp(qmin[k], header.bmin[k], header.bmax[k]) - header.bmin[k];
            const float hi = std::clamp(qmax[k], header.bmin[k], header.bmax[k]) - header.bmin[k];
            // Rounds the minimum down to even and the maximum up to odd, so quantizing can only
            // widen the box. With a factor of 10, an offset of 0.37 gives 3.7, then 3, then 2; an
            // upper offset of 0.52 gives 5.2 + 1 = 6.2, then 6, then 7.
            bmin[k] = static_cast<uint16_t>(static_cast<uint16_t>(header.bvQuantFactor * lo) & 0xFFFE);
            bmax[k] = static_cast<uint16_t>(static_cast<uint16_t>(header.bvQuantFactor * hi + 1) | 1);
        }
        int node = 0;
        while (node < header.bvNodeCount)
        {
            const dtBVNode& n = tile.bvTree[static_cast<size_t>(node)];
            const bool overlap = overlapQuantBounds(bmin, bmax, n.bmin, n.bmax);
            const bool isLeaf = n.i >= 0;
            if (isLeaf && overlap)
                collect(n.i);
            // The tree lies in depth-first order, so stepping by one enters a node's children or
            // moves past a leaf. An inner node that misses holds its subtree size negated: i = -5
            // at node 2 continues at node 7.
            if (overlap || isLeaf)
                ++node;
            else
                node += -n.i;
        }
    }
    else
    {
        // Without a tree each polygon's bounds are computed from its vertices and tested directly.
        for (int i = 0; i < header.polyCount; ++i)
        {
            const dtPoly& poly = tile.polys[static_cast<size_t>(i)];
            float pmin[3], pmax[3];
            vcopy(pmin, &tile.verts[poly.verts[0] * 3u]);
            vcopy(pmax, pmin);
            for (int j = 1; j < poly.vertCount; ++j)
            {
                const float* v = &tile.verts[poly.verts[j] * 3u];
                for (int k = 0; k < 3; ++k)
                {
                    pmin[k] = std::min(pmin[k], v[k]);
                    pmax[k] = std::max(pmax[k], v[k]);
                }
            }
            if (overlapBounds(qmin, qmax, pmin, pmax))
                collect(i);
        }
    }
    if (count > 0)
        callback.process(&tile, polys, refs, count);
}

dtStatus dtNavMeshQuery::queryPolygons(const float* center, const float* extents,
                                       dtQueryCallback& callback) const
{
    if (!m_Mesh || !center || !extents)
        return DT_FAILURE | DT_INVALID_PARAM;
    const float qmin[3] = {center[0] - extents[0], center[1] - extents[1], center[2] - extents[2]};
    const float qmax[3] = {center[0] + extents[0], center[1] + extents[1], center[2] + extents[2]};
    int rangeMinX, rangeMinZ, rangeMaxX, rangeMaxZ;
    m_Mesh->GetTileRange(rangeMinX, rangeMinZ, rangeMaxX, rangeMaxZ);
    const float tileSize = m_Mesh->GetTileSize();
    // Limited to the tile range the mesh reports, so huge extents do not scan empty coordinates.
    // If the box misses the range, the loops run zero times and the call still succeeds.
    const int minX = std::max(tileCoordinate(qmin[0], tileSize), rangeMinX);
    const int minZ = std::max(tileCoordinate(qmin[2], tileSize), rangeMinZ);
    const int maxX = std::min(tileCoordinate(qmax[0], tileSize), rangeMaxX);
    const int maxZ = std::min(tileCoordinate(qmax[2], tileSize), rangeMaxZ);
    const dtMeshTile* tiles[kMaxTilesPerCoordinate];
    for (int z = minZ; z <= maxZ; ++z)
    {
        for (int x = minX; x <= maxX; ++x)
        {
            const int count = m_Mesh->GetTilesAt(x, z, tiles, kMaxTilesPerCoordinate);
            for (int i = 0; i < count; ++i)
                queryTile(*tiles[i], qmin, qmax, callback);
        }
    }
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents,
                                         const dtQueryFilter& filter, dtPolyRef* nearestRef,
                                         float* nearestPt) const
{
    if (!nearestRef)
        return DT_FAILURE | DT_INVALID_PARAM;
    // center may still be null at this point; queryPolygons refuses it before the callback could
    // read it.
    NearestPolyCallback nearest(*this, filter, center);
    const dtStatus status = queryPolygons(center, extents, nearest);
    *nearestRef = nearest.m_NearestRef;
    if (nearestPt)
        vcopy(nearestPt, nearest.m_NearestPoint);
    return status;
}

dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    if (!m_Mesh)
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtStatus check = m_Mesh->CheckPolyRef(ref);
    if (dtStatusFailed(check))
        return ref == 0 ? check : (DT_FAILURE | DT_INVALID_PARAM);
    if (dtNavMesh::IsOffMeshLinkRef(ref))
    {
        const dtOffMeshLink* link;
        m_Mesh->GetOffMeshLinkByRef(ref, &link);
        // The height along an off-mesh link follows the ratio of distances to its ends. With
        // distances 1 and 3, t is 0.25, and end heights 0 and 8 give 2. If both distances are 0, t
        // stays 0.
        const float d0 = std::sqrt(vdistSqr(pos, &link->pos[0]));
        const float d1 = std::sqrt(vdistSqr(pos, &link->pos[3]));
        const float t = (d0 + d1) > 0 ? d0 / (d0 + d1) : 0.0f;
        if (height)
            *height = link->pos[1] + (link->pos[4] - link->pos[1]) * t;
        return DT_SUCCESS;
    }
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly);
    const size_t polyIndex = static_cast<size_t>(poly - tile->polys.data());
    if (polyIndex >= tile->detailMeshes.size() || tile->detailMeshes[polyIndex].triCount == 0)
    {
        // The largest float marks "no surface height" under a success status; closestPointOnPoly
        // tests for this value.
        if (height)
            *height = DT_LARGEST_FLOAT;
        return DT_SUCCESS;
    }
    const dtPolyDetail& detail = tile->detailMeshes[polyIndex];
    auto vertex = [&](uint16_t index) -> const float*
    {
        // Detail indices below vertCount name the polygon's own vertices, and later ones continue
        // in the detail array. With 5 vertices and vertBase 20, index 7 is detail vertex 20 + 7 -
        // 5 = 22.
        if (index < poly->vertCount)
            return &tile->verts[poly->verts[index] * 3u];
        return &tile->detailVerts[(detail.vertBase + index - poly->vertCount) * 3u];
    };
    float bestDistance = DT_LARGEST_FLOAT;
    float bestHeight = DT_LARGEST_FLOAT;
    for (int j = 0; j < detail.triCount; ++j)
    {
        // Four values per triangle; the fourth holds flags and is not needed for the height.
        const uint16_t* t = &tile->detailTris[(detail.triBase + static_cast<uint32_t>(j)) * 4u];
        const float* v[3] = {vertex(t[0]), vertex(t[1]), vertex(t[2])};
        float h;
        if (heightOnTriangle(pos, v[0], v[1], v[2], h))
        {
            if (height)
                *height = h;
            return DT_SUCCESS;
        }
        // The point may lie outside all the triangles, so the nearest edge in x and z is
        // remembered and its interpolated height is used if no triangle matches.
        for (int k = 0; k < 3; ++k)
        {
            float s;
            const float d = distancePtSegSqr2D(pos, v[k], v[(k + 1) % 3], s);
            if (d < bestDistance)
            {
                bestDistance = d;
                bestHeight = v[k][1] + (v[(k + 1) % 3][1] - v[k][1]) * s;
            }
        }
    }
    if (height)
        *height = bestHeight;
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const
{
    if (!m_Mesh)
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtStatus check = m_Mesh->CheckPolyRef(ref);
    if (dtStatusFailed(check))
        return check;
    if (dtNavMesh::IsOffMeshLinkRef(ref))
        return closestPointOnPolyBoundary(ref, pos, closest);
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int count = m_Mesh->GetPolyVerts(ref, verts);
    // A point over the polygon keeps its x and z, and only its height is corrected below; any
    // other point is pulled to the nearest edge first.
    if (pointInPolygon(pos, verts, count))
        vcopy(closest, pos);
    else
        closestPointOnEdges(pos, verts, count, closest);
    // A polygon without detail triangles has no surface height: keep the
    // point's own.
    float height;
    if (dtStatusSucceed(getPolyHeight(ref, closest, &height)) && height != DT_LARGEST_FLOAT)
        closest[1] = height;
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const
{
    if (!m_Mesh)
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtStatus check = m_Mesh->CheckPolyRef(ref);
    if (dtStatusFailed(check))
        return check;
    if (dtNavMesh::IsOffMeshLinkRef(ref))
    {
        const dtOffMeshLink* link;
        m_Mesh->GetOffMeshLinkByRef(ref, &link);
        // Only the two ends of an off-mesh link count, not the line between them; a tie goes to
        // the first end.
        const bool first = vdistSqr(pos, &link->pos[0]) <= vdistSqr(pos, &link->pos[3]);
        vcopy(closest, first ? &link->pos[0] : &link->pos[3]);
        return DT_SUCCESS;
    }
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int count = m_Mesh->GetPolyVerts(ref, verts);
    // A point inside is returned unchanged, including its y. Unlike closestPointOnPoly, no surface
    // height is looked up.
    if (pointInPolygon(pos, verts, count))
        vcopy(closest, pos);
    else
        closestPointOnEdges(pos, verts, count, closest);
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right) const
{
    if (!m_Mesh)
        return DT_FAILURE | DT_INVALID_PARAM;
    const bool fromOffMesh = dtNavMesh::IsOffMeshLinkRef(from);
    const bool toOffMesh = dtNavMesh::IsOffMeshLinkRef(to);
    auto findLink = [&](dtPolyRef owner, dtPolyRef target) -> const dtLink*
    {
        // Walks the owner's chain in the shared link array. Links are directed, so the chain of
        // one polygon says nothing about a link stored on the other.
        for (uint32_t i = m_Mesh->GetFirstLink(owner); i != DT_NULL_LINK; i = m_Mesh->GetLink(i).next)
        {
            if (m_Mesh->GetLink(i).ref == target)
                return &m_Mesh->GetLink(i);
        }
        return nullptr;
    };

    if (fromOffMesh || toOffMesh)
    {
        if (!m_Mesh->IsValidPolyRef(from) || !m_Mesh->IsValidPolyRef(to) || !findLink(from, to))
            return DT_FAILURE;
        // The off-mesh link's own link to the ground polygon names the end it lands on.
        const dtPolyRef linkRef = fromOffMesh ? from : to;
        const dtLink* endLink = findLink(linkRef, fromOffMesh ? to : from);
        if (!endLink)
            return DT_FAILURE;
        const dtOffMeshLink* link;
        m_Mesh->GetOffMeshLinkByRef(linkRef, &link);
        // Both portal points collapse to one end of the link, which leaves the funnel no width
        // there and makes the path pass through that point.
        const float* end = &link->pos[endLink->edge == 0 ? 0 : 3];
        vcopy(left, end);
        vcopy(right, end);
        return DT_SUCCESS;
    }

    if (!m_Mesh->IsValidPolyRef(from) || !m_Mesh->IsValidPolyRef(to))
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtLink* link = findLink(from, to);
    if (!link)
        return DT_FAILURE | DT_INVALID_PARAM;
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int count = m_Mesh->GetPolyVerts(from, verts);
    const float* v0 = &verts[link->edge * 3];
    // The modulo closes the polygon: edge 4 of 5 runs from vertex 4 back to vertex 0.
    const float* v1 = &verts[((link->edge + 1) % count) * 3];
    if (link->side != DT_LINK_INTERNAL && !(link->bmin == 0 && link->bmax == 255))
    {
        const float s = 1.0f / 255.0f;
        // A link across a tile border may cover part of an edge, stored in steps of 1/255. bmin 51
        // and bmax 204 give a portal from 0.2 to 0.8 of the edge.
        vlerp(left, v0, v1, std::clamp(link->bmin * s, 0.0f, 1.0f));
        vlerp(right, v0, v1, std::clamp(link->bmax * s, 0.0f, 1.0f));
    }
    else
    {
        vcopy(left, v0);
        vcopy(right, v1);
    }
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path,
                                          int pathSize, float* straightPath, uint8_t* straightPathFlags,
                                          dtPolyRef* straightPathRefs, int* straightPathCount,
                                          int maxStraightPath) const
{
    if (!m_Mesh || !straightPath || !straightPathCount || !path || pathSize <= 0 || maxStraightPath <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    *straightPathCount = 0;
    float closestStart[3], closestEnd[3];
    dtStatus status = closestPointOnPolyBoundary(path[0], startPos, closestStart);
    if (dtStatusFailed(status))
        return DT_FAILURE | DT_INVALID_PARAM;
    status = closestPointOnPolyBoundary(path[pathSize - 1], endPos, closestEnd);
    if (dtStatusFailed(status))
        return DT_FAILURE | DT_INVALID_PARAM;

    StraightPathWriter writer(straightPath, straightPathFlags, straightPathRefs, maxStraightPath);
    auto finish = [&](dtStatus result)
    {
        *straightPathCount = writer.Count();
        return result;
    };
    // Cannot fail, because maxStraightPath was checked to be positive.
    writer.Append(closestStart, DT_STRAIGHTPATH_START, path[0]);
    auto flagsOf = [](dtPolyRef ref) -> uint8_t
    { return (ref != 0 && dtNavMesh::IsOffMeshLinkRef(ref)) ? DT_STRAIGHTPATH_OFFMESH_CONNECTION : 0; };

    if (pathSize > 1)
    {
        // The apex is the last fixed corner. Each side stores its portal point, the polygon
        // entered there and the path index to resume from if it becomes a corner.
        float portalApex[3];
        vcopy(portalApex, closestStart);
        int apexIndex = 0;
        FunnelSide sides[2]; // right, left
        for (FunnelSide& side : sides)
        {
            vcopy(side.point, portalApex);
            side.ref = path[0];
            side.index = 0;
        }

        for (int i = 0; i < pathSize; ++i)
        {
            float left[3], right[3];
            dtPolyRef nextRef = 0;
            if (i + 1 < pathSize)
            {
                nextRef = path[i + 1];
                if (dtStatusFailed(getPortalPoints(path[i], path[i + 1], left, right)))
                {
                    // The path is broken here, so the end is clamped to the last polygon reached
                    // and the result is marked partial.
                    closestPointOnPolyBoundary(path[i], endPos, closestEnd);
                    if (!writer.Append(closestEnd, 0, path[i]))
                        return finish(DT_SUCCESS | DT_PARTIAL_RESULT | DT_BUFFER_TOO_SMALL);
                    return finish(DT_SUCCESS | DT_PARTIAL_RESULT);
                }
                if (i == 0)
                {
                    float t;
                    // A portal that passes through the start gives the funnel no usable direction,
                    // so it is skipped. An off-mesh entry at that spot still needs its flagged
                    // point.
                    if (distancePtSegSqr2D(portalApex, left, right, t) < kStartOnPortalSqr)
                    {
                        if (flagsOf(nextRef) &&
                            !writer.Append(left, DT_STRAIGHTPATH_OFFMESH_CONNECTION, nextRef))
                            return finish(DT_SUCCESS | DT_BUFFER_TOO_SMALL);
                        continue;
                    }
                }
            }
            else
            {
                // The last step uses the end point as a zero-width portal, which makes the funnel
                // settle on it.
                vcopy(left, closestEnd);
                vcopy(right, closestEnd);
            }

            // Each side of the funnel narrows onto its new portal point unless
            // that crosses the other side, which then becomes the next corner.
            const float* incoming[2] = {right, left};
            for (int s = 0; s < 2; ++s)
            {
                FunnelSide& side = sides[s];
                const FunnelSide& other = sides[1 - s];
                // The sign lets one test serve both sides. With the apex at the origin, right side
                // at x = 1, z = 1 and left side at x = -1, z = 1, a new right point at x = 2
                // widens and is ignored, x = 0.5 narrows, and x = -2 crosses the left side, making
                // the left point a corner.
                const float sign = s == 0 ? -1.0f : 1.0f;
                if (sign * triArea2D(portalApex, side.point, incoming[s]) < 0.0f)
                    continue;
                // Right after a restart the side still sits on the apex and has no direction, so
                // any incoming point is taken.
                if (vdistSqr(portalApex, side.point) < kSamePointSqr ||
                    sign * triArea2D(portalApex, other.point, incoming[s]) < 0.0f)
                {
                    vcopy(side.point, incoming[s]);
                    side.ref = nextRef;
                    side.index = i;
                    continue;
                }
                vcopy(portalApex, other.point);
                apexIndex = other.index;
                if (!writer.Append(portalApex, flagsOf(other.ref), other.ref))
                    return finish(DT_SUCCESS | DT_BUFFER_TOO_SMALL);
                for (FunnelSide& reset : sides)
                {
                    vcopy(reset.point, portalApex);
                    reset.index = apexIndex;
                }
                // Scanning resumes at the portal after the corner's: a corner from index 3 found
                // at index 7 continues at 4. Portals in between are seen again because both sides
                // were collapsed onto the new apex.
                i = apexIndex;
                break;
            }
        }
    }
    // If the funnel already wrote the end point as a corner, this append takes over that entry and
    // gives it the end flag. A path whose start and end coincide likewise yields a single point
    // flagged as the end.
    if (!writer.Append(closestEnd, DT_STRAIGHTPATH_END, 0))
        return finish(DT_SUCCESS | DT_BUFFER_TOO_SMALL);
    return finish(DT_SUCCESS);
}

dtStatus dtNavMeshQuery::moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                                          const dtQueryFilter& filter, float* resultPos, dtPolyRef* visited,
                                          int* visitedCount, int maxVisitedSize)
{
    if (!m_Mesh || !visitedCount || !resultPos)
        return DT_FAILURE | DT_INVALID_PARAM;
    *visitedCount = 0;
    const dtStatus check = m_Mesh->CheckPolyRef(startRef);
    if (dtStatusFailed(check))
        return check;
    // A valid reference that the filter rejects fails without the invalid-parameter bit.
    if (!isValidPolyRef(startRef, filter))
        return DT_FAILURE;

    m_TinyNodePool.clear();
    dtNode* queue[kMaxSurfaceWalk];
    int head = 0, queued = 0;
    dtNode* startNode = m_TinyNodePool.getNode(startRef);
    startNode->addFlags(DT_NODE_CLOSED);
    queue[queued++] = startNode;

    float bestPos[3];
    vcopy(bestPos, startPos);
    float bestDistance = DT_LARGEST_FLOAT;
    dtNode* bestNode = startNode;
    // Limits the search to a circle around the midpoint of the move. From x = 0 to x = 4 the
    // centre is 2 and the radius 2.001; the small margin keeps edges at its rim in reach.
    const float searchPos[3] = {(startPos[0] + endPos[0]) * 0.5f, (startPos[1] + endPos[1]) * 0.5f,
                                (startPos[2] + endPos[2]) * 0.5f};
    const float searchRadius = std::sqrt(vdistSqr(startPos, endPos)) * 0.5f + 0.001f;
    const float searchRadiusSqr = searchRadius * searchRadius;

    float verts[DT_VERTS_PER_POLYGON * 3];
    while (head < queued)
    {
        dtNode* current = queue[head++];
        const int count = m_Mesh->GetPolyVerts(current->id, verts);
        // Reaching the polygon under the target ends the walk. The target is taken as it is, with
        // its own y and no surface height lookup.
        if (pointInPolygon(endPos, verts, count))
        {
            bestNode = current;
            vcopy(bestPos, endPos);
            break;
        }
        for (int edge = 0; edge < count; ++edge)
        {
            const float* va = &verts[edge * 3];
            const float* vb = &verts[((edge + 1) % count) * 3];
            dtPolyRef neighbours[4];
            const int linked = m_Mesh->GetPolyNeighbours(current->id, edge, neighbours, 4);
            int passable = 0;
            for (int n = 0; n < linked; ++n)
            {
                // Compacts the accepted neighbours to the front of the same array, which works
                // because passable never runs ahead of n.
                if (!dtNavMesh::IsOffMeshLinkRef(neighbours[n]) && isValidPolyRef(neighbours[n], filter))
                    neighbours[passable++] = neighbours[n];
            }
            // An edge with no passable neighbour is a wall. The nearest wall point to the target
            // is kept as the answer in case the target is not reached.
            if (passable == 0)
            {
                float t;
                const float d = distancePtSegSqr2D(endPos, va, vb, t);
                if (d < bestDistance)
                {
                    vlerp(bestPos, va, vb, t);
                    bestDistance = d;
                    bestNode = current;
                }
                continue;
            }
            for (int n = 0; n < passable; ++n)
            {
                if (queued >= kMaxSurfaceWalk)
                    break;
                float t;
                if (distancePtSegSqr2D(searchPos, va, vb, t) > searchRadiusSqr)
                    continue;
                dtNode* neighbour = m_TinyNodePool.getNode(neighbours[n]);
                // Null means the pool is full, and a closed node has been queued already; either
                // way the neighbour is skipped.
                if (!neighbour || (neighbour->flags() & DT_NODE_CLOSED))
                    continue;
                neighbour->setParent(m_TinyNodePool.getNodeIdx(current));
                // Closed when queued instead of when expanded, so a polygon reached over several
                // edges enters the queue once and keeps its first parent.
                neighbour->addFlags(DT_NODE_CLOSED);
                queue[queued++] = neighbour;
            }
        }
    }

    int chainLength = 0;
    for (dtNode* node = bestNode; node; node = m_TinyNodePool.getNodeAtIdx(node->parent()))
        ++chainLength;
    // Parents lead from the final polygon back to the start, so the array is filled from the back
    // to read start first. With a chain of 5 and room for 3, positions 4 and 3 are dropped, 2 to 0
    // are written, and the status adds the buffer-too-small bit.
    int index = chainLength - 1;
    for (dtNode* node = bestNode; node; node = m_TinyNodePool.getNodeAtIdx(node->parent()), --index)
    {
        if (visited && index < maxVisitedSize)
            visited[index] = node->id;
    }
    vcopy(resultPos, bestPos);
    *visitedCount = std::min(chainLength, maxVisitedSize);
    return chainLength > maxVisitedSize ? (DT_SUCCESS | DT_BUFFER_TOO_SMALL) : DT_SUCCESS;
}
