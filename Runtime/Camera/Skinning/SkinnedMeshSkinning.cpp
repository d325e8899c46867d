// Skinning preparation: every frame each registered skinned renderer gets a
// skinning record (bone matrices, the bone-weight form, active blend-shape
// weights, source and output) that goes to the GPU or to a CPU geometry job.
// Main thread; the jobs read the records (which hold a reference on the
// mesh's shared data) on the job system.
#include "Runtime/Camera/SkinnedMeshRenderer.h"

#include <cstring>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformPath.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"

// The matrix kernels of Runtime/Foundation/Simd/SimdKernels.h (that header's
// BoneInfluence records clash with the mesh's, so only these are declared).
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* m, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count);

namespace
{
constexpr int kAnimatorClassID = 95;
// Event kind an animator sends before it discards its bindings.
constexpr int kAnimatorBindingsDiscarded = 3;
// A weight at or below this counts as zero when trailing blend shapes are trimmed.
constexpr float kBlendShapeWeightEpsilon = 0.0001f;
// Geometry-job records kept on the stack up to this many renderers.
constexpr int kStackRecordCount = 24;

// The player loop prepares the skinned renderers once per frame.
void PrepareSkinnedMeshes()
{
    // Normal phase: renderers with a cloth are passed over here and handled when the cloth hook
    // runs the other phase.
    UpdateAllSkinnedMeshes(false, nullptr);
}
struct SkinningHookInstaller
{
    SkinningHookInstaller() { GetPlayerServiceHooks().prepareSkinnedMeshes = &PrepareSkinnedMeshes; }
} s_SkinningHookInstaller;

// The game object's own animator wins, then the nearest one up the hierarchy; null when the chain
// ends without one.
Component* FindAnimatorInParents(GameObject& gameObject)
{
    if (Component* own = gameObject.FindComponentByExactClassID(kAnimatorClassID))
        return own;
    Transform* transform = gameObject.GetTransformPtr();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        if (parent->GetGameObjectPtr() == nullptr)
            continue;
        if (Component* animator = parent->GetGameObject().FindComponentByExactClassID(kAnimatorClassID))
            return animator;
    }
    return nullptr;
}
} // namespace

Transform* SkinnedMeshRenderer::GetRootBoneTransform() const
{
    if (Transform* root = m_RootBone)
        return root;
    return GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
}

// userData is the renderer that UpdateAnimatorBinding registered. Dropping the binding here keeps
// later frames from using an animator whose skeleton indices no longer hold; the next preparation
// that finds no indices binds again.
void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object* sender, int kind)
{
    (void)sender;
    if (kind == kAnimatorBindingsDiscarded)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearAnimatorBinding();
}

// Returns the renderer to the unbound state, which the rest of the code recognises by an empty
// m_SkeletonIndices. Calling it when nothing is bound does no harm, as each step copes with the
// empty state.
void SkinnedMeshRenderer::ClearAnimatorBinding()
{
    if (m_CachedAnimator != nullptr)
        m_CachedAnimator->RemoveEventCallback(&OnAnimatorEvent, this);
    // A scheduled pose job holds a raw pointer into m_SkeletonIndices, so it has to finish before
    // the array is freed.
    SyncFence(m_JobFence);
    FreeArrayMemory(m_SkeletonIndices);
    m_RootSkeletonIndex = 0;
    m_CachedAnimator = nullptr;
}

