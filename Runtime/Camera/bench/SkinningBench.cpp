// Preparing 100 CPU-skinned renderers (1,000 vertices, 4 bones each) through
// UpdateAllSkinnedMeshes against building the same skinning records by
// direct calls, dropped or handed to the device as the product hands them.
// The device drops the geometry jobs unrun (the deformation is not what is
// measured), destroying their records.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/TestSupport.h"

// The matrix kernels of Runtime/Foundation/Simd/SimdKernels.h (that header's
// BoneInfluence records clash with the mesh's, so only these are declared).
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// The benchmarks below pass the same array as a and out, so the kernel has to allow working in
// place.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* m, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count);

namespace
{
constexpr int kRenderers = 100;
constexpr uint32_t kVertices = 1000;
constexpr int kBones = 4;

// Stands in for a real device: scheduled jobs are freed instead of run, and buffer updates record
// their parameters without copying any data.
class DroppingDevice : public RecordingGfxDevice
{
public:
    void ScheduleGeometryJobs(GeometryJobFunc, const GeometryJobInstruction* jobs, int count) override
    {
        for (int i = 0; i < count; ++i)
            SkinningJobData::Destroy(reinterpret_cast<SkinningJobData*>(jobs[i].output));
    }
    // Goes straight to the GfxDevice version, bypassing whatever RecordingGfxDevice does on a
    // sync.
    void SyncGeometryJob(uint32_t fence) override { GfxDevice::SyncGeometryJob(fence); }
    void UpdateBuffer(GfxBuffer* buffer, int usageMode, int value, size_t size, const void*,
                      uint32_t) override
    {
        buffer->usageMode = usageMode, buffer->updateValue = value, buffer->size = size;
    }
};

struct Scene
{
    // One mesh shared by all the renderers.
    Mesh* mesh = nullptr;
    // Holds the renderers' objects and their bones, 100 + 400, so the destructor can remove them
    // all.
    std::vector<GameObject*> objects;
    std::vector<SkinnedMeshRenderer*> renderers;

    Scene()
    {
        mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        // Each vertex uses all four bones, with weights that add up to 1.
        mesh->GetSharedMeshData().GetBoneWeights().resize_fill(
            kVertices, BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}});
        std::vector<Vector3f> positions(kVertices, Vector3f(1, 2, 3));
        mesh->SetVertices(positions.data(), kVertices);
        mesh->SetNormals(positions.data(), kVertices);
        // Rounds down to whole triangles: 1000 - 1000 % 3 = 999 indices, or 333 triangles.
        std::vector<uint32_t> indices(kVertices - kVertices % 3);
        for (uint32_t i = 0; i < indices.size(); ++i)
            indices[i] = i;
        mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, 0);
        // Bind poses, name hashes and each renderer's bone list all have kBones entries and are
        // matched by index. The hashes 1 to 4 only need to differ from one another.
        for (int b = 0; b < kBones; ++b)
        {
            mesh->GetSharedMeshData().GetBindPoses().push_back(Matrix4x4f::identity);
            mesh->GetBoneNameHashes().push_back(uint32_t(b + 1));
        }
        for (int r = 0; r < kRenderers; ++r)
        {
            GameObject& object = CreateGameObject("skinned", "Transform", nullptr);
            objects.push_back(&object);
            SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(AllocateInstanceID(
                ProduceObjectOfClass<SkinnedMeshRenderer>(kMemBaseObject, kCreationModeRegister)));
            object.AttachComponentNoAwake(*renderer);
            renderer->SetMesh(mesh);
            renderer->SetQuality(4);
            // Each renderer gets its own bones, so no two renderers read the same bone transforms.
            for (int b = 0; b < kBones; ++b)
            {
                GameObject& bone = CreateGameObject("bone", "Transform", nullptr);
                objects.push_back(&bone);
                renderer->GetBones().push_back(PPtr<Transform>(bone.GetTransformPtr()));
            }
            renderers.push_back(renderer);
        }
    }
    ~Scene()
    {
        // The objects carrying the renderers go first, because the renderers refer to the mesh
        // destroyed after them.
        for (GameObject* object : objects)
            DestroyObjectImmediate(object, 0);
        DestroyAndFreeObject(mesh);
    }
};

// The call is given no renderers, so it has to find those that Scene set up. The device scope
// opens before the scene is built and closes after it is destroyed.
void BM_UpdateAllSkinnedMeshes(benchmark::State& state)
{
    DroppingDevice device;
    ScopedGfxDevice scoped(&device);
    Scene scene;
    for (auto _ : state)
        UpdateAllSkinnedMeshes(false, nullptr);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_UpdateAllSkinnedMeshes);

