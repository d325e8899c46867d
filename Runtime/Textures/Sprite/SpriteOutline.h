#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Textures/Sprite/Sprite.h"

class Texture2D;

typedef dynamic_array<Vector2f> SpriteOutlinePath;
typedef dynamic_array<SpriteOutlinePath> SpriteOutlinePaths;

// Counts the edges of a triangle mesh by their unordered index pair: an open
// addressing table (sizes powers of two from 32, grown at half full) that
// keeps each edge in the direction it was first seen.
class SpriteMeshEdgeMap
{
public:
    struct Edge
    {
        uint16_t first;
        uint16_t second;
        uint32_t count; // 0: empty slot
    };

    SpriteMeshEdgeMap();
    void AddEdge(uint16_t a, uint16_t b);
    // The edges counted once, in table order.
    void CollectBoundaryEdges(dynamic_array<Edge>& edges) const;
    size_t GetEdgeCount() const { return m_Count; }

private:
    static uint32_t Hash(uint16_t a, uint16_t b);
    void Grow();

    dynamic_array<Edge> m_Table;
    size_t m_Count;
};

// The boundary of a triangle mesh as one path of positions (several loops
// follow one another). Triangles with an index not below the vertex count are
// skipped.
void GetSpriteOutlineFromMesh(const dynamic_array<uint16_t>& indices,
                              const dynamic_array<SpriteVertex>& vertices, SpriteOutlinePath& path);

// The whole pixels a rect covers: from the floor of its start to the ceiling
// of its end, the end limited to the texture size. False when the rect starts
// below 0, ends more than one pixel past the texture, or covers no pixel.
bool GetPixelRectFromRect(const Rectf& rect, int textureWidth, int textureHeight, int& x0, int& y0,
                          int& width, int& height);

// Outlines of the texture's pixels inside rect (or of the given paths), and on
// request their triangulation as sprite vertices and indices, the bounds and
// the uv transform. Nothing happens when the texture is missing or the rect
// lies outside it; an unreadable texture is reported and gives no outline.
void GenerateSpriteOutline(const Texture2D* texture, const Rectf& rect, const Vector2f& pivotOffset,
                           uint32_t alphaTolerance, uint32_t holeDetection, uint32_t extrude, int flag,
                           bool useGivenPaths, float pixelsToUnits, float detail, SpriteOutlinePaths* paths,
                           dynamic_array<SpriteVertex>* outVertices, dynamic_array<uint16_t>* outIndices,
                           Rectf* outBounds, Vector4f* outUVTransform);
