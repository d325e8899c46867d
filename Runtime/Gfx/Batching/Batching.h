#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"

class SharedMeshData;
class VertexData;
struct VertexChannelBindings;

// The dynamic batching of the device and the limits of batched submission
// (the submission itself, over the camera's draw items, is in
// Runtime/Camera/BatchedSubmission.h).

// Limits of batched submission.
namespace BatchingLimits
{
// Vertices of one mesh for dynamic batching.
constexpr uint32_t kMaxDynamicBatchMeshVertices = 300;
// Vertex count x channels of the pass, for one mesh.
constexpr uint32_t kMaxDynamicBatchMeshAttributes = 900;
// Indices of the first mesh of a dynamic batch (plus 1 for a strip).
constexpr uint32_t kMaxDynamicBatchFirstMeshIndices = 31999;
// Vertices of a dynamic batch: 16-bit indices.
constexpr uint32_t kMaxDynamicBatchVertices = 65535;
// Indices of a dynamic batch (each further strip mesh adds 3 joining indices).
constexpr uint32_t kMaxDynamicBatchIndices = 32000;
// Indices of one static-batch draw (each further strip sub-mesh adds 3).
constexpr uint32_t kMaxStaticBatchIndices = 49152;
// Draw ranges a static-batch draw keeps on the stack; more go to temporary memory.
constexpr uint32_t kStaticBatchStackRanges = 70;
} // namespace BatchingLimits

// The channel mask a pass batches with: its source mask with every colour and
// texture-coordinate channel between the lowest and the highest used one.
uint32_t GetBatchChannelMask(uint32_t sourceMask);

// Whether a mesh of vertexCount vertices may be batched dynamically for the
// channel mask: at most 300 vertices, vertex data on the CPU, and at most 900
// vertex attributes.
bool CanDynamicBatch(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount);

// Where the vertex transform of dynamic batching reads one mesh's vertices
// for a channel mask, starting at a first vertex: the position (3 floats),
// the normal (3 floats) and tangent (4 floats) at offsets in the position's
// vertex (-1: not batched), and the colour and texture-coordinate channels as
// one run of 32-bit words in their own stream. destinationStride is the
// packed vertex the batch's chunk holds.
struct BatchVertexSource
{
    const uint8_t* vertices = nullptr;
    uint32_t stride = 0;
    int32_t normalOffset = -1;
    int32_t tangentOffset = -1;
    const uint8_t* extra = nullptr;
    uint32_t extraBytes = 0;
    uint32_t extraStride = 0;
    uint32_t destinationStride = 0;
};
// False when the mesh's layout cannot be batched that way (no CPU data, no
// position, positions, normals or tangents not 32-bit floats of 3, 3 and 4
// components, normals or tangents in another stream than the positions,
// colour and texture coordinates not back to back in one stream or not a
// whole number of words).
bool GetBatchVertexSource(const VertexData& vertices, uint32_t channelMask, uint32_t firstVertex,
                          BatchVertexSource& out);
// Transforms vertexCount vertices of the source into destination in world
// space through TransformVertices. Normals of a world matrix that is not a
// rotation times one scale go through its inverse transpose (as they do with
// kTransformInverseTransposeNormals in transformFlags); with any scale the
// normals and tangents are made unit length again, since the batch is drawn
// with an identity world matrix.
void TransformBatchMeshVertices(uint8_t* destination, const Matrix4x4f& world, uint32_t vertexCount,
                                const BatchVertexSource& source, uint32_t transformFlags);

// Copies count indices from src (starting byteOffset bytes in) to dst, adding
// verticesSoFar - firstVertex to each. For a strip (joinStrip) after earlier
// geometry (verticesSoFar > 0) it first repeats the previous last index
// (dst[-1]) and the first new index; a strip of an odd count gets its last
// index once more. Returns the indices written.
uint32_t AppendIndices(uint16_t* dst, const uint16_t* src, uint32_t byteOffset, uint32_t count,
                       uint32_t firstVertex, uint32_t verticesSoFar, bool joinStrip);

// Sprite vertex formats (channel mask bits): position, colour and uv always.
enum SpriteVertexFormat : uint32_t
{
    kSpriteVertexNormal = 1u << 1,
    kSpriteVertexTangent = 1u << 7,
};
// Bytes of one sprite vertex: 24, 36 with normals, 52 with normals and tangents.
uint32_t GetSpriteVertexStride(uint32_t formatFlags);
// Transforms vertexCount sprite vertices (position, [normal], colour bytes,
// uv, [tangent], laid out as they are written) into the vertex cursor and
// copies the indices with indexOffset added; advances both cursors.
void AppendSpriteGeometry(uint8_t*& vertexCursor, uint16_t*& indexCursor, uint32_t formatFlags,
                          const uint8_t* sourceVertices, const Matrix4x4f& matrix, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount, uint16_t indexOffset);
