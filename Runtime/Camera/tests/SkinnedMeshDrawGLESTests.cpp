// Skinned meshes drawn on the software rasteriser through the device the
// engine draws with (the threaded device client when the suite runs forced
// onto it): a triangle on one bone, skinned by the frame's skinning update on
// the CPU (the device's geometry jobs) or on the GPU (transform feedback),
// covers the pixels of the same triangle moved by the bone and drawn from a
// plain vertex buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/Simd/BoneInfluence.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ScopedJobQueue.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// One pass painting red where the geometry lies, in GLSL ES 3 and ES 2.
ShaderFixture RedShader()
{
    // Writes four program entries: 0 and 1 for ES 3, then 2 and 3 for ES 2. The script below
    // refers to them by these indices, so the order of the loop and the script must change
    // together.
    ShaderFixture shader;
    for (bool es3 : {true, false})
    {
        GpuProgramBlobDescription description;
        description.programType = es3 ? 4 : 5;
        // The version directive has to be the very first line of a GLSL ES 3 source; ES 2 does
        // without one. Inputs and the fragment output are spelled differently in the two
        // languages, and the rest is shared.
        description.code = std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" +
                           (es3 ? "in" : "attribute") +
                           " vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                           "#ifdef FRAGMENT\nprecision mediump float;\n" +
                           (es3 ? "out vec4 color;\nvoid main() { color" : "void main() { gl_FragColor") +
                           " = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n";
        description.bindings = {{0, 0}};
        // The same source serves both stages, which pick their half by the VERTEX and FRAGMENT
        // defines, so the description is written once for each stage.
        shader.entries.push_back(GpuProgramBlobWriter::Write(description));
        shader.entries.push_back(GpuProgramBlobWriter::Write(description));
    }
    shader.pathID = 1;
    shader.name = "Test/SkinnedRed";
    // With culling, depth writes and the depth test out of the way, the covered pixels depend on
    // the vertex positions alone.
    shader.script =
        "Shader \"Test/SkinnedRed\" {\nSubShader {\n Pass {\n  Cull Off\n  ZWrite Off\n  ZTest Always\n"
        "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { GpuProgramIndex 2 } }\n"
        "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { GpuProgramIndex 3 } }\n"
        " }\n}\n}\n";
    shader.baked = true;
    return shader;
}

// The triangle in clip space, with its normals: the vertex layout the
// skinning writes (position, then normal).
constexpr float kTriangle[3][3] = {{-0.9f, -0.9f, 0.0f}, {0.3f, -0.8f, 0.0f}, {-0.4f, 0.5f, 0.0f}};
// Keeps the moved triangle inside clip space: x runs from -0.65 to 0.55 and y from -0.525 to
// 0.875. Nothing is cut off at the edges of the screen.
constexpr float kBoneOffset[2] = {0.25f, 0.375f};

class SkinnedMeshDrawGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        // Without a device the fixture builds nothing, and TearDown makes the same check before it
        // takes anything apart.
        if (m_Device == nullptr)
            return;
        // Comes before the shader and the material, so that they are made for the device that
        // later draws them.
        UseEngineDevice();
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(RedShader()));
        ASSERT_NE(nullptr, m_Shader);
        m_Material = Material::CreateMaterial(*m_Shader, 0);
        m_Settings = static_cast<PlayerSettings*>(
            AllocateInstanceID(ProduceObjectOfClass<PlayerSettings>(kMemBaseObject, kCreationModeRegister)));
        // The skinning code finds the settings through this slot, so DrawSkinnedFrame can choose
        // the path by changing the object.
        SetGameManagerInSlot(kPlayerSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // The slot is emptied before its object is freed, and the material goes before the
            // shader it uses. The device is unset last, after the shader clean-up that may still
            // need it.
            SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
            DestroyAndFreeObject(m_Settings);
            DestroyAndFreeObject(m_Material);
            DestroyAndFreeObject(m_Shader);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }

    // The triangle's mesh, every vertex on bone 0 with an identity bind pose.
    static Mesh& SkinnedTriangle()
    {
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        // Full weight on bone 0 for each of the three vertices; the other three influences have
        // weight 0 and add nothing.
        mesh->GetSharedMeshData().GetBoneWeights().resize_fill(3, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        Vector3f positions[3];
        for (int i = 0; i < 3; ++i)
            positions[i] = Vector3f(kTriangle[i][0], kTriangle[i][1], kTriangle[i][2]);
        mesh->SetVertices(positions, 3);
        const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        mesh->SetNormals(normals, 3);
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0);
        // With an identity bind pose the bone's own matrix is the whole movement. The mesh gets
        // one bind pose and one name hash for its single bone.
        mesh->GetSharedMeshData().GetBindPoses().push_back(Matrix4x4f::identity);
        mesh->GetBoneNameHashes().push_back(1000u);
        return *mesh;
    }

    // The buffer's three vertices (position and normal) drawn as they are
    // with the red pass, on a cleared screen; answers the screen's pixels.
    std::vector<uint8_t> DrawTriangleOf(GfxDevice& device, VertexBuffer* buffer)
    {
        // The positions are in clip space already, so all three matrices are the identity. Both
        // kinds of frame come through here, which leaves the contents of the buffer as the one
        // difference between them.
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        const VertexChannelBindings* bindings = m_Material->SetPass(0, GlobalPassContext(), 0);
        EXPECT_NE(nullptr, bindings);
        // An empty result fails the tests by its size or its count of red pixels, where going on
        // would dereference null.
        if (bindings == nullptr || buffer == nullptr)
            return {};
        VertexChannelsLayout layout{};
        // Three floats of position at byte 0 and three of normal at byte 12 make the stride of 24
        // given to the stream below. The output of the skinning must have this same layout.
        layout.channels[0] = ChannelInfo{0, 0, uint8_t(ChannelFormat::Float32), 3};
        layout.channels[1] = ChannelInfo{0, 12, uint8_t(ChannelFormat::Float32), 3};
        const VertexStreamSource stream{buffer, 24};
        const DrawBuffersRange range{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1};
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), *bindings);
        std::vector<uint8_t> pixels(kScreenSize * kScreenSize * 4, 0);
        // Read back before the caller ends the frame and deletes the buffers.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels.data()));
        return pixels;
    }

    void Clear(GfxDevice& device)
    {
        device.SetViewport(RectInt{0, 0, kScreenSize, kScreenSize});
        device.Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }

    // The frame of a renderer on the triangle whose bone stands at the
    // offset, skinned on the GPU or by the geometry jobs.
    std::vector<uint8_t> DrawSkinnedFrame(bool onGpu)
    {
        GfxDevice& device = Engine();
        // Set before the renderer exists, so that everything it decides about skinning sees the
        // wanted path.
        m_Settings->gpuSkinning = onGpu;
        Mesh& mesh = SkinnedTriangle();
        GameObject& bone = CreateGameObject("Bone", "Transform", nullptr);
        bone.GetTransform().SetPosition(Vector3f(kBoneOffset[0], kBoneOffset[1], 0));
        // Stays at the origin, so the bone is the one thing that moves the triangle.
        GameObject& skinned = CreateGameObject("Skinned", "Transform", nullptr);
        auto* renderer = static_cast<SkinnedMeshRenderer*>(AllocateInstanceID(
            ProduceObjectOfClass<SkinnedMeshRenderer>(kMemBaseObject, kCreationModeRegister)));
        skinned.AttachComponentNoAwake(*renderer);
        renderer->SetMesh(&mesh);
        renderer->SetQuality(1);
        // The place in this list is the bone index used by the mesh's weights, here 0.
        renderer->GetBones().push_back(PPtr<Transform>(&bone.GetTransform()));
        // Made for the GPU path alone. The renderer is merely given the buffer; this function
        // deletes it at the end.
        void* pose = onGpu ? device.CreateGPUSkinPoseBuffer() : nullptr;
        renderer->SetSkinPoseBuffer(pose);
        // Proves that the wanted path is in use. A silent fall back to the CPU would draw the same
        // pixels and hide that the GPU was never tried.
        EXPECT_EQ(onGpu, renderer->CanUseGpuSkinning());

        device.BeginFrame();
        Clear(device);
        UpdateAllSkinnedMeshes(false, nullptr);
        // The update may leave the vertices to a geometry job. Waiting for it here keeps the draw
        // from reading a buffer that is still being written.
        device.SyncGeometryJob(renderer->GetGeometryJobHandle());
        std::vector<uint8_t> pixels = DrawTriangleOf(device, renderer->GetOutputVertexBuffer());
        device.EndFrame();

        // The renderer goes first, along with its output buffer, and then the things it refers to:
        // the bone, the pose buffer and the mesh. The pixels were copied out before.
        DestroyObjectImmediate(&skinned, 0);
        DestroyObjectImmediate(&bone, 0);
        if (pose != nullptr)
            device.DeleteGPUSkinPoseBuffer(pose);
        DestroyAndFreeObject(&mesh);
        return pixels;
    }

    // The triangle moved by the bone's offset, from a plain vertex buffer.
    std::vector<uint8_t> DrawMovedFrame()
    {
        GfxDevice& device = Engine();
        float vertices[3][6];
        for (int i = 0; i < 3; ++i)
        {
            // Adds the offset on the CPU and writes the normal (0, 0, 1) behind the position, six
            // floats or 24 bytes for a vertex. This is the result skinning has to reproduce.
            const float moved[6] = {
                kTriangle[i][0] + kBoneOffset[0], kTriangle[i][1] + kBoneOffset[1], 0, 0, 0, 1};
            std::copy(moved, moved + 6, vertices[i]);
        }
        VertexBuffer* buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(buffer, 0, 0, sizeof(vertices), vertices, 0);
        device.BeginFrame();
        Clear(device);
        std::vector<uint8_t> pixels = DrawTriangleOf(device, buffer);
        device.EndFrame();
        device.DeleteBuffer(buffer);
        return pixels;
    }

    static int CountRed(const std::vector<uint8_t>& pixels)
    {
        int count = 0;
        // The bound also covers an empty vector, which counts 0. The black background fails the
        // test on the red channel.
        for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
            count += pixels[i] == 255 && pixels[i + 1] == 0 ? 1 : 0;
        return count;
    }

    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    PlayerSettings* m_Settings = nullptr;
    // Runs the geometry jobs. As a member it outlives TearDown, so jobs can still finish while the
    // objects are taken apart.
    ScopedJobQueue m_Jobs{3};
};
} // namespace

