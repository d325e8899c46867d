/*
 * Tests mesh skinning from the stored bone weights to the skinned vertices. Most tests build a
 * mesh and a renderer through the fixture, then either prepare a single job and inspect it or
 * update all renderers and look at what the recording device was handed. The fixture owns the
 * meshes, game objects and player settings, and finishes pending geometry jobs before it frees
 * them. Animation and physics modules are installed globally, so the tests that replace them also
 * have to put them back.
 */
#include <gtest/gtest.h>

#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshClothHooks.h"
#include "Runtime/Meshes/tests/MeshTestSupport.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Testing/LogCapture.h"

namespace
{
// Keeps what SkinOnGPU and ScheduleGeometryJobs were handed.
class SkinningDevice : public RecordingGfxDevice
{
public:
    void SkinOnGPU(const GPUSkinningInfo& info, bool runNow) override
    {
        // Stores a copy of the info, so a test can read it after the caller's own has gone. The
        // runNow flag is kept as last.
        gpuCalls.push_back({info, runNow});
        RecordingGfxDevice::SkinOnGPU(info, runNow);
    }
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs,
                              int count) override
    {
        // Keeps the address and not the records. The array belongs to the caller, so after the
        // call this pointer is good for comparing addresses, not for reading.
        lastRecords = jobs;
        lastRecordCount = count;
        RecordingGfxDevice::ScheduleGeometryJobs(function, jobs, count);
    }
    struct GpuCall
    {
        GPUSkinningInfo info;
        bool last;
    };
    std::vector<GpuCall> gpuCalls;
    const GeometryJobInstruction* lastRecords = nullptr;
    // Starts at -1 so that a call with 0 records differs from no call at all.
    int lastRecordCount = -1;
};

class SkinningTest : public testing::Test
{
protected:
    SkinningTest() : m_ScopedDevice(&m_Device) {}
    ~SkinningTest() override
    {
        // Scheduled jobs may still use mesh data and renderer buffers, so they finish before
        // anything is destroyed.
        m_Device.SyncAllGeometryJobs();
        // Renderers refer to the meshes, so their game objects are destroyed before the meshes are
        // freed.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        for (Mesh* mesh : m_Meshes)
            DestroyAndFreeObject(mesh);
        if (m_Settings != nullptr)
        {
            // Empties the slot first, so that it does not point at freed settings.
            SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
            DestroyAndFreeObject(m_Settings);
        }
        // The capabilities are global; without this reset, GPU skinning allowed by one test would
        // carry over to the next.
        GetGraphicsCaps().SetDefaults();
    }

    // A triangle mesh of `vertices` vertices with normals, `bindPoses`
    // identity bind poses and one bone influence per vertex.
    Mesh& SkinnedMesh(uint32_t vertices, int bindPoses, const BoneInfluence& influence)
    {
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        m_Meshes.push_back(mesh);
        mesh->GetSharedMeshData().GetBoneWeights().resize_fill(vertices, influence);
        // All vertices share the position (1, 2, 3), so the expected result of a bone translation
        // is a simple sum.
        std::vector<Vector3f> positions(vertices, Vector3f(1, 2, 3));
        mesh->SetVertices(positions.data(), vertices);
        std::vector<Vector3f> normals(vertices, Vector3f(0, 1, 0));
        mesh->SetNormals(normals.data(), vertices);
        std::vector<uint32_t> indices;
        // Makes a triangle from each full group of three: 3 vertices give 0, 1, 2 and 6 give two
        // triangles. Adding to i instead of subtracting from the unsigned count avoids a wrap
        // below 2 vertices.
        for (uint32_t i = 0; i + 2 < vertices; i += 3)
            indices.insert(indices.end(), {i, i + 1, i + 2});
        mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, 0);
        for (int i = 0; i < bindPoses; ++i)
        {
            mesh->GetSharedMeshData().GetBindPoses().push_back(Matrix4x4f::identity);
            // One hash per bind pose, 1000, 1001 and so on, which the animator test looks up by
            // value.
            mesh->GetBoneNameHashes().push_back(1000u + i);
        }
        return *mesh;
    }

    GameObject& NewObject(const char* name)
    {
        GameObject& object = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(&object);
        return object;
    }

    // A renderer on its own game object with `bones` bone transforms.
    SkinnedMeshRenderer& NewRenderer(Mesh& mesh, int bones)
    {
        GameObject& object = NewObject("skinned");
        SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(AllocateInstanceID(
            ProduceObjectOfClass<SkinnedMeshRenderer>(kMemBaseObject, kCreationModeRegister)));
        object.AttachComponentNoAwake(*renderer);
        renderer->SetMesh(&mesh);
        // The GPU test relies on this quality when it expects four bones per vertex.
        renderer->SetQuality(4);
        // Each bone is a game object of its own in m_Objects. A test that destroys one must also
        // take it out of that list, or teardown would destroy it again.
        for (int i = 0; i < bones; ++i)
            renderer->GetBones().push_back(PPtr<Transform>(NewObject("bone").GetTransformPtr()));
        return *renderer;
    }

    void AllowGpuSkinning()
    {
        // Turns on both the player setting and the device capability. Call it at most once in a
        // test, since the fixture remembers a single settings object for teardown.
        m_Settings = static_cast<PlayerSettings*>(
            AllocateInstanceID(ProduceObjectOfClass<PlayerSettings>(kMemBaseObject, kCreationModeRegister)));
        m_Settings->gpuSkinning = true;
        SetGameManagerInSlot(kPlayerSettingsSlot, m_Settings);
        GetGraphicsCaps().gpuSkinning = true;
    }

    // Declared before the scope that installs it, so it is built first and outlives that scope.
    SkinningDevice m_Device;
    ScopedGfxDevice m_ScopedDevice;
    std::vector<Mesh*> m_Meshes;
    std::vector<GameObject*> m_Objects;
    // Null until AllowGpuSkinning is called, which is how the destructor knows whether there is a
    // slot to empty.
    PlayerSettings* m_Settings = nullptr;
};

