// A pass whose programs cannot run draws with the built-in error shader, as
// the shader objects install it, on the OpenGL ES device of the software
// rasteriser, and its shader waits on the list that repairs it: the
// re-check list when unsupported variants were retried, the error list when
// nothing was selectable at all.
#include <GLES3/gl32.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/tests/ShaderObjectTestSupport.h"
#include "Runtime/Shaders/tests/ShaderRuntimeTestDevice.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
constexpr int kSize = 8;

class ErrorShaderFallbackGLESTest : public ShaderObjectTest
{
protected:
    void SetUp() override
    {
        ShaderObjectTest::SetUp();
        ASSERT_NE(GetGLESTestContext(), nullptr);
        GetGraphicsCaps().SetDefaults();
        m_ES3 = GetGLESTestContextMajorVersion() >= 3;
        {
            ConsoleCapture console;
            m_GLES = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(m_ES3 ? 11 : 8, false));
        }
        ASSERT_NE(m_GLES, nullptr);
        CallLayerGLES& gl = m_GLES->callLayer();
        m_Color.width = m_Color.height = kSize;
        m_Color.samples = 1;
        m_Color.colorSurface = 1;
        CreateColorSurfaceStorage(gl, m_Color, 3);
        m_Depth.width = m_Depth.height = kSize;
        m_Depth.samples = 1;
        CreateDepthSurfaceStorage(gl, m_Depth, gl.translate()->depthFormatRow(1));
        m_Screen = gl.CreateFramebuffer();
        gl.BindFramebuffer(0, m_Screen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_Color.renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth.renderbuffer);
        m_GLES->UseBackBufferFramebuffer(m_Color, m_Depth, m_Screen);
        m_GLES->SetViewport(RectInt{0, 0, kSize, kSize});
        SetGfxDevice(m_GLES);
        // The built-in resources the player starts with: the error shader.
        SetCurrentDirectory(m_Folder.c_str());
        mkdir(PathOf("Library").c_str(), 0755);
        WriteFile("Library/orvex default resources", WriteShaderFile({MakeErrorShaderFixture(17)}));
        InitializeBuiltinResources();
    }
    void TearDown() override
    {
        if (m_GLES == nullptr)
        {
            ShaderObjectTest::TearDown();
            return;
        }
        // Shaders and their programs go while the device still exists.
        ReleaseShaderObjects();
        CallLayerGLES& gl = m_GLES->callLayer();
        gl.BindFramebuffer(0, 0);
        gl.DeleteFramebuffer(m_Screen, 0);
        gl.DeleteRenderbuffer(m_Color.renderbuffer);
        gl.DeleteRenderbuffer(m_Depth.renderbuffer);
        OrvexDelete(m_GLES, kMemGfxDevice);
        SetCallLayerGLES(nullptr);
        SetGfxDevice(m_Previous);
        GetGraphicsCaps().SetDefaults();
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    // A program blob of the context's level drawing positions in green.
    std::vector<uint8_t> Program(const std::vector<std::string>& keywords, bool compiles) const
    {
        const std::string in = m_ES3 ? "in" : "attribute";
        GpuProgramBlobDescription description;
        description.programType = m_ES3 ? 4 : 5;
        description.keywords = keywords;
        description.bindings = {{0, 0}};
        description.code = std::string(m_ES3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in +
                           " vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex" +
                           (compiles ? "" : " +") +
                           "; }\n#endif\n#ifdef FRAGMENT\nprecision mediump float;\n" +
                           (m_ES3 ? "out vec4 color;\nvoid main() { color = vec4(0.0, 1.0, 0.0, 1.0); }\n"
                                  : "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n") +
                           "#endif\n";
        return GpuProgramBlobWriter::Write(description);
    }

    struct Variant
    {
        std::vector<std::string> keywords;
        bool compiles;
    };
    // A shader of one pass: its vertex program's variants under the given
    // platform name; a plain fragment program.
    Shader* LoadShader(const char* name, const std::string& vertexPlatform,
                       const std::vector<Variant>& variants)
    {
        const std::string platform = m_ES3 ? "gles3 " : "gles ";
        ShaderFixture fixture;
        fixture.pathID = 5;
        fixture.name = name;
        fixture.entries.push_back(Program({}, true));
        std::string vertex;
        for (const Variant& variant : variants)
        {
            vertex += " SubProgram \"" + vertexPlatform + "\" { GpuProgramIndex " +
                      std::to_string(fixture.entries.size()) + " }";
            fixture.entries.push_back(Program(variant.keywords, variant.compiles));
        }
        fixture.script = std::string("Shader \"") + name + "\" { SubShader { Pass { Program \"vp\" {" +
                         vertex + " } Program \"fp\" { SubProgram \"" + platform +
                         "\" { GpuProgramIndex 0 } } } } }";
        const std::string file = std::string(name).substr(std::string(name).find('/') + 1) + ".shaders";
        WriteFile(file.c_str(), WriteShaderFile({fixture}));
        EXPECT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf(file.c_str()).c_str()));
        return LoadedShader(file.c_str(), fixture.pathID);
    }

    // The pass applied with the keywords and a quad over the whole screen;
    // answers the centre pixel as 0xRRGGBB.
    uint32_t Draw(Shader& shader, const ShaderKeywordSet& keywords)
    {
        m_GLES->BeginFrame();
        m_GLES->Clear(kGfxClearAll, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
        Tintforge::Pass* pass = shader.GetRuntimeShader()->subShaders[0]->GetPass(0);
        ShaderPassContext context;
        context.keywords = keywords;
        const VertexChannelBindings* bindings =
            pass->ApplyPass(0, shader.GetRuntimeShader()->defaultProperties, context, &shader, 0);
        // Both windings, whichever the pass culls.
        for (float x : {-1.0f, 1.0f})
        {
            m_GLES->ImmediateBegin(kPrimitiveTriangleStrip, bindings);
            const float corners[4][2] = {{x, -1}, {-x, -1}, {x, 1}, {-x, 1}};
            for (const float* corner : corners)
                m_GLES->ImmediateVertex(corner[0], corner[1], 0.0f);
            m_GLES->ImmediateEnd();
        }
        uint8_t rgba[4] = {};
        EXPECT_TRUE(m_GLES->CaptureScreenshot(kSize / 2, kSize / 2, 1, 1, rgba));
        m_GLES->EndFrame();
        return uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    }

    static bool Listed(const dynamic_array<int32_t>& list, const Shader& shader)
    {
        return std::find(list.begin(), list.end(), shader.GetInstanceID()) != list.end();
    }

    bool m_ES3 = true;
    GfxDeviceGLES* m_GLES = nullptr;
    RenderSurfaceGLES m_Color{};
    RenderSurfaceGLES m_Depth{};
    uint32_t m_Screen = 0;
};

