// The reflection-probe filters on the recording device: the quads each run
// draws, the blend value clamp, the results of the blur chain and the level
// the final pass samples.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/CubemapFilter.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// Gives each test its own recording device, fake back buffer and script mapper, and takes them all
// down again, since the caps, the active device and the manager slots are global state.
class CubemapFilterTest : public testing::Test
{
protected:
    CubemapFilterTest() : m_Scoped(&m_Device) {}
    void SetUp() override
    {
        // The caps are set before any render texture exists, and cover what the cubes here need:
        // render to texture, render to cubemap and format 0.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.SetDefaults();
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        caps.supportsRenderTextureFormat[0] = true;
        RenderTexture::InitializeSurfaceMap();
        // The surfaces are plain structs without initial values, so they are zeroed before the few
        // fields that matter are filled in.
        std::memset(&m_ScreenColor, 0, sizeof(m_ScreenColor));
        std::memset(&m_ScreenDepth, 0, sizeof(m_ScreenDepth));
        m_ScreenColor.width = m_ScreenDepth.width = 64;
        m_ScreenColor.height = m_ScreenDepth.height = 64;
        m_ScreenColor.samples = m_ScreenDepth.samples = 1;
        m_ScreenColor.colorSurface = 1;
        m_Device.SetBackBufferColorDepthSurface(&m_ScreenColor, &m_ScreenDepth);
        // Starts each test with the back buffer as the target, which the filter steps are later
        // expected to return to.
        RenderTexture::SetActive(nullptr);

        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        // The mapper goes into its manager slot so that the filters can find shaders by name; it
        // starts empty.
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
    }
    // Users go before what they use: the filter materials first, then the textures while the
    // surface map still exists, then the mapper once its slot is cleared, and the shaders last.
    void TearDown() override
    {
        CleanupCubemapFilterMaterials();
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Textures)
            DestroyObjectImmediate(texture, 0);
        RenderTexture::CleanupSurfaceMap();
        SetGameManagerInSlot(kScriptMapperSlot, nullptr);
        DestroyAndFreeObject(m_Mapper);
        for (Shader* shader : m_Shaders)
            DestroyAndFreeObject(shader);
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferColorSurface());
        m_Device.DeallocRenderSurface(m_Device.GetBackBufferDepthSurface());
        // The caps are process-wide; without this the next test would inherit the settings made in
        // SetUp.
        GetGraphicsCaps().SetDefaults();
    }

    // Registers a minimal one-pass shader under the name and keeps it for TearDown. The programs
    // are mere placeholders, as the tests look at recorded calls and not at pixels.
    void AddShader(const char* name)
    {
        Shader* shader =
            static_cast<Shader*>(AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        shader->SetScript(EngineString((std::string("Shader \"") + name +
                                        "\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } Program "
                                        "\"fp\" { SubProgram { \"f\" } } } } }")
                                           .c_str()));
        m_Mapper->AddShader(*shader, name);
        m_Shaders.push_back(shader);
    }
    // Not part of SetUp, so that a test can first run the filters with no shaders registered.
    void AddFilterShaders()
    {
        AddShader("Hidden/CubeBlend");
        AddShader("Hidden/CubeBlur");
        AddShader("Hidden/CubeCopy");
    }

    // Makes a cube texture with a mip chain that is not generated automatically, because the
    // filters write the levels themselves. The fixture destroys it; a size of 16 has levels 0 to 4
    // and 128 has levels 0 to 7.
    RenderTexture& MakeCube(int size)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        texture->Reset();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(4);
        texture->SetMipMap(true);
        texture->SetGenerateMips(false);
        m_Textures.push_back(texture);
        return *texture;
    }

    // Counts since the last ClearCalls; each quad begins one immediate batch.
    int Quads() const { return m_Device.Count("ImmediateBegin"); }
    // A float of the filter material made for the shader.
    float MaterialFloat(const char* materialShader, const char* property)
    {
        Shader* shader = m_Mapper->FindShader(materialShader);
        dynamic_array<Object*> found(kMemTempAlloc);
        // The filters keep their materials to themselves, so this goes through all loaded
        // materials and picks the first one that uses the shader.
        FindObjectsOfClassID(Material::kClassID, found, false);
        FastPropertyName name;
        name.Init(property);
        for (Object* object : found)
        {
            Material* material = static_cast<Material*>(object);
            if (material->GetShader() == shader)
                return material->GetFloat(name.index);
        }
        // No such material fails the test, and the value returned lies outside the 0 to 1 range of
        // a clamped blend, so it cannot pass for a real one.
        ADD_FAILURE() << materialShader;
        return -99.0f;
    }

    // Declared before m_Scoped, which takes its address: the device is constructed first and
    // outlives the scope.
    RecordingGfxDevice m_Device;
    ScopedGfxDevice m_Scoped;
    RenderSurfaceBase m_ScreenColor;
    RenderSurfaceBase m_ScreenDepth;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
    std::vector<RenderTexture*> m_Textures;
};