// The full weight lies on bone 0; the other three slots have weight 0.
const BoneInfluence kOneBone = {{1, 0, 0, 0}, {0, 0, 0, 0}};
} // namespace

TEST_F(SkinningTest, BoneWeightFormsAreBuiltOnceFromTheStoredWeights)
{
    Mesh& mesh = SkinnedMesh(3, 4, BoneInfluence{{0.6f, 0.2f, 0.2f, 0}, {3, 1, 2, 0}});
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh.GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    // The two-bone form keeps the first two influences and scales them to a sum of 1: 0.6 / 0.8 =
    // 0.75 and 0.2 / 0.8 = 0.25.
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f);
    EXPECT_EQ(two[0].boneIndex[0], 3);
    EXPECT_EQ(two[0].boneIndex[1], 1);
    // The same pointer again shows that the form was kept and not rebuilt.
    EXPECT_EQ(mesh.GetBoneWeights(2), two);
    const int32_t* one = static_cast<const int32_t*>(mesh.GetBoneWeights(1));
    ASSERT_NE(one, nullptr);
    // The one-bone form is a bare index per vertex, here 3 from the first slot, with no weight
    // stored.
    EXPECT_EQ(one[2], 3);
    // For four bones the stored array itself is handed out, while three bones have no form and
    // give null.
    EXPECT_EQ(mesh.GetBoneWeights(4), mesh.GetSharedMeshData().GetBoneWeights().data());
    EXPECT_EQ(mesh.GetBoneWeights(3), nullptr);
    Mesh& plain = SkinnedMesh(3, 0, kOneBone);
    // Without stored weights there is nothing to derive a form from, so the request gives null.
    FreeArrayMemory(plain.GetSharedMeshData().GetBoneWeights());
    EXPECT_EQ(plain.GetBoneWeights(2), nullptr);
}

TEST_F(SkinningTest, HighestBoneIndexIsCachedAndNegativeIndicesMarked)
{
    Mesh& mesh = SkinnedMesh(3, 4, BoneInfluence{{1, 0, 0, 0}, {2, 0, 1, 0}});
    // -1 means not worked out yet; the first BoneIndicesBelow call fills it in. The highest index
    // here is 2, which is below 3 but not below 2.
    EXPECT_EQ(mesh.GetCachedHighestBoneIndex(), -1);
    EXPECT_TRUE(mesh.BoneIndicesBelow(3));
    EXPECT_EQ(mesh.GetCachedHighestBoneIndex(), 2);
    EXPECT_FALSE(mesh.BoneIndicesBelow(2));
    // Slot 3 of vertex 1 has weight 0, yet its index counts too. The write goes straight into the
    // array, so the cached value has to be cleared by hand before it is worked out again.
    mesh.GetSharedMeshData().GetBoneWeights()[1].boneIndex[3] = -1;
    mesh.ClearSkinCaches();
    EXPECT_EQ(mesh.GetCachedHighestBoneIndex(), -1);
    EXPECT_FALSE(mesh.BoneIndicesBelow(100));
    // -2 marks a negative index, and with it even a limit of 100 is refused.
    EXPECT_EQ(mesh.GetCachedHighestBoneIndex(), -2);
}