// Maps the mesh's bone name hashes to indices in the skeleton of the nearest animator, for
// renderers that have no bone transforms. The old binding goes first, so any early return leaves
// the renderer unbound rather than half bound, and callers test m_SkeletonIndices afterwards to
// see whether it worked.
void SkinnedMeshRenderer::UpdateAnimatorBinding()
{
    ClearAnimatorBinding();
    Mesh* mesh = ResolveMesh();
    if (mesh == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Skeleton index i is later paired with bind pose i, so the two arrays must have the same
    // length.
    if (static_cast<int>(hashes.size()) != mesh->GetBindPoseCount())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    if (GetGameObjectPtr() == nullptr)
        return;
    Component* animator = FindAnimatorInParents(GetGameObject());
    IAnimation* animation = GetIAnimation();
    if (animator == nullptr || animation == nullptr)
        return;

    // Index 0 stands when the animator sits on the renderer's own game object; otherwise the root
    // has to be looked up.
    uint16_t root = 0;
    if (animator->GetGameObjectPtr() != GetGameObjectPtr())
    {
        uint32_t hash = mesh->GetRootBoneNameHash();
        Transform* own = GetGameObject().GetTransformPtr();
        Transform* animatorTransform = animator->GetGameObject().GetTransformPtr();
        // A root hash of 0 means the mesh carries none. The hash is then the CRC32 of the path
        // built from the renderer's and the animator's transforms, and an empty result of 0 ends
        // the binding below.
        if (hash == 0 && own != nullptr && animatorTransform != nullptr)
        {
            const EngineString path = BuildTransformPath(*own, *animatorTransform);
            hash = CRC32End(CRC32Update(CRC32Begin(), path.c_str(), path.size()));
        }
        if (hash == 0)
            return;
        int16_t index = -1;
        if (!animation->GetSkeletonBoneIndices(*animator, &hash, 1, &index) || index < 0)
            return;
        root = static_cast<uint16_t>(index);
    }

    const int count = static_cast<int>(hashes.size());
    if (count > 0)
    {
        // Filled with -1 first, so a bone the look-up leaves untouched has a defined value; the
        // cast below stores it as 65535. The indices are copied to the member just when the
        // look-up succeeds, otherwise the member stays empty.
        dynamic_array<int16_t> indices(kMemTempAlloc);
        indices.resize_fill(count, -1);
        if (animation->GetSkeletonBoneIndices(*animator, hashes.data(), count, indices.data()))
        {
            m_SkeletonIndices.resize_uninitialized(count);
            for (int i = 0; i < count; ++i)
                m_SkeletonIndices[i] = static_cast<uint16_t>(indices[i]);
        }
    }
    m_RootSkeletonIndex = root;
    m_CachedAnimator = animator;
    // Balanced by ClearAnimatorBinding, which runs at the start of each update, so one
    // registration exists at a time.
    animator->AddEventCallback(&OnAnimatorEvent, this);
}

Mesh* SkinnedMeshRenderer::ResolveMesh()
{
    const InstanceIDMap* map = GetInstanceIDMap();
    const int32_t id = m_Mesh.GetInstanceID();
    // Without the map there is no change count to prove a kept pointer still valid, so the
    // reference is resolved directly.
    if (map == nullptr)
        return m_Mesh;
    const uint64_t changeCount = map->GetChangeCount();
    // A kept null never matches, so a mesh that was not there last time is looked up again.
    if (m_ResolvedMesh != nullptr && id == m_ResolvedMeshID && changeCount == m_ResolvedMeshChangeCount)
        return m_ResolvedMesh;
    // The count is taken before the look-up: a change while it runs (a load
    // among them) makes the next call look again.
    m_ResolvedMesh = m_Mesh;
    m_ResolvedMeshID = id;
    m_ResolvedMeshChangeCount = changeCount;
    return m_ResolvedMesh;
}

// Returns an array parallel to m_Bones, with null for a bone that did not resolve. The array
// belongs to the renderer and a later call may refill or move it, so don't hold the pointer across
// calls.
Transform* const* SkinnedMeshRenderer::ResolveBones()
{
    const size_t count = m_Bones.size();
    const InstanceIDMap* map = GetInstanceIDMap();
    const uint64_t changeCount = map != nullptr ? map->GetChangeCount() : 0;
    if (map != nullptr && m_BonesResolved && changeCount == m_ResolvedBonesChangeCount &&
        m_ResolvedBoneIDs.size() == count)
    {
        // An unchanged map is not enough: the bone list itself can be edited through GetBones, so
        // the IDs are compared one by one. If bone 5 of 20 was swapped, the walk stops at 5 and
        // all 20 are resolved again.
        size_t same = 0;
        while (same < count && m_ResolvedBoneIDs[same] == m_Bones[same].GetInstanceID())
            ++same;
        if (same == count)
            return m_ResolvedBones.data();
    }
    m_ResolvedBoneIDs.resize_uninitialized(count);
    m_ResolvedBones.resize_uninitialized(count);
    // One unresolved bone with a non-zero ID makes the whole result temporary, because that object
    // may turn up later. An empty reference (ID 0) stays null and does not prevent keeping.
    bool keep = map != nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t id = m_Bones[i].GetInstanceID();
        Transform* bone = m_Bones[i];
        m_ResolvedBoneIDs[i] = id;
        m_ResolvedBones[i] = bone;
        if (bone == nullptr && id != 0)
            keep = false;
    }
    m_BonesResolved = keep;
    // This is the count read before the look-ups, so a change made while they ran differs from it
    // and forces another pass.
    m_ResolvedBonesChangeCount = changeCount;
    return m_ResolvedBones.data();
}

