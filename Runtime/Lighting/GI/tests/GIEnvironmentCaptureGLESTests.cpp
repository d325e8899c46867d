// The GI environment captured from a six-sided sky of six flat colours on the
// software rasteriser: each of the 8 x 8 texels of each face holds that
// face's colour, linearised, read back from half floats or from bytes.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Lighting/Skybox/SkyboxRendering.h"
#include "Runtime/Camera/tests/SkyShaderFixture.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/GI/GIEnvironmentCapture.h"
#include "Runtime/Lighting/GI/GIEnvironmentInputs.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Pass f draws the sky cube's face f: +z, -z, +x, -x, +y, -y.
const uint8_t kPassColours[6][3] = {{200, 0, 0},   {0, 200, 0},   {0, 0, 200},
                                    {100, 100, 0}, {100, 0, 100}, {0, 100, 100}};
// The pass seen in each environment face: +X, -X, +Y, -Y, +Z, -Z.
const int kPassOfFace[6] = {2, 3, 4, 5, 0, 1};

// Builds what a capture needs on a real device: render buffers, settings in the manager slot and a
// sky material with one flat colour per pass. TearDown takes it down while the device is still the
// current one.
class GIEnvironmentCaptureGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        // Without a device nothing below is created. TearDown tests the same pointer, so it does
        // not release things that were never made.
        if (m_Device == nullptr)
            return;
        // The device has to be current before the rest is set up, since the code below works on
        // the global device.
        SetGfxDevice(m_Device);
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        m_Settings = static_cast<RenderSettings*>(
            ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Settings->Reset();
        // Code that looks up the render settings through the slot now finds these. The slot must
        // be emptied before the object is destroyed, as TearDown does.
        SetGameManagerInSlot(kRenderSettingsSlot, m_Settings);
        m_Shader = ProduceShaderFromRecord(
            WriteShaderRecord(SixFlatColourSkyShader(1, "Test/SixSided", kPassColours)));
        m_Sky = Material::CreateMaterial(*m_Shader, 0);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            ReleaseSkyboxBuffers();
            // No render texture may be active when the manager frees its textures on the next
            // line.
            RenderTexture::SetActive(nullptr);
            CleanupRenderBufferManager();
            SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
            DestroyObjectImmediate(m_Settings, 0);
            // The material was made from the shader, so it is destroyed before it.
            DestroyObjectImmediate(m_Sky, 0);
            DestroyObjectImmediate(m_Shader, 0);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::CleanupSurfaceMap();
            // Comes after the other releases, which may still need a current device.
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }

    RenderSettings* m_Settings = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Sky = nullptr;
};
} // namespace