TEST_F(SkinningTest, VertexResizeRebuildsTheCachesAtTheNewLength)
{
    Mesh& mesh = SkinnedMesh(3, 2, BoneInfluence{{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}});
    ASSERT_NE(mesh.GetBoneWeights(2), nullptr);
    ASSERT_NE(mesh.GetBoneWeights(1), nullptr);
    EXPECT_TRUE(mesh.BoneIndicesBelow(2));
    mesh.ResizeVertices(6, mesh.GetAvailableChannels());
    // The resize drops the cached index and the two-bone form; the requests below rebuild the
    // derived forms for 6 vertices instead of 3.
    EXPECT_EQ(mesh.GetCachedHighestBoneIndex(), -1);
    EXPECT_TRUE(mesh.GetSharedMeshData().GetTwoBoneWeights().empty());
    ASSERT_NE(mesh.GetBoneWeights(2), nullptr);
    ASSERT_NE(mesh.GetBoneWeights(1), nullptr);
    EXPECT_EQ(mesh.GetSharedMeshData().GetTwoBoneWeights().size(), 6u);
    EXPECT_EQ(mesh.GetSharedMeshData().GetOneBoneWeights().size(), 6u);
}

TEST_F(SkinningTest, BoneWeightBufferIsCreatedAndFilledOnce)
{
    Mesh& mesh = SkinnedMesh(3, 1, kOneBone);
    m_Device.ClearCalls();
    VertexBuffer* buffer = mesh.GetBoneWeightsBuffer(2);
    ASSERT_NE(buffer, nullptr);
    // Two weights and two indices take 16 bytes per vertex, so 48 bytes for the three vertices.
    EXPECT_EQ(buffer->size, 3u * 16u);
    EXPECT_EQ(buffer->usageMode, 0);
    EXPECT_EQ(mesh.GetBoneWeightsBuffer(2), buffer);
    EXPECT_EQ(mesh.GetBoneWeightsBuffer(3), nullptr);
    // Taken after the first requests, so the check below measures just the buffer that is made
    // again once the caches are cleared.
    const int created = m_Device.Count("CreateVertexBuffer");
    mesh.ClearSkinCaches();
    EXPECT_EQ(m_Device.Count("DeleteBuffer") > 0, true);
    EXPECT_NE(mesh.GetBoneWeightsBuffer(2), nullptr);
    EXPECT_EQ(m_Device.Count("CreateVertexBuffer"), created + 1);
}

TEST_F(SkinningTest, BoneIndexOutsideTheBindPosesMakesNoJob)
{
    // The cached field is the highest bone index the mesh should hold after the refused
    // preparation, with -2 standing for a negative index.
    struct Case
    {
        int bindPoses;
        int32_t boneIndex;
        int32_t cached;
    };
    // Index equal to the bind-pose count; a negative index; a file with no
    // bind poses whose weights name bone 7.
    const Case cases[] = {{2, 2, 2}, {2, -1, -2}, {0, 7, 7}};
    for (const Case& c : cases)
    {
        Mesh& mesh = SkinnedMesh(3, c.bindPoses, BoneInfluence{{1, 0, 0, 0}, {c.boneIndex, 0, 0, 0}});
        SkinnedMeshRenderer& renderer = NewRenderer(mesh, c.bindPoses);
        // Lives for one pass of the loop, so each case has to log the message itself.
        LogCapture capture;
        capture.Expect("Bone influences do not match bones.");
        EXPECT_EQ(renderer.PrepareSkinning(SkinnedMeshRenderer::kWriteCpuOutput, nullptr), nullptr)
            << c.boneIndex;
        EXPECT_EQ(mesh.GetCachedHighestBoneIndex(), c.cached);
    }
}

