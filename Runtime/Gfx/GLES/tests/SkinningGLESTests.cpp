// GPU skinning through transform feedback on the OpenGL ES device: pose
// buffers and their methods, the program cache, the job queue and the
// skinned results against the reference skinning on the CPU.
#include <cmath>
#include <vector>

#include "Runtime/Gfx/GLES/SkinningGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GLES/tests/SkinningTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GPUSkinningInfo.h"

namespace
{
constexpr uint32_t kChannelsPosition = 1u;
// Position alone gives 3 floats a vertex in the destination. The full mask adds normals and
// tangents and gives 10.
constexpr uint32_t kChannelsAll = 1u | 2u | 128u;
// Ten floats of 4 bytes, the interleaved layout SkinnedMeshGLES produces.
constexpr int kSourceStride = 40;

// The uniform limit of the fake capabilities: 8 bones fit, 16 do not.
constexpr int kFakeVertexUniformComponents = 4 * (10 + 3 * 9);

// Creates pose and vertex buffers through the device and keeps them in two lists, so tests use the
// returned pointers without deleting them.
class SkinningGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        // Skipping here keeps the test body from running, but TearDown is still called and has to
        // cope with that.
        if (m_Device != nullptr && !GetGraphicsCaps().gpuSkinning)
            GTEST_SKIP() << "transform feedback needs OpenGL ES 3";
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            for (void* pose : m_Poses)
                m_Device->DeleteGPUSkinPoseBuffer(pose);
            for (VertexBuffer* buffer : m_Buffers)
                m_Device->DeleteBuffer(buffer);
            // Compiled programs stay cached between skinning calls. They are released while the
            // device still exists, since the base TearDown follows.
            ReleaseSkinningProgramsGLES();
        }
        GfxDeviceGLESTest::TearDown();
    }
    void* Pose()
    {
        m_Poses.push_back(m_Device->CreateGPUSkinPoseBuffer());
        return m_Poses.back();
    }
    VertexBuffer* Buffer(int mode, size_t size, const void* data)
    {
        VertexBuffer* buffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateBuffer(buffer, mode, 0, size, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    // The mesh's source and influence buffers and a destination (mode 3).
    GPUSkinningInfo Info(const SkinnedMeshGLES& mesh, void* pose, uint32_t channels)
    {
        GPUSkinningInfo info;
        info.source.buffer = Buffer(0, mesh.vertices.size() * 4, mesh.vertices.data());
        info.source.stride = kSourceStride;
        info.boneInfluences = Buffer(0, mesh.influences.size(), mesh.influences.data());
        // Created with 4 bytes and no contents. Tests later read the full result from it, so
        // skinning has to give it its real size.
        info.destination = Buffer(3, 4, nullptr);
        info.poseBuffer = pose;
        info.vertexCount = mesh.vertexCount;
        info.bonesPerVertex = mesh.bonesPerVertex;
        info.channelMask = channels;
        return info;
    }
    // Copies the start of the buffer's contents out. If mapping fails, the values stay zero and
    // the caller's comparisons report it.
    std::vector<float> Read(VertexBuffer* buffer, size_t floats)
    {
        DataBufferGLES* data = static_cast<VertexBufferGLES*>(buffer)->dataBuffer();
        std::vector<float> values(floats);
        const void* mapped = data->Map(0, floats * 4, GL_MAP_READ_BIT);
        if (mapped != nullptr)
        {
            std::memcpy(values.data(), mapped, floats * 4);
            data->Unmap();
        }
        return values;
    }
    // Gives -1 for a pose buffer that has no method yet, which lets tests compare kinds without
    // checking for null.
    static int MethodKind(void* pose)
    {
        const TFMethod* method = static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->method();
        return method != nullptr ? method->kind() : -1;
    }

    std::vector<void*> m_Poses;
    std::vector<VertexBuffer*> m_Buffers;
};
} // namespace

TEST_F(SkinningGLESTest, PoseBufferBoneCountsAreRoundedToEight)
{
    // Sixteen matrices cover the largest rounded count, so reading a whole block of eight stays
    // inside the array.
    const std::vector<float> bones = SkinnedMeshGLES::Make(1, 1, 16).bones;
    // Pairs of requested and stored counts: 8 is already a multiple and stays, while 9 moves up to
    // the next one, 16.
    const int cases[][2] = {{1, 8}, {8, 8}, {9, 16}};
    for (const auto& c : cases)
    {
        void* pose = Pose();
        ASSERT_NE(pose, nullptr);
        m_Device->UpdateSkinPoseBuffer(pose, reinterpret_cast<const Matrix4x4f*>(bones.data()), c[0]);
        EXPECT_EQ(static_cast<GPUSkinPoseBuffer*>(pose)->GetBoneCount(), c[1]) << c[0];
    }
}

