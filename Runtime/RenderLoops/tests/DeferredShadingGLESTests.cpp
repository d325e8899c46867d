// The whole deferred frame of a small lit scene on the software rasteriser:
// a deferred quad lit by a directional light through the G-buffer, the light
// buffer and the final copy, a forward quad drawn from the left-over queue
// over it, compared with the golden image of the renderer and GL version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/DeferredLighting.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/tests/CameraFrameGLES.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Camera/tests/GoldenFrameGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// The lighting shader in the first test divides gl_FragCoord by a literal 64.0, so a change of
// this size has to be made there too. The sample points are fractions of it, and the golden image
// is compared at this size.
constexpr int kFrameSize = 64;

// One source text serves both stages, so the vertex half sits behind VERTEX and hands uv to the
// fragment half that Shader3 appends. The name uv must match in both halves, or a fragment that
// reads it will not link.
const std::string kVertex = "#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n"
                            "uniform mat4 glstate_matrix_mvp;\nout vec2 uv;\n"
                            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = "
                            "_glesMultiTexCoord0.xy; }\n#endif\n";

// A GLSL ES 3 shader: one pass per (state, fragment) pair, the fragment with
// its own declarations after the shared prelude.
ShaderFixture Shader3(int64_t pathID, const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& passes)
{
    // The records written here and the script text must agree by position: the script refers to a
    // program only through its index into fixture.entries.
    ShaderFixture fixture;
    fixture.pathID = pathID;
    fixture.name = name;
    fixture.script = "Shader \"" + name + "\" {\nSubShader {\n";
    // Counts blob entries, not passes: pass 0 takes entries 0 and 1, pass 1 takes 2 and 3.
    int index = 0;
    for (const auto& [state, fragment] : passes)
    {
        // The #version line has to come first in GLSL ES 3 source, which is why it is put before
        // kVertex. Each fragment string has to end in a newline, because #endif is appended
        // straight after it and a directive needs a line of its own.
        GpuProgramBlobDescription description;
        description.programType = 4;
        description.code = "#version 300 es\n" + kVertex +
                           "#ifdef FRAGMENT\nprecision highp float;\nin vec2 uv;\n" + fragment + "#endif\n";
        // The same text is stored twice, as the script below gives the vertex and the fragment
        // program an index each.
        fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
        fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
        fixture.script +=
            " Pass { " + state + "\n  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
            std::to_string(index) + " } }\n  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
            std::to_string(index + 1) + " } }\n }\n";
        index += 2;
    }
    fixture.script += "}\n}\n";
    return fixture;
}

