// A mesh drawn for one frame on the software rasteriser: a camera culls the
// scene's list and its forward loop draws the quad that is in view, in the
// pixels the quad's world matrix puts it on, and not the one behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/MeshIntermediateRenderer.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/tests/CameraFrameGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// Two quads are handed to the scene for a single frame, one in front of the camera and one behind,
// and the frame is run step by step: cull, set up, clear, draw, read back. The visible count is
// asserted between culling and drawing, and the pixels afterwards. With a view two units high,
// this frame size gives 16 pixels per unit, so the quad's edges fall exactly between pixels and
// each pixel is clearly in or out. The fixture owns what the test creates and releases it even
// when an assertion ends the test early.
constexpr int kFrameSize = 32;

// One GLSL ES 3 pass that paints red where the mesh lies.
ShaderFixture RedShader()
{
    GpuProgramBlobDescription description;
    description.programType = 4;
    description.code =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nout vec4 result;\n"
        "void main() { result = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n";
    ShaderFixture fixture;
    fixture.pathID = 1;
    fixture.name = "Test/Red";
    // One text serves both stages, and the script names entry 0 for the vertex and entry 1 for the
    // fragment program, hence two copies.
    fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
    fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
    // With ZTest Always and Cull Off, neither stored depth nor winding can hide a quad, so a
    // missing red pixel points to culling, placement or the draw itself.
    fixture.script = "Shader \"Test/Red\" {\nSubShader {\n Pass { ZTest Always ZWrite Off Cull Off\n"
                     "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                     "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    return fixture;
}

class MeshIntermediateRendererGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device == nullptr)
            return;
        m_Managers.Install(&UseEngineDevice(), kFrameSize);
        Engine().BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            Engine().EndFrame();
            // The one-frame renderers were created with the mesh and material, so they are dropped
            // before either is destroyed.
            GetRendererScene().GetIntermediateRenderers().Clear(0);
            // The render loop is reached through the camera, so its textures are released while
            // the camera still exists. The pointers are null when the test was skipped or stopped
            // before creating them.
            if (m_Camera != nullptr)
                m_Camera->GetRenderLoop()->ReleaseRenderTextures();
            RenderTexture::SetActive(nullptr);
            if (m_CameraObject != nullptr)
                DestroyObjectImmediate(m_CameraObject, 0);
            if (m_Target != nullptr)
                DestroyObjectImmediate(m_Target, 0);
            if (m_Mesh != nullptr)
                DestroyObjectImmediate(m_Mesh, 0);
            for (Object* object : m_Assets)
                DestroyObjectImmediate(object, 0);
            GetRenderBufferManager().ReleaseAll();
            CleanupRenderBufferManager();
            m_Managers.Restore();
        }
        GfxDeviceGLESTest::TearDown();
    }

    CameraFrameManagers m_Managers;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Target = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(MeshIntermediateRendererGLESTest, TheQuadInViewCoversItsPixelsAndTheOneBehindIsNotDrawn)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Shader* shader = ProduceShaderFromRecord(WriteShaderRecord(RedShader()));
    Material* material = Material::CreateMaterial(*shader, 0);
    // Material before shader: TearDown destroys the list in this order, and the material was
    // created from the shader.
    m_Assets.push_back(material);
    m_Assets.push_back(shader);

    m_Mesh = static_cast<Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
    // Positions are enough here, as the vertex program reads no texture coordinates.
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                   Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
    m_Mesh->SetVertices(positions, 4);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));

    // An orthographic camera two units high at the origin looking down +z.
    m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
    m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentDerivedFrom(Camera::kClassID));
    m_Camera->SetOrthographic(true);
    m_Camera->SetOrthographicSize(1.0f);
    m_Camera->SetNear(0.3f);
    m_Camera->SetFar(20.0f);
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f));
    m_Target = MakeFrameTarget(kFrameSize);
    ASSERT_TRUE(m_Target->Create());
    m_Camera->SetTargetTexture(m_Target);

    // In view, a quarter of the frame to the right; behind the camera, where
    // it would cover the middle of the frame were it drawn.
    Matrix4x4f inView, behind;
    // The unit quad moves to x 0 to 1, touching the right edge of the view, at a depth of 5 that
    // lies between the near plane at 0.3 and the far plane at 20.
    inView.SetTranslate(Vector3f(0.5f, 0.0f, 5.0f));
    behind.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    PPtr<Material> red(material);
    // Only success is checked and no pointer is kept; the scene's intermediate list holds the
    // renderers until TearDown clears it.
    ASSERT_NE(nullptr,
              MeshIntermediateRenderer::Create(inView, m_Mesh, red, 0, kShadowCastingOff, false, 0, nullptr));
    ASSERT_NE(nullptr,
              MeshIntermediateRenderer::Create(behind, m_Mesh, red, 0, kShadowCastingOff, false, 0, nullptr));

    Camera& camera = *m_Camera;
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    // Two renderers were created, so a count of one shows that culling itself rejected the quad
    // behind the camera, before any drawing could clip it.
    ASSERT_EQ(1u, results.visibleNodes.size());
    camera.SetCurrentRenderTarget(m_Target);
    RenderTexture::SetActive(m_Target);
    camera.SetupRender(GlobalPassContext(), camera.GetMatricesSnapshot(), 0);
    camera.SetCurrentRenderTarget(m_Target);
    // The clear comes before the loop, since the check below expects 0 in red and green wherever
    // the quad does not lie.
    camera.Clear(false);
    DoRenderLoop(*camera.GetRenderLoop(), Camera::kRenderPathForward, results,
                 &camera.GetShadowTextureCache(), 0);
    // Made active again so that the capture reads the camera's target whatever the render loop
    // left bound.
    RenderTexture::SetActive(m_Target);
    std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
    ASSERT_TRUE(Engine().CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));

    // The quad spans x in [0, 1] and y in [-0.5, 0.5] of the [-1, 1] view:
    // pixels 16 to 31 across and 8 to 23 up.
    int covered = 0;
    for (int y = 0; y < kFrameSize; ++y)
    {
        for (int x = 0; x < kFrameSize; ++x)
        {
            const uint8_t* pixel = &pixels[(size_t(y) * kFrameSize + x) * 4];
            // No upper limit on x is needed because the quad reaches the frame's edge. In y, (-0.5
            // + 1) * 16 = 8 is the first row and (0.5 + 1) * 16 = 24 the first one past it.
            const bool inside = x >= 16 && y >= 8 && y <= 23;
            covered += pixel[0] == 255 ? 1 : 0;
            ASSERT_EQ(inside ? 255 : 0, pixel[0]) << x << ", " << y;
            // Green must stay 0 everywhere, which tells the shader's red from white or another
            // colour with full red.
            ASSERT_EQ(0, pixel[1]) << x << ", " << y;
        }
    }
    // Counted from the pixels alone, this also ties the inside test to the quad's size: one unit
    // by one unit at 16 pixels each.
    EXPECT_EQ(16 * 16, covered);
}
