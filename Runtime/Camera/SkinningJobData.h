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
    // the header zeroed.
    static SkinningJobData* Create(int boneCount, int blendShapeWeightCount);
    // Waits for the bone-matrix job, releases the shared mesh data, frees.
    static void Destroy(SkinningJobData* job);
};

// Deforms one record's vertices into `output` (the record's own output when
// null) and keeps the record.
void SkinVertices(SkinningJobData* job, void* output);
// The device's geometry-job function of skinning: the user data is the
// record's geometryOutput.
void SkinningGeometryJob(void* geometryOutput);
// Deforms one record's vertices (blend shapes are the render loops' and are
// not applied here; see the skinning job's notes) into `output` (the record's
// own output when null), then destroys the record.
void SkinningJob(SkinningJobData* job, void* output);

// The animation module's bone-matrix job record (TempJobAlloc, 16-byte
// aligned).
struct BoneMatrixJobData
{
    Object* animator;
    const uint16_t* skeletonIndices;
    uint16_t rootSkeletonIndex;
    int32_t boneCount;
    SharedMeshData* sharedMeshData;
    bool flag;
    Matrix4x4f* outputMatrices;
};
typedef void (*AnimationPoseJobFunc)(BoneMatrixJobData* job);
// The pose job the animation module registers while it runs (null otherwise).
AnimationPoseJobFunc GetAnimationPoseJob();
void SetAnimationPoseJob(AnimationPoseJobFunc function);
