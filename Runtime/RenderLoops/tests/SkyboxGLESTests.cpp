// A camera clearing with a six-sided sky on the software rasteriser: looking
// down each axis through a 90-degree camera, the middle of the frame shows
// that face's flat colour; a view across a corner of the cube is compared
// with the golden image of the renderer and GL version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Lighting/Skybox/SkyboxRendering.h"
#include "Runtime/Camera/tests/CameraFrameGLES.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Camera/tests/GoldenFrameGLES.h"
#include "Runtime/Camera/tests/SkyShaderFixture.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
constexpr int kFrameSize = 64;
constexpr float kHalfPi = 1.5707964f;

// +z red, -z green, +x blue, -x yellow, +y magenta, -y cyan.
const uint8_t kFaceColours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                    {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};

class SkyboxGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device == nullptr)
            return;
        UseEngineDevice();
        SetScreenManager(new FixedScreen(kFrameSize, kFrameSize));
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        m_Settings = static_cast<RenderSettings*>(
            ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Settings->Reset();
        SetGameManagerInSlot(kRenderSettingsSlot, m_Settings);
        Engine().BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            Engine().EndFrame();
            ReleaseSkyboxBuffers();
            if (m_Camera != nullptr)
                m_Camera->GetRenderLoop()->ReleaseRenderTextures();
            RenderTexture::SetActive(nullptr);
            if (m_CameraObject != nullptr)
                DestroyObjectImmediate(m_CameraObject, 0);
            if (m_Target != nullptr)
                DestroyObjectImmediate(m_Target, 0);
            CleanupRenderBufferManager();
            SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
            DestroyObjectImmediate(m_Settings, 0);
            for (Object* object : m_Assets)
                DestroyObjectImmediate(object, 0);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::CleanupSurfaceMap();
            SetScreenManager(nullptr);
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }
    // The sky in the render settings and a 90-degree camera drawing into a
    // texture of its own, clearing with the sky.
    void MakeSkyAndCamera()
    {
        Shader* shader = ProduceShaderFromRecord(
            WriteShaderRecord(SixFlatColourSkyShader(1, "Test/SixSided", kFaceColours)));
        Material* material = Material::CreateMaterial(*shader, 0);
        m_Assets.push_back(material);
        m_Assets.push_back(shader);
        m_Settings->m_SkyboxMaterial = PPtr<Material>(material);

        m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentDerivedFrom(Camera::kClassID));
        m_Camera->SetClearFlags(Camera::kClearSkybox);
        m_Camera->SetBackgroundColor(ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f));
        m_Camera->SetFov(90.0f);
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(20.0f);
        m_Target = MakeFrameTarget(kFrameSize);
        ASSERT_TRUE(m_Target->Create());
        m_Camera->SetTargetTexture(m_Target);
    }
    // One frame of the camera with nothing but the sky.
    std::vector<uint8_t> Render(const Quaternionf& rotation)
    {
        m_CameraObject->GetTransform().SetRotation(rotation);
        Camera& camera = *m_Camera;
        camera.SetCurrentRenderTarget(m_Target);
        RenderTexture::SetActive(m_Target);
        camera.SetupRender(GlobalPassContext(), camera.GetMatricesSnapshot(), 0);
        camera.SetCurrentRenderTarget(m_Target);
        camera.Clear(false);
        CullResults results;
        DoRenderLoop(*camera.GetRenderLoop(), Camera::kRenderPathForward, results,
                     &camera.GetShadowTextureCache(), 0);
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        EXPECT_TRUE(Engine().CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        return pixels;
    }

    RenderSettings* m_Settings = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Target = nullptr;
    std::vector<Object*> m_Assets;
};

uint32_t PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
{
    const uint8_t* p = &pixels[(size_t(y) * kFrameSize + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

uint32_t Packed(const uint8_t colour[3])
{
    return uint32_t(colour[0]) << 16 | uint32_t(colour[1]) << 8 | colour[2];
}
} // namespace

TEST_F(SkyboxGLESTest, EachFaceFillsTheMiddleOfTheViewDownItsAxis)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    MakeSkyAndCamera();
    // The camera's forward axis (+z) turned onto each face's axis, in face
    // order +z, -z, +x, -x, +y, -y.
    const Vector3f kXAxis(1, 0, 0), kYAxis(0, 1, 0);
    const Quaternionf turns[6] = {
        AxisAngleToQuaternion(kYAxis, 0.0f),     AxisAngleToQuaternion(kYAxis, 2 * kHalfPi),
        AxisAngleToQuaternion(kYAxis, kHalfPi),  AxisAngleToQuaternion(kYAxis, -kHalfPi),
        AxisAngleToQuaternion(kXAxis, -kHalfPi), AxisAngleToQuaternion(kXAxis, kHalfPi)};
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        const std::vector<uint8_t> pixels = Render(turns[face]);
        const uint32_t expected = Packed(kFaceColours[face]);
        // The middle and points a quarter of the way out stay on the face
        // (it covers the whole 90-degree view).
        for (int x : {kFrameSize / 4, kFrameSize / 2, kFrameSize * 3 / 4})
            for (int y : {kFrameSize / 4, kFrameSize / 2, kFrameSize * 3 / 4})
                EXPECT_EQ(expected, PixelAt(pixels, x, y)) << x << ", " << y;
    }
}

TEST_F(SkyboxGLESTest, ViewAcrossACubeCornerMatchesTheGoldenFrame)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    MakeSkyAndCamera();
    // Looking between +z and +x, tipped up: +z, +x and +y share the frame.
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), kHalfPi * 0.5f) *
                                 AxisAngleToQuaternion(Vector3f(1, 0, 0), -0.5f);
    const std::vector<uint8_t> pixels = Render(rotation);
    // Left of the middle +z, right of it +x, the top +y.
    EXPECT_EQ(Packed(kFaceColours[0]), PixelAt(pixels, kFrameSize / 4, kFrameSize / 2));
    EXPECT_EQ(Packed(kFaceColours[2]), PixelAt(pixels, kFrameSize * 3 / 4, kFrameSize / 2));
    EXPECT_EQ(Packed(kFaceColours[4]), PixelAt(pixels, kFrameSize / 2, kFrameSize - 2));

    EXPECT_GOLDEN_FRAME("SkyboxCorner", pixels, kFrameSize);
}
