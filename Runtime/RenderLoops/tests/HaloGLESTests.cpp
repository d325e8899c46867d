// A light's halo on the software rasteriser, drawn with the halo shader the
// sample Data ships: a point light in front of a camera in a scene without
// renderers, the camera rendering into a 64 x 64 target; its halo is added
// to the clear colour at the middle, the corners left as cleared, and the
// frame against a golden.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/tests/CameraFrameGLES.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Camera/tests/GoldenFrameGLES.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light/HaloManager.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
constexpr int kFrameSize = 64;
// Clear colour and light colour, 0..255.
constexpr int kClear[3] = {0, 0, 51};
constexpr float kLightColor[3] = {1.0f, 0.5f, 0.25f};
// Halo size: the default halo strength (0.5, no render settings) times the range.
constexpr float kRange = 2.0f;
constexpr float kDistance = 4.0f;

class HaloGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device == nullptr || !m_ES3)
            return;
        m_Managers.Install(&UseEngineDevice(), kFrameSize);
        const ShaderFixture fixture = MakeHaloShaderFixture(1);
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
        m_Managers.mapper->AddShader(*m_Shader, fixture.name.c_str());
        Engine().BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr && m_ES3)
        {
            Engine().EndFrame();
            if (m_Camera != nullptr)
                m_Camera->GetRenderLoop()->ReleaseRenderTextures();
            GetCameraRenderRegistry().SetCurrentCamera(nullptr);
            RenderTexture::SetActive(nullptr);
            for (GameObject* object : m_Objects)
                DestroyObjectImmediate(object, 0);
            if (m_Target != nullptr)
                DestroyObjectImmediate(m_Target, 0);
            GetRenderBufferManager().ReleaseAll();
            CleanupRenderBufferManager();
            // The halo material goes with the manager; a new one comes up
            // for the next test.
            CleanupHaloManager(&GetCameraRenderRegistry());
            InitializeHaloManager(GetCameraRenderRegistry());
            DestroyObjectImmediate(m_Shader, 0);
            m_Managers.Restore();
        }
        GfxDeviceGLESTest::TearDown();
    }

    CameraFrameManagers m_Managers;
    Shader* m_Shader = nullptr;
    std::vector<GameObject*> m_Objects;
    RenderTexture* m_Target = nullptr;
    Camera* m_Camera = nullptr;
};

const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
{
    return &pixels[(size_t(y) * kFrameSize + x) * 4];
}
} // namespace

TEST_F(HaloGLESTest, CameraWithoutRenderersClearsAndAddsAHaloLeavingItsCornersAlone)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GameObject& lightObject = CreateGameObject("Halo Light", "Transform", "Light", nullptr);
    m_Objects.push_back(&lightObject);
    lightObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, kDistance));
    Light& light = *static_cast<Light*>(lightObject.FindComponentDerivedFrom(Light::kClassID));
    SharedLightData& data = light.GetWritableLightData();
    data.m_Type = kLightPoint;
    data.m_Color = Vector4f(kLightColor[0], kLightColor[1], kLightColor[2], 1.0f);
    data.m_Range = kRange;
    data.m_DrawHalo = true;
    light.Precalc();
    ASSERT_EQ(1u, GetHaloManager()->GetHaloCount());

    GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    m_Objects.push_back(&cameraObject);
    m_Camera = static_cast<Camera*>(cameraObject.FindComponentDerivedFrom(Camera::kClassID));
    m_Camera->SetRenderingPath(Camera::kRenderPathForward);
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBA(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f));
    m_Camera->SetFov(60.0f);
    m_Camera->SetNear(0.3f);
    m_Camera->SetFar(20.0f);
    m_Target = MakeFrameTarget(kFrameSize);
    ASSERT_TRUE(m_Target->Create());
    // No renderer in the scene: the camera still clears its target and its
    // forward loop draws the halos.
    m_Camera->SetTargetTexture(m_Target);
    // As the scripting API renders: the camera makes its target active.
    m_Camera->Render(kRenderFlagSetRenderTarget);

    RenderTexture::SetActive(m_Target);
    std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
    ASSERT_TRUE(Engine().CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));

    // The halo's half-size in pixels: its size over the half-height of the
    // view at its distance, in half-screens.
    const float radius =
        0.5f * kRange / (kDistance * std::tan(30.0f * 3.14159265f / 180.0f)) * 0.5f * kFrameSize;
    ASSERT_LT(radius + 2.0f, 0.5f * kFrameSize);
    for (const auto& [x, y] :
         {std::pair{0, 0}, {kFrameSize - 1, 0}, {0, kFrameSize - 1}, {kFrameSize - 1, kFrameSize - 1}})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(kClear[c], PixelAt(pixels, x, y)[c]) << "corner " << x << "," << y;
    // Just outside the halo's square, on its middle row: as cleared.
    const int outside = kFrameSize / 2 + static_cast<int>(std::ceil(radius)) + 1;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(kClear[c], PixelAt(pixels, outside, kFrameSize / 2)[c]);
    // At the middle, nearly the whole halo colour (the light's colour times the
    // gamma-space halo strength) added to the clear colour.
    const float strength = LinearToGammaSpace(0.5f);
    for (int c = 0; c < 3; ++c)
    {
        const float added = kLightColor[c] * strength * 255.0f;
        const int middle = PixelAt(pixels, kFrameSize / 2, kFrameSize / 2)[c];
        EXPECT_LE(middle, kClear[c] + static_cast<int>(added + 1.0f)) << c;
        EXPECT_GE(middle, kClear[c] + static_cast<int>(0.85f * added)) << c;
    }

    EXPECT_GOLDEN_FRAME("LightHalo", pixels, kFrameSize);
}
