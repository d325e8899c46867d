/*
 * Places navigation agents in a slot pool, keeps a polygon corridor for each and answers how far
 * an agent still has to go. AddAgent finds the nearest polygon, takes a slot from the free list
 * and resets its corridor; MoveAgent walks that corridor along the surface; GetRemainingDistance
 * sums the corners FindCorners derives from it. m_Agents, m_Filters and m_Reservations are indexed
 * by the same handle and resized together in Grow. SetNavMesh has to come first, since AddAgent
 * answers -1 while no mesh is attached.
 */
#include "Runtime/Physics/Navigation/CrowdManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int kMaxCorners = CornerMemo::kMaxCorners;
constexpr int kCorridorMoveVisits = 16;
// Squared, so a corner within 0.01 units of the position in x and z counts as reached.
constexpr float kCornerOnPositionSqr = 1e-4f;
constexpr int kProximityItemsPerAgent = 8;
// Pool indexes then end at 65534, which fits 16 bits and leaves 0xFFFF free to mean an empty
// bucket.
constexpr int kMaxProximityItems = 65535;
constexpr float kHeightProbeOffset = 1.0f;
constexpr float kHeightProbeHalfSize = 0.1f;

float Distance(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int NextPowerOfTwo(int value)
{
    // Doubles until large enough: 100 gives 128, and 128 stays 128.
    int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

// Clips a convex polygon in x and z to one side of an axis plane.
int ClipPolygon(const float* in, int count, float* out, int axis, float limit, bool keepBelow)
{
    // A convex polygon gains at most one vertex per plane, so out needs room for count + 1
    // vertices and must not overlap in. An empty polygon skips the loop, so the modulo never sees
    // zero.
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const float* a = &in[i * 3];
        const float* b = &in[((i + 1) % count) * 3];
        const float da = keepBelow ? limit - a[axis] : a[axis] - limit;
        const float db = keepBelow ? limit - b[axis] : b[axis] - limit;
        if (da >= 0)
        {
            std::copy_n(a, 3, &out[written * 3]);
            ++written;
        }
        if ((da >= 0) != (db >= 0))
        {
            // The distances lie on different sides of zero here, so the divisor is not zero.
            // Keeping below limit 2, a at 1 and b at 5 give da 1 and db -3, so t is 0.25 and the
            // cut lands at 2.
            const float t = da / (da - db);
            for (int k = 0; k < 3; ++k)
                out[written * 3 + k] = a[k] + (b[k] - a[k]) * t;
            ++written;
        }
    }
    return written;
}
} // namespace

void PathCorridor::Reset(dtPolyRef ref, const float* position, const dtNavMesh* navMesh)
{
    std::copy_n(position, 3, pos);
    std::copy_n(position, 3, target);
    mesh = navMesh;
    // The vector has room for kMaxPath entries whatever pathCount says, so later merges write into
    // it without resizing.
    path.resize(kMaxPath);
    path[0] = ref;
    pathCount = 1;
    flags = ref != 0 ? kValid : 0;
    meshVersion = navMesh ? navMesh->GetMeshVersion() : 0;
}

void PathCorridor::Clear()
{
    path.clear();
    path.shrink_to_fit();
    // The zero count stops MovePosition and FindCorners from reading the emptied vector.
    pathCount = 0;
    flags = 0;
    meshVersion = 0;
    mesh = nullptr;
}

// Replaces the path up to the furthest polygon it shares with the walk by the walked polygons in
// reverse. Path A B C D with visited A B E shares B: required, original and kept are all 2, and
// the result is E B C D, starting where the walk ended.
int MergeCorridorStartMoved(dtPolyRef* path, int pathCount, int maxPath, const dtPolyRef* visited,
                            int visitedCount)
{
    int furthestPath = -1;
    int furthestVisited = -1;
    for (int i = pathCount - 1; i >= 0 && furthestPath < 0; --i)
    {
        for (int j = visitedCount - 1; j >= 0; --j)
        {
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
            }
        }
    }
    if (furthestPath < 0)
        return pathCount;
    const int required = visitedCount - furthestVisited;
    const int original = std::min(furthestPath + 1, pathCount);
    int kept = std::max(0, pathCount - original);
    // The far end of the path is given up when it would overflow. MovePosition allows 16 visits
    // against a limit of 32, so kept stays positive for it.
    if (required + kept > maxPath)
        kept = maxPath - required;
    if (kept > 0)
        std::copy_backward(path + original, path + original + kept, path + required + kept);
    for (int i = 0; i < required; ++i)
        path[i] = visited[(visitedCount - 1) - i];
    return required + kept;
}

