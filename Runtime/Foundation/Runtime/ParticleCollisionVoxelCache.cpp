#include "Runtime/Foundation/Runtime/ParticleCollisionVoxelCache.h"

#include <climits>
#include <cmath>

#include "Runtime/Foundation/Hashing/MurmurHash.h"

namespace
{
const uint64_t kCellSeed = 0xDEADBEEF186726FEull;

// floor(value) as a cell coordinate. Out-of-range values clamp to the int32
// range (and NaN goes to 0) instead of converting with undefined behaviour.
int32_t CellCoordinate(float value)
{
    float cell = std::floor(value);
    if (!(cell == cell))
        return 0;
    if (cell >= 2147483647.0f)
        return INT32_MAX;
    if (cell <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(cell);
}

uint64_t DirectionCode(const Vector3f& d)
{
    float ax = std::fabs(d.x);
    float ay = std::fabs(d.y);
    float az = std::fabs(d.z);
    if (ay <= ax && az <= ax)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}
} // namespace

// The map never erases, so it reserves no deleted key: the hash of cell
// (0, 0, 0), which a deleted key would be, is also the key of every contact
// near the origin moving along +x.
ParticleCollisionVoxelCache::ParticleCollisionVoxelCache()
    : m_EmptyKey(HashCell(INT32_MAX, INT32_MAX, INT32_MAX))
{
    m_Map.set_empty_key(m_EmptyKey);
}

uint64_t ParticleCollisionVoxelCache::HashCell(int32_t x, int32_t y, int32_t z)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, sizeof(cell), kCellSeed);
}

uint64_t ParticleCollisionVoxelCache::ComputeKey(const Vector3f& start, const Vector3f& direction,
                                                 float cellSize)
{
    uint64_t cellHash =
        HashCell(CellCoordinate(start.x / cellSize), CellCoordinate(start.y / (4.0f * cellSize)),
                 CellCoordinate(start.z / cellSize));
    return cellHash ^ DirectionCode(direction);
}

bool ParticleCollisionVoxelCache::Insert(const Vector3f& start, const Vector3f& direction, const Plane& plane,
                                         int32_t colliderID, int32_t bodyID, float cellSize)
{
    uint64_t key = ComputeKey(start, direction, cellSize);
    if (key == m_EmptyKey)
        return false;
    Contact& contact = m_Map[key];
    contact.plane = plane;
    contact.colliderID = colliderID;
    contact.bodyID = bodyID;
    return true;
}

bool ParticleCollisionVoxelCache::Lookup(const Vector3f& start, const Vector3f& direction, Plane& plane,
                                         int32_t& colliderID, int32_t& bodyID, float cellSize) const
{
    uint64_t key = ComputeKey(start, direction, cellSize);
    if (key == m_EmptyKey)
        return false;
    auto found = m_Map.find(key);
    if (found == m_Map.end())
        return false;
    plane = found->second.plane;
    colliderID = found->second.colliderID;
    bodyID = found->second.bodyID;
    return true;
}