// Cloth rules the GPU out because it reads the skinned vertices from CPU memory. The rest needs a
// pose buffer, the player setting and the graphics device's support, all at once.
bool SkinnedMeshRenderer::CanUseGpuSkinning() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return m_Cloth == nullptr && m_SkinPoseBuffer != nullptr && settings != nullptr &&
           settings->gpuSkinning && GetGraphicsCaps().gpuSkinning;
}

// Schedules the animator's pose job to write the skin matrices into the record. True means
// scheduled, not finished: readers of job->skinMatrices must wait on job->boneMatrixFence. False
// is returned before anything was scheduled, so the caller may destroy the record at once.
bool SkinnedMeshRenderer::BuildBoneMatrixJob(SkinningJobData* job, JobBatchDispatcher* dispatcher)
{
    if (m_SkeletonIndices.empty())
        UpdateAnimatorBinding();
    AnimationPoseJobFunc poseJob = GetAnimationPoseJob();
    Mesh* mesh = ResolveMesh();
    if (m_SkeletonIndices.empty() || poseJob == nullptr || mesh == nullptr || m_CachedAnimator == nullptr)
        return false;
    // Allocated rather than kept on the stack because the job reads it after this method has
    // returned.
    BoneMatricesJobData* record = static_cast<BoneMatricesJobData*>(
        ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(BoneMatricesJobData), 16));
    *record = BoneMatricesJobData{m_CachedAnimator,
                                  m_SkeletonIndices.data(),
                                  m_RootSkeletonIndex,
                                  static_cast<int32_t>(m_SkeletonIndices.size()),
                                  nullptr,
                                  false,
                                  job != nullptr ? job->skinMatrices : nullptr};
    if (job == nullptr)
    {
        poseJob(record);
        ORVEX_FREE(kMemTempJobAlloc, record);
        return true;
    }
    // skinMatrices was sized for job->boneCount, so more indices than that must not be written: 60
    // indices with 50 bones give 50.
    record->boneCount = std::min(record->boneCount, job->boneCount);
    // The record is freed by the pose job's wrapper below once it ran.
    struct PoseJob
    {
        static void Run(void* data)
        {
            BoneMatricesJobData* bones = static_cast<BoneMatricesJobData*>(data);
            // Looked up again when the job runs; if there is no function by then, the matrices are
            // left unwritten and the record is still freed.
            if (AnimationPoseJobFunc function = GetAnimationPoseJob())
                function(bones);
            ORVEX_FREE(kMemTempJobAlloc, bones);
        }
    };
    // The animator's own job has to finish writing the pose before this one reads it. With no such
    // job the dependency stays empty.
    JobWaitHandle dependency;
    if (IAnimation* animation = GetIAnimation())
        if (const JobFenceListSlot* slot = animation->GetAnimatorJobWaitHandle(*m_CachedAnimator))
            dependency = slot->fence;
    // With a dispatcher the job waits in its batch until the caller kicks it, so nothing may wait
    // on the fence before that.
    if (dispatcher != nullptr)
        dispatcher->ScheduleJobDepends(m_JobFence, &PoseJob::Run, record, dependency);
    else
        ScheduleJobDepends(m_JobFence, &PoseJob::Run, record, dependency);
    // Two holders of the same fence: the member lets ClearAnimatorBinding wait before it frees the
    // indices, the record's copy lets the skinning wait for the matrices.
    job->boneMatrixFence = m_JobFence;
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneMatrices(Matrix4x4f* out, int count)
{
    return CalculateBoneMatrices(ResolveMesh(), out, count);
}

