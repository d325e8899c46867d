/*
 * Checks a cache that stores a collision plane with its collider and body numbers, keyed by voxel
 * cell and travel direction. Insert and Lookup must derive the key from position, direction and
 * cell size in the same way, so positions in one cell with the same dominant direction share an
 * entry. The newest insert wins, and the one key the map reserves is refused.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Foundation/Hashing/MurmurHash.h"
#include "Runtime/Foundation/Runtime/ParticleCollisionVoxelCache.h"

TEST(ParticleCollisionVoxelCache, KeyIsTheCellHashXorTheDirectionCode)
{
    // The code is twice the index of the axis with the largest absolute component, plus one if
    // that component is not positive. Ties go to the earlier axis, so (-1, 1, 1) gives 1 and the
    // zero vector counts as -x.
    const struct
    {
        Vector3f direction;
        uint64_t code;
    } cases[] = {
        {Vector3f(1, 0.5f, -0.5f), 0}, {Vector3f(-1, 1, 1), 1}, {Vector3f(0.1f, 1, 1), 2},
        {Vector3f(0, -2, 1), 3},       {Vector3f(0, 1, 2), 4},  {Vector3f(0, 1, -2), 5},
        {Vector3f(0, 0, 0), 1},
    };
    // Cell (2, -1, 0): y uses four times the cell size.
    const int32_t cell[3] = {2, -1, 0};
    uint64_t cellHash = MurmurHash64A(cell, sizeof(cell), 0xDEADBEEF186726FEull);
    for (const auto& c : cases)
    {
        uint64_t key =
            ParticleCollisionVoxelCache::ComputeKey(Vector3f(2.5f, -0.5f, 0.9f), c.direction, 1.0f);
        EXPECT_EQ(key, cellHash ^ c.code) << c.direction.x << "," << c.direction.y << "," << c.direction.z;
    }
}

TEST(ParticleCollisionVoxelCache, InsertReplacesAndLookupFindsByCellAndDirection)
{
    ParticleCollisionVoxelCache cache;
    Plane plane;
    int32_t collider = 0, body = 0;
    EXPECT_FALSE(cache.Lookup(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), plane, collider, body, 1.0f));

    // Cell (0, 0, 0) moving along +x: the key a deleted marker would take.
    EXPECT_TRUE(cache.Insert(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), Plane(0, 1, 0, 2), 10, 20, 1.0f));
    // 3.9 / 4 floors to 0, so this lands in the same cell as the entry above and replaces it.
    EXPECT_TRUE(cache.Insert(Vector3f(0.9f, 3.9f, 0.9f), Vector3f(1, 0, 0), Plane(1, 0, 0, 3), 11, 21, 1.0f));
    EXPECT_EQ(cache.size(), 1u);
    ASSERT_TRUE(cache.Lookup(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(2, 1, 0), plane, collider, body, 1.0f));
    EXPECT_EQ(plane.normal, Vector3f(1, 0, 0));
    EXPECT_EQ(plane.distance, 3.0f);
    EXPECT_EQ(collider, 11);
    EXPECT_EQ(body, 21);

    // The first lookup misses on direction (code 2), the second on the cell (x = 1).
    EXPECT_FALSE(cache.Lookup(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0), plane, collider, body, 1.0f));
    EXPECT_FALSE(cache.Lookup(Vector3f(1.5f, 0.5f, 0.5f), Vector3f(1, 0, 0), plane, collider, body, 1.0f));
}

TEST(ParticleCollisionVoxelCache, ExtremePositionsNeitherOverflowNorHitTheEmptyKey)
{
    ParticleCollisionVoxelCache cache;
    // Clamped to the cell (INT_MAX, INT_MAX, INT_MAX) with code 0: the map's
    // reserved empty key, which is refused rather than corrupting the map.
    Vector3f huge(1e30f, 1e30f, 1e30f);
    EXPECT_FALSE(cache.Insert(huge, Vector3f(1, 0, 0), Plane(), 1, 2, 1.0f));
    // Direction -x has code 1, which changes the key, so the same position is accepted.
    EXPECT_TRUE(cache.Insert(huge, Vector3f(-1, 0, 0), Plane(), 1, 2, 1.0f));
    EXPECT_TRUE(cache.Insert(Vector3f(-1e30f, 0, 0), Vector3f(0, 0, 1), Plane(), 3, 4, 1.0f));
    EXPECT_EQ(cache.size(), 2u);
}
