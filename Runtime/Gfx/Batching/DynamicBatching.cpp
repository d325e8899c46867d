// The device's dynamic batcher and the copy routines of batched submission.
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformTime.h"
#include "Runtime/Gfx/Batching/Batching.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/VertexData/VertexTransform.h"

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
    if (vertexCount > BatchingLimits::kMaxDynamicBatchMeshVertices || mesh.GetVertexData().GetDataPtr() == nullptr)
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
        auto rotate = [&](uint32_t offset) {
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

void GfxDevice::BeginDynamicBatching(const VertexChannelBindings& pass, uint32_t channelMask, uint32_t vertexStride,
                                     VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                     GfxPrimitiveType topology)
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
    batch.open = GetDynamicVBO().GetChunk(vertexStride, static_cast<uint32_t>(vertexCount),
                                          static_cast<uint32_t>(batch.indexCountReserved),
                                          topology == kPrimitiveQuads ? kPrimitiveTriangles : topology, batch.chunk);
    batch.vertexWrite = static_cast<uint8_t*>(batch.chunk.vertexPointer);
    batch.indexWrite = static_cast<uint16_t*>(batch.chunk.indexPointer);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& world, const VertexData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint32_t transformFlags)
{
    (void)transformFlags;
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

    // The chunk's layout: the batched channels packed in channel order.
    ChannelInfo channels[kShaderChannelCount] = {};
    const uint32_t stride = BuildSingleStreamChannelInfo(batch.channelMask & vertices.GetChannelMask(),
                                                         vertices.GetChannelFormats(), channels);
    if (stride != batch.vertexStride)
        return;
    const uint32_t written = TransformBatchVertices(batch.vertexWrite, channels, stride, vertices, firstVertex,
                                                    vertexCount, batch.channelMask, world);
    if (written != vertexCount)
        return;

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
        appended = AppendIndices(batch.indexWrite, triangles.data(), 0, static_cast<uint32_t>(triangles.size()),
                                 firstVertex, batch.verticesWritten, false);
    }
    else
        appended = AppendIndices(batch.indexWrite, indices, 0, indexCount, firstVertex, batch.verticesWritten, strip);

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
