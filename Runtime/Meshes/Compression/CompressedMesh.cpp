/*
 * Turns a mesh's vertex channels, indices and skin into bit-packed vectors and back. Encode reads
 * the mesh and fills the vectors, with bit widths taken from the level table. Decode first runs
 * Unpack, which checks the counts against each other and expands the integer vectors into
 * temporary arrays, and touches the mesh only once that has succeeded. The float vectors stay
 * packed until Decode has sized the vertex data, then expand straight into it. Normals and
 * tangents travel as x, y and a sign, and skin weights as parts of 31, so both sides must agree on
 * those conventions.
 */
#include "Runtime/Meshes/Compression/CompressedMesh.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// Rows are indexed by level and columns follow the struct: vertex, normal, uv, color. Higher
// levels spend fewer bits. The uv width is only a starting point, because StoreFloats adjusts it
// to the range of the coordinates.
constexpr MeshCompressionBitSizes kBitSizes[4] = {
    {0, 0, 0, 0},
    {20, 8, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};
// Each channel takes four bits of m_UVInfo, so four channels fill its low 16 bits, and Unpack
// rejects a record with higher bits set.
constexpr int kUvChannels = 4;
// The quantised weights of one vertex add up to this, so a weight is a multiple of 1/31. Reaching
// the total is also what marks the end of a vertex in the weight stream, which has no separators.
constexpr uint32_t kWeightTotal = 31;

// Bone indices the weight walk of decoding takes, or -1 when the weights
// describe more than `vertexCount` vertices.
int64_t BoneIndicesForWeights(const dynamic_array<uint32_t>& weights, uint32_t vertexCount)
{
    // Weights 15, 16, 12, 9, 6 describe two vertices. The first closes at 15 + 16 = 31 with two
    // bones. The second closes at its third weight with a total of 27, so a fourth weight of 4 is
    // implied and it takes four bones. The result is 6.
    int64_t bones = 0;
    uint32_t vertex = 0;
    int slot = 0;
    uint64_t total = 0;
    for (uint32_t q : weights)
    {
        // Tested before the weight is counted, so a stream that ends exactly with the last vertex
        // passes and one more weight fails.
        if (vertex >= vertexCount)
            return -1;
        ++bones;
        total += q;
        if (total >= kWeightTotal || slot == 2)
        {
            if (total < kWeightTotal)
                ++bones; // the implied fourth weight's bone
            ++vertex;
            slot = 0;
            total = 0;
        }
        else
        {
            ++slot;
        }
    }
    return bones;
}
} // namespace

const MeshCompressionBitSizes* GetMeshCompressionBitSizes(int level)
{
    // Row 0 is there only so that the level can index the table directly; it is never handed out.
    return level >= 1 && level <= 3 ? &kBitSizes[level] : nullptr;
}

// What Unpack hands to Decode: the layout of the uv channels and the integer vectors in expanded
// form. Positions, uvs, normals, tangents and colours are not here, because Decode loads them from
// the packed vectors into the vertex data without a copy in between.
struct CompressedMesh::Unpacked
{
    Unpacked()
        : triangles(kMemTempAlloc), weights(kMemTempAlloc), boneIndices(kMemTempAlloc),
          normalSigns(kMemTempAlloc), tangentSigns(kMemTempAlloc)
    {
    }
    uint32_t vertexCount = 0;
    // Bit k is set when uv channel k is in the record. The dimension and start of a channel mean
    // something only when its bit is set.
    uint32_t uvMask = 0;
    int uvDimension[kUvChannels] = {};
    // Index of the channel's first float within m_UV, counted in items rather than vertices or
    // bytes, as LoadFloats expects for firstItem.
    uint32_t uvStart[kUvChannels] = {};
    dynamic_array<uint16_t> triangles;
    dynamic_array<uint32_t> weights;
    dynamic_array<uint32_t> boneIndices;
    dynamic_array<uint32_t> normalSigns;
    dynamic_array<uint32_t> tangentSigns;
};

CompressedMesh::CompressedMesh()
    : m_Vertices(kMemTempAlloc), m_UV(kMemTempAlloc), m_Normals(kMemTempAlloc), m_Tangents(kMemTempAlloc),
      m_Weights(kMemTempAlloc), m_NormalSigns(kMemTempAlloc), m_TangentSigns(kMemTempAlloc),
      m_FloatColors(kMemTempAlloc), m_BoneIndices(kMemTempAlloc), m_Triangles(kMemTempAlloc), m_UVInfo(0)
{
}

