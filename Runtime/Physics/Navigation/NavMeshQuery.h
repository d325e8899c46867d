#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Physics/Navigation/NavMesh.h"

// Area costs and the include mask a query walks with. A polygon or link
// passes when its flags share a bit with the include mask.
struct dtQueryFilter
{
    float areaCost[DT_MAX_AREAS];
    uint32_t includeFlags;

    dtQueryFilter();
    bool passFilter(uint32_t flags) const { return (flags & includeFlags) != 0; }
};

// Receives the candidate polygons of queryPolygons, in batches of at most 32.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() = default;
    virtual void process(const dtMeshTile* tile, const dtPoly* const* polys, const dtPolyRef* refs,
                         int count) = 0;
};

constexpr uint32_t DT_NODE_OPEN = 0x40000000u;
constexpr uint32_t DT_NODE_CLOSED = 0x80000000u;
constexpr uint32_t DT_NODE_PARENT_MASK = 0x3FFFFFFFu;
constexpr uint16_t DT_NULL_IDX = 0xFFFF;

struct dtNode
{
    float cost;
    float total;
    uint32_t parentAndFlags; // parent index (1-based, 0 = none) in the low 30 bits, the state bits above
    dtPolyRef id;

    uint32_t parent() const { return parentAndFlags & DT_NODE_PARENT_MASK; }
    uint32_t flags() const { return parentAndFlags & ~DT_NODE_PARENT_MASK; }
    void setParent(uint32_t index)
    {
        parentAndFlags = (parentAndFlags & ~DT_NODE_PARENT_MASK) | (index & DT_NODE_PARENT_MASK);
    }
    void addFlags(uint32_t flags) { parentAndFlags |= flags; }
};

// Fixed pool of search nodes with a hash from polygon reference to node.
class dtNodePool
{
public:
    // hashSize must be a power of two.
    dtNodePool(int maxNodes, int hashSize);

    void clear();
    // The node of the reference, a fresh zeroed one, or null when the pool is full.
    dtNode* getNode(dtPolyRef id);
    dtNode* findNode(dtPolyRef id);
    uint32_t getNodeIdx(const dtNode* node) const;
    dtNode* getNodeAtIdx(uint32_t index);
    int getNodeCount() const { return m_NodeCount; }
    int getMaxNodes() const { return static_cast<int>(m_Nodes.size()); }

    static uint32_t hashRef(dtPolyRef ref);

private:
    std::vector<dtNode> m_Nodes;
    std::vector<uint16_t> m_First;
    std::vector<uint16_t> m_Next;
    int m_NodeCount = 0;
};

constexpr uint8_t DT_STRAIGHTPATH_START = 0x01;
constexpr uint8_t DT_STRAIGHTPATH_END = 0x02;
constexpr uint8_t DT_STRAIGHTPATH_OFFMESH_CONNECTION = 0x04;

// Queries over one navigation mesh. Allocates nothing per call beyond its
// node pool.
//
// Main thread only.
class dtNavMeshQuery
{
public:
    static constexpr int kMaxSurfaceWalk = 48;

    dtNavMeshQuery();

    dtStatus init(const dtNavMesh* mesh, int maxNodes);
    const dtNavMesh* getAttachedNavMesh() const { return m_Mesh; }

    dtStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter& filter,
                             dtPolyRef* nearestRef, float* nearestPt) const;
    dtStatus queryPolygons(const float* center, const float* extents, dtQueryCallback& callback) const;
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right) const;
    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                              float* straightPath, uint8_t* straightPathFlags, dtPolyRef* straightPathRefs,
                              int* straightPathCount, int maxStraightPath) const;
    dtStatus moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                              const dtQueryFilter& filter, float* resultPos, dtPolyRef* visited,
                              int* visitedCount, int maxVisitedSize);

    bool isValidPolyRef(dtPolyRef ref, const dtQueryFilter& filter) const;

private:
    void queryTile(const dtMeshTile& tile, const float* qmin, const float* qmax,
                   dtQueryCallback& callback) const;

    const dtNavMesh* m_Mesh = nullptr;
    dtNodePool m_TinyNodePool;
};
