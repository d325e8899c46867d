/*
 * Turns a sprite's mesh or its texture pixels into outline paths, and outlines into a mesh.
 * GetSpriteOutlineFromMesh counts triangle edges in a SpriteMeshEdgeMap and chains those seen once
 * into loops. GenerateSpriteOutline picks the pixel rectangle, feeds a SpriteOutlineGenerator with
 * given paths or pixels to trace, then reads triangles and bounds back from it, and the paths too
 * when it traced them. The generator works in pixels counted from the corner of that rectangle, so
 * the pivot computed near the start is what ties its results to sprite space.
 */
#include "Runtime/Textures/Sprite/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/SpriteOutline/SpriteOutlineGenerator.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
// Must be a power of two: slots are found with size - 1 as a bit mask, and growing doubles the
// size.
constexpr size_t kInitialEdgeTableSize = 32;
constexpr int kMaxExtrude = 32;
} // namespace

// ---------------------------------------------------------------------------
// SpriteMeshEdgeMap

SpriteMeshEdgeMap::SpriteMeshEdgeMap() : m_Table(kMemTempAlloc), m_Count(0)
{
    m_Table.resize_fill(kInitialEdgeTableSize, Edge{0, 0, 0});
}

// Both directions of an edge must start at the same slot, so the pair is ordered first: (7, 3) and
// (3, 7) both give 0x00030007. With 32 slots the mask keeps 7, so edges that share the low bits of
// their larger index probe onward.
uint32_t SpriteMeshEdgeMap::Hash(uint16_t a, uint16_t b)
{
    const uint32_t smaller = std::min(a, b);
    const uint32_t larger = std::max(a, b);
    return larger | (smaller << 16);
}

void SpriteMeshEdgeMap::Grow()
{
    dynamic_array<Edge> old(std::move(m_Table));
    m_Table = dynamic_array<Edge>(kMemTempAlloc);
    m_Table.resize_fill(old.size() * 2, Edge{0, 0, 0});
    const size_t mask = m_Table.size() - 1;
    for (const Edge& edge : old)
    {
        if (edge.count == 0)
            continue;
        size_t slot = Hash(edge.first, edge.second) & mask;
        // The old entries are distinct edges, so the first free slot will do without comparing.
        // Their counts move with them and m_Count stays the same.
        while (m_Table[slot].count != 0)
            slot = (slot + 1) & mask;
        m_Table[slot] = edge;
    }
}

void SpriteMeshEdgeMap::AddEdge(uint16_t a, uint16_t b)
{
    const size_t mask = m_Table.size() - 1;
    size_t slot = Hash(a, b) & mask;
    // The probe ends because the table is less than half full on entry, so an empty slot is met
    // sooner or later.
    while (m_Table[slot].count != 0)
    {
        Edge& edge = m_Table[slot];
        if ((edge.first == a && edge.second == b) || (edge.first == b && edge.second == a))
        {
            ++edge.count;
            return;
        }
        slot = (slot + 1) & mask;
    }
    m_Table[slot] = Edge{a, b, 1};
    ++m_Count;
    // Checked after the insertion: the 16th distinct edge in 32 slots grows the table to 64.
    if (m_Count * 2 >= m_Table.size())
        Grow();
}

void SpriteMeshEdgeMap::CollectBoundaryEdges(dynamic_array<Edge>& edges) const
{
    edges.clear();
    for (const Edge& edge : m_Table)
    {
        // An edge shared by two triangles is counted twice and lies inside the mesh; one counted
        // once has a triangle on one side.
        if (edge.count == 1)
            edges.push_back(edge);
    }
}

// ---------------------------------------------------------------------------
// Outlines