TEST_F(ErrorShaderFallbackGLESTest, AFailingPassDrawsTheErrorColourAndQueuesItsShaderForRepair)
{
    ASSERT_NE(nullptr, Shader::GetErrorShader());
    const std::string platform = m_ES3 ? "gles3 " : "gles ";
    // A variant that runs, then eleven that do not compile and match the
    // request better: the eleventh retry gives up.
    std::vector<Variant> unsupported = {{{"FALLBACK_GOOD_A", "FALLBACK_GOOD_B"}, true}};
    for (int i = 0; i < 11; ++i)
        unsupported.push_back({{"FALLBACK_BAD_" + std::to_string(i)}, false});
    // A pass that runs draws its own colour.
    Shader* good = LoadShader("Test/FallbackGood", platform, {{{}, true}});
    ASSERT_NE(nullptr, good);
    EXPECT_EQ(0x00FF00u, Draw(*good, Keywords({"FALLBACK_REQUESTED"})));
    DestroyAndFreeObject(good);
    const struct
    {
        const char* name;
        std::vector<Variant> variants;
        // The pass loses its vertex stage before it is applied: a GLSL
        // fragment program alone selects nothing, without a retry.
        bool dropVertexStage;
        bool recheck;
    } cases[] = {
        {"Test/FallbackUnsupportedVariants", unsupported, false, true},
        {"Test/FallbackFragmentOnly", {{{}, true}}, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        Shader* shader = LoadShader(c.name, platform, c.variants);
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        Tintforge::Pass* pass = shader->GetRuntimeShader()->subShaders[0]->GetPass(0);
        Tintforge::Program* vertex = pass->state.programs[1];
        if (c.dropVertexStage)
            pass->state.programs[1] = nullptr;
        EXPECT_EQ(0xFF00FFu, Draw(*shader, Keywords({"FALLBACK_REQUESTED"})));
        EXPECT_EQ(c.recheck, Listed(GetShaderRecheckList(), *shader));
        EXPECT_EQ(!c.recheck, Listed(GetShaderErrorList(), *shader));
        pass->state.programs[1] = vertex;
        ProcessPendingShaderChanges();
        DestroyAndFreeObject(shader);
    }
}
} // namespace
