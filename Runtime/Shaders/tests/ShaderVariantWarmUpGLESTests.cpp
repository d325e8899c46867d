// Warming up a shader variant collection on the OpenGL ES device of the
// software rasteriser: every listed variant's program exists afterwards and
// the first real draw with it creates no program.
#include <GLES3/gl32.h>

#include <string>
#include <vector>

#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/Runtime/ShaderVariantCollection.h"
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
// The position of a keyword here is also the index of its blob and of its vertex subprogram, which
// the test relies on.
const char* const kVariantKeywords[] = {"WARM_GL_A", "WARM_GL_B", "WARM_GL_C"};

// Runs the shader code on a real OpenGL ES device that draws into a small framebuffer of its own,
// made of one colour and one depth renderbuffer. m_ES3 decides between the two shader languages
// and must be set before the shader is written.
class ShaderWarmUpGLESTest : public ShaderObjectTest
{
protected:
    void SetUp() override
    {
        ShaderObjectTest::SetUp();
        // A failed assertion leaves SetUp with m_GLES still null, which TearDown checks for.
        ASSERT_NE(GetGLESTestContext(), nullptr);
        GetGraphicsCaps().SetDefaults();
        m_ES3 = GetGLESTestContextMajorVersion() >= 3;
        {
            // The inner block limits the console capture to the creation of the device.
            ConsoleCapture console;
            m_GLES = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(m_ES3 ? 11 : 8, false));
        }
        ASSERT_NE(m_GLES, nullptr);
        CallLayerGLES& gl = m_GLES->callLayer();
        m_Color = RenderSurfaceGLES{};
        m_Color.width = m_Color.height = kSize;
        m_Color.samples = 1;
        m_Color.colorSurface = 1;
        CreateColorSurfaceStorage(gl, m_Color, 3);
        m_Depth = RenderSurfaceGLES{};
        m_Depth.width = m_Depth.height = kSize;
        m_Depth.samples = 1;
        CreateDepthSurfaceStorage(gl, m_Depth, gl.translate()->depthFormatRow(1));
        m_Screen = gl.CreateFramebuffer();
        // The raw GL calls below attach to whichever framebuffer is bound, so the binding has to
        // come first.
        gl.BindFramebuffer(0, m_Screen);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_Color.renderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth.renderbuffer);
        m_GLES->UseBackBufferFramebuffer(m_Color, m_Depth, m_Screen);
        m_GLES->SetViewport(RectInt{0, 0, kSize, kSize});
        // Made current only when its back buffer and viewport are in place, since loading a shader
        // uses the current device.
        SetGfxDevice(m_GLES);
    }
    void TearDown() override
    {
        // With a device, everything is released here and the function returns early; the base
        // tear-down runs only when SetUp stopped before creating one.
        if (m_GLES != nullptr)
        {
            // Shaders and their programs go while the device still exists.
            ReleaseShaderObjects();
            // The framebuffer and renderbuffers are deleted through the device's own call layer,
            // so this must precede the deletion of the device. The global pointer to that layer is
            // cleared afterwards.
            CallLayerGLES& gl = m_GLES->callLayer();
            gl.BindFramebuffer(0, 0);
            gl.DeleteFramebuffer(m_Screen, 0);
            gl.DeleteRenderbuffer(m_Color.renderbuffer);
            gl.DeleteRenderbuffer(m_Depth.renderbuffer);
            OrvexDelete(m_GLES, kMemGfxDevice);
            SetCallLayerGLES(nullptr);
            SetGfxDevice(m_Previous);
            GetGraphicsCaps().SetDefaults();
            // Each call returns one pending error and clears it. Reading until none is left keeps
            // an error from showing up in the next test.
            while (glGetError() != GL_NO_ERROR)
            {
            }
            return;
        }
        ShaderObjectTest::TearDown();
    }

    // A shader whose forward base pass has one vertex variant per keyword
    // (GLSL of the context's level) and a plain fragment variant.
    Shader* LoadKeywordShader()
    {
        // The label in the script and the language of the text must both fit the context. The
        // label ends in a space that becomes part of the quoted name.
        const std::string platform = m_ES3 ? "gles3 " : "gles ";
        // GLSL wants the version directive ahead of everything else, so it is put before the first
        // #ifdef.
        const std::string version = m_ES3 ? "#version 300 es\n" : "";
        const std::string in = m_ES3 ? "in" : "attribute";
        std::string vertices;
        ShaderFixture fixture;
        fixture.pathID = 5;
        fixture.name = "WarmUpGL";
        int index = 0;
        for (const char* keyword : kVariantKeywords)
        {
            GpuProgramBlobDescription description;
            description.programType = m_ES3 ? 4 : 5;
            description.keywords = {keyword};
            description.bindings = {{0, 0}};
            // The position is multiplied by 1.0, 2.0 or 3.0, so the three variants have different
            // texts. One text holds both stages, selected by VERTEX and FRAGMENT.
            description.code = version + "#ifdef VERTEX\n" + in +
                               " vec4 _glesVertex;\nvoid main() { gl_Position = " + "_glesVertex * " +
                               std::to_string(index + 1) + ".0; }\n#endif\n" +
                               "#ifdef FRAGMENT\nprecision mediump float;\n" +
                               (m_ES3 ? "out vec4 color;\nvoid main() { color = vec4(1.0); }\n"
                                      : "void main() { gl_FragColor = vec4(1.0); }\n") +
                               "#endif\n";
            fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
            // The index is raised only after its use: the three variants get 0, 1 and 2, and the
            // loop leaves it at 3.
            vertices +=
                " SubProgram \"" + platform + "\" { GpuProgramIndex " + std::to_string(index++) + " }";
        }
        // A GLSL program is one text with both stages, the fragment program's too.
        GpuProgramBlobDescription fragment;
        fragment.programType = m_ES3 ? 4 : 5;
        fragment.code = version + "#ifdef VERTEX\n" + in +
                        " vec4 _glesVertex;\nvoid main() { gl_Position = " +
                        "_glesVertex; }\n#endif\n#ifdef FRAGMENT\nprecision mediump float;\n" +
                        (m_ES3 ? "out vec4 color;\nvoid main() { color = vec4(1.0); }\n"
                               : "void main() { gl_FragColor = vec4(1.0); }\n") +
                        "#endif\n";
        // Added after the three vertex blobs, so it sits at position 3, the value index now has in
        // the script below.
        fixture.entries.push_back(GpuProgramBlobWriter::Write(fragment));
        fixture.script = "Shader \"WarmUpGL\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
                         "Program \"vp\" {" +
                         vertices + " } Program \"fp\" { SubProgram \"" + platform + "\" { GpuProgramIndex " +
                         std::to_string(index) + " } } } } }";
        WriteFile("warmup.shaders", WriteShaderFile({fixture}));
        EXPECT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf("warmup.shaders").c_str()));
        return LoadedShader("warmup.shaders", fixture.pathID);
    }

    bool m_ES3 = true;
    GfxDeviceGLES* m_GLES = nullptr;
    RenderSurfaceGLES m_Color{};
    RenderSurfaceGLES m_Depth{};
    uint32_t m_Screen = 0;
};