bool PathCorridor::MovePosition(const float* newPos, dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    if (pathCount == 0)
        return false;
    // Only x and z are compared: a change of height alone is no move, and pos keeps its own y.
    if (pos[0] == newPos[0] && pos[2] == newPos[2])
        return true;
    float result[3];
    dtPolyRef visited[kCorridorMoveVisits];
    int visitedCount = 0;
    const dtStatus status = query.moveAlongSurface(path[0], pos, newPos, filter, result, visited,
                                                   &visitedCount, kCorridorMoveVisits);
    if (dtStatusFailed(status))
    {
        flags &= static_cast<uint8_t>(~kValid);
        return false;
    }
    pathCount = MergeCorridorStartMoved(path.data(), pathCount, kMaxPath, visited, visitedCount);
    // The height is asked of path[0] after the merge has put the walk's last polygon there. If the
    // query fails, the y from the walk stays.
    float height = result[1];
    if (dtStatusSucceed(query.getPolyHeight(path[0], result, &height)) && height != DT_LARGEST_FLOAT)
        result[1] = height;
    std::copy_n(result, 3, pos);
    return true;
}

bool ProximityGrid::Init(int poolSize, float cellSize)
{
    if (poolSize <= 0 || cellSize <= 0)
        return false;
    m_CellSize = cellSize;
    m_Pool.assign(static_cast<size_t>(poolSize), Item{});
    m_Buckets.assign(static_cast<size_t>(NextPowerOfTwo(poolSize)), 0xFFFF);
    Clear();
    return true;
}

void ProximityGrid::Clear()
{
    std::fill(m_Buckets.begin(), m_Buckets.end(), static_cast<uint16_t>(0xFFFF));
    m_PoolHead = 0;
    // Minimum above maximum stands for an empty grid.
    m_Bounds[0] = m_Bounds[1] = 0xFFFF;
    m_Bounds[2] = m_Bounds[3] = -0xFFFF;
}

void HeightMeshQuery::AddMesh(std::vector<float> vertices, std::vector<uint32_t> indices)
{
    // The bounds start inverted, so a mesh without vertices fails the box test in
    // SetPositionHeight. Each index must name an existing vertex triple, because it is used there
    // without a range check.
    Mesh mesh{std::move(vertices),
              std::move(indices),
              {DT_LARGEST_FLOAT, DT_LARGEST_FLOAT, DT_LARGEST_FLOAT},
              {-DT_LARGEST_FLOAT, -DT_LARGEST_FLOAT, -DT_LARGEST_FLOAT}};
    for (size_t i = 0; i + 2 < mesh.vertices.size(); i += 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            mesh.bmin[k] = std::min(mesh.bmin[k], mesh.vertices[i + static_cast<size_t>(k)]);
            mesh.bmax[k] = std::max(mesh.bmax[k], mesh.vertices[i + static_cast<size_t>(k)]);
        }
    }
    m_Meshes.push_back(std::move(mesh));
}