// Two sources of bone matrices: without bone references the pose job runs at once on the calling
// thread, writing straight to out; with them the transforms' world matrices are read. The caller's
// out must hold count matrices.
bool SkinnedMeshRenderer::CalculateBoneMatrices(Mesh* mesh, Matrix4x4f* out, int count)
{
    if (m_Bones.empty() && mesh != nullptr && mesh->GetBindPoseCount() > 0)
    {
        if (m_SkeletonIndices.empty())
            UpdateAnimatorBinding();
        AnimationPoseJobFunc poseJob = GetAnimationPoseJob();
        if (m_SkeletonIndices.empty() || poseJob == nullptr || m_CachedAnimator == nullptr)
            return false;
        // The record may live on the stack here since the job function is called directly and
        // returns before it goes out of scope.
        BoneMatricesJobData record{m_CachedAnimator,
                                   m_SkeletonIndices.data(),
                                   m_RootSkeletonIndex,
                                   std::min(count, static_cast<int>(m_SkeletonIndices.size())),
                                   nullptr,
                                   false,
                                   out};
        poseJob(&record);
        return true;
    }
    if (count < 1 || count > static_cast<int>(m_Bones.size()))
        return false;
    Transform* const* bones = ResolveBones();
    // A single resolved bone is enough for success. With three bones and the middle one missing,
    // out[1] is the identity and the result is true; with all three missing it is false and the
    // caller gives up.
    bool resolved = false;
    for (int i = 0; i < count; ++i)
    {
        if (Transform* bone = bones[i])
        {
            out[i] = bone->GetLocalToWorldMatrix();
            resolved = true;
        }
        else
        {
            out[i] = Matrix4x4f::identity;
        }
    }
    return resolved;
}

bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count)
{
    return CalculateSkinMatrices(ResolveMesh(), root, out, count);
}

// The mesh must have at least count bind poses, as the product below reads that many. This is
// tested before the bones are touched, so out stays unwritten in that case.
bool SkinnedMeshRenderer::CalculateSkinMatrices(Mesh* mesh, const Matrix4x4f& root, Matrix4x4f* out,
                                                int count)
{
    if (mesh == nullptr || count > mesh->GetBindPoseCount() || !CalculateBoneMatrices(mesh, out, count))
        return false;
    // Works in place: out enters holding the bone matrices and leaves holding root, bone and bind
    // pose combined for each bone.
    MultiplyMatrixArrayWithBase4x4(&root, out, mesh->GetBindPoses().data(), out, count);
    return true;
}

// Counts up to the last weight that matters, not the number of non-zero weights. With weights 50,
// 0, 30, 0, 0 and four channels it starts at 4, drops index 3 and returns 3; the zero at index 1
// stays so that positions still match channels. The negated comparison also drops negative weights
// and NaN.
int SkinnedMeshRenderer::ActiveBlendShapeWeightCount(Mesh* mesh) const
{
    const int channels = mesh != nullptr ? static_cast<int>(mesh->GetBlendShapeData().channels.size()) : 0;
    int active = std::min(channels, static_cast<int>(m_BlendShapeWeights.size()));
    while (active > 0 && !(m_BlendShapeWeights[active - 1] > kBlendShapeWeightEpsilon))
        --active;
    return active;
}

// The renderer's own setting wins over the quality level's; 4 applies when no quality settings
// exist.
int SkinnedMeshRenderer::BonesPerVertexSetting() const
{
    if (m_Quality != 0)
        return m_Quality;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    return quality != nullptr ? quality->GetCurrent().blendWeights : 4;
}