void GetSpriteOutlineFromMesh(const dynamic_array<uint16_t>& indices,
                              const dynamic_array<SpriteVertex>& vertices, SpriteOutlinePath& path)
{
    SpriteMeshEdgeMap map;
    const size_t vertexCount = vertices.size();
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const uint16_t i0 = indices[i];
        const uint16_t i1 = indices[i + 1];
        const uint16_t i2 = indices[i + 2];
        // Loaded meshes are outside input: a triangle that points past the
        // vertices is left out.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        map.AddEdge(i0, i1);
        map.AddEdge(i1, i2);
        map.AddEdge(i2, i0);
    }

    dynamic_array<SpriteMeshEdgeMap::Edge> edges(kMemTempAlloc);
    map.CollectBoundaryEdges(edges);
    // Orders the edges head to tail by swapping the one that starts where the last ended into
    // place i. If none does, the edge already at i begins the next loop. For triangles 0,1,2 and
    // 0,2,3 the shared edge 0-2 drops out and the path runs 0, 1, 2, 3.
    for (size_t i = 1; i < edges.size(); ++i)
    {
        for (size_t j = i; j < edges.size(); ++j)
        {
            if (edges[j].first == edges[i - 1].second)
            {
                std::swap(edges[i], edges[j]);
                break;
            }
        }
    }
    path.reserve(path.size() + edges.size());
    for (const SpriteMeshEdgeMap::Edge& edge : edges)
    {
        // The first point is enough, as the second point of an edge is the first of the one
        // chained after it.
        const Vector3f& position = vertices[edge.first].pos;
        path.push_back(Vector2f(position.x, position.y));
    }
}

bool GetPixelRectFromRect(const Rectf& rect, int textureWidth, int textureHeight, int& x0, int& y0,
                          int& width, int& height)
{
    x0 = static_cast<int>(std::floor(rect.x));
    y0 = static_cast<int>(std::floor(rect.y));
    int x1 = static_cast<int>(std::ceil(rect.x + rect.width));
    int y1 = static_cast<int>(std::ceil(rect.y + rect.height));
    // For a texture 64 wide, an end of 64.3 rounds up to 65, is accepted and then cut to 64; 65.3
    // gives 66 and is refused. On this return width and height stay unwritten.
    if (x0 < 0 || y0 < 0 || x1 > textureWidth + 1 || y1 > textureHeight + 1)
        return false;
    x1 = std::min(x1, textureWidth);
    y1 = std::min(y1, textureHeight);
    width = x1 - x0;
    height = y1 - y0;
    return width > 0 && height > 0;
}

