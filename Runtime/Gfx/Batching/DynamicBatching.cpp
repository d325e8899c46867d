// The device's dynamic batcher and the copy routines of batched submission.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformTime.h"
#include "Runtime/Gfx/Batching/Batching.h"
#include "Runtime/Gfx/Batching/TransformVertices.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Gfx/VertexData/VertexTransform.h"

namespace
{
// Vertices transformed through the stack at a time when the directions are
// renormalised on their way into the chunk.
constexpr uint32_t kRenormaliseBlockVertices = 32;
// The largest batched vertex: position, normal, a 4-float colour, four
// 4-float texture coordinates, tangent.
constexpr uint32_t kMaxBatchVertexBytes = 12 + 12 + 16 + 4 * 16 + 16;

// What the 3 x 3 part of a world matrix does to directions.
struct DirectionScale
{
    // Not a rotation times one scale: normals need the inverse transpose.
    bool nonUniform = false;
    // Directions come out longer or shorter than they went in.
    bool scaled = false;
};

DirectionScale ClassifyDirections(const Matrix4x4f& m)
{
    const float* c = m.m_Data;
    auto dot = [c](int a, int b)
    { return c[a * 4] * c[b * 4] + c[a * 4 + 1] * c[b * 4 + 1] + c[a * 4 + 2] * c[b * 4 + 2]; };
    const float xx = dot(0, 0), yy = dot(1, 1), zz = dot(2, 2);
    const float tolerance = 1e-4f * std::max(xx, std::max(yy, zz));
    DirectionScale result;
    result.nonUniform = std::fabs(yy - xx) > tolerance || std::fabs(zz - xx) > tolerance ||
                        std::fabs(dot(0, 1)) > tolerance || std::fabs(dot(0, 2)) > tolerance ||
                        std::fabs(dot(1, 2)) > tolerance;
    result.scaled = result.nonUniform || std::fabs(xx - 1.0f) > 1e-4f;
    if (result.nonUniform)
    {
        // A flattened matrix has no inverse: its normals go through the
        // matrix itself.
        const float determinant = c[0] * (c[5] * c[10] - c[6] * c[9]) - c[4] * (c[1] * c[10] - c[2] * c[9]) +
                                  c[8] * (c[1] * c[6] - c[2] * c[5]);
        if (determinant == 0.0f)
            result.nonUniform = false;
    }
    return result;
}

void Normalise(uint8_t* direction)
{
    float v[3];
    std::memcpy(v, direction, sizeof(v));
    const float length2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const float scale = length2 > 0.0f ? 1.0f / std::sqrt(length2) : 0.0f;
    for (float& component : v)
        component *= scale;
    std::memcpy(direction, v, sizeof(v));
}
} // namespace