// Builds one skinning record in four steps: choose the path (GPU, CPU bones or blend shapes
// alone), fill matrices and weights, size the output buffer, then describe the CPU layout. The
// caller owns the result and must destroy it or pass it to DispatchSkinning. Null means this
// renderer is not skinned this time. The matrices may still be in the making when it returns, see
// boneMatrixFence.
SkinningJobData* SkinnedMeshRenderer::PrepareSkinning(int flags, JobBatchDispatcher* dispatcher)
{
    Mesh* mesh = ResolveMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    SharedMeshData& shared = mesh->GetSharedMeshData();
    int bones = mesh->GetBindPoseCount();
    const int active = ActiveBlendShapeWeightCount(mesh);
    const bool hasWeights = !shared.GetBoneWeights().empty();

    // Bone indices come from files: one outside the bind poses (or any
    // negative one) never reaches a job, whichever path would skin.
    if (hasWeights && !mesh->BoneIndicesBelow(bones > 0 ? bones : 1))
    {
        ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
        return nullptr;
    }
    bool skinned = false;
    bool applyBlendShapes = false;
    bool gpuSkinning = false;
    if (bones >= 1 && hasWeights)
    {
        // Either source of bones will do: transform references, or skeleton indices bound earlier.
        skinned = !m_Bones.empty() || !m_SkeletonIndices.empty();
        if (!skinned)
        {
            // Late binding: a renderer without bones gets its chance here on each preparation
            // until an animator is found.
            UpdateAnimatorBinding();
            skinned = !m_SkeletonIndices.empty();
        }
        if (skinned)
        {
            applyBlendShapes = active > 0;
            // An active blend shape keeps the mesh on the CPU, because the GPU path is given just
            // pose, weights and source vertices.
            if ((flags & kAllowGpuSkinning) != 0 && active == 0)
                gpuSkinning = CanUseGpuSkinning();
        }
    }
    if (!skinned)
    {
        // With zero bones the record holds no matrices and the vertices pass through blend shapes
        // at most. These are attached whenever the mesh has channels, even if no weight is active.
        bones = 0;
        applyBlendShapes = !mesh->GetBlendShapeData().channels.empty();
    }

    const uint32_t channelMask = mesh->GetAvailableChannels();
    // Trailing inactive weights are left out, so the record has room for exactly the active count.
    const int weightCount = applyBlendShapes ? active : 0;
    SkinningJobData* job = SkinningJobData::Create(bones, weightCount);
    job->boneCount = bones;
    job->blendShapeWeightCount = weightCount;
    job->vertexCount = mesh->GetVertexCount();
    job->gpuSkinning = gpuSkinning;

    if (skinned)
    {
        job->bonesPerVertex = BonesPerVertexSetting();
        // The weights in the form for this many bones per vertex; null makes the preparation fail
        // below.
        job->boneWeights = shared.GetBoneWeights(job->bonesPerVertex);
        Transform* root = GetRootBoneTransform();
        // Leaving the root's scale out of the inverse means that scale is not cancelled and stays
        // in the skinned vertices.
        const Matrix4x4f rootMatrix =
            root != nullptr ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        bool built = job->boneWeights != nullptr;
        // Bone references take precedence and are computed right here; skeleton indices go through
        // a scheduled job instead.
        if (built && !m_Bones.empty())
            built = CalculateSkinMatrices(mesh, rootMatrix, job->skinMatrices, bones);
        else if (built && !m_SkeletonIndices.empty())
            built = BuildBoneMatrixJob(job, dispatcher);
        if (!built)
        {
            // Neither path leaves a job running when it fails, so nothing can still write to the
            // record.
            SkinningJobData::Destroy(job);
            return nullptr;
        }
    }
    else if (m_Cloth != nullptr)
    {
        // A cloth mesh without bones still gets its root's world scale, through a matrix in place
        // of the skin matrices.
        if (Transform* root = GetRootBoneTransform())
            root->GetWorldScaleMatrix4x4(job->rootMatrix);
        job->hasRootMatrix = true;
    }

    if (applyBlendShapes)
    {
        // Copied, so weights changed on the main thread while the job runs don't reach it. The
        // blend-shape data itself is referenced, not copied.
        if (weightCount > 0)
            std::memcpy(job->blendShapeWeights, m_BlendShapeWeights.data(), sizeof(float) * weightCount);
        job->blendShapeData = &mesh->GetBlendShapeData();
    }

    // Skinning reads and writes stream 0 alone, and the output keeps that stream's stride and
    // layout.
    const VertexData& vertices = shared.GetVertexData();
    const VertexStream& stream = vertices.GetStream(0);
    job->sourceVertices = vertices.GetDataPtr() != nullptr ? vertices.GetDataPtr() + stream.offset : nullptr;
    job->sourceStride = stream.stride;
    job->outputStride = stream.stride;

    if ((flags & kDoNotSizeOutputBuffer) == 0 && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // GPU and CPU skinning need different buffer modes, so a renderer that switches path gets
        // its buffer updated even at the same size. For a stride of 40 and 1000 vertices the size
        // is 40000 bytes; in a steady state neither differs and the buffer is left alone.
        const int usage = gpuSkinning ? 3 : 1;
        const size_t size = size_t(stream.stride) * job->vertexCount;
        if (m_OutputVertexBuffer == nullptr)
            m_OutputVertexBuffer = device.CreateVertexBuffer();
        if (m_OutputVertexBuffer != nullptr &&
            (m_OutputVertexBuffer->usageMode != usage || m_OutputVertexBuffer->size != size))
            device.UpdateBuffer(m_OutputVertexBuffer, usage, 0, size, nullptr, 0);
    }
    (void)channelMask;
    // What follows describes the layout for the CPU job, which a GPU record does not use.
    if (gpuSkinning)
        return job;

    // A channel in another stream counts as absent, since its offset would point to the wrong
    // place within stream 0.
    job->hasNormals =
        vertices.HasChannel(kShaderChannelNormal) && vertices.GetChannel(kShaderChannelNormal).stream == 0;
    job->normalOffset = vertices.GetChannel(kShaderChannelNormal).offset;
    job->hasTangents =
        vertices.HasChannel(kShaderChannelTangent) && vertices.GetChannel(kShaderChannelTangent).stream == 0;
    job->tangentOffset = vertices.GetChannel(kShaderChannelTangent).offset;
    // The output array belongs to the renderer and outlives the record, which is how the cloth
    // upload can read it later. Without this flag outputVertices is left unset, and
    // DispatchSkinning then directs the result to the vertex buffer.
    if ((flags & kWriteCpuOutput) != 0)
    {
        m_CpuOutput.resize_uninitialized(size_t(job->vertexCount) * stream.stride);
        job->outputVertices = m_CpuOutput.data();
    }
    return job;
}

