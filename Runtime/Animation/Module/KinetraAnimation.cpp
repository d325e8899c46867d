/*
 * Connects animators with skinned meshes: bone name hashes become indices into an avatar's
 * skeleton, and an animator's global pose becomes a mesh's bone matrices. Registration only queues
 * callbacks; initialisation then installs the matrix job, the root bone lookup and the one service
 * object, and clean-up withdraws them. The job picks a pose, either the evaluated one or the
 * avatar's default, and hands it to a function that works purely on arrays. Because the job reads
 * the animator's evaluation output, it has to run after that evaluation, which is what the fence
 * handed out by the service is for.
 */
#include "Runtime/Animation/Module/KinetraAnimation.h"

#include <cmath>
#include <cstdio>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Bindings/AnimatorBindings.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Kinetra/Skeleton/Skeleton.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"

namespace
{
// Owned here: set by initialisation, freed and reset to null by clean-up.
KinetraAnimation* s_Module = nullptr;

// Compares the exact class ID, which is what makes the static_cast valid; an object with another
// ID gives null.
Animator* AsAnimator(Object& object)
{
    return object.GetClassID() == Animator::kClassID ? static_cast<Animator*>(&object) : nullptr;
}

void UnusedAnimationCallback() {}

// Gives 0 when the object has no skinned renderer or the renderer has no mesh, so 0 stands for "no
// root bone".
uint32_t SkinnedMeshRootBone(GameObject& gameObject)
{
    const auto* renderer = static_cast<SkinnedMeshRenderer*>(
        gameObject.FindComponentByExactClassID(SkinnedMeshRenderer::kClassID));
    const Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    return mesh != nullptr ? mesh->GetRootBoneNameHash() : 0;
}

// Columns 0 to 2 are the axes and column 3 the translation. The w lanes of the source are not
// read; the fourth row is written as (0, 0, 0, 1).
void ToMatrix(const kinetra::affine& a, Matrix4x4f& out)
{
    for (int c = 0; c < 4; ++c)
    {
        out.Get(0, c) = a.c[c].x;
        out.Get(1, c) = a.c[c].y;
        out.Get(2, c) = a.c[c].z;
        out.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
}

float Length(const kinetra::float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The inverse of the root's rigid frame: its x axis, its y axis made
// orthogonal to x, z = x cross y (unit axes when either is degenerate).
Matrix4x4f InverseRootFrame(const kinetra::affine& root)
{
    kinetra::float4 x = root.c[0];
    kinetra::float4 y = root.c[1];
    const float xLength = Length(x);
    // Stays zero when the x axis is too short to divide by; along is then 0 as well, and the test
    // below falls back to unit axes.
    kinetra::float4 xn{0, 0, 0, 0};
    if (xLength > 1e-6f)
        xn = kinetra::float4{x.x / xLength, x.y / xLength, x.z / xLength, 0};
    // Takes the part of y that lies along x out of it: with xn (1, 0, 0) and y (1, 2, 0), along is
    // 1, yo is (0, 2, 0) and the final y is (0, 1, 0).
    const float along = xn.x * y.x + xn.y * y.y + xn.z * y.z;
    kinetra::float4 yo{y.x - along * xn.x, y.y - along * xn.y, y.z - along * xn.z, 0};
    const float yLength = Length(yo);
    // The second test also catches a y parallel to x, which leaves almost nothing in yo. The
    // fallback replaces the axes only; the root's translation still counts.
    if (xLength > 1e-6f && yLength > 1e-6f)
    {
        x = xn;
        y = kinetra::float4{yo.x / yLength, yo.y / yLength, yo.z / yLength, 0};
    }
    else
    {
        x = kinetra::float4{1, 0, 0, 0};
        y = kinetra::float4{0, 1, 0, 0};
    }
    // The root's own third column is never read, so the frame is right-handed even when the root's
    // scale mirrors it.
    const kinetra::float4 z{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x, 0};
    const kinetra::float4 t = root.c[3];
    Matrix4x4f inverse;
    // The axes are orthonormal, so the inverse rotation is the transpose: they go in as rows. The
    // translation is the negated dot product of each row with t, so unit axes and t (1, 2, 3) give
    // (-1, -2, -3).
    const kinetra::float4 rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
    {
        inverse.Get(r, 0) = rows[r].x;
        inverse.Get(r, 1) = rows[r].y;
        inverse.Get(r, 2) = rows[r].z;
        inverse.Get(r, 3) = -(rows[r].x * t.x + rows[r].y * t.y + rows[r].z * t.z);
        inverse.Get(3, r) = 0;
    }
    inverse.Get(3, 3) = 1;
    return inverse;
}

// The result must not be a or b itself, since its elements are written while both are still being
// read.
void Multiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) +
                            a.Get(r, 2) * b.Get(2, c) + a.Get(r, 3) * b.Get(3, c);
}

void ForceAffineRow(Matrix4x4f& m)
{
    m.Get(3, 0) = 0;
    m.Get(3, 1) = 0;
    m.Get(3, 2) = 0;
    m.Get(3, 3) = 1;
}
} // namespace