bool HeightMeshQuery::SetPositionHeight(float* position) const
{
    // The raised probe lets a surface slightly above the point be chosen: with y 5 and offset 1,
    // surfaces at 4.8, 5.9 and 7 give 5.9.
    const float probeY = position[1] + m_HeightOffset;
    const float minX = position[0] - m_HalfSize, maxX = position[0] + m_HalfSize;
    const float minZ = position[2] - m_HalfSize, maxZ = position[2] + m_HalfSize;
    bool found = false;
    float best = -DT_LARGEST_FLOAT;
    for (const Mesh& mesh : m_Meshes)
    {
        if (mesh.bmin[0] > maxX || mesh.bmax[0] < minX || mesh.bmin[2] > maxZ || mesh.bmax[2] < minZ)
            continue;
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        {
            // Three corners plus one for each of the four clips make at most seven vertices. The
            // passes alternate between the buffers, so the final polygon is in a.
            float a[7 * 3], b[7 * 3];
            for (int k = 0; k < 3; ++k)
                std::copy_n(&mesh.vertices[mesh.indices[t + static_cast<size_t>(k)] * 3u], 3, &a[k * 3]);
            int count = ClipPolygon(a, 3, b, 0, minX, false);
            count = ClipPolygon(b, count, a, 0, maxX, true);
            count = ClipPolygon(a, count, b, 2, minZ, false);
            count = ClipPolygon(b, count, a, 2, maxZ, true);
            if (count < 3)
                continue;
            // The highest point inside the column counts, not the height at its centre, so a
            // triangle that reaches the probe anywhere in the column is passed over.
            float highest = -DT_LARGEST_FLOAT;
            for (int i = 0; i < count; ++i)
                highest = std::max(highest, a[i * 3 + 1]);
            if (highest < probeY && highest > best)
            {
                best = highest;
                found = true;
            }
        }
    }
    if (found)
        position[1] = best;
    return found;
}

CrowdManager::CrowdManager() : m_HeightQuery(kHeightProbeOffset, kHeightProbeHalfSize)
{
    std::fill(std::begin(m_DefaultAreaCosts), std::end(m_DefaultAreaCosts), 1.0f);
    m_QueryExtents[0] = 2.0f;
    m_QueryExtents[1] = 4.0f;
    m_QueryExtents[2] = 2.0f;
}

void CrowdManager::SetNavMesh(const dtNavMesh* mesh)
{
    m_Query.init(mesh, 512);
    // A new mesh may sit where an old one was: walk every corridor afresh.
    for (CrowdAgent& agent : m_Agents)
        agent.cornerMemo = CornerMemo();
}

// AddAgent copies these costs into each new filter, so agents already placed keep theirs. The
// array must hold DT_MAX_AREAS values.
void CrowdManager::SetDefaultAreaCosts(const float* costs)
{
    std::copy_n(costs, DT_MAX_AREAS, m_DefaultAreaCosts);
}

bool CrowdManager::IsValidHandle(int handle) const
{
    return handle >= 0 && handle < m_Capacity && m_Agents[static_cast<size_t>(handle)].IsActive();
}

// The pointer must not be kept across AddAgent, which may resize m_Agents.
CrowdAgent* CrowdManager::GetAgent(int handle)
{
    return IsValidHandle(handle) ? &m_Agents[static_cast<size_t>(handle)] : nullptr;
}

const dtQueryFilter* CrowdManager::GetFilter(int handle) const
{
    return IsValidHandle(handle) ? &m_Filters[static_cast<size_t>(handle)] : nullptr;
}

bool CrowdManager::Grow(int newCapacity)
{
    if (newCapacity <= m_Capacity)
        return false;
    const int oldCapacity = m_Capacity;
    m_Agents.resize(static_cast<size_t>(newCapacity));
    m_Filters.resize(static_cast<size_t>(newCapacity));
    m_Reservations.resize(static_cast<size_t>(newCapacity));
    for (int i = oldCapacity; i < newCapacity; ++i)
    {
        CrowdAgent& agent = m_Agents[static_cast<size_t>(i)];
        agent = CrowdAgent{};
        agent.corridor.Clear();
        std::fill(std::begin(agent.neighbourhoodCenter), std::end(agent.neighbourhoodCenter),
                  DT_LARGEST_FLOAT);
        agent.nextFree = i + 1;
        m_Reservations[static_cast<size_t>(i)] = LinkReservation{};
    }
    // AddAgent grows only once the free list is used up, so moving the head to the first new slot
    // loses none. Growing from 2 to 4 chains 2 to 3 to 4, and 4, being the capacity, marks the
    // end.
    m_FreeHead = oldCapacity;
    m_Capacity = newCapacity;
    // Without obstacles, capacity 4096 asks for 32768 items, while 8192 would need 65536 and gets
    // 65535.
    const int items = std::min((newCapacity + m_ObstacleCount) * kProximityItemsPerAgent, kMaxProximityItems);
    ProximityGrid grid;
    if (grid.Init(items, 1.0f))
        m_Grid = std::move(grid);
    return true;
}

