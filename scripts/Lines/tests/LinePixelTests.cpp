// A screen-space line drawn through the line camera on the software
// rasteriser: the kit's built-in line shader from its GLSL ES 3 program blob,
// the line camera rendering into a 64 x 64 texture, the pixels read back.

#include "scripts/Lines/tests/LineTestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ShaderFixtureWriter.h"
#include "scripts/Lines/LineConstants.h"

#include <vector>

using namespace line_test;
using zembla::Ref;

namespace
{
constexpr int kFrameSize = 64;

// The OpenGL ES device of the test context, driven outside the framework's
// own fixture of it.
class DeviceOwner : public GfxDeviceGLESTest
{
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    GfxDeviceGLES* Device() const { return m_Device; }
    bool ES3() const { return m_ES3; }
};

class LinePixelTest : public LineKitTest
{
protected:
    void SetUp() override
    {
        LineKitTest::SetUp();
        m_Owner.Start();
        if (m_Owner.Device() == nullptr)
            return;
        SetGfxDevice(m_Owner.Device());
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        m_Owner.Device()->BeginFrame();
    }
    void TearDown() override
    {
        if (m_Owner.Device() != nullptr)
        {
            m_Owner.Device()->EndFrame();
            RenderTexture::SetActive(nullptr);
            // The meshes release their buffers while the device is there.
            DestroyLines();
            if (m_Target != nullptr)
                DestroyObjectImmediate(m_Target, 0);
            CleanupRenderBufferManager();
            if (m_Material != nullptr)
                DestroyObjectImmediate(m_Material, 0);
            if (m_Shader != nullptr)
                DestroyObjectImmediate(m_Shader, 0);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::CleanupSurfaceMap();
            SetGfxDevice(nullptr);
        }
        m_Owner.Stop();
        LineKitTest::TearDown();
    }

    // The kit's line shader with its program blob, as a data file holds it.
    OrvexEngine::Material* LineMaterial()
    {
        ShaderFixture fixture;
        fixture.pathID = 1;
        fixture.name = line_kit::kLineShaderName;
        fixture.script = line_kit::kLineShaderText;
        fixture.entries = {WriteGlslEs3ProgramBlob(line_kit::kLineProgramCode),
                           WriteGlslEs3ProgramBlob(line_kit::kLineProgramCode)};
        fixture.baked = true;
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
        m_Material = Material::CreateMaterial(*m_Shader, 0);
        return reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(m_Material));
    }
    RenderTexture& Target()
    {
        m_Target = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Target->Reset();
        m_Target->AwakeAfterLoad(4);
        m_Target->SetWidth(kFrameSize);
        m_Target->SetHeight(kFrameSize);
        m_Target->SetDepthFormat(kDepthFormat24);
        EXPECT_TRUE(m_Target->Create());
        return *m_Target;
    }
    // Culls with the camera and runs its forward render loop into the
    // target; the number of renderers it saw.
    size_t Render(::Camera& camera, RenderTexture& target)
    {
        CullResults results;
        CameraCull(camera, CameraCullingParameters(camera, kCullFlagExplicit), results);
        camera.SetCurrentRenderTarget(&target);
        RenderTexture::SetActive(&target);
        camera.SetupRender(GlobalPassContext(), camera.GetMatricesSnapshot(), 0);
        camera.SetCurrentRenderTarget(&target);
        DoRenderLoop(*camera.GetRenderLoop(), Camera::kRenderPathForward, results,
                     &camera.GetShadowMapCache(), 0);
        return results.visibleNodes.size();
    }
    std::vector<uint8_t> ReadBack(RenderTexture& target)
    {
        RenderTexture::SetActive(&target);
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        return pixels;
    }
    // The rows of the column that show the white line; every other pixel
    // must be the background.
    static std::vector<int> CoveredRows(const std::vector<uint8_t>& pixels, int x)
    {
        std::vector<int> covered;
        for (int y = 0; y < kFrameSize; ++y)
        {
            const uint8_t* p = &pixels[(size_t(y) * kFrameSize + x) * 4];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                covered.push_back(y);
            else
                EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 128)
                    << x << " " << y << " is neither line nor background";
        }
        return covered;
    }
    bool ES3() const { return m_Owner.ES3(); }
    GfxDeviceGLES& Device() { return *m_Owner.Device(); }

