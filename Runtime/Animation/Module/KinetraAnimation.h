#pragma once

#include <cstdint>

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

struct BoneMatricesJobData;
class Matrix4x4f;

namespace kinetra
{
struct affine;
}

// The animation module's service: skinned meshes map their bones to an
// animator's avatar skeleton and chain their bone-matrix jobs behind the
// animator's evaluation; renderers, lights and script properties register
// their custom animation bindings. Main thread, but for the bone-matrix job.
class KinetraAnimation : public IAnimation
{
public:
    bool GetSkeletonBoneIndices(Object& animator, const uint32_t* boneNameIDs, int count,
                                int16_t* boneIndices) override;
    void RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding) override;
    const JobFenceListSlot* GetAnimatorJobWaitHandle(Object& animator) override;
};

// Appends the module's three callbacks (initialise, the unused one, clean-up).
void RegisterAnimationModule();
// Installs the bone-matrix job and publishes the service.
void InitializeAnimationModule();
// Clears the job, frees the service and publishes null.
void CleanupAnimationModule();

// The bone-matrix job: the animator's animated skeleton (global, matrix form)
// into the record's output matrices. The caller keeps and frees the record.
void ComputeAnimatorBoneMatrices(BoneMatricesJobData* job);

// The matrices of a global pose: with keepWorld the nodes' own matrices,
// otherwise relative to the rigid frame of the root node (its scale
// discarded), times the bind poses when given; the fourth row (0, 0, 0, 1).
void ComputeBoneMatricesFromPose(const kinetra::affine* globalPose, const uint16_t* skeletonIndices,
                                 int32_t boneCount, int32_t rootIndex, bool keepWorld,
                                 const Matrix4x4f* bindPoses, Matrix4x4f* output);
