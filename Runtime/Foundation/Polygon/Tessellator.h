#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"

class GLUtesselator;

// Decomposes closed 2D contours into triangles, or into convex polygons of a
// bounded size, with a sweep line that resolves self-intersections and
// overlaps by a winding rule.
//
// Use: add contours, call Tessellate once, read the vertices and elements.
// Every element is `polygonSize` indices long; unused slots hold
// kUndefinedIndex. Output vertices are those used by at least one element, in
// order of first use; input points that coincide become one vertex. Output
// polygons all have the orientation of the input's dominant orientation.
//
// The sweep allocates from the C heap (the underlying library offers no
// allocator hook); the adapter's own arrays go through the memory manager.
// One instance per thread; instances share nothing.
class Tessellator
{
public:
    enum WindingRule
    {
        kWindingOdd = 0,
        kWindingNonZero = 1,
    };
    static constexpr int kUndefinedIndex = -1;
    static constexpr int kMaxPolygonSize = 8;

    Tessellator();
    ~Tessellator();
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;

    // Adds a closed contour of count points; point k's x and y are the first
    // two floats at points + k * stride bytes. Read at once, not kept.
    void AddContour(const void* points, size_t stride, int count);

    // polygonSize 3 asks for triangles; 4 to kMaxPolygonSize merges triangles
    // into convex polygons of at most that many vertices. Consumes the added
    // contours. False when the sweep failed (out of memory, bad input) or the
    // size is out of range; the output is empty then.
    bool Tessellate(WindingRule rule, int polygonSize);

    // x, y per vertex.
    const float* GetVertices() const { return reinterpret_cast<const float*>(m_Vertices.data()); }
    int GetVertexCount() const { return static_cast<int>(m_Vertices.size()); }
    const int* GetElements() const { return m_Elements.data(); }
    int GetElementCount() const
    {
        return m_PolygonSize == 0 ? 0 : static_cast<int>(m_Elements.size()) / m_PolygonSize;
    }
    int GetPolygonSize() const { return m_PolygonSize; }

private:
    static void OnBegin(unsigned int type, void* self);
    static void OnVertex(void* vertex, void* self);
    static void OnEnd(void* self);
    static void OnEdgeFlag(unsigned char flag, void* self);
    static void OnCombine(double coords[3], void* vertexData[4], float weight[4], void** outData, void* self);
    static void OnError(unsigned int error, void* self);

    void Reset();
    void CompactOutput();
    void MergeConvexPolygons(int polygonSize);

    GLUtesselator* m_Tess;
    // Every point the sweep may name: the added points, then the ones it
    // creates where edges cross.
    dynamic_array<Vector2f> m_Points;
    dynamic_array<int> m_ContourStarts;
    dynamic_array<int> m_TrianglePoints; // indices into m_Points, 3 per triangle
    dynamic_array<Vector2f> m_Vertices;
    dynamic_array<int> m_Elements;
    int m_PolygonSize;
    bool m_Failed;
};