// The weight buffer is fetched after PrepareSkinning has settled on the GPU, so meshes skinned on
// the CPU don't ask for one. The bones per vertex must be the record's, to match what
// DispatchSkinning passes on.
SkinningJobData* SkinnedMeshRenderer::PrepareSkinningWithGpuBuffer(int flags, JobBatchDispatcher* dispatcher)
{
    SkinningJobData* job = PrepareSkinning(flags, dispatcher);
    if (job != nullptr && job->gpuSkinning)
        job->boneWeightBuffer = ResolveMesh()->GetBoneWeightsBuffer(job->bonesPerVertex);
    return job;
}

// A reduced preparation in which the given matrix is applied after the root's inverse. It computes
// the matrices before returning, leaves blend shapes out and sets neither source nor output
// vertices. The caller owns the record.
SkinningJobData* SkinnedMeshRenderer::PrepareSkinningWithMatrix(const Matrix4x4f& matrix)
{
    Mesh* mesh = ResolveMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    SharedMeshData& shared = mesh->GetSharedMeshData();
    int bones = mesh->GetBindPoseCount();
    const bool hasWeights = !shared.GetBoneWeights().empty();
    if (hasWeights && !mesh->BoneIndicesBelow(bones > 0 ? bones : 1))
    {
        ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
        return nullptr;
    }
    if (m_Bones.empty() && m_SkeletonIndices.empty() && bones > 0 && hasWeights)
        UpdateAnimatorBinding();
    // Without bind poses, weights or a source of bones the record is still made, with no bones in
    // it.
    if (!(bones > 0 && hasWeights && (!m_Bones.empty() || !m_SkeletonIndices.empty())))
        bones = 0;
    SkinningJobData* job = SkinningJobData::Create(bones, 0);
    job->boneCount = bones;
    job->vertexCount = mesh->GetVertexCount();
    if (bones > 0)
    {
        job->bonesPerVertex = BonesPerVertexSetting();
        job->boneWeights = shared.GetBoneWeights(job->bonesPerVertex);
        Transform* root = GetRootBoneTransform();
        Matrix4x4f rootMatrix = matrix;
        if (root != nullptr)
        {
            // Order matters: the product takes a vertex into the root's space first and then
            // through the caller's matrix. Without a root the caller's matrix is used alone.
            const Matrix4x4f noScale = root->GetWorldToLocalMatrixNoScale();
            MultiplyMatrices4x4(&matrix, &noScale, &rootMatrix);
        }
        if (job->boneWeights == nullptr || !CalculateSkinMatrices(mesh, rootMatrix, job->skinMatrices, bones))
        {
            SkinningJobData::Destroy(job);
            return nullptr;
        }
    }
    return job;
}