bool GetBatchVertexSource(const VertexData& vertices, uint32_t channelMask, uint32_t firstVertex,
                          BatchVertexSource& out)
{
    const uint8_t* data = vertices.GetDataPtr();
    const uint32_t mask = channelMask & vertices.GetChannelMask();
    if (data == nullptr || (mask & kShaderChannelMaskVertex) == 0)
        return false;
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    const VertexStream& stream = vertices.GetStream(position.stream);
    auto isFloat = [&](const ChannelInfo& info, int dimension)
    { return info.GetFormat() == ChannelFormat::Float32 && info.dimension == dimension; };
    if (!isFloat(position, 3))
        return false;
    out = BatchVertexSource();
    out.stride = stream.stride;
    out.vertices = data + stream.offset + position.offset + size_t(firstVertex) * stream.stride;
    out.destinationStride = 12;
    // Normals and tangents are read at an offset in the position's vertex.
    auto direction = [&](int channel, int dimension, int32_t& offset)
    {
        if ((mask & (1u << channel)) == 0)
            return true;
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (!isFloat(info, dimension) || info.stream != position.stream || info.offset < position.offset)
            return false;
        offset = int32_t(info.offset) - int32_t(position.offset);
        out.destinationStride += 4 * uint32_t(dimension);
        return true;
    };
    if (!direction(kShaderChannelNormal, 3, out.normalOffset) ||
        !direction(kShaderChannelTangent, 4, out.tangentOffset))
        return false;
    // Colour and texture coordinates are copied as one run of words: they
    // must lie back to back in one stream.
    const ChannelInfo* previous = nullptr;
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
        if ((mask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (previous == nullptr)
        {
            const VertexStream& extraStream = vertices.GetStream(info.stream);
            out.extra = data + extraStream.offset + info.offset + size_t(firstVertex) * extraStream.stride;
            out.extraStride = extraStream.stride;
        }
        else if (info.stream != previous->stream ||
                 info.offset != previous->offset + previous->GetElementSize())
            return false;
        out.extraBytes += info.GetElementSize();
        previous = &info;
    }
    if (out.extraBytes % 4 != 0)
        return false;
    out.destinationStride += out.extraBytes;
    return out.destinationStride <= kMaxBatchVertexBytes;
}

uint32_t GetBatchChannelMask(uint32_t sourceMask)
{
    // Colour and texture coordinates: bits 2 to 6.
    const uint32_t varying = sourceMask & 0x7Cu;
    if (varying == 0)
        return sourceMask;
    const int lowest = std::countr_zero(varying);
    const int highest = 31 - std::countl_zero(varying);
    const uint32_t range = ((1u << (highest + 1)) - 1) & ~((1u << lowest) - 1);
    return sourceMask | range;
}

bool CanDynamicBatch(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    if (vertexCount > BatchingLimits::kMaxDynamicBatchMeshVertices ||
        mesh.GetVertexData().GetDataPtr() == nullptr)
        return false;
    return vertexCount * static_cast<uint32_t>(std::popcount(channelMask)) <=
           BatchingLimits::kMaxDynamicBatchMeshAttributes;
}

uint32_t AppendIndices(uint16_t* dst, const uint16_t* src, uint32_t byteOffset, uint32_t count,
                       uint32_t firstVertex, uint32_t verticesSoFar, bool joinStrip)
{
    if (count == 0)
        return 0;
    src = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(src) + byteOffset);
    const int32_t shift = static_cast<int32_t>(verticesSoFar) - static_cast<int32_t>(firstVertex);
    uint16_t* out = dst;
    if (joinStrip && verticesSoFar > 0)
    {
        const uint16_t previousLast = dst[-1];
        *out++ = previousLast;
        *out++ = static_cast<uint16_t>(src[0] + shift);
    }
    for (uint32_t i = 0; i < count; ++i)
        *out++ = static_cast<uint16_t>(src[i] + shift);
    if (joinStrip && (count & 1) != 0)
    {
        const uint16_t last = out[-1];
        *out++ = last;
    }
    return static_cast<uint32_t>(out - dst);
}

uint32_t GetSpriteVertexStride(uint32_t formatFlags)
{
    if ((formatFlags & kSpriteVertexNormal) == 0)
        return 24;
    return (formatFlags & kSpriteVertexTangent) != 0 ? 52 : 36;
}