TEST_F(SkinnedMeshDrawGLESTest, TheSkinnedTriangleCoversThePixelsOfTheTriangleTheBoneMoved)
{
    const std::vector<uint8_t> moved = DrawMovedFrame();
    // Guards the comparison below: two blank images would be equal as well.
    ASSERT_GT(CountRed(moved), 20) << "the moved triangle covers pixels";
    const struct
    {
        bool onGpu;
        const char* name;
    } cases[] = {{false, "geometry jobs"}, {true, "transform feedback"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.onGpu && !GetGraphicsCaps().gpuSkinning)
        {
            std::printf("skipped: skinning on the GPU needs OpenGL ES 3\n");
            continue;
        }
        // A few frames in a row, each with a renderer of its own.
        for (int frame = 0; frame < 3; ++frame)
        {
            // Each round builds and destroys a renderer, so state left over from an earlier frame
            // would show up in the later ones.
            const std::vector<uint8_t> skinned = DrawSkinnedFrame(c.onGpu);
            ASSERT_EQ(moved.size(), skinned.size());
            // The images must agree byte for byte, including the edges. The counts of red pixels
            // are there to help read a failure and are not what is compared.
            EXPECT_TRUE(moved == skinned) << "frame " << frame << ": " << CountRed(skinned) << " red pixels, "
                                          << CountRed(moved) << " expected";
        }
    }
}
