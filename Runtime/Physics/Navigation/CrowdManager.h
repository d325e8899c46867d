#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Physics/Navigation/NavMeshQuery.h"

// What an agent asks of the crowd; NavMeshAgent builds it from its settings.
struct CrowdAgentParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float stoppingDistance = 0.0f;
    uint32_t includeFlags = 0xFFFFFFFFu;
    uint8_t priority = 49;
    uint8_t updateFlags = 0;
    uint8_t obstacleAvoidanceType = 0;
};

// The polygons from an agent's position towards its target, first polygon
// under the position.
struct PathCorridor
{
    static constexpr int kMaxPath = 32;
    static constexpr uint8_t kValid = 0x1;
    static constexpr uint8_t kReplan = 0x2;

    float pos[3] = {};
    float target[3] = {};
    const dtNavMesh* mesh = nullptr;
    std::vector<dtPolyRef> path;
    int pathCount = 0;
    uint8_t flags = 0;
    int meshVersion = 0; // 0 forces a check against the mesh

    void Reset(dtPolyRef ref, const float* position, const dtNavMesh* navMesh);
    void Clear();
    // Walks the surface to newPos and merges the polygons walked over into
    // the path; a failed walk only clears the valid bit.
    bool MovePosition(const float* newPos, dtNavMeshQuery& query, const dtQueryFilter& filter);
};

// Merges the polygons of a surface walk (start first) into the front of a path.
int MergeCorridorStartMoved(dtPolyRef* path, int pathCount, int maxPath, const dtPolyRef* visited,
                            int visitedCount);

// Bucketed grid of agent positions for neighbour searches.
class ProximityGrid
{
public:
    bool Init(int poolSize, float cellSize);
    void Clear();
    int GetPoolSize() const { return static_cast<int>(m_Pool.size()); }
    int GetBucketCount() const { return static_cast<int>(m_Buckets.size()); }

private:
    struct Item
    {
        uint16_t id;
        int16_t x;
        int16_t z;
        uint16_t next;
    };
    float m_CellSize = 1.0f;
    std::vector<Item> m_Pool;
    std::vector<uint16_t> m_Buckets;
    int m_PoolHead = 0;
    int m_Bounds[4] = {0xFFFF, 0xFFFF, -0xFFFF, -0xFFFF};
};

// Snaps a point's y onto registered triangle meshes (the highest surface in
// a small column below the probe).
class HeightMeshQuery
{
public:
    HeightMeshQuery(float heightOffset, float halfSize) : m_HeightOffset(heightOffset), m_HalfSize(halfSize)
    {
    }

    // Triangles as vertex triples (x, y, z each) and indices, three per triangle.
    void AddMesh(std::vector<float> vertices, std::vector<uint32_t> indices);
    void ClearMeshes() { m_Meshes.clear(); }
    // False (y unchanged) when no mesh lies under the probe.
    bool SetPositionHeight(float* position) const;

private:
    struct Mesh
    {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
        float bmin[3];
        float bmax[3];
    };
    float m_HeightOffset;
    float m_HalfSize;
    std::vector<Mesh> m_Meshes;
};

// The corners of an agent's last straight-path walk with what they were
// walked from: a walk from the same corridor on the same mesh version gives
// the same corners, so the remaining distance asks the mesh only when one
// of them changed.
struct CornerMemo
{
    static constexpr int kMaxCorners = 4;

    const dtNavMesh* mesh = nullptr;
    int meshVersion = 0;
    int pathCount = -1; // -1: nothing walked yet
    float pos[3] = {};
    float target[3] = {};
    dtPolyRef path[PathCorridor::kMaxPath] = {};
    int cornerCount = 0;
    uint8_t lastFlags = 0;
    float corners[kMaxCorners * 3] = {};

    bool Matches(const PathCorridor& corridor, const dtNavMesh* navMesh) const;
    void Store(const PathCorridor& corridor, const dtNavMesh* navMesh);
};

struct CrowdAgent
{
    PathCorridor corridor;
    mutable CornerMemo cornerMemo;
    float neighbourhoodCenter[3];
    int neighbourCount = 0;
    CrowdAgentParams params;
    int nextFree = 0;
    uint8_t targetState = 0;
    float npos[3] = {};
    float secondPos[3] = {};
    float vel[3] = {};
    float dvel[3] = {};
    float nvel[3] = {};
    float remainingDistance = -1.0f;
    uint8_t pathRequest = 0; // 2: the remaining distance cannot be known
    bool onOffMeshLink = false;
    uint8_t flags = 0;       // bit 0: active
    uint8_t activeState = 0; // 0: not in the update list, 2: owns the path search

    bool IsActive() const { return (flags & 1) != 0; }
};

// One record per placed agent in a slot pool with a free list. Nothing in
// this engine runs the per-frame update (steering, avoidance, path
// searches): agents are placed, moved, re-parameterised and asked for
// their remaining distance.
//
// Main thread only.
class CrowdManager
{
public:
    static constexpr uint8_t kPathSearchInvalidatesOnMaskChange = 0x20;

    CrowdManager();

    // The mesh the crowd walks on; null leaves it without one.
    void SetNavMesh(const dtNavMesh* mesh);
    const dtNavMesh* GetNavMesh() const { return m_Query.getAttachedNavMesh(); }

    // A slot index, or -1 when no polygon is near enough or the crowd cannot grow.
    int AddAgent(const float* position, const CrowdAgentParams& params);
    // Sets handle to -1.
    void RemoveAgent(int& handle);
    void UpdateAgentParameters(int handle, const CrowdAgentParams& params);
    void SetAgentAreaCosts(int handle, const float* costs, int count);
    void MoveAgent(int handle, const float* position);
    float GetRemainingDistance(int handle) const;

    int GetCapacity() const { return m_Capacity; }
    int GetActiveCount() const { return static_cast<int>(m_ActiveList.size()); }
    CrowdAgent* GetAgent(int handle);
    const dtQueryFilter* GetFilter(int handle) const;
    HeightMeshQuery& GetHeightQuery() { return m_HeightQuery; }
    const ProximityGrid& GetProximityGrid() const { return m_Grid; }
    void SetDefaultAreaCosts(const float* costs);

private:
    struct LinkReservation
    {
        dtPolyRef link = 0;
        float pos[3] = {};
    };
    struct PathSearch
    {
        int owner = -1;
        uint8_t flags = 0;
        uint32_t state = 0;
    };

    bool Grow(int newCapacity);
    bool IsValidHandle(int handle) const;
    void ApplyParameters(int handle, const CrowdAgentParams& params);
    // Up to maxCorners corners of the corridor; leading corners on top of the
    // position are dropped and the list is cut after the first off-mesh entry.
    int FindCorners(const CrowdAgent& agent, float* corners, uint8_t* flags, dtPolyRef* refs,
                    int maxCorners) const;

    int m_Capacity = 0;
    int m_FreeHead = 0;
    std::vector<CrowdAgent> m_Agents;
    std::vector<dtQueryFilter> m_Filters;
    std::vector<LinkReservation> m_Reservations;
    std::vector<dtPolyRef> m_ReservedLinks;
    std::vector<int> m_ActiveList;
    float m_DefaultAreaCosts[DT_MAX_AREAS];
    float m_QueryExtents[3];
    int m_ObstacleCount = 0;
    ProximityGrid m_Grid;
    mutable dtNavMeshQuery m_Query;
    HeightMeshQuery m_HeightQuery;
    PathSearch m_PathSearch;
};