// A pose buffer starts with plain uniforms and must change method when its bones no longer fit.
// Where it goes depends on whether uniform buffer skinning is available, and the texture method is
// the fallback.
TEST_F(SkinningGLESTest, GrowingPastTheUniformLimitSwitchesMethod)
{
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // The limit is lowered before any pose is updated, because the method is chosen from these
    // values during the update.
    gles.maxVertexUniformComponents = kFakeVertexUniformComponents;
    const std::vector<float> bones = SkinnedMeshGLES::Make(1, 1, 16).bones;
    const Matrix4x4f* matrices = reinterpret_cast<const Matrix4x4f*>(bones.data());
    struct Case
    {
        bool uniformBuffers;
        int grownKind;
    };
    const Case cases[] = {{true, TFMethod::kUniformBuffer}, {false, TFMethod::kTexture}};
    for (const Case& c : cases)
    {
        gles.hasUniformBufferSkinning = c.uniformBuffers;
        void* pose = Pose();
        m_Device->UpdateSkinPoseBuffer(pose, matrices, 8);
        EXPECT_EQ(MethodKind(pose), TFMethod::kUniform);
        // The same pose buffer is updated again, with one bone more. Nine becomes 16, which no
        // longer fits.
        m_Device->UpdateSkinPoseBuffer(pose, matrices, 9);
        EXPECT_EQ(MethodKind(pose), c.grownKind);
    }
}

TEST_F(SkinningGLESTest, EachChannelMaskHasItsProgramAndIdenticalCallsReuseIt)
{
    const SkinnedMeshGLES mesh = SkinnedMeshGLES::Make(16, 2, 4);
    void* pose = Pose();
    m_Device->UpdateSkinPoseBuffer(pose, reinterpret_cast<const Matrix4x4f*>(mesh.bones.data()), 4);
    // Counts are compared with this starting value, so the test does not depend on what the cache
    // held before.
    const size_t before = SkinningProgramCountGLES();
    const GPUSkinningInfo positions = Info(mesh, pose, kChannelsPosition);
    const GPUSkinningInfo all = Info(mesh, pose, kChannelsAll);
    // Both calls share the pose, bone count and bones per vertex. Only the channel mask differs,
    // and that alone must produce two programs.
    m_Device->SkinOnGPU(positions, true);
    m_Device->SkinOnGPU(all, true);
    EXPECT_EQ(SkinningProgramCountGLES(), before + 2);
    m_Device->SkinOnGPU(all, true);
    EXPECT_EQ(SkinningProgramCountGLES(), before + 2);
}

TEST_F(SkinningGLESTest, QueuedJobsRunTogetherWhenACallSaysRunNow)
{
    const SkinnedMeshGLES mesh = SkinnedMeshGLES::Make(32, 1, 8);
    void* pose = Pose();
    m_Device->UpdateSkinPoseBuffer(pose, reinterpret_cast<const Matrix4x4f*>(mesh.bones.data()), 8);
    const GPUSkinningInfo first = Info(mesh, pose, kChannelsAll);
    const GPUSkinningInfo second = Info(mesh, pose, kChannelsPosition);
    const GPUSkinningInfo third = Info(mesh, pose, kChannelsAll);
    // Cleared after the buffers are made, so that only the skinning calls are counted.
    GL().ClearCallCounts();
    // A false second argument just queues the job: no capture starts until a call passes true.
    m_Device->SkinOnGPU(first, false);
    m_Device->SkinOnGPU(second, false);
    EXPECT_EQ(GL().callCount(kGL_BeginTransformFeedback), 0u);
    EXPECT_EQ(QueuedSkinningJobCountGLES(), 2u);
    // Runs the two waiting jobs and its own, 2 + 1 = 3 captures, and leaves the queue empty.
    m_Device->SkinOnGPU(third, true);
    EXPECT_EQ(GL().callCount(kGL_BeginTransformFeedback), 3u);
    EXPECT_EQ(QueuedSkinningJobCountGLES(), 0u);
    // Every destination holds the skinned positions.
    const std::vector<float> expected = mesh.SkinOnCPU();
    // These two have the full layout, so y of vertex 5 is at 10 * 5 + 1 = 51 in both arrays.
    for (const GPUSkinningInfo* info : {&first, &third})
    {
        const std::vector<float> skinned = Read(info->destination, expected.size());
        EXPECT_NEAR(skinned[10 * 5 + 1], expected[10 * 5 + 1], 1e-5);
    }
    const std::vector<float> positions = Read(second.destination, 3 * 32);
    // The second job wrote packed positions, so the same value sits at 3 * 5 + 1 = 16 there.
    EXPECT_NEAR(positions[3 * 5 + 1], expected[10 * 5 + 1], 1e-5);
    EXPECT_FALSE(GL().IsEnabled(17)); // rasteriser discard is off again
    EXPECT_EQ(TranslateCapabilityGLES(17), static_cast<uint32_t>(GL_RASTERIZER_DISCARD));
}

TEST_F(SkinningGLESTest, AMeshWithoutNormalsAndTangentsCapturesPositionsOnly)
{
    const SkinnedMeshGLES mesh = SkinnedMeshGLES::Make(100, 4, 8);
    void* pose = Pose();
    m_Device->UpdateSkinPoseBuffer(pose, reinterpret_cast<const Matrix4x4f*>(mesh.bones.data()), 8);
    const GPUSkinningInfo info = Info(mesh, pose, kChannelsPosition);
    m_Device->SkinOnGPU(info, true);
    const std::vector<float> expected = mesh.SkinOnCPU();
    const std::vector<float> positions = Read(info.destination, 3 * 100);
    // The result is packed at 3 floats a vertex while the reference has 10, so the two arrays are
    // indexed with different strides.
    for (int v = 0; v < 100; ++v)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(positions[v * 3 + c], expected[v * 10 + c], 1e-5) << v;
}

