// The light pass on the software rasteriser: a point light around the camera
// is drawn into a target whose stencil holds the G-buffer classification of
// one object; the light's excluded-layer bit keeps it from that object's
// pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/DeferredLighting.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/BuiltinMeshes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// Pass 0 adds white wherever it draws.
ShaderFixture AddWhiteShader()
{
    // Both program entries hold this same source; the VERTEX and FRAGMENT blocks keep the two
    // stages apart.
    GpuProgramBlobDescription description;
    description.programType = 4;
    description.code =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nout vec4 result;\n"
        "void main() { result = vec4(1.0); }\n#endif\n";
    ShaderFixture fixture;
    fixture.pathID = 1;
    fixture.name = "Test/AddWhiteLight";
    // The order of these entries matters: the script names the vertex program as index 0 and the
    // fragment program as index 1.
    fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
    fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
    // Blend One One adds to the target, so one draw over cleared black gives 1 in all four
    // channels. ZWrite Off keeps the scene depth that the light's depth test compares with.
    fixture.script = "Shader \"Test/AddWhiteLight\" {\nSubShader {\n Pass { ZWrite Off Blend One One\n"
                     "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                     "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    return fixture;
}

// Sets up the engine around the GLES test device. The camera, material and shader are made by the
// first LightCentre call, reused by later ones in the same test and destroyed in TearDown.
class DeferredLightingGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        // Without a device none of the engine setup runs, and TearDown tests the same pointer so
        // that it undoes only what was done.
        if (m_Device == nullptr)
            return;
        UseEngineDevice();
        // The screen gets the same size as the render target made in LightCentre.
        SetScreenManager(new FixedScreen(kScreenSize, kScreenSize));
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        Engine().BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            Engine().EndFrame();
            // The active target and the current camera are global references, so they are dropped
            // before the objects behind them are destroyed. The device is unset last, after the
            // steps that release resources.
            RenderTexture::SetActive(nullptr);
            ReleaseGeneratedBuiltinMeshes();
            GetCameraRenderRegistry().SetCurrentCamera(nullptr);
            if (m_CameraObject != nullptr)
                DestroyObjectImmediate(m_CameraObject, 0);
            // The material was added before its shader, so it is destroyed first and never refers
            // to a dead shader.
            for (Object* object : m_Assets)
                DestroyObjectImmediate(object, 0);
            CleanupRenderBufferManager();
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::CleanupSurfaceMap();
            SetScreenManager(nullptr);
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }

    // The centre pixel after lighting a target whose stencil is `stencil`
    // everywhere, with a point light around the scene that excludes layer 5
    // (the first excluded layer: stencil bit 3).
    uint32_t LightCentre(int stencil)
    {
        // Only the first call creates the objects. Later calls differ just in the stencil value,
        // so a change in the result comes from the stencil test.
        if (m_Material == nullptr)
        {
            Shader* shader = ProduceShaderFromRecord(WriteShaderRecord(AddWhiteShader()));
            m_Material = Material::CreateMaterial(*shader, 0);
            m_Assets.push_back(m_Material);
            m_Assets.push_back(shader);
            m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
            // The cast relies on the lookup by exact class ID. The component belongs to the game
            // object, which is why TearDown destroys only m_CameraObject.
            m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentByExactClassID(Camera::kClassID));
            m_Camera->SetNear(1.0f);
            m_Camera->SetFar(20.0f);
            GetCameraRenderRegistry().SetCurrentCamera(m_Camera);
        }
        RenderTexture* target = GetRenderBufferManager().GetTempBuffer(
            kScreenSize, kScreenSize, kDepthFormat24, kRTFormatARGB32, 0, 0, 1);
        EXPECT_NE(nullptr, target);
        // 0xDEAD equals neither the lit value 0xFFFFFFFF nor the unlit value 0, so a missing
        // target cannot pass for an unlit pixel.
        if (target == nullptr || !target->Create())
            return 0xDEADu;
        // The viewport and the clear below act on the active target, so it has to be set first.
        RenderTexture::SetActive(target);
        Engine().SetViewport(RectInt{0, 0, kScreenSize, kScreenSize});
        // The scene lies at view depth 10, inside the light.
        const Matrix4x4f& projection = m_Camera->GetProjectionMatrix();
        // Dividing by w gives a depth from -1 to 1, and halving and adding 0.5 maps it to 0 to 1
        // for the clear. With a usual OpenGL perspective, near 1 and far 20, view depth 10 gives
        // 17/19, stored as 18/19 or about 0.947.
        const Vector4f clip = projection.MultiplyVector4(Vector4f(0.0f, 0.0f, -10.0f, 1.0f));
        Engine().Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), clip.z / clip.w * 0.5f + 0.5f,
                       stencil);
        Engine().SetProjectionMatrix(projection);
        Engine().SetViewMatrix(m_Camera->GetWorldToCameraMatrix());

        SharedLightData data;
        data.m_Type = kLightPoint;
        data.m_WorldPosition = Vector3f(0.0f, 0.0f, 10.0f);
        // Around z = 10 a range of 4 covers depths 6 to 14. The far side, near 14, lies behind the
        // scene depth of 10 and so passes a depth-greater test.
        data.m_Range = 4.0f;
        // This is the inverse of the light's position: it moves the point (0, 0, 10) to the origin
        // of light space.
        data.m_WorldToLight.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
        // All bits but bit 5 are set, giving 0xFFFFFFDF. The layer table further down is built
        // from that same bit 5, and the two must name the same layer.
        data.m_CullingMask = ~(1u << 5);
        CulledLightSet active;
        CulledLight& light = active.lights.emplace_back();
        // The light keeps a pointer to the local data, which must stay alive until the pass has
        // drawn.
        light.lightData = &data;
        light.cullingMask = data.m_CullingMask;
        light.screenRect = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
        // Not marked: the camera is inside, so the back faces beyond the
        // scene are drawn (front faces culled, depth greater).
        light.intersectsNear = 1;
        LayerStencilTable table;
        BuildLayerStencilTable(table, 1u << 5);
        CullResults results;
        VisibleLightList list;
        PrepareVisibleLightList(list, active, results, nullptr, AABB());
        // The target also fills the last slot. The others can stay null because the test shader
        // reads no textures.
        RenderTexture* gbuffer[4] = {nullptr, nullptr, nullptr, target};
        RenderLoop& loop = *m_Camera->GetRenderLoop();
        loop.PrepareFrame(0, false);
        RenderDeferredLights(loop, m_Material, list, target, gbuffer, Vector4f(1.0f, 1.0f, 0.0f, 0.0f), table,
                             false);
        // Pairs with PrepareVisibleLightList and comes after the draw that reads the list.
        ReleaseVisibleLightList(list);
        // Read from the target the light pass drew into.
        uint32_t pixel = 0;
        {
            GfxDeviceOwnershipScope owner;
            // The read binding is pointed at the framebuffer bound for drawing just for the one
            // ReadPixel call, then put back so the device's binding stays as it was.
            const uint32_t previousRead = GL().boundFramebuffer(1);
            GL().BindFramebuffer(1, GL().boundFramebuffer(0));
            pixel = ReadPixel(kScreenSize / 2, kScreenSize / 2);
            GL().BindFramebuffer(1, previousRead);
        }
        // The target is made inactive before it returns to the buffer manager, which may hand it
        // out again on the next call.
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().ReleaseTempBuffer(target);
        return pixel;
    }

    std::vector<Object*> m_Assets;
    Material* m_Material = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(DeferredLightingGLESTest, ExcludedLayerAmongTheFirstFourStaysUnlit)
{
    // The light shader exists only as a "gles3" program written in GLSL ES 3.00.
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    // G-buffer data (bit 7) on a layer the light lights: lit.
    EXPECT_EQ(0xFFFFFFFFu, LightCentre(128));
    // The same pixel on the excluded layer (bit 3 set): unlit.
    EXPECT_EQ(0u, LightCentre(128 | 8));
    // Background (no G-buffer data): unlit.
    EXPECT_EQ(0u, LightCentre(0));
}
