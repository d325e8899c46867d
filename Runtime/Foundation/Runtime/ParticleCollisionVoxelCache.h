#pragma once

#include <cstdint>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// Contacts that particle collision found, by voxel cell of the start point and
// the dominant axis of the direction, so later particles in the same cell
// moving the same way reuse the contact. Entries live as long as the cache.
// Owned and used by one collision module on one thread at a time.
class ParticleCollisionVoxelCache
{
public:
    ParticleCollisionVoxelCache();
    ParticleCollisionVoxelCache(const ParticleCollisionVoxelCache&) = default;
    ParticleCollisionVoxelCache& operator=(const ParticleCollisionVoxelCache&) = default;
    // Takes the other's contacts by swapping tables, which allocates nothing.
    ParticleCollisionVoxelCache& operator=(ParticleCollisionVoxelCache&& other) noexcept
    {
        m_Map.swap(other.m_Map);
        std::swap(m_EmptyKey, other.m_EmptyKey);
        return *this;
    }

    // Stores the contact under the key of (start, direction, cellSize),
    // replacing what was there. False only for the one key the map reserves
    // for empty buckets, which cannot be stored.
    bool Insert(const Vector3f& start, const Vector3f& direction, const Plane& plane, int32_t colliderID,
                int32_t bodyID, float cellSize);
    // True and the stored contact when the key is present.
    bool Lookup(const Vector3f& start, const Vector3f& direction, Plane& plane, int32_t& colliderID,
                int32_t& bodyID, float cellSize) const;

    size_t size() const { return m_Map.size(); }

    // MurmurHash64A of the three cell coordinates, XOR the direction code.
    static uint64_t ComputeKey(const Vector3f& start, const Vector3f& direction, float cellSize);
    static uint64_t HashCell(int32_t x, int32_t y, int32_t z);

private:
    struct Contact
    {
        Plane plane;
        int32_t colliderID;
        int32_t bodyID;
    };
    static_assert(sizeof(Contact) == 24, "a contact is four floats and two ints");

    google::dense_hash_map<uint64_t, Contact> m_Map;
    uint64_t m_EmptyKey;
};