TEST_F(SkinningTest, ActiveBlendShapeWeightsStopAtChannelsAndDropTrailingZeros)
{
    struct Case
    {
        std::vector<float> weights;
        int expected;
    };
    // With three channels, the first case drops 0.00005 as good as zero and then the 0.0 before
    // it, leaving 1. The second is cut from five weights to three and keeps the 0.0 in the middle,
    // because 0.3 follows it.
    const Case cases[] = {{{0.5f, 0.0f, 0.00005f}, 1}, {{0.5f, 0.0f, 0.3f, 9.0f, 9.0f}, 3}, {{}, 0}};
    for (const Case& c : cases)
    {
        Mesh& mesh = SkinnedMesh(3, 0, kOneBone);
        // Takes the bone weights away, so the job is made without any bones and depends on blend
        // shapes alone.
        FreeArrayMemory(mesh.GetSharedMeshData().GetBoneWeights());
        mesh.GetBlendShapeData().channels.resize_initialized(3);
        SkinnedMeshRenderer& renderer = NewRenderer(mesh, 0);
        for (float w : c.weights)
            renderer.GetBlendShapeWeights().push_back(w);
        SkinningJobData* job = renderer.PrepareSkinning(SkinnedMeshRenderer::kWriteCpuOutput, nullptr);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->blendShapeWeightCount, c.expected);
        EXPECT_EQ(job->boneCount, 0);
        // With nothing expected there is no last weight, and the index below would be -1.
        if (c.expected > 0)
        {
            EXPECT_EQ(job->blendShapeWeights[c.expected - 1], c.weights[c.expected - 1]);
        }
        // A job that is prepared but not dispatched belongs to the test, which has to destroy it.
        SkinningJobData::Destroy(job);
    }
}

TEST_F(SkinningTest, FewerBoneNameHashesThanBindPosesLogAtEachBindingAttempt)
{
    Mesh& mesh = SkinnedMesh(3, 2, kOneBone);
    // Leaves one hash for two bind poses. The mismatch is not remembered, so both binding attempts
    // log it, and neither leaves skeleton indices behind.
    mesh.GetBoneNameHashes().resize_uninitialized(1);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 0);
    LogCapture capture;
    capture.Expect("Bones do not match bindpose.", 2);
    renderer.UpdateAnimatorBinding();
    renderer.UpdateAnimatorBinding();
    EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
}

TEST_F(SkinningTest, MissingBoneTransformGivesIdentityAndTooManyBonesNone)
{
    Mesh& mesh = SkinnedMesh(3, 2, kOneBone);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 1);
    renderer.GetBones()[0]->SetPosition(Vector3f(1, 2, 3));
    renderer.GetBones().push_back(PPtr<Transform>());
    Matrix4x4f matrices[2];
    // A value that identity does not have, so the check shows that the matrix of the missing bone
    // is written and not just left as it was.
    matrices[1].Get(0, 3) = 42.0f;
    ASSERT_TRUE(renderer.CalculateBoneMatrices(matrices, 2));
    // The translation is in the last column, so row 0, column 3 is the bone's x.
    EXPECT_FLOAT_EQ(matrices[0].Get(0, 3), 1.0f);
    EXPECT_EQ(matrices[1], Matrix4x4f::identity);
    // The renderer has two bone entries: asking for three fails, and so does asking for none.
    EXPECT_FALSE(renderer.CalculateBoneMatrices(matrices, 3));
    EXPECT_FALSE(renderer.CalculateBoneMatrices(matrices, 0));
}

// What the preparation resolved is kept between frames; a bone destroyed, a
// reference changed or a bone moved in between shows at the next one.
TEST_F(SkinningTest, KeptBoneReferencesFollowDestructionAndChanges)
{
    struct Case
    {
        const char* name;
        void (*change)(SkinnedMeshRenderer& renderer, Transform& other, std::vector<GameObject*>& objects);
        // The x expected after the change. 0 also marks the case in which no bone can be resolved.
        float x;
    };
    const Case cases[] = {
        {"unchanged", [](SkinnedMeshRenderer&, Transform&, std::vector<GameObject*>&) {}, 1.0f},
        {"moved",
         [](SkinnedMeshRenderer& renderer, Transform&, std::vector<GameObject*>&)
         { renderer.GetBones()[0]->SetPosition(Vector3f(7, 0, 0)); },
         7.0f},
        {"replaced",
         [](SkinnedMeshRenderer& renderer, Transform& other, std::vector<GameObject*>&)
         { renderer.GetBones()[0] = PPtr<Transform>(&other); },
         5.0f},
        {"destroyed",
         [](SkinnedMeshRenderer& renderer, Transform&, std::vector<GameObject*>& objects)
         {
             // The object is looked up through the bone while it still exists, and leaves the
             // fixture's list before it is destroyed.
             GameObject* bone = &renderer.GetBones()[0]->GetGameObject();
             objects.erase(std::find(objects.begin(), objects.end(), bone));
             DestroyObjectImmediate(bone, 0);
         },
         0.0f},
    };
    Mesh& mesh = SkinnedMesh(3, 1, kOneBone);
    for (const Case& c : cases)
    {
        SkinnedMeshRenderer& renderer = NewRenderer(mesh, 1);
        Transform& other = *NewObject("other").GetTransformPtr();
        other.SetPosition(Vector3f(5, 0, 0));
        renderer.GetBones()[0]->SetPosition(Vector3f(1, 0, 0));
        Matrix4x4f matrix;
        // The first call resolves the bone at x = 1, so the change that follows meets a reference
        // that is already kept.
        ASSERT_TRUE(renderer.CalculateBoneMatrices(&matrix, 1)) << c.name;
        c.change(renderer, other, m_Objects);
        const bool resolved = renderer.CalculateBoneMatrices(&matrix, 1);
        // With its single bone destroyed the call reports failure, unlike the test above, where
        // one of two bones was still there. The x still falls from 1 to 0, so the old matrix is
        // not left in place.
        EXPECT_EQ(resolved, c.x != 0.0f) << c.name;
        EXPECT_FLOAT_EQ(matrix.Get(0, 3), c.x) << c.name;
    }
}

