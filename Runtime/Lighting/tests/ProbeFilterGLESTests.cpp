// The probe filters on the software rasteriser: a 64-texel cube with one
// white face and five black goes through the two filter steps of a probe
// render, and each face of each level is read back.
#include <gtest/gtest.h>

#include <cmath>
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
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ShaderFixtureWriter.h"

namespace
{
constexpr int kCubeSize = 64;

const char* const kVertex = "#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n"
                            "uniform mat4 glstate_matrix_mvp;\nout vec3 dir;\n"
                            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; dir = _glesMultiTexCoord0.xyz; }\n#endif\n";

// The copy: the source at "_Level".
const char* const kCopyFragment = "#ifdef FRAGMENT\nprecision highp float;\nuniform samplerCube _MainTex;\n"
                                  "uniform float _Level;\nin vec3 dir;\nout vec4 result;\n"
                                  "void main() { result = textureLod(_MainTex, dir, _Level); }\n#endif\n";

// The blur: a box of (2 _Radius + 1)^2 samples of level "_Level" over the
// face plane, "_Texel" (one texel of the written level) apart.
const char* const kBlurFragment =
    "#ifdef FRAGMENT\nprecision highp float;\nuniform samplerCube _MainTex;\n"
    "uniform float _Level;\nuniform float _Texel;\nuniform float _Scale;\nuniform float _Radius;\n"
    "in vec3 dir;\nout vec4 result;\n"
    "void main() {\n"
    "  vec3 a = abs(dir);\n"
    "  vec3 n = dir / max(a.x, max(a.y, a.z));\n"
    "  vec3 u = a.x >= a.y && a.x >= a.z ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);\n"
    "  vec3 v = a.z >= a.x && a.z >= a.y ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);\n"
    "  int r = int(_Radius);\n"
    "  vec4 sum = vec4(0.0);\n"
    "  float spacing = 2.0 * _Texel * _Scale;\n"
    "  for (int i = -r; i <= r; ++i)\n"
    "    for (int j = -r; j <= r; ++j)\n"
    "      sum += textureLod(_MainTex, n + (u * float(i) + v * float(j)) * spacing, _Level);\n"
    "  result = sum / float((2 * r + 1) * (2 * r + 1));\n"
    "}\n#endif\n";

ShaderFixture FilterShader(const std::string& name, const char* fragment, int64_t pathID)
{
    ShaderFixture fixture;
    fixture.pathID = pathID;
    fixture.name = name;
    // Both stages from one text, each compiled with its own define.
    GpuProgramBlobDescription program;
    program.code = std::string("#version 300 es\n") + kVertex + fragment;
    fixture.entries.push_back(GpuProgramBlobWriter::Write(program));
    fixture.entries.push_back(GpuProgramBlobWriter::Write(program));
    fixture.script = "Shader \"" + name +
                     "\" {\nSubShader {\n Pass { ZTest Always Cull Off ZWrite Off\n"
                     "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                     "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    return fixture;
}

class ProbeFilterGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device == nullptr || !m_ES3)
            return;
        SetGfxDevice(m_Device);
        RenderTexture::InitializeSurfaceMap();
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        const struct
        {
            const char* name;
            const char* fragment;
        } shaders[] = {{"Hidden/CubeCopy", kCopyFragment}, {"Hidden/CubeBlur", kBlurFragment}};
        int64_t pathID = 1;
        for (const auto& s : shaders)
        {
            Shader* shader = ProduceShaderFromRecord(WriteShaderRecord(FilterShader(s.name, s.fragment, pathID++)));
            m_Mapper->AddShader(*shader, s.name);
            m_Shaders.push_back(shader);
        }
        m_Device->BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr && m_ES3)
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
    // The grey level (red channel, 0..255) of every texel of a face level.
    std::vector<int> FaceLevel(RenderTexture& cube, int face, int level)
    {
        const int size = kCubeSize >> level;
        std::vector<int> values;
        const uint32_t name = GetTextureNameGLES(cube.GetTextureID());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                values.push_back(int(ReadTexel(name, x, y, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level) & 0xFF));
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

TEST_F(ProbeFilterGLESTest, OneWhiteFaceSpreadsToItsNeighboursDownTheChain)
{
    if (!m_ES3)
        GTEST_SKIP() << "the filter programs are GLSL ES 3";
    RenderTexture& source = MakeCube();
    RenderTexture& scratch = MakeCube();
    // Every level of +X white, of the other faces black.
    for (int level = 0; (kCubeSize >> level) > 0; ++level)
    {
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(&source, level, face, 0);
            const float grey = face == 0 ? 1.0f : 0.0f;
            m_Device->Clear(kGfxClearColor, ColorRGBA(grey, grey, grey, 1.0f), 1.0f, 0);
        }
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
} // namespace