// Takes the record over. On the GPU path it is used and destroyed here; on the CPU path it stays
// alive for the geometry job, and one entry is added to records, which must have room for it.
void SkinnedMeshRenderer::DispatchSkinning(SkinningJobData* job, bool lastGpuJob, GfxDevice& device,
                                           GeometryJobInstruction* records, int& recordCount)
{
    // The previous geometry job may still be writing this renderer's vertex buffer, so it has to
    // end before new work targets the same buffer.
    if (m_GeometryJobHandle != 0)
    {
        device.SyncGeometryJob(m_GeometryJobHandle);
        m_GeometryJobHandle = 0;
    }
    Mesh* mesh = ResolveMesh();
    if (job->gpuSkinning)
    {
        // The pose job may still be filling skinMatrices, which the next call reads.
        SyncFence(job->boneMatrixFence);
        device.UpdateSkinPoseBuffer(m_SkinPoseBuffer, job->skinMatrices, job->boneCount);
        // The source is bound with just the channels of stream 0, the stream the output buffer was
        // sized for.
        const uint32_t streamChannels = mesh->GetSharedMeshData().GetVertexData().GetStream(0).channelMask;
        MeshBuffers buffers;
        mesh->GetMeshBuffers(buffers, streamChannels, nullptr, 0);
        m_GPUSkinning = GPUSkinningInfo();
        m_GPUSkinning.source =
            buffers.vertexStreamCount > 0 ? buffers.vertexStreams[0] : VertexStreamSource();
        m_GPUSkinning.destination = m_OutputVertexBuffer;
        m_GPUSkinning.poseBuffer = m_SkinPoseBuffer;
        m_GPUSkinning.boneInfluences = job->boneWeightBuffer;
        m_GPUSkinning.vertexCount = static_cast<int32_t>(job->vertexCount);
        m_GPUSkinning.bonesPerVertex = job->bonesPerVertex;
        m_GPUSkinning.channelMask = streamChannels;
        device.SkinOnGPU(m_GPUSkinning, lastGpuJob);
        SkinningJobData::Destroy(job);
        return;
    }
    // Holds the mesh's shared data for the job, which reads weights and vertices after this method
    // has returned.
    job->sharedMeshData = mesh->AcquireSharedMeshData();
    m_GeometryJobHandle = device.AllocateGeometryJobFence();
    // recordCount grows on the CPU path alone, so the entries stay contiguous even when GPU
    // renderers lie between them.
    GeometryJobInstruction& record = records[recordCount++];
    record = GeometryJobInstruction();
    record.handle = m_GeometryJobHandle;
    // Points into the record itself, which is why the record must not be destroyed on this path.
    record.output = &job->geometryOutput;
    record.vertexBuffer = job->outputVertices == nullptr ? m_OutputVertexBuffer : nullptr;
    record.vertexSize = job->outputStride * job->vertexCount;
}