void AppendSpriteGeometry(uint8_t*& vertexCursor, uint16_t*& indexCursor, uint32_t formatFlags,
                          const uint8_t* sourceVertices, const Matrix4x4f& matrix, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount, uint16_t indexOffset)
{
    const uint32_t stride = GetSpriteVertexStride(formatFlags);
    const bool normals = stride >= 36;
    const bool tangents = stride == 52;
    const uint32_t colorOffset = normals ? 24 : 12;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint8_t* in = sourceVertices + size_t(v) * stride;
        uint8_t* out = vertexCursor + size_t(v) * stride;
        float p[3];
        std::memcpy(p, in, sizeof(p));
        const Vector3f position = TransformPoint3(matrix, Vector3f(p[0], p[1], p[2]));
        const float written[3] = {position.x, position.y, position.z};
        std::memcpy(out, written, sizeof(written));
        auto rotate = [&](uint32_t offset)
        {
            float n[3];
            std::memcpy(n, in + offset, sizeof(n));
            const float r[3] = {matrix.Get(0, 0) * n[0] + matrix.Get(0, 1) * n[1] + matrix.Get(0, 2) * n[2],
                                matrix.Get(1, 0) * n[0] + matrix.Get(1, 1) * n[1] + matrix.Get(1, 2) * n[2],
                                matrix.Get(2, 0) * n[0] + matrix.Get(2, 1) * n[1] + matrix.Get(2, 2) * n[2]};
            std::memcpy(out + offset, r, sizeof(r));
        };
        if (normals)
            rotate(12);
        // Colour bytes and uv.
        std::memcpy(out + colorOffset, in + colorOffset, 12);
        if (tangents)
        {
            rotate(36);
            std::memcpy(out + 48, in + 48, 4);
        }
    }
    vertexCursor += size_t(vertexCount) * stride;
    if (indexOffset == 0)
        std::memcpy(indexCursor, indices, size_t(indexCount) * 2);
    else
    {
        for (uint32_t i = 0; i < indexCount; ++i)
            indexCursor[i] = static_cast<uint16_t>(indices[i] + indexOffset);
    }
    indexCursor += indexCount;
}

void TransformBatchMeshVertices(uint8_t* destination, const Matrix4x4f& world, uint32_t vertexCount,
                                const BatchVertexSource& source, uint32_t transformFlags)
{
    const uint64_t extraInfo = MakeExtraInfo(source.extraBytes, source.extraStride);
    const uint8_t* extra = source.extraBytes != 0 ? source.extra : nullptr;
    const bool directions = source.normalOffset >= 0 || source.tangentOffset >= 0;
    const DirectionScale scale = directions ? ClassifyDirections(world) : DirectionScale();
    uint32_t flags = transformFlags & kTransformInverseTransposeNormals;
    if (scale.nonUniform)
        flags |= kTransformInverseTransposeNormals;
    if (!scale.scaled)
    {
        TransformVertices(destination, world, vertexCount, source.vertices, source.normalOffset,
                          source.tangentOffset, source.stride, extra, extraInfo, flags);
        return;
    }
    // The batch is drawn with an identity world matrix, so nothing would undo
    // the scale: normals and tangents are made unit length again. A block at
    // a time goes through the stack, so that the chunk is only written.
    const uint32_t stride = source.destinationStride;
    const uint32_t normalAt = 12;
    const uint32_t tangentAt = stride - 16;
    uint8_t block[kRenormaliseBlockVertices * kMaxBatchVertexBytes];
    const uint8_t* vertices = source.vertices;
    for (uint32_t done = 0; done < vertexCount; done += kRenormaliseBlockVertices)
    {
        const uint32_t count = std::min(kRenormaliseBlockVertices, vertexCount - done);
        TransformVertices(block, world, count, vertices, source.normalOffset, source.tangentOffset,
                          source.stride, extra, extraInfo, flags);
        for (uint32_t v = 0; v < count; ++v)
        {
            uint8_t* vertex = block + size_t(v) * stride;
            if (source.normalOffset >= 0)
                Normalise(vertex + normalAt);
            if (source.tangentOffset >= 0)
                Normalise(vertex + tangentAt);
        }
        std::memcpy(destination, block, size_t(count) * stride);
        destination += size_t(count) * stride;
        vertices += size_t(count) * source.stride;
        if (extra != nullptr)
            extra += size_t(count) * source.extraStride;
    }
}