TEST_F(SkinningGLESTest, AProgramThatFailsToCompileLeavesTheDestinationAsItWas)
{
    const SkinnedMeshGLES mesh = SkinnedMeshGLES::Make(8, 1, 1);
    void* pose = Pose();
    // No bones: the generated bone array has no entries and does not compile.
    m_Device->UpdateSkinPoseBuffer(pose, reinterpret_cast<const Matrix4x4f*>(mesh.bones.data()), 0);
    GPUSkinningInfo info = Info(mesh, pose, kChannelsPosition);
    // Eight vertices of 3 floats make 24 values. A fixed 3.5 in each shows up any write to the
    // destination.
    const std::vector<float> before(24, 3.5f);
    m_Device->UpdateBuffer(info.destination, 3, 0, before.size() * 4, before.data(), 0);
    GL().ClearCallCounts();
    // Copied out of the capture before it ends, so that messages from the checks below reach the
    // real console.
    std::string printed;
    {
        ConsoleCapture console;
        m_Device->SkinOnGPU(info, true);
        printed = console.text();
    }
    EXPECT_NE(printed.find("ERROR: Unable to compile Transform Feedback vertex shader!\n"),
              std::string::npos);
    // The failed job must leave the queue too, or the next call that runs the queue would try it
    // again.
    EXPECT_EQ(QueuedSkinningJobCountGLES(), 0u);
    EXPECT_EQ(GL().callCount(kGL_BeginTransformFeedback), 0u);
    EXPECT_EQ(Read(info.destination, 24), before);
}

TEST_F(SkinningGLESTest, EveryMethodMatchesTheCPUSkinningForOneTwoAndFourBones)
{
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // A copy, because gles refers to the live capabilities that the loop overwrites.
    const GraphicsCapsGLES saved = gles;
    struct Method
    {
        int kind;
        int vertexUniformComponents;
        bool uniformBuffers;
    };
    // The first row keeps the device's own limits. The other two lower the uniform limit, so that
    // 12 bones, rounded to 16, do not fit, and the flag then picks between uniform buffer and
    // texture.
    const Method methods[] = {
        {TFMethod::kUniform, saved.maxVertexUniformComponents, saved.hasUniformBufferSkinning},
        {TFMethod::kUniformBuffer, kFakeVertexUniformComponents, true},
        {TFMethod::kTexture, kFakeVertexUniformComponents, false}};
    for (const Method& method : methods)
    {
        // The flag can be forced on, but the driver must really have uniform buffers for this
        // method to run.
        if (method.kind == TFMethod::kUniformBuffer && !saved.hasUniformBuffers)
            continue;
        gles.maxVertexUniformComponents = method.vertexUniformComponents;
        gles.hasUniformBufferSkinning = method.uniformBuffers;
        for (int bonesPerVertex : {1, 2, 4})
        {
            SCOPED_TRACE(testing::Message() << "method " << method.kind << ", bones " << bonesPerVertex);
            const SkinnedMeshGLES mesh = SkinnedMeshGLES::Make(1000, bonesPerVertex, 12);
            void* pose = Pose();
            m_Device->UpdateSkinPoseBuffer(pose, reinterpret_cast<const Matrix4x4f*>(mesh.bones.data()), 12);
            // Stops here if another method was picked, since the comparison below would then pass
            // or fail for the wrong one.
            ASSERT_EQ(MethodKind(pose), method.kind);
            const GPUSkinningInfo info = Info(mesh, pose, kChannelsAll);
            m_Device->SkinOnGPU(info, true);
            const std::vector<float> expected = mesh.SkinOnCPU();
            const std::vector<float> skinned = Read(info.destination, expected.size());
            // The message splits the index: 57 is vertex 5, value 7, the second tangent component.
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(skinned[i], expected[i], 1e-5) << "vertex " << i / 10 << ", value " << i % 10;
        }
    }
    // Puts back the two fields the loop changes. The other capabilities were not touched.
    gles.maxVertexUniformComponents = saved.maxVertexUniformComponents;
    gles.hasUniformBufferSkinning = saved.hasUniformBufferSkinning;
}

// Without transform feedback there is no pose buffer: the caller skins on
// the CPU.
TEST_F(GfxDeviceGLESTest, WithoutTransformFeedbackThereIsNoPoseBuffer)
{
    if (GetGraphicsCaps().gpuSkinning)
        GetGraphicsCaps().gpuSkinning = false;
    EXPECT_EQ(m_Device->CreateGPUSkinPoseBuffer(), nullptr);
    // With creation returning null, callers may pass that null on, so deleting and updating have
    // to accept it.
    m_Device->DeleteGPUSkinPoseBuffer(nullptr);
    m_Device->UpdateSkinPoseBuffer(nullptr, nullptr, 4);
}
