#pragma once

// Initialises float4 values with their lanes unbraced (see Float4.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Human/Human.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseMask.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/RootMotion/RootMotionRecord.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

class PackedBlobWriter;

// The records an animated object keeps around its avatar constant: what
// survives from one evaluation to the next (memory), what the animator hands
// in (input), scratch poses (workspace) and the results (output).
namespace kinetra
{
struct alignas(16) AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot{0, 0, 0, 0};
    // 0 the left foot, 1 the right foot.
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

struct AvatarEvalInput
{
    float m_DeltaTime = 0;
    int32_t m_TargetIndex = -1;
    float m_TargetTime = 1;
    float m_TargetWeight = 1;
    // Feet stabilisation follows the goals only as fast as body and feet move.
    bool m_LimitFootFollow = false;
    // Keeps the root-motion record out of the controller's evaluation.
    bool m_SkipControllerRootMotion = false;
    bool m_LinearVelocityBlending = false;
    // Written from the controller's state before each evaluation; cleared
    // here so that an input never holds an undefined byte.
    bool m_StabilizeFeet = false;
};

struct alignas(16) AvatarWorkspace
{
    // Three poses of the human skeleton (humanoid avatars only).
    SkeletonPose* m_HumanPoses[3] = {nullptr, nullptr, nullptr};
    xform m_BodyX;
    // Recompute the goal hints from the pose in the goal pass.
    bool m_RecomputeHints = false;
    // Run the goal pass and write the human skeleton into the avatar pose.
    bool m_SolveGoals = false;
    // A skeleton write to the transforms is pending.
    bool m_SkeletonWritePending = false;
};

struct AvatarEvalOutput
{
    // Set by the animator after creation; destroyed with the output.
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValuesMask = nullptr;
    SkeletonPose* m_LocalPose = nullptr;
    MatrixSkeletonPose* m_MatrixPose = nullptr;
    RootMotionRecord* m_RootMotion = nullptr;
    HumanPose* m_HumanPoses[2] = {nullptr, nullptr};
};

struct PlayableEvalOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValuesMask = nullptr;
    RootMotionRecord* m_RootMotion = nullptr;
    HumanPose* m_HumanPose = nullptr;
    HumanPose* m_SecondHumanPose = nullptr;
};

AvatarEvalInput* CreateAvatarEvalInput(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarEvalInput(AvatarEvalInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
// The local pose with a transform hierarchy on a humanoid, else the matrix
// pose when the skeleton has nodes; the root-motion record with a human, a
// root-motion bone or applied root motion.
AvatarEvalOutput* CreateAvatarEvalOutput(const AvatarConstant& constant, bool keepTransformHierarchy,
                                         bool applyRootMotion, memory::Allocator& allocator);
void DestroyAvatarEvalOutput(AvatarEvalOutput* output, memory::Allocator& allocator);

PlayableEvalOutput* CreatePlayableEvalOutput(const ValueArrayConstant& values, bool rootMotion, bool humanoid,
                                             bool noSecondPose, memory::Allocator& allocator);
PlayableEvalOutput* CreatePlayableEvalOutput(const ValueCounts& counts, bool rootMotion, bool humanoid,
                                             bool noSecondPose, memory::Allocator& allocator);
void DestroyPlayableEvalOutput(PlayableEvalOutput* output, memory::Allocator& allocator);
void CopyPlayableEvalOutput(const PlayableEvalOutput& source, PlayableEvalOutput& destination,
                            bool rootMotion, bool humanoid, const HumanPoseMask& mask);

// The packed form: three transforms, the pivot (each float4 aligned 16), the
// weight and the two flags.
size_t GetPackedAvatarMemorySize();
void WriteAvatarMemory(const AvatarMemory& memory, PackedBlobWriter& writer);
} // namespace kinetra

#pragma GCC diagnostic pop