void GfxDevice::BeginDynamicBatching(const VertexChannelBindings& pass, uint32_t channelMask,
                                     uint32_t vertexStride, VertexDeclaration* declaration,
                                     size_t vertexCount, size_t indexCount, GfxPrimitiveType topology)
{
    DynamicBatchingState& batch = m_DynamicBatching;
    batch.startTicks = PlatformGetTicks();
    batch.pass = pass;
    batch.channelMask = channelMask;
    batch.vertexCountReserved = vertexCount;
    batch.vertexStride = vertexStride;
    batch.declaration = declaration;
    batch.indexCountReserved = topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    batch.verticesWritten = 0;
    batch.indicesWritten = 0;
    batch.meshCount = 0;
    batch.topology = topology;
    batch.chunk = DynamicVBOChunkHandle();
    batch.open = GetDynamicVBO().GetChunk(
        vertexStride, static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(batch.indexCountReserved),
        topology == kPrimitiveQuads ? kPrimitiveTriangles : topology, batch.chunk);
    batch.vertexWrite = static_cast<uint8_t*>(batch.chunk.vertexPointer);
    batch.indexWrite = static_cast<uint16_t*>(batch.chunk.indexPointer);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& world, const VertexData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint32_t transformFlags)
{
    DynamicBatchingState& batch = m_DynamicBatching;
    if (!batch.open)
        return;
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    const bool quads = batch.topology == kPrimitiveQuads;
    const uint32_t indicesNeeded =
        quads ? indexCount / 4 * 6 : indexCount + (strip ? (batch.verticesWritten > 0 ? 3 : 1) : 0);
    // What was reserved is all there is: a mesh that would pass it is left out.
    if (batch.verticesWritten + size_t(vertexCount) > batch.vertexCountReserved ||
        batch.indicesWritten + size_t(indicesNeeded) > batch.indexCountReserved)
        return;

    // The chunk holds the batched channels packed in channel order, which
    // is the order the vertex transform writes them in.
    BatchVertexSource source;
    if (firstVertex + uint64_t(vertexCount) > vertices.GetVertexCount() ||
        !GetBatchVertexSource(vertices, batch.channelMask, firstVertex, source) ||
        source.destinationStride != batch.vertexStride)
        return;
    const uint32_t stride = source.destinationStride;
    TransformBatchMeshVertices(batch.vertexWrite, world, vertexCount, source, transformFlags);
    const uint32_t written = vertexCount;

    uint32_t appended = 0;
    if (quads)
    {
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        triangles.resize_uninitialized(indexCount / 4 * 6);
        uint16_t* out = triangles.data();
        for (uint32_t q = 0; q + 4 <= indexCount; q += 4)
        {
            const uint16_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
            const uint16_t six[6] = {a, b, c, a, c, d};
            std::memcpy(out, six, sizeof(six));
            out += 6;
        }
        appended =
            AppendIndices(batch.indexWrite, triangles.data(), 0, static_cast<uint32_t>(triangles.size()),
                          firstVertex, batch.verticesWritten, false);
    }
    else
        appended = AppendIndices(batch.indexWrite, indices, 0, indexCount, firstVertex, batch.verticesWritten,
                                 strip);

    batch.vertexWrite += size_t(stride) * written;
    batch.indexWrite += appended;
    batch.verticesWritten += written;
    batch.indicesWritten += appended;
    batch.meshCount += 1;
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    DynamicBatchingState& batch = m_DynamicBatching;
    if (!batch.open)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(batch.chunk, batch.verticesWritten, batch.indicesWritten);
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    vbo.DrawChunk(batch.chunk, batch.pass, batch.channelMask, batch.declaration, nullptr);
    batch.chunk = DynamicVBOChunkHandle();

    m_Stats.m_DrawTicks[1] += static_cast<int64_t>(PlatformGetTicks() - batch.startTicks);
    const uint32_t primitives = batch.topology == kPrimitiveQuads
                                    ? batch.indicesWritten / 6 * 2
                                    : GetPrimitiveCount(batch.topology, batch.indicesWritten);
    m_Stats.AddDrawCall(static_cast<int>(primitives), static_cast<int>(batch.verticesWritten),
                        static_cast<int>(batch.meshCount));
    batch.open = false;
    batch.vertexWrite = nullptr;
    batch.indexWrite = nullptr;
}