void BM_DirectSkinningRecords(benchmark::State& state)
{
    DroppingDevice device;
    ScopedGfxDevice scoped(&device);
    Scene scene;
    // The bone references are resolved once, before the loop. Bone b of renderer r is stored at r
    // * kBones + b, so bone 3 of renderer 2 is entry 11.
    std::vector<Transform*> bones;
    for (SkinnedMeshRenderer* renderer : scene.renderers)
        for (int b = 0; b < kBones; ++b)
            bones.push_back(renderer->GetBones()[b]);
    SharedMeshData& shared = scene.mesh->GetSharedMeshData();
    // Refers into the shared mesh data, so the mesh must not change its vertex layout while the
    // loop runs.
    const VertexStream& stream = shared.GetVertexData().GetStream(0);
    for (auto _ : state)
    {
        for (int r = 0; r < kRenderers; ++r)
        {
            SkinningJobData* job = SkinningJobData::Create(kBones, 0);
            job->boneCount = kBones;
            job->bonesPerVertex = 4;
            job->boneWeights = shared.GetBoneWeights().data();
            job->vertexCount = kVertices;
            // Takes world space into the renderer's own space, so the finished bone matrices give
            // vertices relative to the renderer.
            const Matrix4x4f root =
                scene.renderers[r]->GetGameObject().GetTransform().GetWorldToLocalMatrixNoScale();
            // The array first holds the plain bone matrices; the kernel call below then combines
            // each with the root and its bind pose and writes the result over it.
            for (int b = 0; b < kBones; ++b)
                job->skinMatrices[b] = bones[size_t(r) * kBones + b]->GetLocalToWorldMatrix();
            MultiplyMatrixArrayWithBase4x4(&root, job->skinMatrices, shared.GetBindPoses().data(),
                                           job->skinMatrices, kBones);
            job->sourceVertices = shared.GetVertexData().GetDataPtr() + stream.offset;
            // Output vertices use the same stride as the source stream.
            job->sourceStride = job->outputStride = stream.stride;
            job->sharedMeshData = scene.mesh->AcquireSharedMeshData();
            benchmark::DoNotOptimize(job);
            // Destroyed in the same iteration, so records do not pile up and the timing includes
            // both creating and freeing them.
            SkinningJobData::Destroy(job);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_DirectSkinningRecords);

// The same records handed to the device as the product hands them: each
// renderer's previous geometry job synced, a fence allocated and one
// instruction written per renderer, and one ScheduleGeometryJobs call for
// all of them (the device destroys the records).
void BM_DirectSkinningRecordsHandedOff(benchmark::State& state)
{
    DroppingDevice device;
    ScopedGfxDevice scoped(&device);
    Scene scene;
    std::vector<Transform*> bones;
    for (SkinnedMeshRenderer* renderer : scene.renderers)
        for (int b = 0; b < kBones; ++b)
            bones.push_back(renderer->GetBones()[b]);
    SharedMeshData& shared = scene.mesh->GetSharedMeshData();
    const VertexStream& stream = shared.GetVertexData().GetStream(0);
    // The last fence of each renderer, kept between iterations; 0 means nothing has been scheduled
    // for it yet.
    std::vector<uint32_t> handles(kRenderers, 0);
    for (auto _ : state)
    {
        // Allocated anew in each iteration from temporary memory, so that cost is part of the
        // measured hand-off.
        dynamic_array<GeometryJobInstruction> records(kMemTempAlloc);
        records.resize_initialized(kRenderers);
        for (int r = 0; r < kRenderers; ++r)
        {
            SkinningJobData* job = SkinningJobData::Create(kBones, 0);
            job->boneCount = kBones;
            job->bonesPerVertex = 4;
            job->boneWeights = shared.GetBoneWeights().data();
            job->vertexCount = kVertices;
            const Matrix4x4f root =
                scene.renderers[r]->GetGameObject().GetTransform().GetWorldToLocalMatrixNoScale();
            for (int b = 0; b < kBones; ++b)
                job->skinMatrices[b] = bones[size_t(r) * kBones + b]->GetLocalToWorldMatrix();
            MultiplyMatrixArrayWithBase4x4(&root, job->skinMatrices, shared.GetBindPoses().data(),
                                           job->skinMatrices, kBones);
            job->sourceVertices = shared.GetVertexData().GetDataPtr() + stream.offset;
            job->sourceStride = job->outputStride = stream.stride;
            // Skipped on the first pass, when the handle is still 0. The sync has to come before
            // the handle is replaced below, or the old fence would be lost.
            if (handles[size_t(r)] != 0)
                device.SyncGeometryJob(handles[size_t(r)]);
            job->sharedMeshData = scene.mesh->AcquireSharedMeshData();
            handles[size_t(r)] = device.AllocateGeometryJobFence();
            GeometryJobInstruction& record = records[size_t(r)];
            // Resets the fields that are not set below to their defaults.
            record = GeometryJobInstruction();
            record.handle = handles[size_t(r)];
            // The device turns this address back into the record in order to destroy it.
            record.output = &job->geometryOutput;
            // Size of the whole output in bytes, not of one vertex: a stride of 24 would give
            // 24,000.
            record.vertexSize = job->outputStride * job->vertexCount;
        }
        // The device destroys the records in this call, so no job pointer may be used after it;
        // only the handles carry over.
        device.ScheduleGeometryJobs(nullptr, records.data(), kRenderers);
    }
    // Syncs the fences of the final iteration, which no later pass picks up.
    for (uint32_t handle : handles)
        if (handle != 0)
            device.SyncGeometryJob(handle);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_DirectSkinningRecordsHandedOff);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    InstallTestLogListener();
    // Renderers live on game objects: the object model comes up first.
    StartBenchmarkObjectModelWithMessages();
    return true;
}

void TearDownBenchmarks()
{
    // The cleanup callbacks run while the message handler still exists, and the general runtime
    // cleanup comes last.
    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    DestroyMessageHandler();
    DestroyDefaultCursorRecord();
    OrvexTestRuntimeCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
