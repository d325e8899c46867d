#include "Runtime/Foundation/Polygon/OutlineMesh.h"

#include <cmath>

#include "Runtime/Foundation/Polygon/Tessellator.h"

namespace
{
const float kCollinearDistance = 1e-4f;
const float kSameVertexDistance = 1e-5f;

bool LiesOnSegment(const OutlineVertex& p, const OutlineVertex& a, const OutlineVertex& b)
{
    return OutlinePointSegmentDistance(p.position, a.position, b.position) <= kCollinearDistance;
}
} // namespace

float OutlinePointSegmentDistance(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f ab = b - a;
    float lengthSquared = Dot(ab, ab);
    if (lengthSquared == 0.0f)
        return Magnitude(p - a);
    float t = Dot(p - a, ab) / lengthSquared;
    if (t <= 0.0f)
        return Magnitude(p - a);
    if (t >= 1.0f)
        return Magnitude(p - b);
    return Magnitude(p - (a + ab * t));
}

void RemoveCollinearPoints(dynamic_array<OutlineVertex>& vertices)
{
    for (size_t i = 0; i + 2 < vertices.size(); ++i)
    {
        while (i + 2 < vertices.size() && LiesOnSegment(vertices[i + 1], vertices[i], vertices[i + 2]))
            vertices.erase(vertices.begin() + i + 1);
    }
    if (vertices.size() >= 3 && LiesOnSegment(vertices[0], vertices.back(), vertices[1]))
        vertices.erase(vertices.begin());
    size_t n = vertices.size();
    if (n >= 3 && LiesOnSegment(vertices[n - 1], vertices[n - 2], vertices[0]))
        vertices.pop_back();
}

void AddOutlineContour(Tessellator& tessellator, const dynamic_array<OutlineVertex>& vertices)
{
    if (vertices.empty())
        return;
    tessellator.AddContour(&vertices[0].position, sizeof(OutlineVertex), static_cast<int>(vertices.size()));
}

bool AppendOutlineMesh(const Tessellator& tessellator, dynamic_array<Vector2f>& vertices,
                       dynamic_array<uint16_t>& indices, bool snap)
{
    const size_t firstVertex = vertices.size();
    const size_t firstIndex = indices.size();
    const Vector2f* corners = reinterpret_cast<const Vector2f*>(tessellator.GetVertices());
    const int* elements = tessellator.GetElements();
    const int polygonSize = tessellator.GetPolygonSize();
    for (int e = 0; e < tessellator.GetElementCount(); ++e)
    {
        for (int k = 0; k < 3; ++k)
        {
            const Vector2f& corner = corners[elements[e * polygonSize + k]];
            size_t found = firstVertex;
            while (found < vertices.size() &&
                   !(std::fabs(vertices[found].x - corner.x) <= kSameVertexDistance &&
                     std::fabs(vertices[found].y - corner.y) <= kSameVertexDistance))
                ++found;
            if (found == vertices.size())
            {
                if (found - firstVertex > 0xFFFF)
                {
                    vertices.resize_uninitialized(firstVertex);
                    indices.resize_uninitialized(firstIndex);
                    return false;
                }
                vertices.push_back(corner);
            }
            indices.push_back(static_cast<uint16_t>(found - firstVertex));
        }
    }
    if (snap)
    {
        for (size_t i = firstVertex; i < vertices.size(); ++i)
            vertices[i] = Vector2f(std::floor(vertices[i].x + 0.5f), std::floor(vertices[i].y + 0.5f));
    }
    return true;
}