TEST_F(SkinningTest, KeptMeshReferenceFollowsDestructionAndChanges)
{
    Mesh& first = SkinnedMesh(3, 1, kOneBone);
    Mesh& second = SkinnedMesh(6, 1, kOneBone);
    SkinnedMeshRenderer& renderer = NewRenderer(first, 1);
    // Reads the count before destroying the job. No job counts as 0 vertices, which is the result
    // expected once the mesh is destroyed.
    auto preparedVertices = [&]
    {
        SkinningJobData* job = renderer.PrepareSkinning(SkinnedMeshRenderer::kDoNotSizeOutputBuffer, nullptr);
        const uint32_t vertices = job != nullptr ? job->vertexCount : 0;
        SkinningJobData::Destroy(job);
        return vertices;
    };
    EXPECT_EQ(preparedVertices(), 3u);
    renderer.SetMesh(&second);
    EXPECT_EQ(preparedVertices(), 6u);
    // Removed from the fixture's list first, since teardown frees whatever is still in it.
    m_Meshes.erase(std::find(m_Meshes.begin(), m_Meshes.end(), &second));
    DestroyAndFreeObject(&second);
    EXPECT_EQ(preparedVertices(), 0u);
}

TEST_F(SkinningTest, GpuSkinnedRenderersUploadPosesAndOnlyTheLastRunsNow)
{
    AllowGpuSkinning();
    Mesh& mesh = SkinnedMesh(3, 2, kOneBone);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < 2; ++i)
    {
        renderers.push_back(&NewRenderer(mesh, 2));
        // Made-up handles, 0x1000 and 0x1001, which differ so that each GPU call can be matched to
        // its renderer.
        renderers.back()->SetSkinPoseBuffer(reinterpret_cast<void*>(uintptr_t(0x1000 + i)));
    }
    UpdateAllSkinnedMeshes(false, nullptr);
    EXPECT_EQ(m_Device.Count("UpdateSkinPoseBuffer"), 2);
    ASSERT_EQ(m_Device.gpuCalls.size(), 2u);
    // The source stream holds positions and normals, the two channels SkinnedMesh writes, and the
    // GPU call has to name the same ones.
    const uint32_t streamChannels = mesh.GetSharedMeshData().GetVertexData().GetStream(0).channelMask;
    EXPECT_EQ(streamChannels, kShaderChannelMaskVertex | kShaderChannelMaskNormal);
    for (size_t i = 0; i < 2; ++i)
    {
        const GPUSkinningInfo& info = m_Device.gpuCalls[i].info;
        EXPECT_EQ(info.channelMask, streamChannels);
        EXPECT_EQ(info.vertexCount, 3);
        EXPECT_EQ(info.bonesPerVertex, 4);
        EXPECT_EQ(info.poseBuffer, reinterpret_cast<void*>(uintptr_t(0x1000 + i)));
        EXPECT_NE(info.boneInfluences, nullptr);
        EXPECT_NE(info.source.buffer, nullptr);
        EXPECT_EQ(info.destination, renderers[i]->GetOutputVertexBuffer());
        EXPECT_EQ(info.destination->usageMode, 3);
        // Two renderers give the flags false and true: the run is asked for once, with the final
        // call.
        EXPECT_EQ(m_Device.gpuCalls[i].last, i == 1);
    }
}