// Fails for an object that is not an Animator, one that has its transform hierarchy, or one
// without avatar data. It stops at the first unknown bone, leaving later entries unwritten, so the
// array is complete only when the result is true.
bool KinetraAnimation::GetSkeletonBoneIndices(Object& object, const uint32_t* boneNameIDs, int count,
                                              int16_t* boneIndices)
{
    Animator* animator = AsAnimator(object);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
        return false;
    const kinetra::AvatarConstant* constant = animator->GetAvatarSet().m_Constant;
    if (constant == nullptr)
        return false;
    // Comes after the avatar checks, so an empty bone list still fails on an animator without an
    // avatar.
    if (count == 0)
        return true;
    const kinetra::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    for (int i = 0; i < count; ++i)
    {
        // An avatar without a skeleton takes the same path as a bone that is not found, and so
        // reports the same error.
        const int32_t index =
            skeleton != nullptr ? kinetra::FindSkeletonNodeIndex(*skeleton, boneNameIDs[i]) : -1;
        boneIndices[i] = static_cast<int16_t>(index);
        if (index != -1)
            continue;
        const Avatar* avatar = animator->GetAvatar();
        char text[512];
        std::snprintf(
            text, sizeof(text),
            "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is "
            "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
            avatar != nullptr ? avatar->GetName() : "NULL");
        ErrorStringObject(text, avatar != nullptr ? avatar->GetInstanceID() : 0);
        return false;
    }
    return true;
}

void KinetraAnimation::RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding)
{
    RegisterCustomBinding(classID, bindingType, binding);
}

// Hands out the address of the animator's own fence slot, not a copy; null when the object is not
// an Animator.
const JobFenceListSlot* KinetraAnimation::GetAnimatorJobWaitHandle(Object& object)
{
    Animator* animator = AsAnimator(object);
    return animator != nullptr ? &animator->GetJobFence() : nullptr;
}

void RegisterAnimationModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&InitializeAnimationModule);
    callbacks.unused.Register(&UnusedAnimationCallback);
    callbacks.cleanup.Register(&CleanupAnimationModule);
}

void InitializeAnimationModule()
{
    // Classes register their custom bindings while they initialise, which
    // may come before the start-up list made the cache.
    InitializeAnimationBindingCache();
    // The three entry points are installed with the service published last, once its object
    // exists. A repeated call reuses that object.
    SetAnimationPoseJob(&ComputeAnimatorBoneMatrices);
    SetSkinnedMeshRootBoneFunction(&SkinnedMeshRootBone);
    if (s_Module == nullptr)
        s_Module = ORVEX_NEW_ALIGNED(KinetraAnimation, kMemAnimation, 16)();
    SetIAnimation(s_Module);
}

void CleanupAnimationModule()
{
    SetAnimationPoseJob(nullptr);
    SetSkinnedMeshRootBoneFunction(nullptr);
    // Withdraws the service only if it is still this one, and before the object is freed, so the
    // published pointer never refers to freed memory.
    if (GetIAnimation() == s_Module)
        SetIAnimation(nullptr);
    if (s_Module != nullptr)
        ORVEX_DELETE(s_Module, kMemAnimation);
    s_Module = nullptr;
}

