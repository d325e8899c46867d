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
#include "Runtime/Meshes/Mesh/SharedMeshData.h"

namespace
{
constexpr size_t kHeaderSize = (sizeof(SkinningJobData) + 63) & ~size_t(63);
AnimationPoseJobFunc s_AnimationPoseJob = nullptr;

void AddScaled(Matrix4x4f& sum, const Matrix4x4f& m, float weight)
{
    for (int i = 0; i < 16; ++i)
        sum.m_Data[i] += m.m_Data[i] * weight;
}

Vector3f ReadVector3(const uint8_t* at)
{
    Vector3f v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

void WriteVector3(uint8_t* at, const Vector3f& v) { std::memcpy(at, &v, sizeof(v)); }

// The weighted matrix of one vertex in the record's bone-weight form.
void VertexMatrix(const SkinningJobData& job, uint32_t vertex, Matrix4x4f& out)
{
    const Matrix4x4f* bones = job.skinMatrices;
    switch (job.bonesPerVertex)
    {
    case 4:
    {
        const BoneInfluence& w = static_cast<const BoneInfluence*>(job.boneWeights)[vertex];
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        for (int i = 0; i < 4; ++i)
            if (i == 0 || w.weight[i] > 0.0f)
                AddScaled(out, bones[w.boneIndex[i]], w.weight[i]);
        break;
    }
    case 2:
    {
        const BoneInfluence2& w = static_cast<const BoneInfluence2*>(job.boneWeights)[vertex];
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        AddScaled(out, bones[w.boneIndex[0]], w.weight[0]);
        if (w.weight[1] > 0.0f)
            AddScaled(out, bones[w.boneIndex[1]], w.weight[1]);
        break;
    }
    default:
        out = bones[static_cast<const int32_t*>(job.boneWeights)[vertex]];
        break;
    }
}

void TransformVertex(const SkinningJobData& job, const Matrix4x4f& m, const uint8_t* source, uint8_t* target)
{
    WriteVector3(target, m.MultiplyPoint3(ReadVector3(source)));
    if (job.hasNormals)
        WriteVector3(target + job.normalOffset, m.MultiplyVector3(ReadVector3(source + job.normalOffset)));
    if (job.hasTangents)
        WriteVector3(target + job.tangentOffset, m.MultiplyVector3(ReadVector3(source + job.tangentOffset)));
}
} // namespace

SkinningJobData* SkinningJobData::Create(int boneCount, int blendShapeWeightCount)
{
    const size_t matrices = static_cast<size_t>(boneCount > 1 ? boneCount : 1);
    const size_t weights = static_cast<size_t>(blendShapeWeightCount > 0 ? blendShapeWeightCount : 0);
    const size_t size = kHeaderSize + matrices * sizeof(Matrix4x4f) + weights * sizeof(float);
    uint8_t* block = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, size, 64));
    std::memset(block, 0, kHeaderSize);
    SkinningJobData* job = reinterpret_cast<SkinningJobData*>(block);
    new (&job->boneMatrixFence) JobWaitHandle();
    new (&job->geometryOutput) GeometryJobOutput();
    job->rootMatrix = Matrix4x4f::identity;
    job->skinMatrices = reinterpret_cast<Matrix4x4f*>(block + kHeaderSize);
    job->blendShapeWeights = reinterpret_cast<float*>(block + kHeaderSize + matrices * sizeof(Matrix4x4f));
    return job;
}

void SkinningJobData::Destroy(SkinningJobData* job)
{
    if (job == nullptr)
        return;
    SyncFence(job->boneMatrixFence);
    if (job->sharedMeshData != nullptr)
        job->sharedMeshData->Release(kMemVertexData);
    ORVEX_FREE(kMemTempJobAlloc, job);
}

void SkinVertices(SkinningJobData* job, void* output)
{
    SyncFence(job->boneMatrixFence);
    uint8_t* target = static_cast<uint8_t*>(output != nullptr ? output : job->outputVertices);
    const uint8_t* source = job->sourceVertices;
    if (target == nullptr || source == nullptr)
        return;
    const uint32_t stride = job->sourceStride;
    const bool skinned = job->boneCount > 0 && job->boneWeights != nullptr;
    for (uint32_t v = 0; v < job->vertexCount; ++v)
    {
        const uint8_t* from = source + size_t(v) * stride;
        uint8_t* to = target + size_t(v) * job->outputStride;
        std::memmove(to, from, stride);
        if (skinned)
        {
            Matrix4x4f matrix;
            VertexMatrix(*job, v, matrix);
            TransformVertex(*job, matrix, from, to);
        }
        else if (job->hasRootMatrix)
        {
            TransformVertex(*job, job->rootMatrix, from, to);
        }
    }
}

void SkinningJob(SkinningJobData* job, void* output)
{
    SkinVertices(job, output);
    SkinningJobData::Destroy(job);
}

void SkinningGeometryJob(void* geometryOutput)
{
    SkinningJobData* job = reinterpret_cast<SkinningJobData*>(static_cast<GeometryJobOutput*>(geometryOutput));
    SkinningJob(job, job->geometryOutput.vertexMemory);
}

AnimationPoseJobFunc GetAnimationPoseJob() { return s_AnimationPoseJob; }

void SetAnimationPoseJob(AnimationPoseJobFunc function) { s_AnimationPoseJob = function; }

List<SkinnedMeshRenderer>& SkinnedMeshRenderer::GetRegisteredRenderers()
{
    static List<SkinnedMeshRenderer> renderers;
    return renderers;
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, CreationMode mode)
    : Renderer(label, mode), m_Bones(label), m_BlendShapeWeights(label), m_SkeletonIndices(label),
      m_CpuOutput(label), m_SkinnedNode(this)
{
    GetRegisteredRenderers().push_back(m_SkinnedNode);
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    ClearAnimatorBinding();
    SyncFence(m_JobFence);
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

Mesh* SkinnedMeshRenderer::GetMesh() const { return m_Mesh; }

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    ClearAnimatorBinding();
}