TEST_F(SkinningTest, CpuSkinningHoldsTheSharedDataUntilTheJobEnds)
{
    Mesh& mesh = SkinnedMesh(3, 1, kOneBone);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 1);
    // The baseline count; the checks below look at the difference, so it does not matter who else
    // holds the data.
    const int before = mesh.GetSharedMeshDataPointer()->GetRefCount();
    SkinningJobData* job = renderer.PrepareSkinning(0, nullptr);
    ASSERT_NE(job, nullptr);
    GeometryJobInstruction records[1];
    int count = 0;
    // Fills the next free record and moves count from 0 to 1. Nothing is scheduled yet, so the
    // caller can gather the records of several renderers first.
    renderer.DispatchSkinning(job, false, m_Device, records, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(mesh.GetSharedMeshDataPointer()->GetRefCount(), before + 1);
    EXPECT_NE(renderer.GetGeometryJobHandle(), 0u);
    // The record points into the job, so the job has to stay alive until the geometry job is done
    // with it.
    EXPECT_EQ(records[0].output, &job->geometryOutput);
    m_Device.ScheduleGeometryJobs(&SkinningGeometryJob, records, count);
    m_Device.SyncGeometryJob(renderer.GetGeometryJobHandle());
    // The extra reference is gone after the sync, although the test itself never released the job.
    EXPECT_EQ(mesh.GetSharedMeshDataPointer()->GetRefCount(), before);
}

TEST_F(SkinningTest, RecordsOfUpTo24RenderersStayOnTheStack)
{
    Mesh& mesh = SkinnedMesh(3, 1, kOneBone);
    // The second pass keeps the 24 renderers of the first and adds six. 24 is the largest count
    // expected to stay on the stack.
    for (int count : {24, 30})
    {
        while (SkinnedMeshRenderer::GetRegisteredRenderers().size_slow() < static_cast<size_t>(count))
            NewRenderer(mesh, 1);
        // Its address marks where the stack is at this depth.
        int local = 0;
        UpdateAllSkinnedMeshes(false, nullptr);
        ASSERT_EQ(m_Device.lastRecordCount, count);
        const uintptr_t records = reinterpret_cast<uintptr_t>(m_Device.lastRecords);
        const uintptr_t stack = reinterpret_cast<uintptr_t>(&local);
        // Within 1 MiB on either side counts as the stack, whichever way it grows. The records are
        // gone by now, so their address is compared and not followed.
        const bool onStack = records > stack - (1u << 20) && records < stack + (1u << 20);
        EXPECT_EQ(onStack, count <= 24) << count;
        // Ends this pass's jobs before more renderers are added and updated.
        m_Device.SyncAllGeometryJobs();
    }
}

TEST_F(SkinningTest, OutputBufferIsResizedOnlyWhenUsageOrSizeDiffer)
{
    Mesh& mesh = SkinnedMesh(3, 1, kOneBone);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 1);
    const uint32_t stride = mesh.GetSharedMeshData().GetVertexData().GetStream(0).stride;
    m_Device.ClearCalls();
    // The first frame creates the buffer and sizes it; the second finds the same usage and size,
    // so both counts stay at 1.
    for (int frame = 0; frame < 2; ++frame)
        SkinningJobData::Destroy(renderer.PrepareSkinning(0, nullptr));
    EXPECT_EQ(m_Device.Count("CreateVertexBuffer"), 1);
    EXPECT_EQ(m_Device.Count("UpdateBuffer"), 1);
    EXPECT_EQ(renderer.GetOutputVertexBuffer()->size, 3u * stride);
    EXPECT_EQ(renderer.GetOutputVertexBuffer()->usageMode, 1);
    // A GPU-skinned frame needs usage 3.
    AllowGpuSkinning();
    renderer.SetSkinPoseBuffer(reinterpret_cast<void*>(uintptr_t(0x10)));
    SkinningJobData::Destroy(renderer.PrepareSkinning(SkinnedMeshRenderer::kAllowGpuSkinning, nullptr));
    // The vertex count has not changed, so the move from usage 1 to usage 3 is enough to cause
    // this second update.
    EXPECT_EQ(m_Device.Count("UpdateBuffer"), 2);
    EXPECT_EQ(renderer.GetOutputVertexBuffer()->usageMode, 3);
    // Flag 1 leaves the buffer alone.
    SkinningJobData::Destroy(renderer.PrepareSkinning(SkinnedMeshRenderer::kDoNotSizeOutputBuffer, nullptr));
    EXPECT_EQ(m_Device.Count("UpdateBuffer"), 2);
}