// Each output is inverse root frame * bone * bind pose: with an unrotated root at (1, 0, 0) and a
// bone at (3, 0, 0), the relative translation is (2, 0, 0). The caller must keep the root index
// and the skeleton indices within the pose, and give as many indices, outputs and bind poses as
// there are bones.
void ComputeBoneMatricesFromPose(const kinetra::affine* globalPose, const uint16_t* skeletonIndices,
                                 int32_t boneCount, int32_t rootIndex, bool keepWorld,
                                 const Matrix4x4f* bindPoses, Matrix4x4f* output)
{
    // This path uses neither the root index nor the bind poses.
    if (keepWorld)
    {
        for (int32_t i = 0; i < boneCount; ++i)
            ToMatrix(globalPose[skeletonIndices[i]], output[i]);
        return;
    }
    const Matrix4x4f inverseRoot = InverseRootFrame(globalPose[rootIndex]);
    for (int32_t i = 0; i < boneCount; ++i)
    {
        Matrix4x4f bone;
        ToMatrix(globalPose[skeletonIndices[i]], bone);
        Matrix4x4f relative;
        Multiply(inverseRoot, bone, relative);
        if (bindPoses != nullptr)
            Multiply(relative, bindPoses[i], output[i]);
        else
            output[i] = relative;
        // Keeps the last row exact whatever the bind pose holds in its own.
        ForceAffineRow(output[i]);
    }
}

void ComputeAnimatorBoneMatrices(BoneMatricesJobData* job)
{
    Animator* animator = job->animator != nullptr ? AsAnimator(*job->animator) : nullptr;
    const AnimatorAvatarSet* set = animator != nullptr ? &animator->PeekAvatarSet() : nullptr;
    const kinetra::MatrixSkeletonPose* pose =
        set != nullptr && set->m_EvalOutput != nullptr ? set->m_EvalOutput->m_MatrixPose : nullptr;
    // Every output is still filled, so whoever reads the matrices gets identities and not leftover
    // contents. This also comes before the default pose is considered: that pose only replaces an
    // existing output.
    if (pose == nullptr)
    {
        ErrorStringObject("no animated pose. thread failure.", 0);
        for (int32_t i = 0; i < job->boneCount; ++i)
            job->outputMatrices[i] = Matrix4x4f::identity;
        return;
    }
    // Before the first write of the skeleton the avatar's default pose stands in.
    kinetra::memory::KinetraAllocator temporary(kMemTempAlloc);
    kinetra::MatrixSkeletonPose* fallback = nullptr;
    const kinetra::Skeleton* skeleton = set->m_Constant->m_AvatarSkeleton.Get();
    if (!set->m_Memory->m_SkeletonPoseOutputReady && skeleton != nullptr &&
        !set->m_Constant->m_DefaultPose.IsNull())
    {
        // The default pose is stored per node relative to its parent, so it is first turned into
        // matrices and then chained into global ones. If either buffer is not obtained, the
        // evaluation's pose stays in use.
        fallback = kinetra::CreateMatrixSkeletonPose(*skeleton, temporary);
        kinetra::MatrixSkeletonPose* local = kinetra::CreateMatrixSkeletonPose(*skeleton, temporary);
        if (fallback != nullptr && local != nullptr)
        {
            kinetra::SkeletonPoseToMatrix(*set->m_Constant->m_DefaultPose, *local);
            kinetra::ComputeGlobalPose(*skeleton, *local, *fallback);
            pose = fallback;
        }
        kinetra::DestroyMatrixSkeletonPose(local, temporary);
    }
    // Stays null for a mesh without bind poses, which makes the matrix function leave out that
    // multiplication.
    const Matrix4x4f* bindPoses = nullptr;
    if (job->sharedMeshData != nullptr && !job->sharedMeshData->GetBindPoses().empty())
        bindPoses = job->sharedMeshData->GetBindPoses().data();
    ComputeBoneMatricesFromPose(pose->m_X.Get(), job->skeletonIndices, job->boneCount, job->rootSkeletonIndex,
                                job->flag, bindPoses, job->outputMatrices);
    // Freed only now because pose may point into it during the call above.
    kinetra::DestroyMatrixSkeletonPose(fallback, temporary);
}