void CompressedMesh::Clear()
{
    // The same ten vectors are listed by hand in Unpack and Transfer. A vector added to the class
    // has to go into all three, or it keeps old data here, escapes the check there or is not
    // stored.
    PackedBitVector* vectors[] = {&m_Vertices,    &m_UV,          &m_Normals,      &m_Tangents,
                                  &m_Weights,     &m_NormalSigns, &m_TangentSigns, &m_FloatColors,
                                  &m_BoneIndices, &m_Triangles};
    for (PackedBitVector* vector : vectors)
        vector->Clear();
    m_UVInfo = 0;
}

void CompressedMesh::Encode(const Mesh& mesh, const MeshCompressionBitSizes& bits)
{
    // The vertex count is the chunk count for every per-vertex vector below. Unpack later derives
    // it back from the number of positions, so a record with normals, tangents or colours but no
    // positions does not decode.
    const uint32_t n = mesh.GetVertexCount();
    const VertexData& vertices = mesh.GetSharedMeshDataPointer()->GetVertexData();

    const StrideIterator positions = mesh.GetStrideIterator(kShaderChannelVertex, ChannelFormat::Float32, 3);
    if (positions.data != nullptr)
        m_Vertices.StoreFloats(reinterpret_cast<const float*>(positions.data), 3, positions.stride, n,
                               bits.vertex, false);

    const dynamic_array<uint8_t>& indexBuffer = mesh.GetSharedMeshDataPointer()->GetIndexBuffer();
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    // The index buffer is raw bytes holding 16-bit indices, hence the halved size. Copying them
    // into a typed array avoids reading the byte buffer through a uint16_t pointer.
    indices.resize_uninitialized(indexBuffer.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), indexBuffer.data(), indices.size() * 2);
    m_Triangles.StoreInts(indices.data(), static_cast<int32_t>(indices.size()));

    m_UVInfo = 0;
    // The channels are laid end to end, all of channel 0 and then all of the next one present, not
    // interleaved per vertex. Unpack rebuilds the start offsets from this order.
    dynamic_array<float> uvs(kMemTempAlloc);
    for (int k = 0; k < kUvChannels; ++k)
    {
        const int channel = kShaderChannelTexCoord0 + k;
        const int d = vertices.HasChannel(channel) ? vertices.GetChannel(channel).dimension : 0;
        if (d == 0)
            continue;
        // Bit 2 marks the channel as present and the low two bits hold dimension - 1. Two
        // components in channel 0 give 5, three in channel 1 give 6 shifted by 4, together 0x65.
        m_UVInfo |= ((uint32_t(d) - 1) | 4u) << (4 * k);
        const size_t offset = uvs.size();
        uvs.resize_uninitialized(offset + size_t(n) * d);
        mesh.GetUv(k, uvs.data() + offset, d);
    }
    // One chunk holds every channel, so all of them share a single minimum, range and bit size. A
    // channel with widely spread coordinates therefore affects how the others are quantised.
    if (!uvs.empty())
        m_UV.StoreFloats(uvs.data(), static_cast<uint32_t>(uvs.size()), 0, 1, bits.uv, true);

    const StrideIterator normals = mesh.GetStrideIterator(kShaderChannelNormal, ChannelFormat::Float32, 3);
    if (normals.data != nullptr)
    {
        // Only x and y are stored, two items per chunk, while the stride steps over the rest of
        // the vertex. Decoding works z out from unit length and needs just its sign.
        m_Normals.StoreFloats(reinterpret_cast<const float*>(normals.data), 2, normals.stride, n, bits.normal,
                              false);
        dynamic_array<uint32_t> signs(kMemTempAlloc);
        signs.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v)
        {
            float z;
            // z lies 8 bytes in, after the two floats already stored. A z of exactly 0 counts as
            // not positive.
            std::memcpy(&z, normals.data + size_t(v) * normals.stride + 8, 4);
            signs[v] = z > 0.0f ? 1u : 0u;
        }
        m_NormalSigns.StoreInts(signs.data(), static_cast<int32_t>(n));
    }

    const StrideIterator tangents = mesh.GetStrideIterator(kShaderChannelTangent, ChannelFormat::Float32, 4);
    if (tangents.data != nullptr)
    {
        m_Tangents.StoreFloats(reinterpret_cast<const float*>(tangents.data), 2, tangents.stride, n,
                               bits.normal, false);
        dynamic_array<uint32_t> signs(kMemTempAlloc);
        signs.resize_uninitialized(size_t(n) * 2);
        // Two flags per vertex, z at the even index and w at the odd one. Of w nothing but the
        // sign survives, so decoding gives 1 or -1.
        for (uint32_t v = 0; v < n; ++v)
        {
            float zw[2];
            std::memcpy(zw, tangents.data + size_t(v) * tangents.stride + 8, 8);
            signs[2 * v] = zw[0] > 0.0f ? 1u : 0u;
            signs[2 * v + 1] = zw[1] > 0.0f ? 1u : 0u;
        }
        m_TangentSigns.StoreInts(signs.data(), static_cast<int32_t>(n * 2));
    }

    if (vertices.HasChannel(kShaderChannelColor))
    {
        // GetColors delivers the colours as floats whatever the channel's own format, so a single
        // path quantises them all. Decode picks the format again from the stored range.
        dynamic_array<ColorRGBA> colors(kMemTempAlloc);
        colors.resize_uninitialized(n);
        mesh.GetColors(colors.data());
        m_FloatColors.StoreFloats(reinterpret_cast<const float*>(colors.data()), 4, sizeof(ColorRGBA), n,
                                  bits.color, false);
    }

    const dynamic_array<BoneInfluence>& skin = mesh.GetSharedMeshDataPointer()->GetBoneWeights();
    if (!skin.empty())
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        dynamic_array<uint32_t> bones(kMemTempAlloc);
        for (const BoneInfluence& influence : skin)
        {
            // Position of the last non-zero weight. Zeros before it still have to be stored, since
            // the stream identifies a weight's slot only by its order.
            int last = 0;
            for (int i = 1; i < 4; ++i)
                if (influence.weight[i] != 0.0f)
                    last = i;
            uint32_t total = 0;
            // Stops at the third weight, after the last non-zero one, or as soon as the total
            // reaches 31, where decoding closes the vertex. The first weight is stored in any
            // case, so each influence adds at least one entry.
            for (int i = 0; i < 3 && i <= last && total <= kWeightTotal - 1; ++i)
            {
                // The cast truncates, so the quantised weights tend to fall short of 31. Weights
                // 0.5 and 0.5 both become 15, leaving 1 to be made up below.
                const uint32_t q = static_cast<uint32_t>(influence.weight[i] * 31.0f);
                weights.push_back(q);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[i]));
                total += q;
            }
            // The shortfall goes to one of two places. With a non-zero fourth weight only its bone
            // is stored: 0.4, 0.3, 0.2, 0.1 give 12, 9, 6, and decoding infers 4. Otherwise the
            // last stored weight absorbs it, turning 15, 15 into 15, 16, so that the total closes
            // the vertex early and the next influence starts at slot 0.
            if (total <= kWeightTotal - 1)
            {
                if (last == 3)
                    bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
                else
                    weights.back() += kWeightTotal - total;
            }
        }
        m_Weights.StoreInts(weights.data(), static_cast<int32_t>(weights.size()));
        m_BoneIndices.StoreInts(bones.data(), static_cast<int32_t>(bones.size()));
    }
}