TEST_F(SkinningTest, CpuJobSkinsPositionsByTheBoneMatrices)
{
    Mesh& mesh = SkinnedMesh(3, 1, kOneBone);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 1);
    // With an identity bind pose and full weight on this bone, the vertex (1, 2, 3) moves to x = 1
    // + 10 = 11 while y stays 2.
    renderer.GetBones()[0]->SetPosition(Vector3f(10, 0, 0));
    SkinningJobData* job = renderer.PrepareSkinning(SkinnedMeshRenderer::kWriteCpuOutput, nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->hasNormals);
    // Called directly, not through the device, so the output can be read as soon as it returns.
    SkinningJob(job, nullptr);
    Vector3f position;
    // Reads the first vertex, whose position is at the start of the output. Copying the bytes
    // makes no demand on the buffer's type or alignment.
    std::memcpy(&position, renderer.GetCpuOutput().data(), sizeof(position));
    EXPECT_FLOAT_EQ(position.x, 11.0f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
}

namespace
{
// An animator component (class 95) for the binding to find.
class FakeAnimator : public Component
{
public:
    FakeAnimator(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return 95; }
};

// An animation module that knows some bone name hashes.
class FakeAnimation : public IAnimation
{
public:
    bool GetSkeletonBoneIndices(Object&, const uint32_t* hashes, int count, int16_t* indices) override
    {
        for (int i = 0; i < count; ++i)
        {
            asked.push_back(hashes[i]);
            // Checks for the hash first, because looking it up with the brackets would add a
            // missing one to the map. An unknown hash writes -1 and ends the search, so later
            // hashes are neither asked for nor written.
            indices[i] = static_cast<int16_t>(known.count(hashes[i]) != 0 ? known[hashes[i]] : -1);
            if (indices[i] < 0)
                return false;
        }
        return true;
    }
    void RegisterAnimationBinding(int, int, IAnimationBinding*) override {}
    const JobFenceListSlot* GetAnimatorJobWaitHandle(Object&) override { return nullptr; }
    std::map<uint32_t, int32_t> known;
    std::vector<uint32_t> asked;
};

// Bone i of the pose sits at x = its skeleton index.
void TranslateBySkeletonIndex(BoneMatricesJobData* job)
{
    // Skeleton indices 5 and 6, for example, give two matrices that translate by x = 5 and x = 6,
    // so the skinned position tells which index was used.
    for (int i = 0; i < job->boneCount; ++i)
    {
        job->outputMatrices[i] = Matrix4x4f::identity;
        job->outputMatrices[i].Get(0, 3) = float(job->skeletonIndices[i]);
    }
}
} // namespace

TEST_F(SkinningTest, AnimatorBindingMapsBonesAndRootByTheTransformPath)
{
    FakeAnimation animation;
    SetIAnimation(&animation);
    SetAnimationPoseJob(&TranslateBySkeletonIndex);
    GameObject& root = NewObject("Root");
    FakeAnimator* animator = static_cast<FakeAnimator*>(
        AllocateInstanceID(ProduceObjectOfClass<FakeAnimator>(kMemBaseObject, kCreationModeRegister)));
    root.AttachComponentNoAwake(*animator);
    Mesh& mesh = SkinnedMesh(3, 2, kOneBone);
    // Has no bone transforms of its own, so its pose has to come through the animator binding.
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 0);
    GameObject& body = renderer.GetGameObject();
    body.SetName("Body");
    body.GetTransform().SetParent(root.GetTransformPtr(), 0);
    // The path is relative to the animator's object: the renderer directly below Root hashes as
    // Body, four characters, without Root in front.
    const uint32_t pathHash = CRC32End(CRC32Update(CRC32Begin(), "Body", 4));
    animation.known = {{pathHash, 2}, {1000u, 5}, {1001u, 6}};

    SkinningJobData* job = renderer.PrepareSkinning(SkinnedMeshRenderer::kWriteCpuOutput, nullptr);
    ASSERT_NE(job, nullptr);
    // The renderer's own path is asked for first, then the mesh's bones in bind pose order.
    EXPECT_EQ(animation.asked, (std::vector<uint32_t>{pathHash, 1000u, 1001u}));
    EXPECT_EQ(renderer.GetSkeletonIndices().size(), 2u);
    EXPECT_EQ(renderer.GetCachedAnimator(), animator);
    SkinningJob(job, nullptr);
    Vector3f position;
    std::memcpy(&position, renderer.GetCpuOutput().data(), sizeof(position));
    // The vertices hang on bone 0, whose hash 1000 maps to skeleton index 5, so x goes from 1 to
    // 6.
    EXPECT_FLOAT_EQ(position.x, 1.0f + 5.0f);

    // The animator drops its bindings: so does the renderer.
    animator->InvokeEventCallbacks(3);
    EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
    EXPECT_EQ(renderer.GetCachedAnimator(), nullptr);
    // An unknown bone empties the list.
    animation.known.erase(1001u);
    renderer.UpdateAnimatorBinding();
    EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
    // The animation module is a local of this test, so the binding is cleared and the module
    // uninstalled before it goes out of scope.
    renderer.ClearAnimatorBinding();
    // Body and Root are separate entries in the fixture's list, so they are parted before teardown
    // destroys them one by one.
    body.GetTransform().SetParent(nullptr, 0);
    SetAnimationPoseJob(nullptr);
    SetIAnimation(nullptr);
}

