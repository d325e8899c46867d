#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"

struct SpriteOutlineSource;

// A 2D polygon made of several closed paths (the last point of a path joins
// its first). The 2D polygon collider keeps its shape in one; the owner's
// transfer serializes m_Paths. Not thread-safe.
class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> TPath;

    // One path: the square (-1,-1), (-1,1), (1,1), (1,-1).
    Polygon2D();

    void Default();
    // The list becomes exactly one path holding a copy of the points.
    void SetPoints(const Vector2f* points, size_t count);
    // Copies the points into path `index`; index 0 on an empty polygon first
    // adds the path. Any other index outside the list is reported and ignored.
    void SetPath(int index, const TPath& path);
    // One path of n points, the first straight above the centre, running
    // clockwise for positive radii. A negative n leaves the polygon unchanged.
    void MakeRegularPolygon(int n, const Vector2f& radius, const Vector2f& centre);
    // Replaces the paths with the sprite's outline (sprite units) and moves
    // them by offset; returns the sprite service's status.
    bool GenerateFromSprite(const SpriteOutlineSource& sprite, const Vector2f& offset,
                            uint32_t alphaTolerance, uint32_t holeFlags, float detail);

    void Clear() { m_Paths.clear(); }
    // Paths added here are empty.
    void SetPathCount(size_t count) { m_Paths.resize_initialized(count); }
    size_t GetPathCount() const { return m_Paths.size(); }
    const TPath& GetPath(size_t index) const { return m_Paths[index]; }
    size_t GetTotalPointCount() const;

    dynamic_array<TPath> m_Paths;
};
