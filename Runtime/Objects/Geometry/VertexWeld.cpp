/*
 * Merges duplicate vertices in one pass with a chained hash table held in a single temporary
 * block. Each input vertex is looked up among the vertices kept so far; it either takes the index
 * of a match or is moved down to the next output slot and linked into its bucket. The index buffer
 * is rewritten last, from the finished remap.
 */
#include "Runtime/Objects/Geometry/VertexWeld.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

uint32_t PositionHash(const Vector3f& v)
{
    uint32_t h = (FloatBits(v.x) + 11u * FloatBits(v.y) - 17u * FloatBits(v.z)) & 0x7fffffffu;
    // Buckets are chosen by the low bits alone, so the higher bits are folded down to let them
    // influence the choice.
    return h ^ (h >> 12) ^ (h >> 22);
}

bool AttributesMatch(const VertexWeldAttributes& a, const VertexWeldAttributes& b)
{
    for (int k = 0; k < 4; ++k)
    {
        // The negated comparison makes a NaN count as a mismatch. Closeness is measured against
        // the kept vertex and does not chain: with values 0, 0.8e-6 and 1.6e-6 in order, the
        // second merges into the first, but the third is too far from 0 and is kept.
        if (!(std::fabs(a.floats[k] - b.floats[k]) <= 1e-6f) || a.ints[k] != b.ints[k])
            return false;
    }
    return true;
}

// A position's whole hash and the next link of its bucket.
struct ChainLink
{
    uint32_t hash;
    int32_t next;
};

size_t BucketCountFor(size_t vertexCount)
{
    // A power of two lets a mask replace the modulo: 5 vertices get 8 buckets and mask 7.
    size_t buckets = 1;
    while (buckets < vertexCount)
        buckets <<= 1;
    return buckets;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<VertexWeldAttributes>& attributes,
                  dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap)
{
    const size_t vertexCount = vertices.size();
    remap.resize_uninitialized(vertexCount);
    const bool withAttributes = !attributes.empty();
    if (withAttributes && attributes.size() != vertexCount)
    {
        ErrorString("Vertex welding needs one attribute record per vertex; nothing was welded.");
        for (size_t i = 0; i < vertexCount; ++i)
            remap[i] = static_cast<int32_t>(i);
        return false;
    }
    if (vertexCount == 0)
        return false;

    // One chain link per output vertex, each input vertex's hash, then the
    // bucket heads and one spare head. A link keeps its vertex's whole hash,
    // so a bucket's other positions are passed over without reading them,
    // and each vertex's bucket head is fetched some vertices ahead.
    const size_t bucketCount = BucketCountFor(vertexCount);
    const uint32_t bucketMask = static_cast<uint32_t>(bucketCount - 1);
    // For 5 vertices this is 9 heads of 4 bytes plus 5 times 12 bytes, 96 in all.
    const size_t bytes =
        (bucketCount + 1) * sizeof(int32_t) + vertexCount * (sizeof(ChainLink) + sizeof(uint32_t));
    void* table = ORVEX_MALLOC(kMemTempAlloc, bytes);
    ChainLink* links = static_cast<ChainLink*>(table);
    uint32_t* hashes = reinterpret_cast<uint32_t*>(links + vertexCount);
    int32_t* heads = reinterpret_cast<int32_t*>(hashes + vertexCount);
    for (size_t b = 0; b <= bucketCount; ++b)
        heads[b] = -1;
    for (size_t i = 0; i < vertexCount; ++i)
        hashes[i] = PositionHash(vertices[i]);

    constexpr size_t kLookAhead = 16;
    int32_t outputCount = 0;
    for (size_t i = 0; i < vertexCount; ++i)
    {
        if (i + kLookAhead < vertexCount)
            __builtin_prefetch(&heads[hashes[i + kLookAhead] & bucketMask]);
        const Vector3f position = vertices[i];
        const uint32_t hash = hashes[i];
        const uint32_t bucket = hash & bucketMask;
        int32_t match = -1;
        // The chain runs from the newest kept vertex to the oldest, so when several attribute
        // records are within tolerance the newest one wins.
        for (int32_t f = heads[bucket]; f >= 0; f = links[f].next)
        {
            if (links[f].hash != hash)
                continue;
            // f is an output index, which is valid here because kept vertices have already been
            // moved to their output slots.
            const Vector3f& candidate = vertices[f];
            if (candidate.x == position.x && candidate.y == position.y && candidate.z == position.z &&
                (!withAttributes || AttributesMatch(attributes[f], attributes[i])))
            {
                match = f;
                break;
            }
        }
        if (match >= 0)
        {
            remap[i] = match;
            continue;
        }
        // outputCount never exceeds i, so compacting in place overwrites no vertex that is still
        // to be read. Positions P Q P R give remap 0 1 0 2, and R moves from slot 3 to slot 2.
        remap[i] = outputCount;
        vertices[outputCount] = position;
        if (withAttributes)
            attributes[outputCount] = attributes[i];
        links[outputCount] = ChainLink{hash, heads[bucket]};
        heads[bucket] = outputCount;
        ++outputCount;
    }
    ORVEX_FREE(kMemTempAlloc, table);

    // With nothing merged, each vertex was written back onto itself and remap is the identity, so
    // the indices are already right.
    if (static_cast<size_t>(outputCount) == vertexCount)
        return false;
    vertices.resize_uninitialized(static_cast<size_t>(outputCount));
    if (withAttributes)
        attributes.resize_uninitialized(static_cast<size_t>(outputCount));
    for (uint16_t& index : indices)
    {
        // An index past the vertex array names no vertex; it is left as it is.
        if (index < vertexCount)
            index = static_cast<uint16_t>(remap[index]);
    }
    return true;
}

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                  dynamic_array<int32_t>& remap)
{
    // An empty attribute array switches the attribute comparison off, leaving position as the only
    // test.
    dynamic_array<VertexWeldAttributes> noAttributes(kMemDynamicArray);
    return WeldVertices(vertices, noAttributes, indices, remap);
}
