/*
 * Walks the submeshes once and appends a triangle list for each strip or quad submesh behind the
 * indices already there, so the source indices stay in place. Other submeshes are skipped and
 * their triangulated fields are left as they were.
 */
#include "Runtime/Gfx/GfxDevice/TriangulatedIndices.h"

#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Objects/Geometry/TriangleStrips.h"

void AppendTriangleListIndices(SubMesh* subMeshes, int subMeshCount, dynamic_array<uint16_t>& indices)
{
    // The submeshes' own ranges lie in the part of the array present on entry.
    const size_t sourceCount = indices.size();
    for (int s = 0; s < subMeshCount; ++s)
    {
        SubMesh& subMesh = subMeshes[s];
        const bool strip = subMesh.topology == kPrimitiveTriangleStrip && subMesh.indexCount > 2;
        const bool quads = subMesh.topology == kPrimitiveQuads && subMesh.indexCount > 3;
        if (!strip && !quads)
            continue;
        // Byte offset to index position: 16-bit indices take two bytes, so firstByte 12 is
        // position 6. An odd offset counts as outside. The test of first comes before the
        // subtraction, which would otherwise wrap.
        const size_t first = subMesh.firstByte / 2;
        const bool inside =
            (subMesh.firstByte & 1) == 0 && first <= sourceCount && subMesh.indexCount <= sourceCount - first;
        const uint32_t count = inside ? subMesh.indexCount : 0;
        const size_t start = indices.size();
        subMesh.triangulatedFirstByte = static_cast<uint32_t>(start * 2);
        if (strip)
        {
            const int triangles = CountStripTriangles(indices.data() + first, static_cast<int>(count));
            // Growing the array may move its storage, so the source and output pointers are taken
            // again afterwards.
            indices.resize_uninitialized(start + size_t(triangles) * 3);
            ConvertStripToTriangleList(indices.data() + first, static_cast<int>(count),
                                       indices.data() + start);
        }
        else
        {
            // Leftover indices are dropped: 11 indices give 2 quads and 12 output indices.
            const uint32_t quadCount = count / 4;
            indices.resize_uninitialized(start + size_t(quadCount) * 6);
            const uint16_t* quad = indices.data() + first;
            uint16_t* out = indices.data() + start;
            for (uint32_t q = 0; q < quadCount; ++q, quad += 4, out += 6)
            {
                out[0] = quad[0];
                out[1] = quad[1];
                out[2] = quad[2];
                out[3] = quad[0];
                out[4] = quad[2];
                out[5] = quad[3];
            }
        }
        subMesh.triangulatedIndexCount = static_cast<uint32_t>(indices.size() - start);
    }
}
