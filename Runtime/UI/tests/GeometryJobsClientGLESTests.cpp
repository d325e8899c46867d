// Geometry jobs of a CPU-skinned mesh and of a canvas batch, drawn on the
// OpenGL ES device itself and through a device client, direct and threaded:
// the jobs fill the real buffers behind the client's proxies, so the pixels
// are the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/Simd/BoneInfluence.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/tests/ClientScreenGLES.h"
#include "Runtime/UI/tests/PixelScreenGLES.h"
#include "Runtime/UI/tests/UITestSupport.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ScopedJobQueue.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

using namespace UI;

namespace
{
// Clip space is 2 units wide, so one pixel is 2 / 16 = 0.125 units.
constexpr int kSize = 16;

// DrawFrame runs one whole frame for a mode, and the other helpers build or draw its parts. Since
// every mode goes through the same code, a difference in pixels comes from the path to the device.
class GeometryJobsClientGLESTest : public UIFixture
{
public:
    GeometryJobsClientGLESTest() : UIFixture(kSize, kSize), m_Jobs(3) {}

protected:
    // One frame on a fresh screen of the mode, with objects made for it and
    // gone before it: a skinned triangle moved by its bone, then an overlay
    // canvas with two quads. Answers the screen's pixels (empty when the
    // screen could not be made).
    std::vector<uint8_t> DrawFrame(ClientScreenGLES::Mode mode)
    {
        // Declared before the objects, so it is destroyed after them: they are taken down by hand
        // at the end of the function while the device still exists.
        std::unique_ptr<ClientScreenGLES> screen = ClientScreenGLES::Create(kSize, mode);
        if (screen == nullptr)
            return {};
        Shader* shader = ProduceShaderFromRecord(WriteShaderRecord(VertexColorShader()));
        EXPECT_NE(nullptr, shader);
        if (shader == nullptr)
            return {};
        Material* material = Material::CreateMaterial(*shader, 0);

        Canvas& canvas = MakeCanvas("Canvas");
        std::vector<Mesh*> meshes;
        // The red quad covers columns 2 to 8 and rows 2 to 8, the green one columns 6 to 13 and
        // rows 5 to 11. They share columns 6 to 8 and rows 5 to 8, 12 pixels in which the blend of
        // both shows.
        Quad(canvas.GetGameObject(), meshes, *material, 2, 2, 9, 9, ColorRGBAf(1, 0, 0, 1));
        Quad(canvas.GetGameObject(), meshes, *material, 6, 5, 14, 12, ColorRGBAf(0, 1, 0, 0.5f));

        Mesh& skin = SkinnedTriangle(meshes);
        GameObject& bone = Make("Bone", nullptr, {}, true, "Transform");
        // A move by 2 pixels right and 1 pixel up (0.25 / 0.125 and 0.125 / 0.125). A triangle
        // drawn without skinning would therefore land on other pixels.
        bone.GetTransform().SetPosition(Vector3f(0.25f, 0.125f, 0));
        GameObject& skinned = Make("Skinned", nullptr, {}, true, "Transform");
        SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(AllocateInstanceID(
            ProduceObjectOfClass<SkinnedMeshRenderer>(kMemBaseObject, kCreationModeRegister)));
        skinned.AttachComponentNoAwake(*renderer);
        renderer->SetMesh(&skin);
        renderer->SetQuality(1);
        renderer->GetBones().push_back(PPtr<Transform>(&bone.GetTransform()));

        GfxDevice& device = GetGfxDevice();
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
        device.BeginFrame();
        device.SetViewport(RectInt{0, 0, kSize, kSize});
        // The blue of 0.25 reads back as 64 (0.25 x 255 = 63.75), the value the test counts.
        device.Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.25f, 1.0f), 1.0f, 0);
        UpdateAllSkinnedMeshes(false, nullptr);
        // The draw below reads the vertex buffer that the job fills, so the job has to be finished
        // first.
        device.SyncGeometryJob(renderer->GetGeometryJobHandle());
        DrawSkinned(device, *renderer, *material);
        const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        // The canvas is updated before it renders, and it renders after the skinned triangle, so
        // the quads cover the triangle where they overlap.
        hooks.CanvasUpdateAll();
        hooks.CanvasWillRender();
        hooks.CanvasOverlayRender(0);
        // The pixels are read inside the frame, after the last draw and before EndFrame.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        device.EndFrame();

