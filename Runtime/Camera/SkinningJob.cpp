// The skinning job record and the CPU skinning job; the skinned renderer's
// storage and its process-wide list.
#include "Runtime/Camera/SkinningJobData.h"

#include <cstring>

#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"

namespace
{
// Builds and frees the single-block record that carries one renderer's skinning to a worker, and
// wraps the deformation in the entry points that jobs call. The device's job turns its output
// address back into the record, deforms into the mapped memory and then destroys the record, so
// nothing may use the record once that job has been started. The renderer side keeps a
// process-wide list and a separate count, which the constructor and destructor change together.
constexpr size_t kHeaderSize = (sizeof(SkinningJobData) + 63) & ~size_t(63);
AnimationPoseJobFunc s_AnimationPoseJob = nullptr;

} // namespace

SkinningJobData* SkinningJobData::Create(int boneCount, int blendShapeWeightCount)
{
    // One matrix slot is reserved even without bones, so skinMatrices[0] exists for every record.
    // Three bones and two weights need the header plus 3 * 64 + 2 * 4 = 200 bytes.
    const size_t matrices = static_cast<size_t>(boneCount > 1 ? boneCount : 1);
    const size_t weights = static_cast<size_t>(blendShapeWeightCount > 0 ? blendShapeWeightCount : 0);
    const size_t size = kHeaderSize + matrices * sizeof(Matrix4x4f) + weights * sizeof(float);
    uint8_t* block = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, size, 64));
    // The clearing stops at the header: with bones, the matrices and the weights hold garbage
    // until the caller fills them.
    std::memset(block, 0, kHeaderSize);
    SkinningJobData* job = reinterpret_cast<SkinningJobData*>(block);
    // These members are constructed after the memset, which would otherwise wipe the state their
    // constructors set.
    new (&job->boneMatrixFence) JobWaitHandle();
    new (&job->geometryOutput) GeometryJobOutput();
    job->rootMatrix = Matrix4x4f::identity;
    job->skinMatrices = reinterpret_cast<Matrix4x4f*>(block + kHeaderSize);
    job->blendShapeWeights = reinterpret_cast<float*>(block + kHeaderSize + matrices * sizeof(Matrix4x4f));
    if (boneCount <= 0)
        job->skinMatrices[0] = Matrix4x4f::identity;
    return job;
}

void SkinningJobData::Destroy(SkinningJobData* job)
{
    if (job == nullptr)
        return;
    // The bone-matrix job may still be writing into this block, so the wait has to come before the
    // memory is freed.
    SyncFence(job->boneMatrixFence);
    if (job->sharedMeshData != nullptr)
        job->sharedMeshData->Release(kMemVertexData);
    ORVEX_FREE(kMemTempJobAlloc, job);
}

void SkinVertices(SkinningJobData* job, void* output)
{
    if (output != nullptr)
        job->outputVertices = output;
    DeformSkinnedMesh(*job);
}

void SkinningJob(SkinningJobData* job, void* output)
{
    SkinVertices(job, output);
    SkinningJobData::Destroy(job);
}

void SkinningGeometryJob(void* geometryOutput)
{
    // This cast is valid only while geometryOutput stays the first member of the record.
    SkinningJobData* job =
        reinterpret_cast<SkinningJobData*>(static_cast<GeometryJobOutput*>(geometryOutput));
    SkinningJob(job, job->geometryOutput.m_VertexOutput);
}

AnimationPoseJobFunc GetAnimationPoseJob()
{
    return s_AnimationPoseJob;
}

void SetAnimationPoseJob(AnimationPoseJobFunc function)
{
    s_AnimationPoseJob = function;
}

List<SkinnedMeshRenderer>& SkinnedMeshRenderer::GetRegisteredRenderers()
{
    // A function-local static is built on the first call, so the list exists for whichever
    // renderer is constructed first.
    static List<SkinnedMeshRenderer> renderers;
    return renderers;
}

namespace
{
size_t s_RegisteredRendererCount = 0;
} // namespace

size_t SkinnedMeshRenderer::GetRegisteredRendererCount()
{
    return s_RegisteredRendererCount;
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, CreationMode mode)
    : Renderer(label, mode), m_Bones(label), m_BlendShapeWeights(label), m_SkeletonIndices(label),
      m_CpuOutput(label), m_ResolvedBoneIDs(label), m_ResolvedBones(label), m_SkinnedNode(this)
{
    GetRegisteredRenderers().push_back(m_SkinnedNode);
    ++s_RegisteredRendererCount;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    ClearAnimatorBinding();
    SyncFence(m_JobFence);
    // The count drops only for a node that is still linked, so this test must run before
    // RemoveFromList.
    if (m_SkinnedNode.IsInList())
        --s_RegisteredRendererCount;
    m_SkinnedNode.RemoveFromList();
    // The renderer owns its output buffer; a pending geometry job ends first.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_GeometryJobHandle != 0)
            device.SyncGeometryJob(m_GeometryJobHandle);
        if (m_OutputVertexBuffer != nullptr)
            device.DeleteBuffer(m_OutputVertexBuffer);
    }
    m_GeometryJobHandle = 0;
    m_OutputVertexBuffer = nullptr;
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    ClearAnimatorBinding();
}