void CrowdManager::ApplyParameters(int handle, const CrowdAgentParams& params)
{
    CrowdAgent& agent = m_Agents[static_cast<size_t>(handle)];
    dtQueryFilter& filter = m_Filters[static_cast<size_t>(handle)];
    agent.params = params;
    if (params.includeFlags == filter.includeFlags)
        return;
    filter.includeFlags = params.includeFlags;
    // The corridor may cross polygons the new mask excludes, so its version is zeroed to have it
    // checked again. One polygon with targetState 0 and no replan bit is left alone.
    if (agent.targetState != 0 || agent.corridor.pathCount > 1 ||
        (agent.corridor.flags & PathCorridor::kReplan))
        agent.corridor.meshVersion = 0;
    if (agent.activeState == 2 && m_PathSearch.owner == handle &&
        (m_PathSearch.flags & kPathSearchInvalidatesOnMaskChange))
        m_PathSearch.state = 0;
}

int CrowdManager::AddAgent(const float* position, const CrowdAgentParams& params)
{
    dtQueryFilter filter;
    std::copy_n(m_DefaultAreaCosts, DT_MAX_AREAS, filter.areaCost);
    filter.includeFlags = params.includeFlags;

    // The mesh is searched before a slot is taken, so a failure here leaves the pool untouched.
    dtPolyRef ref = 0;
    float nearest[3];
    if (!m_Query.getAttachedNavMesh() ||
        dtStatusFailed(m_Query.findNearestPoly(position, m_QueryExtents, filter, &ref, nearest)) || ref == 0)
        return -1;
    // The result can be ignored: with no height mesh under the point, y stays as the query gave
    // it.
    m_HeightQuery.SetPositionHeight(nearest);

    // Capacity goes 1, 2, 4, 8. Growing can move the agents, so the reference below is taken only
    // afterwards.
    if (m_FreeHead >= m_Capacity && !Grow(std::max(1, 2 * m_Capacity)))
        return -1;
    const dtNavMesh* mesh = m_Query.getAttachedNavMesh();
    if (!mesh)
        return -1;

    const int handle = m_FreeHead;
    CrowdAgent& agent = m_Agents[static_cast<size_t>(handle)];
    m_FreeHead = agent.nextFree;
    m_Filters[static_cast<size_t>(handle)] = filter;
    agent.corridor.Reset(ref, nearest, mesh);
    std::fill(std::begin(agent.neighbourhoodCenter), std::end(agent.neighbourhoodCenter), DT_LARGEST_FLOAT);
    agent.neighbourCount = 0;
    // The filter already holds the include mask: applying only stores the parameters.
    ApplyParameters(handle, params);
    agent.targetState = 0;
    std::fill(std::begin(agent.vel), std::end(agent.vel), 0.0f);
    std::fill(std::begin(agent.dvel), std::end(agent.dvel), 0.0f);
    std::fill(std::begin(agent.nvel), std::end(agent.nvel), 0.0f);
    std::copy_n(nearest, 3, agent.npos);
    std::copy_n(nearest, 3, agent.secondPos);
    // Negative means not stored, which makes GetRemainingDistance work it out from the corridor.
    agent.remainingDistance = -1.0f;
    agent.pathRequest = 0;
    agent.onOffMeshLink = false;
    agent.flags |= 1;
    agent.activeState = 0;
    return handle;
}