        // Users go before what they use: the game objects with their renderers, then the meshes,
        // then the material, and last the shader the material was made from.
        Destroy(skinned);
        Destroy(bone);
        Destroy(canvas.GetGameObject());
        for (Mesh* mesh : meshes)
            DestroyAndFreeObject(mesh);
        DestroyAndFreeObject(material);
        DestroyAndFreeObject(shader);
        ProcessPendingShaderChanges();
        CleanupShaderGlobals();
        return pixels;
    }

    // Vertex colours blended by their alpha, no texture: what the pixels show
    // is what the geometry jobs wrote.
    static ShaderFixture VertexColorShader()
    {
        // Each turn of the loop writes one source for one GLSL dialect, with the vertex and
        // fragment stages behind #ifdef. The script below picks among the entries by index.
        ShaderFixture shader;
        for (bool es3 : {true, false})
        {
            const std::string in = es3 ? "in" : "attribute";
            const std::string out = es3 ? "out" : "varying";
            GpuProgramBlobDescription description;
            description.programType = es3 ? 4 : 5;
            description.code = std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in +
                               " vec4 _glesVertex;\n" + in +
                               " vec4 _glesColor;\nuniform highp mat4 "
                               "glstate_matrix_mvp;\n" +
                               out +
                               " lowp vec4 xlv_COLOR;\nvoid main() { gl_Position = "
                               "glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }\n#endif\n"
                               "#ifdef FRAGMENT\nprecision mediump float;\n" +
                               (es3 ? "in" : "varying") + " lowp vec4 xlv_COLOR;\n" +
                               (es3 ? "out vec4 color;\nvoid main() { color" : "void main() { gl_FragColor") +
                               " = xlv_COLOR; }\n#endif\n";
            description.bindings = {{0, 0}, {2, 1}};
            // The same blob is added twice, as vertex and as fragment program. ES 3 comes first,
            // so its entries are 0 and 1 and those of ES 2 are 2 and 3; changing the loop order
            // would break the GpuProgramIndex values in the script.
            shader.entries.push_back(GpuProgramBlobWriter::Write(description));
            shader.entries.push_back(GpuProgramBlobWriter::Write(description));
        }
        shader.pathID = 1;
        shader.name = "Test/VertexColor";
        // With culling off and the depth test always passing, neither winding nor depth decides
        // what shows, only draw order and alpha.
        shader.script =
            "Shader \"Test/VertexColor\" {\nSubShader {\n Tags { \"Queue\"=\"Transparent\" }\n Pass {\n"
            "  Cull Off\n  ZWrite Off\n  ZTest Always\n  Blend SrcAlpha OneMinusSrcAlpha\n"
            "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { GpuProgramIndex 2 } }\n"
            "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { GpuProgramIndex 3 } }\n"
            " }\n}\n}\n";
        shader.baked = true;
        return shader;
    }

    // A quad of a canvas renderer covering screen pixels [x0, x1) x [y0, y1).
    void Quad(GameObject& parent, std::vector<Mesh*>& meshes, Material& material, int x0, int y0, int x1,
              int y1, const ColorRGBAf& color)
    {
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        meshes.push_back(mesh);
        // The canvas has its origin at the screen's centre, so pixel edges move by half the size:
        // with h = 8, x0 = 2 becomes -6 and x1 = 9 becomes 1.
        const float h = kSize / 2.0f;
        const Vector3f positions[4] = {Vector3f(x0 - h, y0 - h, 0), Vector3f(x1 - h, y0 - h, 0),
                                       Vector3f(x1 - h, y1 - h, 0), Vector3f(x0 - h, y1 - h, 0)};
        mesh->SetVertices(positions, 4);
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        GameObject& object = Make("Quad", &parent, {"CanvasRenderer"});
        CanvasRenderer& renderer =
            *DynamicCastToCanvasRenderer(object.FindComponentByExactClassID(CanvasRenderer::kClassID));
        renderer.SetMesh(mesh);
        // The slot count is set before slot 0 is filled.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(&material, 0);
        // The mesh has no vertex colours of its own, so this colour is what the quad shows.
        renderer.SetColor(color);
    }

    // A triangle in clip space with normals, every vertex on bone 0 with an
    // identity bind pose.
    static Mesh& SkinnedTriangle(std::vector<Mesh*>& meshes)
    {
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        meshes.push_back(mesh);
        // Full weight on the first influence and none on the other three. With an identity bind
        // pose the skinned position is the vertex moved by the bone: (-0.9, -0.9) ends at (-0.65,
        // -0.775).
        mesh->GetSharedMeshData().GetBoneWeights().resize_fill(3, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        const Vector3f positions[3] = {Vector3f(-0.9f, -0.9f, 0), Vector3f(0.3f, -0.8f, 0),
                                       Vector3f(-0.4f, 0.5f, 0)};
        mesh->SetVertices(positions, 3);
        const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        mesh->SetNormals(normals, 3);
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0);
        // One bind pose and one name hash, to match the single bone that the weights refer to and
        // that the renderer is given.
        mesh->GetSharedMeshData().GetBindPoses().push_back(Matrix4x4f::identity);
        mesh->GetBoneNameHashes().push_back(1000u);
        return *mesh;
    }

    // The skinned positions drawn as they are (identity matrices) with the
    // material's first pass.
    static void DrawSkinned(GfxDevice& device, SkinnedMeshRenderer& renderer, Material& material)
    {
        VertexBuffer* output = renderer.GetOutputVertexBuffer();
        // An ASSERT returns from this helper only, which is why the helper returns void. DrawFrame
        // goes on after a failure and still ends the frame and destroys its objects.
        ASSERT_NE(nullptr, output);
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        // The pass is set before the draw because its bindings tell which vertex channels feed the
        // shader's inputs.
        const VertexChannelBindings* bindings = material.SetPass(0, GlobalPassContext(), 0);
        ASSERT_NE(nullptr, bindings);
        VertexChannelsLayout layout{};
        // Position sits at byte 0 and the normal at byte 12, after three 4-byte floats. No colour
        // channel is declared, although the shader reads a colour.
        layout.channels[0] = ChannelInfo{0, 0, uint8_t(ChannelFormat::Float32), 3};
        layout.channels[1] = ChannelInfo{0, 12, uint8_t(ChannelFormat::Float32), 3};
        // The stride is worked out from the buffer's size, so the buffer must hold exactly three
        // vertices: 72 bytes give 24, a position and a normal each.
        const VertexStreamSource stream{output, static_cast<uint32_t>(output->size / 3)};
        // The mesh's indices are 0, 1, 2, so drawing three vertices in a row without an index
        // buffer gives the same triangle.
        const DrawBuffersRange range{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1};
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), *bindings);
    }

    // Counts exact matches and ignores alpha. The loop's bound keeps it from reading past an
    // incomplete last pixel, and an empty vector counts 0.
    static int CountRgb(const std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b)
    {
        int count = 0;
        for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
            count += pixels[i] == r && pixels[i + 1] == g && pixels[i + 2] == b ? 1 : 0;
        return count;
    }

    // As a member of the derived class the queue is destroyed before UIFixture's destructor runs.
    // Objects with geometry jobs should be gone by then, and DrawFrame destroys its own.
    ScopedJobQueue m_Jobs;
};