// Owns everything a test creates through its helpers and destroys it in TearDown in dependency
// order. When the base class provides no device, SetUp stops early and TearDown skips its own part
// by the same null check, so a new step in one needs its counterpart inside that check.
class DeferredShadingGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device == nullptr)
            return;
        UseEngineDevice();
        SetScreenManager(new FixedScreen(kFrameSize, kFrameSize));
        GraphicsCaps& caps = GetGraphicsCaps();
        // Switched on by hand, because the deferred path draws forward when this capability is
        // off.
        caps.deferredShading = true;
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        m_Settings = static_cast<GraphicsSettings*>(
            ProduceObject(GraphicsSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kGraphicsSettingsSlot, m_Settings);
        // Mode 0 leaves the deferred reflections out of the frame, so the expected colours come
        // from the light and the ambient term alone.
        m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).mode = 0;
        // Opens the device frame that TearDown closes with EndFrame, so all drawing of a test body
        // falls inside one frame.
        Engine().BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            Engine().EndFrame();
            // The loop belongs to the camera, and the camera's object is in m_Objects, so its
            // textures have to go back before the loop below destroys it. The pointer stays null
            // when a test was skipped before it made a camera.
            if (m_Camera != nullptr)
                m_Camera->GetRenderLoop()->ReleaseRenderTextures();
            // Unbinds m_Target before it is destroyed further down.
            RenderTexture::SetActive(nullptr);
            for (GameObject* object : m_Objects)
                DestroyObjectImmediate(object, 0);
            // The light volume meshes are not made by the fixture, so no list of it holds them; a
            // null entry means that this test has no such mesh to free.
            for (Mesh* mesh :
                 {GetLightVolumeIcosahedron(), GetLightVolumeIcosphere(), GetLightVolumePyramid()})
                if (mesh != nullptr)
                    DestroyAndFreeObject(mesh);
            // Freed after the objects, whose mesh filters refer to it.
            if (m_Mesh != nullptr)
                DestroyAndFreeObject(m_Mesh);
            if (m_Target != nullptr)
                DestroyObjectImmediate(m_Target, 0);
            CleanupRenderBufferManager();
            // The ambient test keeps its RenderSettings in m_Assets as well as in this slot.
            // Emptying the slot first means the manager table does not point at a destroyed
            // object.
            SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
            for (Object* object : m_Assets)
                DestroyObjectImmediate(object, 0);
            // The same order as above: first the slot, then the object it pointed to.
            SetGameManagerInSlot(kGraphicsSettingsSlot, nullptr);
            DestroyObjectImmediate(m_Settings, 0);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::CleanupSurfaceMap();
            SetScreenManager(nullptr);
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }
    // The shader goes into m_Assets, so the returned reference is good until TearDown and the
    // caller must not destroy it.
    Shader& MakeShader(const ShaderFixture& fixture)
    {
        Shader* shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
        m_Assets.push_back(shader);
        return *shader;
    }
    Material& MakeMaterial(Shader& shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material);
        return *material;
    }
    // Call it once per test: m_Mesh holds a single mesh, and TearDown frees that one. Several
    // renderers can share the returned quad.
    Mesh& UnitQuad()
    {
        m_Mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        // The edges are one unit long and centred on the origin, so the size given to MakeRenderer
        // is the edge length in world units: 1.5 gives a quad reaching 0.75 to each side of its
        // position.
        const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0),
                                       Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        m_Mesh->SetVertices(positions, 4);
        m_Mesh->SetUv(0, uvs, 4);
        // The two triangles share the diagonal from corner 0 to corner 2.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        m_Mesh->UploadToGfxDevice();
        return *m_Mesh;
    }
    MeshRenderer& MakeRenderer(Mesh& mesh, Material& material, const Vector3f& position, float size)
    {
        // The null pointer ends the variable list of component names and cannot be left out.
        GameObject& object = CreateGameObject("quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(&object);
        Transform& transform =
            *static_cast<Transform*>(object.FindComponentByExactClassID(Transform::kClassID));
        transform.SetLocalPosition(position);
        transform.SetLocalScale(Vector3f(size, size, 1.0f));
        static_cast<MeshFilter*>(object.FindComponentByExactClassID(MeshFilter::kClassID))
            ->SetSharedMesh(&mesh);
        auto& renderer =
            *static_cast<MeshRenderer*>(object.FindComponentByExactClassID(MeshRenderer::kClassID));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material.GetInstanceID(), 0);
        // The tests take the transform info from the renderer by hand instead of running culling,
        // so it has to be brought up to date after the position and scale were set.
        renderer.UpdateTransformInfo();
        return renderer;
    }

    GraphicsSettings* m_Settings = nullptr;
    // Includes the camera's object, which the tests add themselves.
    std::vector<GameObject*> m_Objects;
    // Shaders, materials and the render settings of the ambient test, in the order they were made.
    std::vector<Object*> m_Assets;
    Mesh* m_Mesh = nullptr;
    RenderTexture* m_Target = nullptr;
    // Not an owner: the camera goes with its game object in m_Objects.
    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(DeferredShadingGLESTest, LitSceneMatchesTheGoldenFrame)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GraphicsCaps& caps = GetGraphicsCaps();
    // The G-buffer shader below declares four colour outputs, at locations 0 to 3.
    if (caps.maxRenderTargets < 4)
        GTEST_SKIP() << "needs four colour targets";

    // The G-buffer pass writes red albedo, a normal and an unlit light
    // buffer (the low dynamic range light buffer holds 2^-light).
    Shader& object = MakeShader(
        Shader3(1, "Test/DeferredRed",
                {{"Tags { \"LightMode\"=\"Deferred\" } Cull Off",
                  "layout(location = 0) out vec4 gbuffer0;\nlayout(location = 1) out vec4 gbuffer1;\n"
                  "layout(location = 2) out vec4 gbuffer2;\nlayout(location = 3) out vec4 gbuffer3;\n"
                  "void main() { gbuffer0 = vec4(1.0, 0.0, 0.0, 1.0); gbuffer1 = vec4(0.0); "
                  "gbuffer2 = vec4(0.5, 0.5, 0.0, 1.0); gbuffer3 = vec4(1.0); }\n"}}));
    // Has no pass with the Deferred light mode, which is what sends its quad to the left-over
    // queue and so to the forward drawing after the lighting.
    Shader& forward =
        MakeShader(Shader3(2, "Test/ForwardGreen",
                           {{"Tags { \"LightMode\"=\"ForwardBase\" } Cull Off",
                             "out vec4 result;\nvoid main() { result = vec4(0.0, 1.0, 0.0, 1.0); }\n"}}));
    // Pass 0 adds half the light's colour times the albedo; pass 1 copies
    // the light buffer where an object was drawn.
    Shader& shading = MakeShader(Shader3(
        3, "Hidden/Internal-DeferredShading",
        {{"ZWrite Off ZTest Always Cull Off Blend [_SrcBlend] [_DstBlend]",
          "uniform highp sampler2D _CameraGBufferTexture0;\nuniform vec4 _LightColor;\nout vec4 result;\n"
          "void main() { vec4 albedo = texture(_CameraGBufferTexture0, gl_FragCoord.xy / 64.0); "
          "result = vec4(exp2(-albedo.rgb * _LightColor.rgb * 0.5), 1.0); }\n"},
         {"ZWrite Off ZTest Always Cull Off",
          "uniform highp sampler2D _LightBuffer;\nout vec4 result;\n"
          "void main() { vec4 light = texture(_LightBuffer, uv); if (light.a == 0.0) discard; "
          "result = vec4(-log2(max(light.rgb, vec3(1.0 / 1024.0))), 1.0); }\n"}}));
    // The loop takes its lighting shader from these settings, so the reference has to be in place
    // before the frame is drawn.
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).shader =
        ShaderReference(&shading);

    // In world units the red quad covers x from -1.35 to 0.15 at depth 5, and the green one x from
    // 0 to 1.2 at depth 4. They overlap between 0 and 0.15, where the nearer green quad has to
    // win.
    Mesh& mesh = UnitQuad();
    MeshRenderer& red = MakeRenderer(mesh, MakeMaterial(object), Vector3f(-0.6f, 0.0f, 5.0f), 1.5f);
    MeshRenderer& green = MakeRenderer(mesh, MakeMaterial(forward), Vector3f(0.6f, 0.3f, 4.0f), 1.2f);

    // The camera renders into a texture of its own.
    GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    m_Objects.push_back(&cameraObject);
    Camera& camera = *static_cast<Camera*>(&cameraObject.GetComponentAtIndex(1));
    m_Camera = &camera;
    camera.SetRenderingPath(Camera::kRenderPathDeferred);
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(ColorRGBA(0.2f, 0.4f, 0.6f, 1.0f));
    // The target has to exist on the device before the camera is pointed at it, hence the asserted
    // Create in between.
    m_Target = MakeFrameTarget(kFrameSize);
    ASSERT_TRUE(m_Target->Create());
    camera.SetTargetTexture(m_Target);
    // Stops the test if the camera reports another path, since a forward picture would make the
    // failures below hard to read.
    ASSERT_EQ(Camera::kRenderPathDeferred, camera.GetRenderingPath());

    // A white light of strength 1. The lighting pass halves it, so red albedo 1 gives 1 * 1 * 0.5
    // = 0.5 and is written as 2^-0.5, about 0.707. In this encoding light adds up by multiplying:
    // 2^-a * 2^-b = 2^-(a+b).
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    sun.m_FinalColor = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    sun.m_Direction = Vector3f(0.0f, 0.0f, 1.0f);
    sun.m_WorldToLight.SetIdentity();
    CullResults results;
    // The record holds a reference, as culling's do; the light outlives it.
    sun.AddRef();
    // The list, the total, the count for the directional group and the main light index are filled
    // by hand and must all describe this one light at index 0.
    results.activeLights.lights.emplace_back().lightData = &sun;
    results.activeLights.numLights = 1;
    results.activeLights.groupCounts[kDirectionalLights] = 1;
    results.mainLightIndex = 0;
    // Both quads go in as visible nodes; the loop itself sorts them into the G-buffer pass and the
    // left-overs by the passes of their shaders.
    for (MeshRenderer* renderer : {&red, &green})
    {
        VisibleNode& node = results.visibleNodes.emplace_back();
        node.transformInfo = renderer->GetTransformInfo();
        node.renderer = renderer;
    }

    camera.SetCurrentRenderTarget(m_Target);
    RenderTexture::SetActive(m_Target);
    camera.SetupRender(GlobalPassContext(), camera.GetMatricesSnapshot(), 0);
    // Set a second time, so that the loop starts from m_Target whichever target SetupRender left
    // as the current one.
    camera.SetCurrentRenderTarget(m_Target);
    DoRenderLoop(*camera.GetRenderLoop(), Camera::kRenderPathDeferred, results,
                 &camera.GetShadowTextureCache(), 0);

    // The deferred loop draws into several targets, so the camera's texture is made active again
    // before its pixels are read.
    RenderTexture::SetActive(m_Target);
    std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
    ASSERT_TRUE(Engine().CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
    // Packs red, green and blue into 0xRRGGBB and drops alpha, so a colour compares as one number:
    // the background 0.2, 0.4, 0.6 becomes the bytes 51, 102, 153, which is 0x336699.
    auto at = [&](int x, int y)
    {
        const uint8_t* p = &pixels[(size_t(y) * kFrameSize + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    // The clear colour in a corner, the lit red quad (half the light) on the
    // left, the forward green quad on the right.
    EXPECT_EQ(0x336699u, at(1, 1));
    // Pixel (24, 28), which only the red quad covers.
    const uint32_t lit = at(kFrameSize * 3 / 8, kFrameSize * 7 / 16);
    // Half of 255 is 127.5; the margin of 2 takes up the rounding in the light buffer and in the
    // target.
    EXPECT_NEAR(127, int(lit >> 16), 2);
    // Green and blue must be exactly zero: their albedo is 0, so they are stored as 2^0 = 1, and
    // the logarithm of 1 gives 0 back.
    EXPECT_EQ(0u, lit & 0xFFFFu);
    // Pixel (40, 36), inside the green quad. No lighting touches it, so the value is exact.
    EXPECT_EQ(0x00FF00u, at(kFrameSize * 5 / 8, kFrameSize * 9 / 16));

    // The point checks tell which stage went wrong; the image comparison takes in the rest of the
    // frame, such as the quad edges and the overlap.
    EXPECT_GOLDEN_FRAME("DeferredFrame", pixels, kFrameSize);
}

TEST_F(DeferredShadingGLESTest, UnlitObjectShowsTheAmbientColourInTheDeferredAndPrePassLoops)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.maxRenderTargets < 4)
        GTEST_SKIP() << "needs four colour targets";
    // The second round of the loop below needs it: the pre-pass loop runs only on a device with
    // this capability.
    caps.deferredLighting = true;
    RenderSettings* settings = static_cast<RenderSettings*>(
        ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    m_Assets.push_back(settings);
    // Reset comes first, so that the two ambient values set next are not overwritten by defaults.
    settings->Reset();
    // The intensity doubles the sky colour to 0.25, 0.5 and 0.75, which in bytes is 63.75, 127.5
    // and 191.25: the 64, 128 and 191 expected at the end.
    settings->m_AmbientSkyColor = ColorRGBA(0.125f, 0.25f, 0.375f, 1.0f);
    settings->m_AmbientIntensity = 2.0f;
    SetGameManagerInSlot(kRenderSettingsSlot, settings);

    // Black albedo and no lights: only the ambient light reaches the object.
    // The deferred pass puts it in the light buffer (2^-light); the pre-pass
    // final pass draws it.
    Shader& unlit = MakeShader(
        Shader3(1, "Test/AmbientOnly",
                {{"Tags { \"LightMode\"=\"Deferred\" } Cull Off",
                  "uniform vec4 orvex_Ambient;\nlayout(location = 0) out vec4 gbuffer0;\n"
                  "layout(location = 1) out vec4 gbuffer1;\nlayout(location = 2) out vec4 gbuffer2;\n"
                  "layout(location = 3) out vec4 gbuffer3;\n"
                  "void main() { gbuffer0 = vec4(0.0, 0.0, 0.0, 1.0); gbuffer1 = vec4(0.0); "
                  "gbuffer2 = vec4(0.5, 0.5, 0.0, 1.0); gbuffer3 = vec4(exp2(-orvex_Ambient.rgb), 1.0); }\n"},
                 {"Tags { \"LightMode\"=\"PrePassBase\" } Cull Off",
                  "out vec4 result;\nvoid main() { result = vec4(0.5, 0.5, 1.0, 0.0); }\n"},
                 {"Tags { \"LightMode\"=\"PrePassFinal\" } Cull Off",
                  "uniform vec4 orvex_Ambient;\nout vec4 result;\nvoid main() { result = "
                  "vec4(orvex_Ambient.rgb, 1.0); }\n"}}));
    // The results list no light, so pass 0 is a plain white fill. Pass 1 undoes the 2^-light
    // encoding; the lower bound of 1/1024 keeps the logarithm finite and caps the light at 10, and
    // the discard leaves pixels no object wrote as they were.
    Shader& shading = MakeShader(Shader3(
        3, "Hidden/Internal-DeferredShading",
        {{"ZWrite Off ZTest Always Cull Off", "out vec4 result;\nvoid main() { result = vec4(1.0); }\n"},
         {"ZWrite Off ZTest Always Cull Off",
          "uniform highp sampler2D _LightBuffer;\nout vec4 result;\n"
          "void main() { vec4 light = texture(_LightBuffer, uv); if (light.a == 0.0) discard; "
          "result = vec4(-log2(max(light.rgb, vec3(1.0 / 1024.0))), 1.0); }\n"}}));
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).shader =
        ShaderReference(&shading);
    // Two units wide and centred on the view axis, so it covers the middle pixel that is read
    // back.
    MeshRenderer& quad = MakeRenderer(UnitQuad(), MakeMaterial(unlit), Vector3f(0.0f, 0.0f, 5.0f), 2.0f);

    GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    m_Objects.push_back(&cameraObject);
    Camera& camera = *static_cast<Camera*>(&cameraObject.GetComponentAtIndex(1));
    m_Camera = &camera;
    camera.SetClearFlags(Camera::kClearSolidColor);
    // Magenta is far from the expected colour in red and green, so a middle pixel that the quad
    // failed to cover cannot pass.
    camera.SetBackgroundColor(ColorRGBA(1.0f, 0.0f, 1.0f, 1.0f));
    m_Target = MakeFrameTarget(kFrameSize);
    ASSERT_TRUE(m_Target->Create());
    camera.SetTargetTexture(m_Target);

    // Both loops run on the same camera, target and quad and must agree on the colour, although
    // one goes through the light buffer and the other draws the ambient term straight from its
    // final pass.
    for (const int path : {Camera::kRenderPathDeferred, Camera::kRenderPathPrePass})
    {
        SCOPED_TRACE(path == Camera::kRenderPathDeferred ? "deferred" : "pre-pass");
        camera.SetRenderingPath(path);
        CullResults results;
        VisibleNode& node = results.visibleNodes.emplace_back();
        node.transformInfo = quad.GetTransformInfo();
        node.renderer = &quad;
        camera.SetCurrentRenderTarget(m_Target);
        RenderTexture::SetActive(m_Target);
        // Wipes the picture of the first round, so the pre-pass loop cannot pass on pixels the
        // deferred loop left behind.
        Engine().Clear(kGfxClearAll, ColorRGBA(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        camera.SetupRender(GlobalPassContext(), camera.GetMatricesSnapshot(), 0);
        camera.SetCurrentRenderTarget(m_Target);
        DoRenderLoop(*camera.GetRenderLoop(), path, results, &camera.GetShadowTextureCache(), 0);

        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        ASSERT_TRUE(Engine().CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        // The pixel (32, 32), at byte (32 * 64 + 32) * 4 = 8320.
        const uint8_t* middle = &pixels[(size_t(kFrameSize / 2) * kFrameSize + kFrameSize / 2) * 4];
        EXPECT_NEAR(64, middle[0], 3);
        EXPECT_NEAR(128, middle[1], 3);
        EXPECT_NEAR(191, middle[2], 3);
    }
}