TEST_F(ShaderWarmUpGLESTest, EveryListedVariantHasItsProgramAndTheFirstRealDrawCreatesNone)
{
    Shader* shader = LoadKeywordShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    Tintforge::Pass* pass = shader->GetRuntimeShader()->subShaders[0]->GetPass(0);
    // Ties the number 4 to the script's ForwardBase tag; the same number is passed to AddVariant
    // further down.
    ASSERT_EQ(4, pass->GetLightMode());
    Tintforge::Program* vertex = pass->state.programs[1];
    ASSERT_NE(vertex, nullptr);
    // One subprogram per keyword, in script order, so subprogram i belongs to kVariantKeywords[i].
    ASSERT_EQ(3u, vertex->GetSubPrograms().size());
    // Loading makes the programs of some variants (the support check); the
    // others are made on first use.
    bool existed[3];
    for (int i = 0; i < 3; ++i)
        existed[i] = vertex->GetSubPrograms()[i]->GetGpuProgram() != nullptr;
    // At least one of the two listed variants must still lack its program, otherwise the count of
    // links after the warm-up would prove nothing.
    ASSERT_FALSE(existed[0] && existed[1]) << "nothing left for the warm-up to make";

    auto* collection = static_cast<ShaderVariantCollection*>(
        AllocateInstanceID(ProduceObjectOfClass<ShaderVariantCollection>(kMemShader, kCreationModeRegister)));
    // The first two variants are listed, the third is not.
    for (int i = 0; i < 2; ++i)
        collection->AddVariant(shader, 4, Keywords({kVariantKeywords[i]}));
    CallLayerGLES& gl = m_GLES->callLayer();
    gl.SetTracing(true);
    // Cleared after loading, so programs linked by the support check are not counted.
    gl.ClearCallCounts();
    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_FALSE(m_GLES->IsInsideFrame());
    EXPECT_EQ(2u, gl.callCount(kGL_DrawArrays));
    // One link for each listed variant that had no program. If the first existed and the second
    // did not, that is 0 + 1 = 1.
    EXPECT_EQ(unsigned(!existed[0]) + unsigned(!existed[1]), gl.callCount(kGL_LinkProgram));
    for (int i = 0; i < 2; ++i)
    {
        const GpuProgram* program = vertex->GetSubPrograms()[i]->GetGpuProgram();
        ASSERT_NE(program, nullptr) << kVariantKeywords[i];
        EXPECT_TRUE(program->IsSupported()) << kVariantKeywords[i];
    }
    // The unlisted variant is left as it was, with or without a program.
    EXPECT_EQ(existed[2], vertex->GetSubPrograms()[2]->GetGpuProgram() != nullptr);

    // The first real draws of the listed variants link nothing; the unlisted
    // one links its program when it had none.
    m_GLES->BeginFrame();
    // The keywords are passed in a context of the test's own; the global one is not touched.
    ShaderPassContext context;
    for (int i = 0; i < 3; ++i)
    {
        context.keywords = Keywords({kVariantKeywords[i]});
        // Cleared on every turn, so each count belongs to one variant.
        gl.ClearCallCounts();
        EXPECT_NE(nullptr,
                  pass->ApplyPass(0, shader->GetRuntimeShader()->defaultProperties, context, shader, 0));
        // The condition groups as (i < 2 || existed[2]) ? 0 : 1. Only the third variant may link,
        // once, and only when loading had not made its program already. Applying the pass is
        // enough for that; no draw call is needed.
        EXPECT_EQ(i < 2 || existed[2] ? 0u : 1u, gl.callCount(kGL_LinkProgram)) << kVariantKeywords[i];
    }
    m_GLES->EndFrame();
    // The fixture does not know this collection, so the test frees it itself, while the device
    // still exists.
    DestroyAndFreeObject(collection);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
} // namespace
