// The sky capture's draws and read-backs on a recording device: the sky
// cube's pass drawn for each environment face, the sphere once per face for
// other skies, and a face that cannot be read back failing the capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Lighting/Skybox/SkyboxRendering.h"
#include "Runtime/Camera/tests/MeshDrawingTestSupport.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/GI/GIEnvironmentCapture.h"
#include "Runtime/Lighting/GI/GIEnvironmentInputs.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Reads back opaque ARGB32 (255, 200, 100, 50) until `failAt` read-backs
// were made (0: never fails).
class SkyCaptureDevice : public DeclarationRecordingDevice
{
public:
    // Lets the base class record the call, then stands in for the GPU by filling the image. The
    // fill starts at each row's beginning and ignores destX and destY.
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                       int destY) override
    {
        DeclarationRecordingDevice::ReadbackImage(image, x, y, width, height, destX, destY);
        // The count is raised before the comparison, so failAt = 3 fails the third call and 0
        // never matches. Later calls would succeed again, so a capture that carried on after the
        // failure would be noticed by its extra read-backs.
        if (++readBacks == failAt)
            return false;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                uint8_t* pixel = image.GetRowPtr(row) + column * 4;
                // Alpha comes first in this format. Its 255 differs from the three colour bytes,
                // so a result that took alpha for red would be wrong.
                pixel[0] = 255;
                pixel[1] = 200;
                pixel[2] = 100;
                pixel[3] = 50;
            }
        return true;
    }
    int readBacks = 0;
    int failAt = 0;
};

// Sets up a capture without a GPU: the recording device is made current, the capabilities are
// reduced to what the tests rely on, and settings and skies are created on the CPU.
class GIEnvironmentCaptureTest : public testing::Test
{
protected:
    GIEnvironmentCaptureTest() : m_Scoped(&m_Device)
    {
        GetGraphicsCaps().SetDefaults();
        GetGraphicsCaps().renderTextures = true;
        // Only the byte format is offered, so the capture has to read back ARGB32, the layout that
        // SkyCaptureDevice writes.
        GetGraphicsCaps().renderTextureFormatSupport[kRTFormatARGB32] = true;
        GetGraphicsCaps().renderTextureFormatSupport[kRTFormatARGBHalf] = false;
        // Another test may already have set up the global manager. It is created here only if
        // there is none, and the destructor then cleans up only what this fixture created.
        m_OwnsBuffers = GetRenderBufferManagerPtr() == nullptr;
        if (m_OwnsBuffers)
            InitializeRenderBufferManager();
        m_Settings = static_cast<RenderSettings*>(
            ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Settings->Reset();
    }
    ~GIEnvironmentCaptureTest() override
    {
        // The members are destroyed after this body, so the recording device is still current
        // while the buffers and render textures are released.
        ReleaseSkyboxBuffers();
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().ReleaseAll();
        if (m_OwnsBuffers)
            CleanupRenderBufferManager();
        DestroyObjectImmediate(m_Settings, 0);
        for (Object* object : m_Assets)
            DestroyObjectImmediate(object, 0);
        // The capabilities are global; without this the changed values would carry over into the
        // next test.
        GetGraphicsCaps().SetDefaults();
    }
    // The number of passes decides how the sky is drawn: with six the capture draws one cube face
    // per pass, with one it draws the sphere.
    Material& MakeSky(int passCount)
    {
        std::string text = "Shader \"Test/Sky\" { SubShader { ";
        for (int i = 0; i < passCount; ++i)
            text +=
                "Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } ";
        text += "} }";
        Shader* shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        shader->SetScript(EngineString(text.c_str()));
        Material* material = Material::CreateMaterial(*shader, 0);
        // The material goes in before its shader because the destructor walks the list from the
        // front, and the material refers to the shader.
        m_Assets.push_back(material);
        m_Assets.push_back(shader);
        return *material;
    }

    // Declared before m_Scoped, so the device exists when m_Scoped makes it current and is still
    // there when m_Scoped ends.
    SkyCaptureDevice m_Device;
    ScopedGfxDevice m_Scoped;
    bool m_OwnsBuffers = false;
    RenderSettings* m_Settings = nullptr;
    std::vector<Object*> m_Assets;
    // Six faces of 8 x 8 texels with four floats each, 1536 in all, filled with a value that no
    // capture writes.
    std::vector<float> m_Buffer = std::vector<float>(size_t(6) * 8 * 8 * 4, -1.0f);
};
} // namespace