void CrowdManager::RemoveAgent(int& handle)
{
    if (!IsValidHandle(handle))
    {
        handle = -1;
        return;
    }
    CrowdAgent& agent = m_Agents[static_cast<size_t>(handle)];
    LinkReservation& reservation = m_Reservations[static_cast<size_t>(handle)];
    // The link must leave the shared list as well, or it would stay reserved for an agent that is
    // gone.
    if (reservation.link != 0)
    {
        m_ReservedLinks.erase(std::remove(m_ReservedLinks.begin(), m_ReservedLinks.end(), reservation.link),
                              m_ReservedLinks.end());
        reservation = LinkReservation{};
        agent.remainingDistance = -1.0f;
    }
    agent.flags &= static_cast<uint8_t>(~1);
    agent.corridor.Clear();
    // The slot goes to the front of the list: freeing 2 and then 5 hands out 5 first, then 2. A
    // handle carries no generation, so a copy kept elsewhere would name the slot's next agent.
    agent.nextFree = m_FreeHead;
    m_FreeHead = handle;
    const auto active = std::find(m_ActiveList.begin(), m_ActiveList.end(), handle);
    if (active != m_ActiveList.end())
    {
        // A search left with this owner would pass to the next agent given the same handle.
        if (agent.activeState == 2 && m_PathSearch.owner == handle)
            m_PathSearch = PathSearch{};
        m_ActiveList.erase(active);
    }
    agent.activeState = 0;
    handle = -1;
}

void CrowdManager::UpdateAgentParameters(int handle, const CrowdAgentParams& params)
{
    if (IsValidHandle(handle))
        ApplyParameters(handle, params);
}

void CrowdManager::SetAgentAreaCosts(int handle, const float* costs, int count)
{
    if (!IsValidHandle(handle) || count <= 0)
        return;
    // Areas past count keep their present cost, and values beyond DT_MAX_AREAS are ignored.
    std::copy_n(costs, std::min(count, DT_MAX_AREAS), m_Filters[static_cast<size_t>(handle)].areaCost);
}

void CrowdManager::MoveAgent(int handle, const float* position)
{
    if (!IsValidHandle(handle))
        return;
    CrowdAgent& agent = m_Agents[static_cast<size_t>(handle)];
    std::copy_n(position, 3, agent.npos);
    agent.remainingDistance = -1.0f;
    if (agent.onOffMeshLink)
        return;
    PathCorridor& corridor = agent.corridor;
    corridor.MovePosition(position, m_Query, m_Filters[static_cast<size_t>(handle)]);
    // Copied out because Reset writes pos while reading its argument. Reset also sets the target
    // to this point and the path to one polygon, so a move ends any earlier route.
    const float corridorPos[3] = {corridor.pos[0], corridor.pos[1], corridor.pos[2]};
    corridor.Reset(corridor.pathCount > 0 ? corridor.path[0] : 0, corridorPos, corridor.mesh);
    // The walk may stop short of the requested position, so npos takes the point reached; after a
    // failed walk that is the old corridor position.
    std::copy_n(corridor.pos, 3, agent.npos);
    agent.targetState = 0;
}

int CrowdManager::FindCorners(const CrowdAgent& agent, float* corners, uint8_t* flags, dtPolyRef* refs,
                              int maxCorners) const
{
    const PathCorridor& corridor = agent.corridor;
    if (corridor.pathCount == 0)
        return 0;
    int count = 0;
    m_Query.findStraightPath(corridor.pos, corridor.target, corridor.path.data(), corridor.pathCount, corners,
                             flags, refs, &count, maxCorners);
    // An off-mesh entry is kept even on top of the position, so the cut below can still end the
    // list at it.
    int first = 0;
    while (first < count && !(flags[first] & DT_STRAIGHTPATH_OFFMESH_CONNECTION))
    {
        const float dx = corners[first * 3] - corridor.pos[0], dz = corners[first * 3 + 2] - corridor.pos[2];
        if (dx * dx + dz * dz > kCornerOnPositionSqr)
            break;
        ++first;
    }
    if (first > 0)
    {
        std::copy(corners + first * 3, corners + count * 3, corners);
        std::copy(flags + first, flags + count, flags);
        std::copy(refs + first, refs + count, refs);
        count -= first;
    }
    for (int i = 0; i < count; ++i)
    {
        if (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)
        {
            count = i + 1;
            break;
        }
    }
    return count;
}