void GenerateSpriteOutline(const Texture2D* texture, const Rectf& rect, const Vector2f& pivotOffset,
                           uint32_t alphaTolerance, uint32_t holeDetection, uint32_t extrude, int flag,
                           bool useGivenPaths, float pixelsToUnits, float detail, SpriteOutlinePaths* paths,
                           dynamic_array<SpriteVertex>* outVertices, dynamic_array<uint16_t>* outIndices,
                           Rectf* outBounds, Vector4f* outUVTransform)
{
    if (texture == nullptr)
        return;
    const int textureWidth = texture->GetDataWidth();
    const int textureHeight = texture->GetDataHeight();
    int x0, y0, w, h;
    if (!GetPixelRectFromRect(rect, textureWidth, textureHeight, x0, y0, w, h))
        return;

    // The pivot in pixels from the corner x0, y0: the middle of the covered pixels plus the
    // offset, less the fraction lost by rounding the start down.
    const float pivotX = static_cast<float>(w) / 2.0f + pivotOffset.x - (rect.x - static_cast<float>(x0));
    const float pivotY = static_cast<float>(h) / 2.0f + pivotOffset.y - (rect.y - static_cast<float>(y0));
    // Scale and offset from units to texture pixels. With rect.x 10, w 20, no offset and 100
    // pixels per unit, x is scaled by 100 and moved by 20. This is written even if reading the
    // pixels fails below.
    if (outUVTransform != nullptr)
        *outUVTransform = Vector4f(pixelsToUnits, pivotX + rect.x, pixelsToUnits, pivotY + rect.y);

    SpriteOutlineGenerator generator;
    if (useGivenPaths && paths != nullptr && !paths->empty())
    {
        for (const SpriteOutlinePath& given : *paths)
        {
            OutlinePath& path = generator.m_Paths.emplace_back();
            path.m_Vertices.reserve(given.size());
            // Given points count from the texture's origin, while the generator counts from the
            // rectangle's start.
            for (const Vector2f& point : given)
                path.m_Vertices.push_back(OutlineVertex(Vector2f(point.x - rect.x, point.y - rect.y)));
            path.SetImageSize(w, h);
        }
    }
    else
    {
        const size_t pixelCount = static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight);
        dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
        pixels.resize_uninitialized(pixelCount);
        if (!texture->GetPixels32(0, pixels.data(), static_cast<int>(pixelCount)))
        {
            ErrorString(
                "Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                "make the texture readable?");
            return;
        }
        // A rectangle smaller than the texture is copied out of it first.
        dynamic_array<ColorRGBA32> image(kMemTempAlloc);
        const ColorRGBA32* traced = pixels.data();
        if (w != textureWidth || h != textureHeight)
        {
            image.resize_uninitialized(static_cast<size_t>(w) * static_cast<size_t>(h));
            for (int row = 0; row < h; ++row)
            {
                // Rows are stepped by the full texture width but copied w pixels at a time, which
                // packs the image without gaps.
                const ColorRGBA32* source = pixels.data() + static_cast<size_t>(y0 + row) * textureWidth + x0;
                std::copy(source, source + w, image.data() + static_cast<size_t>(row) * w);
            }
            traced = image.data();
        }
        // Clamped while still unsigned, so a huge extrude cannot turn negative in the cast: 0
        // becomes 1 and 40 becomes 32.
        const int reach = extrude == 0 ? 1 : static_cast<int>(std::min<uint32_t>(extrude, kMaxExtrude));
        // More detail means less tolerance: 0.25 gives 0.75 and 1 gives 0. A negative detail is
        // handed on unchanged.
        const float tolerance = detail >= 0.0f ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;
        generator.Generate(reinterpret_cast<const uint8_t*>(traced), w, h, alphaTolerance, holeDetection,
                           reach, flag, tolerance, 1.0f);
        if (paths != nullptr)
        {
            paths->clear();
            for (size_t i = 0; i < generator.GetPathCount(); ++i)
            {
                SpriteOutlinePath path = generator.GetPath(i);
                for (Vector2f& point : path)
                    point = Vector2f(point.x - pivotX, point.y - pivotY);
                paths->push_back(std::move(path));
            }
        }
    }

    if (outVertices != nullptr && outIndices != nullptr)
    {
        dynamic_array<Vector2f> points(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        generator.TessellateToMesh(points, indices, !useGivenPaths);
        // Without triangles the caller's arrays keep their old contents.
        if (!indices.empty())
        {
            outVertices->clear();
            outIndices->clear();
            // Reading the indices backwards turns the winding of the triangles: 0,1,2 becomes
            // 2,1,0.
            outIndices->assign(std::make_reverse_iterator(indices.end()),
                               std::make_reverse_iterator(indices.begin()));
            outVertices->reserve(points.size());
            for (const Vector2f& point : points)
            {
                SpriteVertex vertex;
                // From pixels to units around the pivot: x 30 with pivot 10 and 100 pixels per
                // unit gives 0.2. pixelsToUnits must not be zero.
                vertex.pos =
                    Vector3f((point.x - pivotX) / pixelsToUnits, (point.y - pivotY) / pixelsToUnits, 0.0f);
                vertex.uv = Vector2f(0.0f, 0.0f);
                outVertices->push_back(vertex);
            }
        }
    }

    if (outBounds != nullptr)
    {
        OutlineRect bounds;
        // Bounds stay in rectangle pixels, not units; when the generator has none, the whole
        // covered rectangle stands in.
        if (generator.GetBounds(bounds))
            *outBounds = Rectf(bounds.x, bounds.y, bounds.width, bounds.height);
        else
            *outBounds = Rectf(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    }
}