bool CompressedMesh::Unpack(Unpacked& out) const
{
    // This runs before any load below. The LoadInts calls ignore their results because a vector
    // that passes here cannot fail them.
    const PackedBitVector* vectors[] = {&m_Vertices,    &m_UV,          &m_Normals,      &m_Tangents,
                                        &m_Weights,     &m_NormalSigns, &m_TangentSigns, &m_FloatColors,
                                        &m_BoneIndices, &m_Triangles};
    for (const PackedBitVector* vector : vectors)
        if (!vector->IsConsistent())
            return false;
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    // Held in 64 bits so that the multiples of n compared below cannot wrap.
    const uint64_t n = m_Vertices.m_NumItems / 3;
    if (n > Mesh::kMaxVertexCount)
        return false;
    out.vertexCount = static_cast<uint32_t>(n);
    // A channel is either absent or complete. The sign count is checked with it because Decode
    // indexes the signs by vertex without a further test.
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        return false;
    if (m_FloatColors.m_NumItems != 0 && m_FloatColors.m_NumItems != 4 * n)
        return false;

    uint64_t uvItems = 0;
    if (m_UVInfo != 0)
    {
        if ((m_UVInfo >> (4 * kUvChannels)) != 0)
            return false;
        for (int k = 0; k < kUvChannels; ++k)
        {
            const uint32_t group = (m_UVInfo >> (4 * k)) & 0xF;
            if ((group & 4) == 0)
                continue;
            out.uvMask |= 1u << k;
            out.uvDimension[k] = static_cast<int>(group & 3) + 1;
            // With 100 vertices, two components in channel 0 and three in channel 1, the starts
            // are 0 and 200 and the item total is 500, which m_UV must match exactly.
            out.uvStart[k] = static_cast<uint32_t>(uvItems);
            uvItems += n * out.uvDimension[k];
        }
        if (m_UV.m_NumItems != uvItems)
            return false;
    }
    else if (m_UV.m_NumItems != 0)
    {
        // Without m_UVInfo the layout follows from the item count: two floats per vertex mean one
        // two-component channel, four mean two of them. The second channel's dimension and start
        // are filled in either way, but uvMask decides whether they are used.
        if (m_UV.m_NumItems != 2 * n && m_UV.m_NumItems != 4 * n)
            return false;
        out.uvMask = m_UV.m_NumItems == 4 * n ? 3u : 1u;
        out.uvDimension[0] = out.uvDimension[1] = 2;
        out.uvStart[1] = static_cast<uint32_t>(2 * n);
    }

    // Every count that sizes an array below is bounded before anything is
    // allocated. A vector's data must hold its count (IsConsistent), but one
    // of bit size 0 stores no bytes whatever its count: the bounds come from
    // the vertex count. A vertex takes one to three stored weights and up to
    // four bone indices; its signs are tied to it; a zero-bit index list
    // (every index 0) is held to one triangle per vertex.
    if (m_Weights.m_NumItems > 3 * n || m_BoneIndices.m_NumItems > 4 * n || m_NormalSigns.m_NumItems > n ||
        m_TangentSigns.m_NumItems > 2 * n)
        return false;
    if (m_Triangles.m_NumItems != 0 &&
        (n == 0 || (m_Triangles.m_BitSize == 0 && m_Triangles.m_NumItems > 3 * n)))
        return false;
    // The indices are expanded here rather than in Decode so that each can be compared with the
    // vertex count before the mesh changes.
    out.triangles.resize_uninitialized(m_Triangles.m_NumItems);
    m_Triangles.LoadInts(out.triangles.data());
    for (uint16_t index : out.triangles)
        if (index >= n)
            return false;

    if (m_Weights.m_NumItems != 0)
    {
        out.weights.resize_uninitialized(m_Weights.m_NumItems);
        m_Weights.LoadInts(out.weights.data());
        // The number of bones cannot be read from the weight count alone, since an implied fourth
        // weight adds a bone without adding a weight. The walk over the values gives the exact
        // number. Without weights, any stored bone indices are ignored.
        const int64_t bones = BoneIndicesForWeights(out.weights, out.vertexCount);
        if (bones < 0 || m_BoneIndices.m_NumItems != uint64_t(bones))
            return false;
        out.boneIndices.resize_uninitialized(m_BoneIndices.m_NumItems);
        m_BoneIndices.LoadInts(out.boneIndices.data());
    }
    out.normalSigns.resize_uninitialized(m_NormalSigns.m_NumItems);
    m_NormalSigns.LoadInts(out.normalSigns.data());
    out.tangentSigns.resize_uninitialized(m_TangentSigns.m_NumItems);
    m_TangentSigns.LoadInts(out.tangentSigns.data());
    return true;
}

