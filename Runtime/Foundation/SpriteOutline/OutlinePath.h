#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Polygon/OutlineVertex.h"

// A stretch of an outline under farthest-point subdivision: the vertices
// from firstIndex forward to lastIndex, lastIndex excluded. farthestIndex is
// -1 for an empty chain.
struct OutlineChain
{
    int32_t firstIndex;
    int32_t lastIndex;
    int32_t farthestIndex;
    int32_t vertexCount;
};

// One traced contour of a sprite outline: an outer boundary ('+', positive
// signed area with x right and y up) or a hole ('-', negative). Coordinates
// are pixel-corner units. Not thread-safe.
class OutlinePath
{
public:
    enum
    {
        kOuter = '+',
        kHole = '-',
    };
    enum SimplifyMethod
    {
        kSimplifyFarthestPoint = 0,
        kSimplifyAreaCost = 1,
    };

    OutlinePath();

    // From the lattice points of a traced contour: keeps the corners that
    // shape it, gives every vertex its outward normal, pushes it out by
    // offset, computes the bounds and saves the vertices. A contour of fewer
    // than 3 points keeps its raw points.
    void BuildFromContour(const dynamic_array<Vector2f>& points, int sign, float area, float offset,
                          int imageWidth, int imageHeight);

    // Stores the image size and recomputes the bounds from the vertices.
    void SetImageSize(int width, int height);

    // Starts again from the saved vertices and reduces them to about
    // (1 - detail) of their number; kSimplifyAreaCost keeps at least 4 and
    // also clips outer paths to their bounds.
    // Any method other than kSimplifyAreaCost subdivides at farthest points.
    void Simplify(int method, float detail);

    // Every position becomes (floor(x + 0.5), floor(y + 0.5)).
    void SnapToIntegers();

    float GetMinX() const { return m_Bounds[0]; }
    float GetMinY() const { return m_Bounds[1]; }
    float GetMaxX() const { return m_Bounds[2]; }
    float GetMaxY() const { return m_Bounds[3]; }

    dynamic_array<OutlineVertex> m_Vertices;
    int32_t m_ImageWidth;
    int32_t m_ImageHeight;
    int32_t m_Sign;
    float m_Area;
    float m_Bounds[4]; // minX, minY, maxX, maxY
    dynamic_array<OutlineVertex> m_SavedVertices;
    dynamic_array<int32_t> m_Dirty;

private:
    void ComputeBounds();
    void SimplifyByAreaCost(float detail);
    void SimplifyByFarthestPoint(float detail);
    void ClipToBounds();
    void UpdateNormalAndConvexity(int index);
    void UpdateRemovalCost(int index);
    bool TryRemove(int index);
    bool SegmentCrossesPath(const Vector2f& a, const Vector2f& b) const;
};

// The direction class 0..7 of a step (dx, dy) between neighbouring lattice
// points, by the signs of dx and dy; -1 for (0, 0).
int OutlineStepDirection(float dx, float dy);

// The normal of `cur` between `prev` and `next`: the sum of the outward
// perpendiculars of its two edges, normalised (0, 0 when degenerate).
Vector2f OutlineVertexNormal(const Vector2f& prev, const Vector2f& cur, const Vector2f& next);
