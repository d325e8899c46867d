#pragma once

#include <cstdint>

#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class Object;
class SharedMeshData;
struct BlendShapeData;

// One renderer's skinning for one frame: a header followed by the skin
// matrices (at least one slot) and the active blend-shape weights, in one
// block (TempJobAlloc, 64-byte aligned). Made by the preparation, destroyed by
// the GPU dispatch or by the skinning job.
struct SkinningJobData
{
    // Where the device maps the output of a CPU job (first: the device hands
    // the job this address).
    GeometryJobOutput geometryOutput;
    int32_t bonesPerVertex;
    // The form of bonesPerVertex bones (BoneInfluence, BoneInfluence2 or int32_t).
    const void* boneWeights;
    int32_t boneCount;
    const uint8_t* sourceVertices;
    uint32_t sourceStride;
    void* outputVertices;
    uint32_t outputStride;
    uint32_t normalOffset;
    uint32_t tangentOffset;
    bool hasNormals;
    bool hasTangents;
    bool gpuSkinning;
    bool hasRootMatrix;
    uint32_t vertexCount;
    Matrix4x4f* skinMatrices;
    float* blendShapeWeights;
    int32_t blendShapeWeightCount;
    const BlendShapeData* blendShapeData;
    // Cloth without bones: the vertices are transformed by it.
    Matrix4x4f rootMatrix;
    JobWaitHandle boneMatrixFence;
    VertexBuffer* boneWeightBuffer;
    // Held while a CPU job reads the mesh (released by Destroy).
    SharedMeshData* sharedMeshData;

    // Room for max(1, boneCount) matrices and blendShapeWeightCount weights;
    // the header zeroed, and without bones the reserved matrix the identity.
    static SkinningJobData* Create(int boneCount, int blendShapeWeightCount);
    // Waits for the bone-matrix job, releases the shared mesh data, frees.
    static void Destroy(SkinningJobData* job);
};

// The whole deformation of one record: waits for the bone matrices; nothing
// without an output or a source. Without blend shapes and bones the source is
// copied and its positions multiplied by the 3x3 part of the reserved matrix
// (the root matrix of a boneless cloth record); blend shapes are applied into
// a temporary copy first; then the vertices are skinned by 1, 2 or 4 bones,
// with the vector kernels for the packed layouts (position, normal and
// tangent at 0, 12 and 24 in vertices of 12, 24 or 40 bytes in both source
// and output), otherwise with the generic loops. Keeps the record.
void DeformSkinnedMesh(SkinningJobData& job);
// Writes the source vertices plus every weighted blend shape into `out`
// (vertexCount x sourceStride bytes). A channel weight of 0.0001 or less does
// nothing; a weight between two frames' full weights blends the two; a
// weight above the last frame's full weight applies the last frame fully.
void ApplyBlendShapes(const SkinningJobData& job, uint8_t* out);
// The generic skinning loops: any strides and channel offsets (the same in
// source and destination). channels: 0 position, 1 and normal, 2 and tangent.
// The skin data is the record form of bonesPerVertex (1, 2 or 4). Each
// channel is written as three floats, followed by the source's fourth float
// where the vertex has room for it; destination bytes outside the channels
// are copied from the source.
void SkinVerticesGeneric(int bonesPerVertex, int channels, const Matrix4x4f* bones, const uint8_t* source,
                         uint32_t sourceStride, uint8_t* destination, uint32_t destinationStride,
                         const void* skinData, uint32_t vertexCount, uint32_t normalOffset,
                         uint32_t tangentOffset);
// The vector kernels for the packed layouts (see DeformSkinnedMesh); false,
// with nothing written, for any other layout.
bool SkinVerticesVector(int bonesPerVertex, int channels, const Matrix4x4f* bones, const uint8_t* source,
                        uint32_t sourceStride, uint8_t* destination, uint32_t destinationStride,
                        const void* skinData, uint32_t vertexCount, uint32_t normalOffset,
                        uint32_t tangentOffset);
// Deforms one record's vertices into `output` (the record's own output when
// null) with DeformSkinnedMesh and keeps the record.
void SkinVertices(SkinningJobData* job, void* output);
// The device's geometry-job function of skinning: the user data is the
// record's geometryOutput.
void SkinningGeometryJob(void* geometryOutput);
// The skinning job: deforms one record's vertices into `output` (the
// record's own output when null), then destroys the record.
void SkinningJob(SkinningJobData* job, void* output);

// The animation module's bone-matrix job record (TempJobAlloc, 16-byte
// aligned).
struct BoneMatricesJobData
{
    Object* animator;
    const uint16_t* skeletonIndices;
    uint16_t rootSkeletonIndex;
    int32_t boneCount;
    SharedMeshData* sharedMeshData;
    bool flag;
    Matrix4x4f* outputMatrices;
};
typedef void (*AnimationPoseJobFunc)(BoneMatricesJobData* job);
// The pose job the animation module registers while it runs (null otherwise).
AnimationPoseJobFunc GetAnimationPoseJob();
void SetAnimationPoseJob(AnimationPoseJobFunc function);
