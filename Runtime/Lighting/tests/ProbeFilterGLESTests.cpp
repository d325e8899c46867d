// The probe filters on the software rasteriser, with the shaders the sample
// Data ships: a 64-texel cube with one white face and five black goes through
// the two filter steps of a probe render, and two cubes are blended; each
// face of each level is read back. Both run on the OpenGL ES 3 context of
// the process and, in a process of their own, on an OpenGL ES 2.0 context
// with the programs an ES 2 device gets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Gfx/GLES/RenderSurfaceGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/CubemapFilter.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/FreshProcess.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
constexpr int kCubeSize = 64;

class ProbeFilterGLESTest : public GfxDeviceGLESTest
{
public:
    void CheckBlurChain();
    void CheckBlend();

protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device == nullptr)
            return;
        SetGfxDevice(m_Device);
        RenderTexture::InitializeSurfaceMap();
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        // The shaders the sample Data ships, from the same writer.
        int64_t pathID = 1;
        for (ShaderFixture (*make)(int64_t) :
             {&MakeCubeCopyShaderFixture, &MakeCubeBlurShaderFixture, &MakeCubeBlendShaderFixture})
        {
            const ShaderFixture fixture = make(pathID++);
            Shader* shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
            m_Mapper->AddShader(*shader, fixture.name.c_str());
            m_Shaders.push_back(shader);
        }
        m_Device->BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            m_Device->EndFrame();
            CleanupCubemapFilterMaterials();
            RenderTexture::SetActive(nullptr);
            for (RenderTexture* texture : m_Textures)
                DestroyObjectImmediate(texture, 0);
            for (Shader* shader : m_Shaders)
                DestroyObjectImmediate(shader, 0);
            SetGameManagerInSlot(kScriptMapperSlot, nullptr);
            DestroyObjectImmediate(m_Mapper, 0);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::CleanupSurfaceMap();
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }
    RenderTexture& MakeCube()
    {
        auto* texture = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        texture->Reset();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(kCubeSize);
        texture->SetHeight(kCubeSize);
        texture->SetDimension(4);
        texture->SetColorFormat(kRTFormatARGB32);
        texture->SetDepthFormat(0);
        texture->SetMipMap(true);
        texture->SetGenerateMips(false);
        EXPECT_TRUE(texture->Create());
        m_Textures.push_back(texture);
        return *texture;
    }
    // Every level of each face cleared to grey(face).
    void Fill(RenderTexture& cube, float (*grey)(int face))
    {
        for (int level = 0; (kCubeSize >> level) > 0; ++level)
        {
            for (int face = 0; face < 6; ++face)
            {
                RenderTexture::SetActive(&cube, level, face, 0);
                const float g = grey(face);
                m_Device->Clear(kGfxClearColor, ColorRGBA(g, g, g, 1.0f), 1.0f, 0);
            }
        }
    }
    // The grey level (red channel, 0..255) of every texel of a face level.
    std::vector<int> FaceLevel(RenderTexture& cube, int face, int level)
    {
        const int size = kCubeSize >> level;
        std::vector<int> values;
        const uint32_t name = GetTextureNameGLES(cube.GetTextureID());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                values.push_back(
                    int(ReadTexel(name, x, y, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level) & 0xFF));
        return values;
    }

    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
    std::vector<RenderTexture*> m_Textures;
};

double Variance(const std::vector<int>& values)
{
    double sum = 0.0, squares = 0.0;
    for (int v : values)
    {
        sum += v;
        squares += double(v) * v;
    }
    const double mean = sum / double(values.size());
    return squares / double(values.size()) - mean * mean;
}