// The frame drawn on the device itself is the reference. Its colours are checked first, because
// two equally blank frames would match as well.
TEST_F(GeometryJobsClientGLESTest, SkinnedMeshAndCanvasThroughTheClientMatchTheDevicesPixels)
{
    const std::vector<uint8_t> reference = DrawFrame(ClientScreenGLES::kDevice);
    ASSERT_FALSE(reference.empty()) << "no OpenGL ES device on the test context";
    // Each part of the frame left its mark: the clear colour, the opaque red
    // quad, the half green one over it and the skinned triangle (black: the
    // pass's colour input has no channel) outside the quads.
    EXPECT_GT(CountRgb(reference, 0, 0, 64), 10);
    EXPECT_GT(CountRgb(reference, 255, 0, 0), 4);
    // Half alpha is stored as 128 of 255, so green gives 255 x 128 / 255 = 128 and the red beneath
    // keeps 255 x 127 / 255 = 127.
    EXPECT_GT(CountRgb(reference, 127, 128, 0), 4);
    // Black appears only if the triangle is opaque; with zero alpha the blend would leave the blue
    // of the clear.
    EXPECT_GT(CountRgb(reference, 0, 0, 0), 4);

    const struct
    {
        ClientScreenGLES::Mode mode;
        const char* name;
    } cases[] = {{ClientScreenGLES::kClientDirect, "direct client"},
                 {ClientScreenGLES::kClientThreaded, "threaded client"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> pixels = DrawFrame(c.mode);
        ASSERT_FALSE(pixels.empty());
        // Compared as text, so a failure shows the rows that differ. The text holds red, green and
        // blue, which leaves alpha out of the comparison.
        EXPECT_EQ(PixelsAsText(reference, kSize), PixelsAsText(pixels, kSize));
    }
}
} // namespace