// A process of its own: the renderers live on game objects, so the
// whole object model is brought up, which the other mesh tests do not want.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Tests defined below main run as well, because they register themselves during static
    // initialization. The runtime has to be up before RUN_ALL_TESTS sets up the environment, and
    // its cleanup waits until that has been torn down.
    OrvexTestRuntimeInitialize();
    testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
    const int result = RUN_ALL_TESTS();
    OrvexTestRuntimeCleanup();
    return result;
}

namespace
{
// A physics module that keeps what the cloth skinning hands it.
class ClothPhysics : public IPhysics
{
public:
    struct Call
    {
        void* cloth;
        void* positions;
        void* normals;
        uint32_t stride;
        bool readBack;
    };
    void UpdateClothFromSkin(void* cloth, void* positions, void* normals, const void*, uint32_t stride,
                             bool readBack) override
    {
        // Keeps the raw pointers for comparison. The unnamed pointer argument is not recorded.
        calls.push_back({cloth, positions, normals, stride, readBack});
    }
    std::vector<Call> calls;
};
} // namespace

TEST_F(SkinningTest, TheClothHooksReachTheRendererAndSkinItsCloth)
{
    Mesh& mesh = SkinnedMesh(3, 1, kOneBone);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 1);
    // A second renderer without a cloth, which the preparation has to leave out of its list.
    NewRenderer(SkinnedMesh(3, 1, kOneBone), 1);
    const SkinnedMeshClothHooks& hooks = GetSkinnedMeshClothHooks();
    ASSERT_NE(nullptr, hooks.getMesh) << "the renderer side fills the hooks in at start";
    EXPECT_EQ(&mesh, hooks.getMesh(renderer));
    EXPECT_EQ(renderer.GetRootBoneTransform(), hooks.getRoot(renderer));
    // The address serves as the cloth handle; the recording module stores it without reading
    // through it.
    int cloth = 0;
    hooks.setCloth(renderer, &cloth);
    EXPECT_EQ(&cloth, renderer.GetCloth());

    // The cloth here is no physics cloth: the physics module's bounds hook
    // is kept off it.
    ClothPhysics physics;
    IPhysics* saved = GetIPhysics();
    const ClothBoundsFunction savedBounds = GetClothBoundsFunction();
    SetIPhysics(&physics);
    SetClothBoundsFunction(nullptr);
    dynamic_array<Component*> listed(kMemTempAlloc);
    hooks.prepareClothSkinning(listed);
    // Put back before the assertions, which leave the test on failure, so the global pointer does
    // not outlive the local module.
    SetIPhysics(saved);
    ASSERT_EQ(1u, listed.size()) << "only the renderer with a cloth";
    EXPECT_EQ(&renderer, listed[0]);
    ASSERT_EQ(1u, physics.calls.size());
    EXPECT_EQ(&cloth, physics.calls[0].cloth);
    // The cloth is handed the renderer's CPU output itself, so the pointers are compared before
    // the release below.
    EXPECT_EQ(renderer.GetCpuOutput().data(), physics.calls[0].positions);
    EXPECT_NE(nullptr, physics.calls[0].normals);
    EXPECT_TRUE(physics.calls[0].readBack);
    // Takes the same list that the preparation filled, which pairs the two calls.
    hooks.releaseClothSkinning(listed);
    SetClothBoundsFunction(savedBounds);

    // The handle is a local, while the renderer lives on until teardown, so it is detached here.
    hooks.setCloth(renderer, nullptr);
    EXPECT_EQ(nullptr, renderer.GetCloth());
}