// One pass over the registered renderers prepares the records, then a second pass dispatches them,
// so bone-matrix jobs can already run while later steps proceed. The cloth phase is finished when
// this returns; in the normal phase geometry jobs may still be running.
void UpdateAllSkinnedMeshes(bool clothPhase, dynamic_array<SkinnedMeshRenderer*>* out)
{
    List<SkinnedMeshRenderer>& registered = SkinnedMeshRenderer::GetRegisteredRenderers();
    if (registered.empty())
    {
        if (out != nullptr)
            out->clear();
        return;
    }
    const size_t count = SkinnedMeshRenderer::GetRegisteredRendererCount();
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    dynamic_array<SkinningJobData*> jobs(kMemTempAlloc);
    renderers.reserve(count);
    jobs.reserve(count);
    JobBatchDispatcher dispatcher;

    // Index of the last GPU-skinned renderer, needed to flag the final GPU call; it can't be known
    // until all are prepared, and -1 matches none.
    int lastGpu = -1;
    for (ListNode<SkinnedMeshRenderer>* node = registered.begin(); node != registered.end();
         node = node->GetNext())
    {
        SkinnedMeshRenderer* renderer = node->GetData();
        if ((renderer->GetCloth() != nullptr) != clothPhase)
            continue;
        // The cloth phase doesn't allow the GPU and asks for CPU output; the normal phase does the
        // opposite.
        SkinningJobData* job = renderer->PrepareSkinningWithGpuBuffer(
            clothPhase ? SkinnedMeshRenderer::kWriteCpuOutput : SkinnedMeshRenderer::kAllowGpuSkinning,
            &dispatcher);
        if (job == nullptr)
            continue;
        // Read before the push, so the size is this renderer's index: 2 for the third one
        // prepared.
        if (job->gpuSkinning)
            lastGpu = static_cast<int>(renderers.size());
        renderers.push_back(renderer);
        jobs.push_back(job);
    }
    // Must come before the dispatch, where DispatchSkinning waits on bone-matrix fences; a job
    // still held in the batch could not complete them.
    dispatcher.KickJobs();
    const int prepared = static_cast<int>(renderers.size());

    if (!clothPhase)
    {
        if (!IsGfxDevice())
        {
            for (SkinningJobData* job : jobs)
                SkinningJobData::Destroy(job);
        }
        else
        {
            GfxDevice& device = GetGfxDevice();
            GeometryJobInstruction stackRecords[kStackRecordCount];
            dynamic_array<GeometryJobInstruction> heapRecords(kMemTempAlloc);
            GeometryJobInstruction* records = stackRecords;
            // Sized for the worst case in which no renderer takes the GPU path; 24 still fit on
            // the stack, 25 go to the heap.
            if (prepared > kStackRecordCount)
            {
                heapRecords.resize_initialized(prepared);
                records = heapRecords.data();
            }
            int recordCount = 0;
            for (int i = 0; i < prepared; ++i)
                renderers[i]->DispatchSkinning(jobs[i], i == lastGpu, device, records, recordCount);
            // Skipped when all renderers went to the GPU.
            if (recordCount > 0)
                device.ScheduleGeometryJobs(&SkinningGeometryJob, records, recordCount);
        }
    }
    else
    {
        dynamic_array<JobWaitHandle> fences(kMemTempAlloc);
        // Sized once before scheduling, because each job is tied to its own element and the array
        // should not move afterwards.
        fences.resize_initialized(prepared);
        JobBatchDispatcher clothJobs;
        struct ClothJob
        {
            static void Run(void* data) { SkinVertices(static_cast<SkinningJobData*>(data), nullptr); }
        };
        // All jobs are scheduled before the first wait, so they can run side by side instead of
        // one after another.
        for (int i = 0; i < prepared; ++i)
            clothJobs.ScheduleJob(fences[i], &ClothJob::Run, jobs[i]);
        clothJobs.KickJobs();
        for (int i = 0; i < prepared; ++i)
        {
            // Strict order for each renderer: wait until its vertices are written, hand them to
            // the cloth, then destroy the record they are described by.
            SyncFence(fences[i]);
            renderers[i]->HandToCloth(jobs[i]);
            SkinningJobData::Destroy(jobs[i]);
        }
    }

    // Lists the renderers that got a record, in preparation order. The cloth hook passes this list
    // back after the simulation for the upload.
    if (out != nullptr)
    {
        out->resize_uninitialized(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
            (*out)[i] = renderers[i];
    }
}