TEST_F(CubemapFilterTest, BlendDrawsEveryLevelAndFaceAndClampsT)
{
    AddFilterShaders();
    RenderTexture& a = MakeCube(128);
    RenderTexture& destination = MakeCube(128);
    m_Device.ClearCalls();
    EXPECT_EQ(1, CubemapBlend(&a, &a, &destination, 1.5f));
    // A 128-texel cube has 8 levels, and 8 levels of 6 faces make 48 quads.
    EXPECT_EQ(48, Quads());
    EXPECT_EQ(1.0f, MaterialFloat("Hidden/CubeBlend", "_value"));
    EXPECT_EQ(1, CubemapBlend(&a, &a, &destination, -1.0f));
    EXPECT_EQ(0.0f, MaterialFloat("Hidden/CubeBlend", "_value"));
}

TEST_F(CubemapFilterTest, MissingShadersOrTexturesDrawNothing)
{
    RenderTexture& a = MakeCube(16);
    RenderTexture& b = MakeCube(16);
    m_Device.ClearCalls();
    // With no shaders yet the two filters report failure differently: the blend returns 0, the
    // convolution -1, since 0 from the latter means not finished.
    EXPECT_EQ(0, CubemapBlend(&a, &a, &b, 0.5f));
    EXPECT_EQ(-1, ConvolveCubemap(&a, &b, 1, 63, 1, 1, false));
    // From here on the shaders exist, so a null texture is the only reason left to fail.
    AddFilterShaders();
    EXPECT_EQ(-1, ConvolveCubemap(nullptr, &b, 1, 63, 1, 1, false));
    EXPECT_EQ(-1, ConvolveCubemap(&a, nullptr, 1, 63, 1, 1, false));
    // The calls were cleared once at the top, so this covers all four attempts.
    EXPECT_EQ(0, Quads());
}

TEST_F(CubemapFilterTest, TheProbeFilterStepsFinishTheChain)
{
    AddFilterShaders();
    RenderTexture& source = MakeCube(16);
    RenderTexture& scratch = MakeCube(16);
    m_Device.ClearCalls();
    // Level 1 blurred into the scratch and copied back: not finished.
    EXPECT_EQ(0, ConvolveCubemap(&source, &scratch, 1, 63, 1, 1, false));
    // The mask 63 has a bit for each of the six faces: 6 quads for the blur and 6 for the copy
    // back.
    EXPECT_EQ(12, Quads());
    m_Device.ClearCalls();
    // Levels 2-4 blurred, T takes levels 0, 1, 2 and 4, S levels 1-4 remapped.
    EXPECT_EQ(1, ConvolveCubemap(&source, &scratch, 1, 63, 2, -1, true));
    // That is 18 quads for the blur, 24 for the copies into T and 24 for the remapped levels, 66
    // in all.
    EXPECT_EQ(6 * (3 + 4 + 4), Quads());
    EXPECT_EQ(2, source.GetFilterMode());
    EXPECT_EQ(2, scratch.GetFilterMode());
    // The device is back on the back buffer and out of the frame it began.
    EXPECT_EQ(m_Device.GetBackBufferColorSurface(), m_Device.GetActiveRenderColorSurface(0));
    EXPECT_FALSE(m_Device.IsInsideFrame());
}

TEST_F(CubemapFilterTest, OneTextureHasNoCopyStepAndASingleFaceNeverCompletes)
{
    AddFilterShaders();
    RenderTexture& cube = MakeCube(16);
    m_Device.ClearCalls();
    // The whole chain, blurred in place, levels 1-4 each drawn once.
    EXPECT_EQ(0, ConvolveCubemap(&cube, &cube, 0, 63, 1, -1, false));
    // 4 levels of 6 faces; a separate scratch texture would add quads for copying back.
    EXPECT_EQ(24, Quads());
    // The same arguments with the last one true now report completion, so the return value depends
    // on that flag and not on the levels covered.
    EXPECT_EQ(1, ConvolveCubemap(&cube, &cube, 0, 63, 1, -1, true));

    RenderTexture& scratch = MakeCube(16);
    m_Device.ClearCalls();
    // A mask of 1 selects a single face. Even with the final flag set in the next call the result
    // stays 0, as the other five faces are still to be done.
    EXPECT_EQ(0, ConvolveCubemap(&cube, &scratch, 1, 1, 1, -1, false));
    EXPECT_EQ(0, ConvolveCubemap(&cube, &scratch, 1, 1, 1, -1, true));
    // Blur 4 + copy-back 2, then blur 4 + copies 3 + remap 4, one face each.
    EXPECT_EQ(17, Quads());
}

// Checks the level arithmetic alone, without a device. E is the exponent of the largest power of
// two not above B (64 <= 68.6 < 128), and the remainder is the fraction between two levels.
TEST(CubemapFilterLevelTest, TheFinalPassSamplesTheRoughnessLevel)
{
    // 128 texels, level 3: r = 0.5, B = 0.5^1.9 x 256 = 68.6, E = 6,
    // L = 5 + (68.6 - 64) / 64.
    EXPECT_NEAR(5.0f + (68.594f - 64.0f) / 64.0f, ConvolutionSampleLevel(3, 128), 1e-3f);
    // Level 7 is the single-texel end of a 128-texel chain and maps to exactly 7.
    EXPECT_EQ(7.0f, ConvolutionSampleLevel(7, 128));
    // An 8-texel cube's first level is rougher than nothing: level 0, not an
    // undefined level.
    EXPECT_EQ(0.0f, ConvolutionSampleLevel(1, 8));
    // Level 3 ends an 8-texel chain and also gives 7, so the result is not limited to the levels
    // that the cube itself has.
    EXPECT_EQ(7.0f, ConvolutionSampleLevel(3, 8));
}
} // namespace