bool CompressedMesh::IsConsistent() const
{
    // Performs the whole unpacking, allocations included, and throws the result away. Decode does
    // the same work itself, so calling this first is not required.
    Unpacked unpacked;
    return Unpack(unpacked);
}

namespace
{
// z of a unit vector from x and y (renormalising x, y when they leave the circle).
inline void CompleteUnitVector(float* v, bool positive)
{
    // Quantisation can push x and y slightly outside the unit circle, where the root would not be
    // real. For x = 0.6 and y = 0, z is 0.8; for x = 1 and y = 0.1, zz is -0.01, so z becomes 0
    // and x and y are divided by about 1.005.
    const float zz = 1.0f - v[0] * v[0] - v[1] * v[1];
    if (zz >= 0.0f)
    {
        v[2] = std::sqrt(zz);
    }
    else
    {
        v[2] = 0.0f;
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        v[0] /= length;
        v[1] /= length;
    }
    if (!positive)
        v[2] = -v[2];
}
} // namespace

bool CompressedMesh::Decode(Mesh& mesh) const
{
    Unpacked unpacked;
    if (!Unpack(unpacked))
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    const uint32_t n = unpacked.vertexCount;
    // Comes after the check, so a rejected record leaves the mesh untouched, and before the first
    // write, so the changes go to this mesh's own data.
    mesh.UnshareMeshData();
    SharedMeshData& shared = mesh.GetSharedMeshData();

    dynamic_array<uint8_t>& indexBuffer = shared.GetIndexBuffer();
    indexBuffer.resize_uninitialized(unpacked.triangles.size() * 2);
    if (!unpacked.triangles.empty())
        std::memcpy(indexBuffer.data(), unpacked.triangles.data(), indexBuffer.size());

    uint32_t channels = 0;
    // Starts from the defaults and overrides just the entries whose format depends on the record:
    // the uv dimensions, and colours that need floats.
    ChannelFormatList formats = kDefaultChannelFormats;
    if (m_Vertices.m_NumItems != 0)
        channels |= kShaderChannelMaskVertex;
    if (m_Normals.m_NumItems != 0)
        channels |= kShaderChannelMaskNormal;
    for (int k = 0; k < kUvChannels; ++k)
    {
        if ((unpacked.uvMask & (1u << k)) == 0)
            continue;
        channels |= 1u << (kShaderChannelTexCoord0 + k);
        formats.entries[kShaderChannelTexCoord0 + k] = {uint8_t(ChannelFormat::Float32),
                                                        uint8_t(unpacked.uvDimension[k])};
    }
    if (m_Tangents.m_NumItems != 0)
        channels |= kShaderChannelMaskTangent;
    // Eight-bit colours cover 0 to 1. The stored start and range give the lowest and highest
    // component, so a range of 0 to 2 selects four floats per colour, while 0.2 to 0.9 stays with
    // packed bytes.
    const bool floatColors =
        m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f;
    if (m_FloatColors.m_NumItems != 0)
    {
        channels |= kShaderChannelMaskColor;
        if (floatColors)
            formats.entries[kShaderChannelColor] = {uint8_t(ChannelFormat::Float32), 4};
    }

    // Cleared even when the record has no weights, so a skin from earlier content does not outlive
    // the decode.
    dynamic_array<BoneInfluence>& skin = shared.GetBoneWeights();
    skin.clear();
    // Sets the vertex count and layout that the strided loads below write into. The iterators are
    // made afterwards because they point into this storage.
    mesh.ResizeVertices(n, channels, channels, formats, mesh.GetStreamLayout());
    mesh.RestoreColorOrder();
    const VertexData& vertices = shared.GetVertexData();

    if (StrideIterator it = vertices.MakeStrideIterator(kShaderChannelVertex); it.data != nullptr)
        m_Vertices.LoadFloats(reinterpret_cast<float*>(it.data), 3, it.stride, 0, static_cast<int32_t>(n));
    for (int k = 0; k < kUvChannels; ++k)
        if (StrideIterator it = vertices.MakeStrideIterator(kShaderChannelTexCoord0 + k);
            it.data != nullptr && (unpacked.uvMask & (1u << k)) != 0)
            m_UV.LoadFloats(reinterpret_cast<float*>(it.data), unpacked.uvDimension[k], it.stride,
                            unpacked.uvStart[k], static_cast<int32_t>(n));
    if (StrideIterator it = vertices.MakeStrideIterator(kShaderChannelNormal); it.data != nullptr)
    {
        m_Normals.LoadFloats(reinterpret_cast<float*>(it.data), 2, it.stride, 0, static_cast<int32_t>(n));
        for (uint32_t v = 0; v < n; ++v)
        {
            float normal[3];
            uint8_t* at = it.data + size_t(v) * it.stride;
            // LoadFloats has put x and y in place. They are copied out, completed and written back
            // as three floats, x and y included, since completing may have rescaled them.
            std::memcpy(normal, at, 8);
            CompleteUnitVector(normal, unpacked.normalSigns[v] != 0);
            std::memcpy(at, normal, 12);
        }
    }
    if (StrideIterator it = vertices.MakeStrideIterator(kShaderChannelTangent); it.data != nullptr)
    {
        m_Tangents.LoadFloats(reinterpret_cast<float*>(it.data), 2, it.stride, 0, static_cast<int32_t>(n));
        for (uint32_t v = 0; v < n; ++v)
        {
            float tangent[4];
            uint8_t* at = it.data + size_t(v) * it.stride;
            std::memcpy(tangent, at, 8);
            CompleteUnitVector(tangent, unpacked.tangentSigns[2 * v] != 0);
            tangent[3] = unpacked.tangentSigns[2 * v + 1] != 0 ? 1.0f : -1.0f;
            std::memcpy(at, tangent, 16);
        }
    }
    if (StrideIterator it = vertices.MakeStrideIterator(kShaderChannelColor); it.data != nullptr)
    {
        if (floatColors)
        {
            m_FloatColors.LoadFloats(reinterpret_cast<float*>(it.data), 4, it.stride, 0,
                                     static_cast<int32_t>(n));
        }
        else
        {
            // The packed vector yields only floats, so byte colours pass through a temporary array
            // and are converted one vertex at a time.
            dynamic_array<ColorRGBA> colors(kMemTempAlloc);
            colors.resize_uninitialized(n);
            m_FloatColors.LoadFloats(reinterpret_cast<float*>(colors.data()), 4, sizeof(ColorRGBA), 0,
                                     static_cast<int32_t>(n));
            for (uint32_t v = 0; v < n; ++v)
            {
                const ColorRGBA32 color =
                    ConvertColorToRGBA32(colors[v].r, colors[v].g, colors[v].b, colors[v].a);
                std::memcpy(it.data + size_t(v) * it.stride, &color, 4);
            }
            // Runs once every colour has been written, because it works on the channel as a whole.
            // RestoreColorOrder above is its counterpart before the writes.
            mesh.ApplyDeviceColorOrder();
        }
    }

    if (!unpacked.weights.empty())
    {
        // Vertices the stored weights do not reach keep zero weights and bones.
        skin.resize_fill(n, BoneInfluence{});
        uint32_t vertex = 0;
        int slot = 0;
        uint32_t total = 0;
        size_t bone = 0;
        for (uint32_t q : unpacked.weights)
        {
            BoneInfluence& influence = skin[vertex];
            influence.weight[slot] = static_cast<float>(q / 31.0);
            influence.boneIndex[slot] = static_cast<int32_t>(unpacked.boneIndices[bone++]);
            total += q;
            if (total >= kWeightTotal || slot == 2)
            {
                // Stored weights 12, 9, 6 add up to 27, so the fourth weight is 4 / 31, about
                // 0.129, and its bone is the next one in the list. A vertex whose total reached 31
                // keeps zeros in its remaining slots.
                if (total < kWeightTotal)
                {
                    influence.weight[3] = static_cast<float>((kWeightTotal - total) / 31.0);
                    influence.boneIndex[3] = static_cast<int32_t>(unpacked.boneIndices[bone++]);
                }
                ++vertex;
                slot = 0;
                total = 0;
            }
            else
            {
                ++slot;
            }
        }
    }
    // Marks the channels only after the vertex data and skin are complete.
    mesh.SetChannelsDirty(channels, true);
    return true;
}

template <class TransferFunction> void CompressedMesh::Transfer(TransferFunction& transfer)
{
    // m_UVInfo comes last, and each field goes under its own name.
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_FloatColors, "m_FloatColors");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_UVInfo, "m_UVInfo");
}

// Transfer is a template defined in this source file, so the versions used elsewhere have to be
// instantiated here.
ORVEX_INSTANTIATE_TRANSFER(CompressedMesh);