void ProbeFilterGLESTest::CheckBlurChain()
{
    RenderTexture& source = MakeCube();
    RenderTexture& scratch = MakeCube();
    // Every level of +X white, of the other faces black.
    Fill(source, [](int face) { return face == 0 ? 1.0f : 0.0f; });
    if (!CanSampleExplicitMipLevels())
    {
        // An OpenGL ES 2.0 device without shader texture LOD: the chain is
        // refused and the cube keeps its levels (its probes have no mips).
        EXPECT_EQ(-1, ConvolveCubemap(&source, &scratch, 1, 63, 1, 1, false));
        EXPECT_EQ(-1, ConvolveCubemap(&source, &scratch, 1, 63, 2, -1, true));
        for (int level = 0; (kCubeSize >> level) > 0; level += 2)
            for (int face = 0; face < 6; ++face)
                EXPECT_EQ(face == 0 ? 255 : 0, FaceLevel(source, face, level)[0]) << level << " " << face;
        return;
    }
    ASSERT_EQ(0, ConvolveCubemap(&source, &scratch, 1, 63, 1, 1, false));
    ASSERT_EQ(1, ConvolveCubemap(&source, &scratch, 1, 63, 2, -1, true));

    const int last = int(std::log2(kCubeSize));
    const int white = FaceLevel(source, 0, last)[0];
    EXPECT_LT(white, 250);
    for (int face : {2, 3, 4, 5})
        EXPECT_GT(FaceLevel(source, face, last)[0], 5) << face;
    double previous = 1e30;
    for (int level = 0; level <= last; ++level)
    {
        std::vector<int> all;
        for (int face = 0; face < 6; ++face)
        {
            const std::vector<int> values = FaceLevel(source, face, level);
            all.insert(all.end(), values.begin(), values.end());
        }
        const double variance = Variance(all);
        EXPECT_LT(variance, previous) << level;
        previous = variance;
    }
}

void ProbeFilterGLESTest::CheckBlend()
{
    RenderTexture& white = MakeCube();
    RenderTexture& black = MakeCube();
    RenderTexture& destination = MakeCube();
    Fill(white, [](int) { return 1.0f; });
    Fill(black, [](int) { return 0.0f; });
    const struct
    {
        float t;
        int grey;
    } cases[] = {{0.25f, 191}, {1.5f, 0}, {-1.0f, 255}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.t);
        ASSERT_EQ(1, CubemapBlend(&white, &black, &destination, c.t));
        for (int level = 0; (kCubeSize >> level) > 0; level += 3)
            for (int face = 0; face < 6; ++face)
                for (int value : FaceLevel(destination, face, level))
                    ASSERT_NEAR(value, c.grey, 2) << "level " << level << " face " << face;
    }
}

// The fixture run by hand, in the process made for an OpenGL ES 2.0 context.
class ProbeFilterRun : public ProbeFilterGLESTest
{
public:
    void TestBody() override {}
    void Run(void (ProbeFilterGLESTest::*check)())
    {
        SetUp();
        EXPECT_EQ(2, GetGLESTestContextMajorVersion());
        if (m_Device != nullptr)
            (this->*check)();
        TearDown();
    }
};

// The driver makes an OpenGL ES 2.0 context only when asked from the start of
// the process, so the check runs in a process started afresh with the request
// (executed anew: a forked copy would inherit the driver's threads stopped).
void CheckOnES2(void (ProbeFilterGLESTest::*check)())
{
    const char* previous = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_IN_A_FRESH_PROCESS([check] { ProbeFilterRun().Run(check); });
    GTEST_FLAG_SET(death_test_style, style);
    if (previous != nullptr)
        setenv("MESA_GLES_VERSION_OVERRIDE", saved.c_str(), 1);
    else
        unsetenv("MESA_GLES_VERSION_OVERRIDE");
}
} // namespace

TEST_F(ProbeFilterGLESTest, OneWhiteFaceSpreadsToItsNeighboursDownTheChain)
{
    CheckBlurChain();
}

TEST_F(ProbeFilterGLESTest, BlendMixesTheTwoCubesAtEveryLevelAndFace)
{
    CheckBlend();
}

TEST(ProbeFilterGLES2, OneWhiteFaceSpreadsToItsNeighboursDownTheChain)
{
    CheckOnES2(&ProbeFilterGLESTest::CheckBlurChain);
}

TEST(ProbeFilterGLES2, BlendMixesTheTwoCubesAtEveryLevelAndFace)
{
    CheckOnES2(&ProbeFilterGLESTest::CheckBlend);
}