// Infinity is the answer whenever the distance cannot be told, so callers must expect it as well
// as finite values.
float CrowdManager::GetRemainingDistance(int handle) const
{
    if (!IsValidHandle(handle))
        return std::numeric_limits<float>::infinity();
    const CrowdAgent& agent = m_Agents[static_cast<size_t>(handle)];
    if (agent.remainingDistance >= 0.0f)
        return agent.remainingDistance;
    if (agent.pathRequest == 2)
        return std::numeric_limits<float>::infinity();
    CornerMemo& memo = agent.cornerMemo;
    const dtNavMesh* mesh = m_Query.getAttachedNavMesh();
    if (!memo.Matches(agent.corridor, mesh))
    {
        uint8_t flags[kMaxCorners];
        dtPolyRef refs[kMaxCorners];
        // This overwrites the memo's corners while its old key still stands. Store must follow, to
        // write the new key or mark the memo empty, or the old corridor would match the new
        // corners.
        memo.cornerCount = FindCorners(agent, memo.corners, flags, refs, kMaxCorners);
        memo.lastFlags = memo.cornerCount > 0 ? flags[memo.cornerCount - 1] : 0;
        memo.Store(agent.corridor, mesh);
    }
    const int count = memo.cornerCount;
    if (count > 0)
    {
        // At most four corners are fetched, so a longer route, or one cut at an off-mesh entry,
        // stops before its end and has no known length.
        if (!(memo.lastFlags & DT_STRAIGHTPATH_END))
            return std::numeric_limits<float>::infinity();
        const float* corners = memo.corners;
        // npos is not part of the memo's key, so the sum is made anew on each call. From (0, 0, 0)
        // over corners (3, 0, 4) and (3, 0, 10) it is 5 + 6 = 11.
        float total = Distance(agent.npos, corners);
        for (int i = 1; i < count; ++i)
            total += Distance(&corners[(i - 1) * 3], &corners[i * 3]);
        return total;
    }
    if (agent.corridor.pathCount == 1)
        return Distance(agent.npos, agent.corridor.target);
    return std::numeric_limits<float>::infinity();
}

bool CornerMemo::Matches(const PathCorridor& corridor, const dtNavMesh* navMesh) const
{
    // Equal counts, checked against the vector's size, keep the path comparison below inside both
    // arrays.
    if (pathCount < 0 || pathCount != corridor.pathCount ||
        corridor.path.size() < static_cast<size_t>(pathCount) || mesh != navMesh || navMesh == nullptr ||
        meshVersion != navMesh->GetMeshVersion())
        return false;
    // Bitwise: a NaN position never matches itself by value but walks the same.
    return std::memcmp(pos, corridor.pos, sizeof pos) == 0 &&
           std::memcmp(target, corridor.target, sizeof target) == 0 &&
           std::equal(path, path + pathCount, corridor.path.data());
}

void CornerMemo::Store(const PathCorridor& corridor, const dtNavMesh* navMesh)
{
    if (navMesh == nullptr || corridor.pathCount < 0 || corridor.pathCount > PathCorridor::kMaxPath ||
        corridor.path.size() < static_cast<size_t>(corridor.pathCount))
    {
        // A corridor that cannot be recorded leaves the memo empty, so the next request walks
        // again.
        pathCount = -1;
        return;
    }
    mesh = navMesh;
    meshVersion = navMesh->GetMeshVersion();
    pathCount = corridor.pathCount;
    std::memcpy(pos, corridor.pos, sizeof pos);
    std::memcpy(target, corridor.target, sizeof target);
    std::copy_n(corridor.path.data(), pathCount, path);
}
