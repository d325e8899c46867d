// Blits on the software rasteriser: a material blit through a tint pass, the
// plain copy through "Hidden/BlitCopy" and the copy of the active target when
// there is no source, checked at probed pixels of 16 x 16 targets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// A shader of three passes: 0 draws the texture coordinates as red and green,
// 1 samples "_MainTex" times "_Tint", 2 samples "_MainTex" as it is.
ShaderFixture BlitShaderFixture(bool es3, const std::string& name)
{
    // GLSL ES 3.00 wants the version directive ahead of the rest of the source, so it stays
    // outside the stage blocks. Without it the text is read as version 1.00.
    const std::string version = es3 ? "#version 300 es\n" : "";
    const std::string in = es3 ? "in" : "attribute";
    const std::string out = es3 ? "out" : "varying";
    // In version 3.00 the same value is an out of the vertex stage and an in of the fragment
    // stage, so varying needs two replacements.
    const std::string varyingIn = es3 ? "in" : "varying";
    const std::string vertex =
        "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" + in +
        " vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n" + out +
        " vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = "
        "_glesMultiTexCoord0.xy; }\n#endif\n";
    // Fragment shaders have no default float precision in GLSL ES, so one is declared here.
    // Version 3.00 also drops gl_FragColor and needs an output of its own.
    const std::string fragmentHead =
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform sampler2D _MainTex;\n"
        "uniform vec4 _Tint;\n" +
        varyingIn + " vec2 uv;\n" + (es3 ? "out vec4 result;\n" : "");
    const std::string target = es3 ? "result" : "gl_FragColor";
    const std::string sample = es3 ? "texture(_MainTex, uv)" : "texture2D(_MainTex, uv)";
    // The position in this array is the pass number that the tests give to BlitMaterial.
    const std::string bodies[3] = {
        "void main() { " + target + " = vec4(uv, 0.0, 1.0); }\n",
        "void main() { " + target + " = " + sample + " * _Tint; }\n",
        "void main() { " + target + " = " + sample + "; }\n",
    };
    ShaderFixture fixture;
    fixture.pathID = 1;
    fixture.name = name;
    const std::string platform = es3 ? "gles3 " : "gles ";
    std::string passes;
    for (int pass = 0; pass < 3; ++pass)
    {
        GpuProgramBlobDescription description;
        description.programType = es3 ? 4 : 5;
        description.code = version + vertex + fragmentHead + bodies[pass] + "#endif\n";
        // The source holds both stages, so the same blob goes in twice: entry 2 * pass for the
        // vertex program and 2 * pass + 1 for the fragment program. Pass 1 uses entries 2 and 3.
        // The push order must match the indices written into the script below.
        fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
        fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
        passes += " Pass { ZTest Always Cull Off ZWrite Off\n  Program \"vp\" { SubProgram \"" + platform +
                  "\" { GpuProgramIndex " + std::to_string(2 * pass) +
                  " } }\n  Program \"fp\" { SubProgram \"" + platform + "\" { GpuProgramIndex " +
                  std::to_string(2 * pass + 1) + " } }\n }\n";
    }
    fixture.script =
        "Shader \"" + name +
        "\" {\nProperties { _MainTex (\"Base\", 2D) = \"white\" {} _Tint (\"Tint\", Color) = (1,1,1,1) "
        "}\nSubShader {\n" +
        passes + "}\n}\n";
    return fixture;
}

// Rounds to the nearest 8-bit step: 0.5 gives floor(127.5 + 0.5) = 128. Values are expected in 0
// to 1, as nothing is clamped.
int Expected8(float value)
{
    return static_cast<int>(std::floor(value * 255.0f + 0.5f));
}

class BlitGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        // Without a device nothing below is created; TearDown tests the same pointer before it
        // releases anything.
        if (m_Device == nullptr)
            return;
        UseEngineDevice();
        RenderTexture::InitializeSurfaceMap();
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        // The copy test adds its shader to this mapper, so the mapper has to be in its slot before
        // a test body runs.
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(BlitShaderFixture(m_ES3, "Test/BlitPasses")));
        m_Material = Material::CreateMaterial(*m_Shader, 0);
        // Opens the frame in which the test body draws; TearDown closes it.
        Engine().BeginFrame();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            Engine().EndFrame();
            // A test may leave one of the textures active, so the screen is made the target before
            // they are destroyed.
            RenderTexture::SetActive(nullptr);
            for (RenderTexture* texture : m_Textures)
                DestroyObjectImmediate(texture, 0);
            // The material was created from the shader, so it goes first.
            DestroyObjectImmediate(m_Material, 0);
            DestroyObjectImmediate(m_Shader, 0);
            // The slot is emptied before the mapper is destroyed, so it does not keep a pointer to
            // a dead object.
            SetGameManagerInSlot(kScriptMapperSlot, nullptr);
            DestroyObjectImmediate(m_Mapper, 0);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            // The counterpart of InitializeSurfaceMap, run once the textures are gone and while
            // the device is still set.
            RenderTexture::CleanupSurfaceMap();
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }
    // The fixture owns the texture and destroys it in TearDown, so a test must not destroy it.
    // Size and format are set before Create. The side equals the screen's, so a full blit maps
    // pixel to pixel.
    RenderTexture& MakeTarget()
    {
        auto* texture = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        texture->Reset();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(kScreenSize);
        texture->SetHeight(kScreenSize);
        texture->SetColorFormat(kRTFormatARGB32);
        EXPECT_TRUE(texture->Create());
        m_Textures.push_back(texture);
        return *texture;
    }
    // The screen's pixels, rows bottom-up, RGBA.
    std::vector<uint8_t> Screen()
    {
        std::vector<uint8_t> pixels(size_t(kScreenSize) * kScreenSize * 4);
        EXPECT_TRUE(Engine().CaptureScreenshot(0, 0, kScreenSize, kScreenSize, pixels.data()));
        return pixels;
    }
    // Fills the texture with the gradient of pass 0: red = u, green = v.
    void DrawGradient(RenderTexture* texture)
    {
        // Pass 0 reads neither the texture nor the tint, so it needs no source and the material's
        // colour does not matter.
        BlitMaterial(nullptr, texture, m_Material, 0, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    void ClearScreen()
    {
        RenderTexture::SetActive(nullptr);
        // Blue, because the gradient has none: a pixel that a blit fails to cover breaks the blue
        // check in ExpectGradient.
        Engine().Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    }
    // Each probed pixel is the gradient times the tint, within 2 steps.
    void ExpectGradient(const std::vector<uint8_t>& pixels, float tintR, float tintG)
    {
        // The rows are not symmetric in value, so an upside-down image fails: row 0 expects a
        // green of 8, row 15 one of 247.
        for (int y : {0, 5, 10, 15})
        {
            for (int x : {0, 7, 15})
            {
                const uint8_t* pixel = &pixels[(size_t(y) * kScreenSize + x) * 4];
                // Sampled at the pixel centre and rounded to 8 bits first, as the source texture
                // stores it, then tinted and rounded again. For x = 7, 7.5 / 16 gives 120, and a
                // tint of 0.5 makes it 60.
                const int u = Expected8((x + 0.5f) / kScreenSize);
                const int v = Expected8((y + 0.5f) / kScreenSize);
                EXPECT_NEAR(Expected8(u / 255.0f * tintR), pixel[0], 2) << x << ", " << y;
                EXPECT_NEAR(Expected8(v / 255.0f * tintG), pixel[1], 2) << x << ", " << y;
                EXPECT_EQ(0, pixel[2]) << x << ", " << y;
            }
        }
    }

    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    std::vector<RenderTexture*> m_Textures;
};
} // namespace

TEST_F(BlitGLESTest, TintMaterialBlitMatchesComputedProbes)
{
    ASSERT_EQ(3, m_Material->GetPassCount());
    RenderTexture& source = MakeTarget();
    DrawGradient(&source);
    m_Material->SetColor(FastPropertyName::LookupOrRegister("_Tint"), ColorRGBA(0.5f, 1.0f, 0.0f, 1.0f));
    ClearScreen();
    // Pass 1 halves red and keeps green. The tint's zero blue changes nothing, as the source has
    // no blue.
    BlitMaterial(&source, nullptr, m_Material, 1, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    ExpectGradient(Screen(), 0.5f, 1.0f);
    // The source is no longer the material's main texture.
    EXPECT_EQ(nullptr, m_Material->GetTexture(FastPropertyName::LookupOrRegister("_MainTex")));
}

TEST_F(BlitGLESTest, CopyGoesThroughTheBlitCopyShader)
{
    // The mapper entry must exist before the first GetBlitCopyMaterial call, which needs a shader
    // under this name.
    m_Mapper->AddShader(*m_Shader, "Hidden/BlitCopy");
    Material* copy = GetBlitCopyMaterial();
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(61, copy->GetHideFlags());
    // A second call returns the same object instead of building another.
    EXPECT_EQ(copy, GetBlitCopyMaterial());
    RenderTexture& source = MakeTarget();
    DrawGradient(&source);
    RenderTexture& target = MakeTarget();
    // Every pass of the copy material runs; the last one, the plain source,
    // is what stays.
    copy->SetColor(FastPropertyName::LookupOrRegister("_Tint"), ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f));
    // Pass 0 would draw the expected gradient by itself, so the black tint lets pass 1 wipe it
    // out. A gradient in the target therefore has to come from pass 2 sampling the source.
    Blit(&source, &target);
    ClearScreen();
    // Screen reads back the screen alone, so the target is drawn there untinted before it is
    // probed.
    BlitMaterial(&target, nullptr, m_Material, 2, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    ExpectGradient(Screen(), 1.0f, 1.0f);
    // The copy material is not among the fixture's objects, so it is destroyed here, before
    // TearDown destroys the shader it uses.
    DestroyObjectImmediate(copy, 0);
}

TEST_F(BlitGLESTest, BlitWithoutSourceCopiesTheActiveTargetsPixels)
{
    RenderTexture& shown = MakeTarget();
    DrawGradient(&shown);
    RenderTexture& target = MakeTarget();
    // The gradient on the screen, then grabbed into the target.
    ClearScreen();
    BlitMaterial(&shown, nullptr, m_Material, 2, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    LogCapture capture;
    // ClearScreen made the screen the active target and the blit above drew to it, so with no
    // source these are the pixels copied.
    Blit(nullptr, &target);
    EXPECT_EQ(0, capture.Count("Unable to use Blit"));
    ClearScreen();
    // The blue byte of the bottom-left pixel. It shows the gradient is gone from the screen, so
    // what is probed next can come from the target alone.
    EXPECT_EQ(255, Screen()[2]);
    BlitMaterial(&target, nullptr, m_Material, 2, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    ExpectGradient(Screen(), 1.0f, 1.0f);
}
