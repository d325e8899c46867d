/*
 * Computes smooth normals in three passes over the caller's buffers, using the normal array itself
 * as the accumulator: clear, add up the face vectors, normalise.
 */
#include "Runtime/Meshes/Mesh/CalculateNormals.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Runtime/Foundation/Math/Vector3f.h"

namespace
{
Vector3f Load(const uint8_t* base, uint32_t stride, uint32_t index)
{
    float v[3];
    // Copying bytes puts no alignment demand on the base or the stride.
    std::memcpy(v, base + size_t(index) * stride, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

void Store(uint8_t* base, uint32_t stride, uint32_t index, const Vector3f& value)
{
    const float v[3] = {value.x, value.y, value.z};
    std::memcpy(base + size_t(index) * stride, v, sizeof(v));
}
} // namespace

void RecalculateNormals(const uint8_t* positions, uint32_t positionStride, const uint32_t* triangles,
                        uint32_t vertexCount, uint32_t triangleCount, uint8_t* normals, uint32_t normalStride)
{
    // The sums below start from what is stored here, so old normals must go first.
    for (uint32_t v = 0; v < vertexCount; ++v)
        Store(normals, normalStride, v, Vector3f(0, 0, 0));
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t a = triangles[t * 3], b = triangles[t * 3 + 1], c = triangles[t * 3 + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const Vector3f p0 = Load(positions, positionStride, a);
        const Vector3f e1 = Load(positions, positionStride, b) - p0;
        const Vector3f e2 = Load(positions, positionStride, c) - p0;
        // Its length is twice the triangle's area: edges (1, 0, 0) and (0, 1, 0) give (0, 0, 1),
        // and doubling both edges gives (0, 0, 4).
        const Vector3f face(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        for (uint32_t corner : {a, b, c})
            Store(normals, normalStride, corner, Load(normals, normalStride, corner) + face);
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Vector3f n = Load(normals, normalStride, v);
        const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
        // Vertices that no triangle uses, or whose faces cancel out, keep a zero normal instead of
        // becoming NaN.
        if (squared != 0.0f)
        {
            const float inverse = 1.0f / std::sqrt(squared);
            Store(normals, normalStride, v, Vector3f(n.x * inverse, n.y * inverse, n.z * inverse));
        }
    }
}