TEST_F(GIEnvironmentCaptureGLESTest, SixSidedSkyCapturesEachFaceAsItsLinearisedColour)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GraphicsCaps& caps = GetGraphicsCaps();
    // The real capability is kept because the loop overwrites it; it is put back after the loop so
    // that later tests see what the device can do.
    const bool halfFloats = caps.renderTextureFormatSupport[kRTFormatARGBHalf];
    m_Settings->m_AmbientIntensity = 1.0f;
    for (bool bytes : {false, true})
    {
        SCOPED_TRACE(bytes ? "8-bit read-back" : "half-float read-back");
        if (!bytes && !halfFloats)
            continue;
        // Switching the half-float format off makes the capture fall back to a byte target, so
        // both read-back paths run on one device.
        caps.renderTextureFormatSupport[kRTFormatARGBHalf] = halfFloats && !bytes;
        const Matrix4x4f view = m_Device->GetViewMatrix();
        // No captured colour can be -1, so a texel the capture leaves out fails the comparison
        // below. Starting the product with size_t(6) keeps all of it in size_t.
        std::vector<float> buffer(size_t(6) * kGIEnvironmentResolution * kGIEnvironmentResolution * 4, -1.0f);
        ASSERT_TRUE(
            CaptureGIEnvironmentFromSkybox(*m_Settings, *m_Sky, kGIEnvironmentResolution, buffer.data()));
        for (int face = 0; face < 6; ++face)
        {
            SCOPED_TRACE(face);
            // Face 0 is +X and shows pass 2, so the expected colour there is (0, 0, 200).
            const uint8_t* colour = kPassColours[kPassOfFace[face]];
            for (int texel = 0; texel < kGIEnvironmentResolution * kGIEnvironmentResolution; ++texel)
            {
                // Faces lie one after the other, four floats per texel. With 8 x 8 texels, face 2
                // and texel 5 begin at (2 * 64 + 5) * 4 = 532.
                const float* value =
                    &buffer[(size_t(face) * kGIEnvironmentResolution * kGIEnvironmentResolution + texel) * 4];
                // A channel of 200 is 0.784 as drawn and about 0.58 once linearised. The tolerance
                // of one byte step leaves room for the rounding in the render target.
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(GammaToLinearSpace(colour[c] / 255.0f), value[c], 1.0f / 255.0f)
                        << texel << " " << c;
                ASSERT_EQ(1.0f, value[3]);
            }
        }
        // The device is left as it was found: outside a frame, same view.
        EXPECT_FALSE(m_Device->IsInsideFrame());
        // A tolerance of 0 asks for exactly the same matrix: the view must be restored from a
        // saved copy, not computed back.
        EXPECT_TRUE(CompareMatricesApproximately(view, m_Device->GetViewMatrix(), 0.0f));
        EXPECT_EQ(nullptr, RenderTexture::GetActive());
    }
    caps.renderTextureFormatSupport[kRTFormatARGBHalf] = halfFloats;
}

TEST_F(GIEnvironmentCaptureGLESTest, AmbientIntensityScalesTheCapturedColours)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool halfFloats = caps.renderTextureFormatSupport[kRTFormatARGBHalf];
    // Forces the byte path, where a drawn 200 is read back as exactly 200. That is what allows the
    // tight tolerance below.
    caps.renderTextureFormatSupport[kRTFormatARGBHalf] = false;
    m_Settings->m_AmbientIntensity = 0.5f;
    std::vector<float> buffer(size_t(6) * kGIEnvironmentResolution * kGIEnvironmentResolution * 4);
    // Intensity is applied before linearising: 0.5 * 200 / 255 = 0.392 becomes about 0.13. Halving
    // the linear value 0.58 would give 0.29, so the order of the two steps matters.
    ASSERT_TRUE(CaptureGIEnvironmentFromSkybox(*m_Settings, *m_Sky, kGIEnvironmentResolution, buffer.data()));
    // +X shows pass 2, blue 200.
    EXPECT_NEAR(GammaToLinearSpace(0.5f * 200.0f / 255.0f), buffer[2], 1e-5f);
    // Red is 0 in that pass, and scaling and linearising keep it at exactly 0.
    EXPECT_EQ(0.0f, buffer[0]);
    caps.renderTextureFormatSupport[kRTFormatARGBHalf] = halfFloats;
}

TEST_F(GIEnvironmentCaptureGLESTest, WithoutRenderTexturesOrBufferNothingIsCaptured)
{
    std::vector<float> buffer(size_t(6) * kGIEnvironmentResolution * kGIEnvironmentResolution * 4, -1.0f);
    // The output pointer is checked even though the device could do the capture.
    EXPECT_FALSE(CaptureGIEnvironmentFromSkybox(*m_Settings, *m_Sky, kGIEnvironmentResolution, nullptr));
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool renderTextures = caps.renderTextures;
    caps.renderTextures = false;
    EXPECT_FALSE(
        CaptureGIEnvironmentFromSkybox(*m_Settings, *m_Sky, kGIEnvironmentResolution, buffer.data()));
    // Restored before the remaining checks, as the capabilities are global and outlive this test.
    caps.renderTextures = renderTextures;
    // The refusal must come before anything is written, so the buffer still has its fill value.
    EXPECT_EQ(-1.0f, buffer[0]);
    EXPECT_FALSE(m_Device->IsInsideFrame());
}