private:
    DeviceOwner m_Owner;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    RenderTexture* m_Target = nullptr;
};
} // namespace

TEST_F(LinePixelTest, A2DStripOfWidthFourCoversExactlyFourPixelRowsAcrossItsMiddle)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    LineObject::screenWidthOverride = kFrameSize;
    LineObject::screenHeightOverride = kFrameSize;
    OrvexEngine::Camera* scene = NewCamera("Scene");
    scene->set_backgroundColor(Color(0, 0, 0.5f, 1));
    LineObject::SetUpLineCamera(scene, OrvexEngine::kCameraClearSolidColor, false);
    RenderTexture& target = Target();
    ::Camera& lineCamera = *static_cast<::Camera*>(LineObject::lineCamera->GetCachedPtr());
    lineCamera.SetTargetTexture(&target);

    OrvexEngine::Material* material = LineMaterial();
    Ref<LineObject> line = Keep(zembla::New<LineObject>(
        zembla::String::FromUtf8("Pixels"), Points2({Vector2(-8, 32), Vector2(72, 32)}), Colors(1),
        Ref<OrvexEngine::Material>(material), 4.0f, LineKind::Strip, LineJoin::Unjoined, false));
    line->DrawInScreenSpace();
    ASSERT_FALSE(LineObject::errorRaised);
    // The line camera's own cull and forward render loop into its target.
    ASSERT_EQ(Render(lineCamera, target), 1u) << "the line's renderer, on the line layer";
    const std::vector<uint8_t> pixels = ReadBack(target);
    for (const int x : {4, 32, 60})
    {
        const std::vector<int> covered = CoveredRows(pixels, x);
        ASSERT_EQ(covered.size(), 4u) << "column " << x;
        EXPECT_EQ(covered.back() - covered.front(), 3) << "one band";
        EXPECT_GE(covered.front(), 30);
        EXPECT_LE(covered.back(), 34);
    }
}

TEST_F(LinePixelTest, WorldSpaceStripsOfWidthFourAreFourPixelsWideAtAnyDistance)
{
    if (!ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    LineObject::screenWidthOverride = kFrameSize;
    LineObject::screenHeightOverride = kFrameSize;
    OrvexEngine::Camera* scene = NewCamera("Scene");
    scene->set_backgroundColor(Color(0, 0, 0.5f, 1));
    scene->set_clearFlags(OrvexEngine::kCameraClearSolidColor);
    RenderTexture& target = Target();
    ::Camera& sceneCamera = *static_cast<::Camera*>(scene->GetCachedPtr());
    sceneCamera.SetTargetTexture(&target);
    LineObject::SelectCamera3D(scene);

    OrvexEngine::Material* material = LineMaterial();
    // One line near, one far, each across the whole view above and below its middle.
    for (const float depth : {10.0f, 40.0f})
    {
        const float y = depth == 10.0f ? 0.2f * depth : -0.2f * depth;
        Ref<LineObject> line = Keep(zembla::New<LineObject>(
            zembla::String::FromUtf8("World"), Points3({Vector3(-depth, y, depth), Vector3(depth, y, depth)}),
            Colors(1), Ref<OrvexEngine::Material>(material), 4.0f, LineKind::Strip, LineJoin::Unjoined,
            false));
        line->DrawInWorldSpace();
    }
    ASSERT_FALSE(LineObject::errorRaised);
    ASSERT_EQ(Render(sceneCamera, target), 2u) << "both lines, on the 3D layer";
    const std::vector<uint8_t> pixels = ReadBack(target);
    for (const int x : {8, 32, 56})
    {
        const std::vector<int> covered = CoveredRows(pixels, x);
        ASSERT_EQ(covered.size(), 8u) << "column " << x;
        EXPECT_EQ(covered[3] - covered[0], 3) << "the far band, below the middle";
        EXPECT_EQ(covered[7] - covered[4], 3) << "the near band, above the middle";
        EXPECT_LT(covered[3], 32);
        EXPECT_GT(covered[4], 32);
    }
    sceneCamera.SetTargetTexture(nullptr);
}
