#pragma once

#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class GfxDevice;
class JobBatchDispatcher;
class Mesh;
class Transform;
struct GeometryJobInstruction;
struct SkinningJobData;

// The skinned mesh renderer (class 137): the storage the skinning preparation
// reads and writes. Every renderer links itself into the process-wide list of
// skinned renderers while it lives. Main thread.
class SkinnedMeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = 137;
    // The class name references to it carry in type trees.
    static const char* GetTypeString() { return "SkinnedMeshRenderer"; }
    // PrepareSkinning flags.
    enum
    {
        kDoNotSizeOutputBuffer = 1,
        kWriteCpuOutput = 2,
        kAllowGpuSkinning = 8,
    };

    SkinnedMeshRenderer(MemoryLabel label, CreationMode mode);
    ~SkinnedMeshRenderer() override;
    int GetClassID() const override { return kClassID; }

    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    // The root bone's transform when it resolves, else the renderer's own.
    Transform* GetRootBoneTransform() const;

    void UpdateAnimatorBinding();
    void ClearAnimatorBinding();
    bool CanUseGpuSkinning() const;
    bool CalculateBoneMatrices(Matrix4x4f* out, int count);
    bool CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count);
    SkinningJobData* PrepareSkinning(int flags, JobBatchDispatcher* dispatcher);
    SkinningJobData* PrepareSkinningWithGpuBuffer(int flags, JobBatchDispatcher* dispatcher);
    SkinningJobData* PrepareSkinningWithMatrix(const Matrix4x4f& matrix);
    void DispatchSkinning(SkinningJobData* job, bool lastGpuJob, GfxDevice& device,
                          GeometryJobInstruction* records, int& recordCount);
    // The CPU output with its normal and tangent addresses go to the cloth.
    void HandToCloth(SkinningJobData* job);

    // Storage.
    dynamic_array<PPtr<Transform>>& GetBones() { return m_Bones; }
    void SetRootBone(Transform* bone) { m_RootBone = PPtr<Transform>(bone); }
    dynamic_array<float>& GetBlendShapeWeights() { return m_BlendShapeWeights; }
    // Bones per vertex: 0 uses the quality level's.
    void SetQuality(int bonesPerVertex) { m_Quality = bonesPerVertex; }
    void SetCloth(void* cloth) { m_Cloth = cloth; }
    void* GetCloth() const { return m_Cloth; }
    void SetSkinPoseBuffer(void* poseBuffer) { m_SkinPoseBuffer = poseBuffer; }
    VertexBuffer* GetOutputVertexBuffer() const { return m_OutputVertexBuffer; }
    dynamic_array<uint8_t>& GetCpuOutput() { return m_CpuOutput; }
    uint32_t GetGeometryJobHandle() const { return m_GeometryJobHandle; }
    const dynamic_array<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    Object* GetCachedAnimator() const { return m_CachedAnimator; }
    const GPUSkinningInfo& GetGPUSkinningInfo() const { return m_GPUSkinning; }
    // World bounds taken from the cloth after cloth skinning.
    void SetWorldBounds(const Vector3f& center, const Vector3f& extents)
    {
        m_WorldCenter = center, m_WorldExtents = extents;
    }
    Vector3f GetWorldBoundsCenter() const { return m_WorldCenter; }

    static List<SkinnedMeshRenderer>& GetRegisteredRenderers();
    // How many the list holds, without a walk.
    static size_t GetRegisteredRendererCount();

private:
    static void OnAnimatorEvent(void* userData, Object* sender, int kind);
    bool BuildBoneMatrixJob(SkinningJobData* job, JobBatchDispatcher* dispatcher);
    // The forms below take the mesh the caller resolved, so that one
    // preparation looks the mesh up once.
    bool CalculateBoneMatrices(Mesh* mesh, Matrix4x4f* out, int count);
    bool CalculateSkinMatrices(Mesh* mesh, const Matrix4x4f& root, Matrix4x4f* out, int count);
    int ActiveBlendShapeWeightCount(Mesh* mesh) const;
    // The mesh and the bones as resolved last, kept while the instance-ID
    // map's change count and the references are unchanged (the preparation
    // resolves them every frame); a null from a non-zero ID is never kept.
    Mesh* ResolveMesh();
    // One entry per bone reference.
    Transform* const* ResolveBones();
    int BonesPerVertexSetting() const;

    PPtr<Mesh> m_Mesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<float> m_BlendShapeWeights;
    int32_t m_Quality = 0;
    void* m_Cloth = nullptr;
    void* m_SkinPoseBuffer = nullptr;
    Object* m_CachedAnimator = nullptr;
    dynamic_array<uint16_t> m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex = 0;
    uint32_t m_GeometryJobHandle = 0;
    VertexBuffer* m_OutputVertexBuffer = nullptr;
    dynamic_array<uint8_t> m_CpuOutput;
    JobWaitHandle m_JobFence;
    // Kept here: a threaded device reads it when it executes the call.
    GPUSkinningInfo m_GPUSkinning;
    Vector3f m_WorldCenter = Vector3f(0, 0, 0);
    Vector3f m_WorldExtents = Vector3f(0, 0, 0);
    Mesh* m_ResolvedMesh = nullptr;
    int32_t m_ResolvedMeshID = 0;
    uint64_t m_ResolvedMeshChangeCount = 0;
    dynamic_array<int32_t> m_ResolvedBoneIDs;
    dynamic_array<Transform*> m_ResolvedBones;
    uint64_t m_ResolvedBonesChangeCount = 0;
    bool m_BonesResolved = false;
    ListNode<SkinnedMeshRenderer> m_SkinnedNode;
};

// Prepares every registered renderer whose cloth-ness matches the phase and
// dispatches its skinning (normal phase: GPU skinning or the device's
// geometry jobs; cloth phase: jobs handed to the cloth). The processed
// renderers go to `out` when given.
void UpdateAllSkinnedMeshes(bool clothPhase, dynamic_array<SkinnedMeshRenderer*>* out);
// After the cloth step: each renderer's CPU output into its vertex buffer.
void UploadClothSkinnedVertices(const dynamic_array<SkinnedMeshRenderer*>& renderers);