TEST_F(GIEnvironmentCaptureTest, EachFaceDrawsItsCubePassAndIsReadBackAndLinearised)
{
    Material& sky = MakeSky(6);
    ASSERT_TRUE(CaptureGIEnvironmentFromSkybox(*m_Settings, sky, 8, m_Buffer.data()));
    // +X, -X, +Y, -Y, +Z, -Z show the cube's faces 2, 3, 4, 5, 0, 1.
    ASSERT_EQ(6u, m_Device.ranges.size());
    const int faces[6] = {2, 3, 4, 5, 0, 1};
    // Each face of the sky cube takes 6 vertices, so +X, which shows face 2, starts at vertex 12,
    // and +Z, which shows face 0, at vertex 0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(6 * faces[i], m_Device.ranges[i].firstVertex) << i;
    EXPECT_EQ(6, m_Device.readBacks);
    EXPECT_EQ(6, m_Device.Count("Clear"));
    // Bytes 1 to 3 are red, green and blue.
    EXPECT_NEAR(GammaToLinearSpace(200.0f / 255.0f), m_Buffer[0], 1e-6f);
    EXPECT_NEAR(GammaToLinearSpace(100.0f / 255.0f), m_Buffer[1], 1e-6f);
    // Index 1534 is the blue of the last texel of the last face and 1535 its alpha, so together
    // with the first texel both ends of the buffer are covered.
    EXPECT_NEAR(GammaToLinearSpace(50.0f / 255.0f), m_Buffer[m_Buffer.size() - 2], 1e-6f);
    EXPECT_EQ(1.0f, m_Buffer.back());
    EXPECT_FALSE(m_Device.IsInsideFrame());
}

TEST_F(GIEnvironmentCaptureTest, OtherSkiesDrawTheSphereForEveryFace)
{
    Material& sky = MakeSky(1);
    ASSERT_TRUE(CaptureGIEnvironmentFromSkybox(*m_Settings, sky, 8, m_Buffer.data()));
    ASSERT_EQ(6u, m_Device.ranges.size());
    // The same vertices are drawn for all six faces, so only the view can make the faces differ.
    for (const DrawBuffersRange& range : m_Device.ranges)
    {
        EXPECT_EQ(0, range.firstVertex);
        EXPECT_EQ(GetSkyboxSphereVertexCount(), range.vertexCount);
    }
}

TEST_F(GIEnvironmentCaptureTest, AFaceThatCannotBeReadBackFailsTheCaptureAndReleasesWhatItTook)
{
    Material& sky = MakeSky(6);
    // The third read-back fails, so two faces are complete by then and the frame is open when the
    // capture has to give up.
    m_Device.failAt = 3;
    EXPECT_FALSE(CaptureGIEnvironmentFromSkybox(*m_Settings, sky, 8, m_Buffer.data()));
    // The faces after the failed one are not drawn.
    EXPECT_EQ(3, m_Device.readBacks);
    EXPECT_EQ(3u, m_Device.ranges.size());
    // Giving up early must still end the frame and clear the active target, or later drawing would
    // go into the capture's texture.
    EXPECT_FALSE(m_Device.IsInsideFrame());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    // Front faces flipped for the capture and back afterwards.
    EXPECT_EQ(2, m_Device.Count("SetUserBackfaceMode"));
}

TEST_F(GIEnvironmentCaptureTest, TheManagerCapturesASkyboxAmbientThroughTheDeviceAndOtherAmbientsWithout)
{
    Material& sky = MakeSky(6);
    m_Settings->m_SkyboxMaterial = PPtr<Material>(&sky);
    GameManager* previous = GetGameManagerPtrFromSlot(kRenderSettingsSlot);
    // The manager takes no settings as an argument and finds them through the slot. The previous
    // entry is put back at the end, after the manager is gone.
    SetGameManagerInSlot(kRenderSettingsSlot, m_Settings);
    {
        EnlightenRuntimeManager manager(1);
        EXPECT_TRUE(manager.CaptureEnvironment(8, m_Buffer.data()));
        EXPECT_EQ(6, m_Device.readBacks);
        // In trilight mode the environment is filled from the ambient colours, so the call
        // succeeds while the number of read-backs stays at 6.
        m_Settings->m_AmbientMode = kAmbientTrilight;
        EXPECT_TRUE(manager.CaptureEnvironment(8, m_Buffer.data()));
        EXPECT_EQ(6, m_Device.readBacks);
    }
    SetGameManagerInSlot(kRenderSettingsSlot, previous);
}
