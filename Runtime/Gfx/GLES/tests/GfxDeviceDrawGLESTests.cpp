// Draws of the OpenGL ES device through programs made from compiled-program
// blobs, and the creation line on a fake desktop driver.
#include <memory>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Gfx/GLES/GraphicsCapsGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Gfx/GLES/tests/FakeGLES.h"
#include "Testing/Graphics/GoldenImageGLES.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/LogCapture.h"

namespace
{
// Clip space is 2 units wide, so one unit is 16 pixels on this target. The pixel positions checked
// in the tests rest on that.
constexpr int kGoldenSize = 32;

int32_t IDOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Draws one triangle with one program per test. MakeBlobProgram has to come first, since
// BindProgram and Draw use the parameters and channels it leaves in m_Output; Draw also needs the
// buffers and layout from MakeTriangle. What these helpers create is kept in members and released
// in TearDown.
class GfxDeviceDrawGLESTest : public GfxDeviceGLESTest
{
protected:
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            const GpuProgram* none[kShaderStageCount] = {};
            const GpuProgramParamTable* noParams[kShaderStageCount] = {};
            const uint8_t* noValues[kShaderStageCount] = {};
            // Empty stages take the program and its parameter tables out of the device before both
            // are deleted, so it is not left pointing at freed memory.
            m_Device->SetShadersThreadable(none, noParams, noValues);
            delete m_BlobProgram;
            m_BlobProgram = nullptr;
            m_Output.reset();
            for (GfxBuffer* buffer : m_Buffers)
                m_Device->DeleteBuffer(buffer);
            // A texture ID of 0 means that the test made no target.
            if (m_Target.textureID != 0)
            {
                // The setup handed to the device points at m_Target, so an empty one replaces it
                // before the surface is destroyed.
                m_Device->SetRenderTargets(RenderSurfaceSetup{{}, nullptr, 1, 0, -1, 0, {}, {}, 0, 0});
                m_Device->DestroyRenderSurfacePlatform(&m_Target);
                m_Device->DeleteTexture(m_Target.textureID);
            }
        }
        // The base fixture comes last because it destroys the device that all the calls above
        // need.
        GfxDeviceGLESTest::TearDown();
    }

    // A program made the way shaders make theirs: text -> blob -> record ->
    // the program type's factory.
    GpuProgram* MakeBlobProgram(const std::string& text)
    {
        GpuProgramBlobDescription description;
        // The program type has to fit the context, as does the GLSL dialect of the text passed in.
        description.programType = m_ES3 ? 4 : 5;
        description.code = text;
        const std::vector<uint8_t> bytes = GpuProgramBlobWriter::Write(description);
        std::unique_ptr<Tintforge::ParsedSubProgram> record =
            ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size());
        // An unreadable blob gives null, which the tests stop on with an assertion.
        if (record == nullptr)
            return nullptr;
        // Kept in a member because binding and drawing read its params and channels long after
        // this call returns.
        m_Output = std::make_unique<CreateGpuProgramOutput>();
        m_Output->names = &m_Names;
        m_BlobProgram = CreateGpuProgram(m_Device->GetRenderer(), record->programType, record->code.data(),
                                         record->code.size(), *m_Output);
        return m_BlobProgram;
    }
    void BindProgram()
    {
        // One GLSL program holds all its stages, so only the first slot is filled; the remaining
        // entries are null.
        const GpuProgram* programs[kShaderStageCount] = {m_BlobProgram};
        const GpuProgramParamTable* params[kShaderStageCount] = {m_Output->params};
        const uint8_t* values[kShaderStageCount] = {};
        m_Device->SetShadersThreadable(programs, params, values);
    }
    // One triangle's positions as a vertex buffer and its indices.
    void MakeTriangle(const float (&positions)[9])
    {
        static const uint16_t kIndices[3] = {0, 1, 2};
        VertexBuffer* vertices = m_Device->CreateVertexBuffer();
        IndexBuffer* indices = m_Device->CreateIndexBuffer();
        m_Device->UpdateBuffer(vertices, 0, 0, sizeof positions, positions, 0);
        m_Device->UpdateBuffer(indices, 0, 0, sizeof kIndices, kIndices, 0);
        // TearDown deletes whatever is listed here. Draw relies on the order: vertices first, then
        // indices.
        m_Buffers = {vertices, indices};
        m_Layout = VertexChannelsLayout{};
        // Three 32-bit floats at offset 0 of stream 0, which makes the 12-byte stride that Draw
        // passes.
        m_Layout.channels[0] = ChannelInfo{0, 0, uint8_t(ChannelFormat::Float32), 3};
    }
    void Draw(int topology, bool indexed)
    {
        const VertexStreamSource streams[1] = {
            VertexStreamSource{static_cast<VertexBuffer*>(m_Buffers[0]), 12}};
        const DrawBuffersRange range{GfxPrimitiveType(topology), 0, 3, 0, 0, 3, 1};
        // With no index buffer the three vertices are drawn in order, which reaches GL as
        // glDrawArrays.
        m_Device->DrawBuffers(indexed ? static_cast<IndexBuffer*>(m_Buffers[1]) : nullptr, streams, 1, &range,
                              1, m_Device->GetVertexDeclaration(m_Layout), *m_Output->channels);
    }
    // A frame on a fresh black target with identity view and projection, the
    // world matrix given and the blob program bound.
    void BeginBlackFrame(const Matrix4x4f& world)
    {
        // The surface lives in a member since the device is given its address and TearDown still
        // has to destroy it.
        m_Target = MakeTextureSurface(kGoldenSize, kGoldenSize, 3);
        m_Device->BeginFrame();
        m_Device->SetRenderTargets(RenderSurfaceSetup{{&m_Target}, nullptr, 1, 0, -1, 0, {}, {}, 0, 0});
        m_Device->SetViewport(RectInt{0, 0, kGoldenSize, kGoldenSize});
        // The clear follows the target and the viewport, so it lands on the new texture. Alpha is
        // 1, so an untouched pixel reads as 0x000000FF.
        m_Device->Clear(kGfxClearColor, ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        m_Device->SetWorldMatrix(world);
        // The program is bound before the test sets its property sheets.
        BindProgram();
    }
    // The target's pixels as 0xRRGGBBAA, rows bottom first; ends the frame.
    std::vector<uint32_t> CaptureAndEndFrame()
    {
        std::vector<uint8_t> bytes(size_t(kGoldenSize) * kGoldenSize * 4);
        // The pixels are read while the frame is still open and its target is set.
        EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, kGoldenSize, kGoldenSize, bytes.data()));
        m_Device->EndFrame();
        std::vector<uint32_t> pixels;
        // Red goes into the top byte, so opaque green is 0x00FF00FF. ReadPixel in the base fixture
        // packs the other way round.
        for (size_t i = 0; i < bytes.size(); i += 4)
            pixels.push_back(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 |
                             uint32_t(bytes[i + 2]) << 8 | bytes[i + 3]);
        return pixels;
    }
    static uint32_t PixelAt(const std::vector<uint32_t>& pixels, int x, int y)
    {
        // Row 0 is the bottom row, so y grows upwards as in clip space.
        return pixels[size_t(y) * kGoldenSize + x];
    }
    std::string Version(bool geometry) const
    {
        // GLSL ES text without a version line is read as version 1.00, the one ES 2 takes.
        // Geometry stages are part of the language from 3.20 on.
        if (!m_ES3)
            return "";
        return geometry ? "#version 320 es\n" : "#version 300 es\n";
    }

    GpuProgram* m_BlobProgram = nullptr;
    std::unique_ptr<CreateGpuProgramOutput> m_Output;
    PropertyNameIDSet m_Names;
    std::vector<GfxBuffer*> m_Buffers;
    VertexChannelsLayout m_Layout{};
    RenderSurfaceGLES m_Target{};
};

// The golden triangle: '#' the triangle's colour, '.' the clear colour, '?'
// anything else.
GoldenFile TriangleGolden(const GoldenRenderer& renderer)
{
    GoldenFile golden;
    // The golden folder by its absolute path: the source file's own name may
    // be relative to the build folder (a compiler cache rewrites it), and the
    // tests run in another folder.
    golden.folder = ORVEX_GLES_GOLDEN_DIR;
    golden.name = "BlobTriangle";
    golden.renderer = renderer;
    golden.form = GoldenForm::Symbols;
    // These must equal the colours the test draws with: 128/255 is stored as 0x80 and 64/255 as
    // 0x40.
    golden.symbols = {{'#', {0xFF, 0x80, 0x00, 0xFF}}, {'.', {0x00, 0x00, 0x40, 0xFF}}};
    return golden;
}
} // namespace

TEST_F(GfxDeviceDrawGLESTest, ABlobProgramDrawsTheGoldenTriangle)
{
    const GoldenRenderer renderer = CurrentGoldenRenderer();
    // Which context drew it (the ES2 run asks for an ES 2.0 one), in the test's report.
    RecordProperty("context", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    const std::string in = m_ES3 ? "in" : "attribute";
    // Both stages share one text and are picked by the VERTEX and FRAGMENT defines. The version
    // line has to stay in front of everything else.
    const std::string text = Version(false) + "#ifdef VERTEX\n" + in +
                             " vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nprecision mediump float;\nuniform vec4 _Color;\n" +
                             (m_ES3 ? "out vec4 color;\nvoid main() { color = _Color; }\n"
                                    : "void main() { gl_FragColor = _Color; }\n") +
                             "#endif\n";
    ASSERT_NE(MakeBlobProgram(text), nullptr);
    ASSERT_TRUE(m_BlobProgram->IsSupported());

    m_Target = MakeTextureSurface(kGoldenSize, kGoldenSize, 3);
    m_Device->BeginFrame();
    m_Device->SetRenderTargets(RenderSurfaceSetup{{&m_Target}, nullptr, 1, 0, -1, 0, {}, {}, 0, 0});
    m_Device->SetViewport(RectInt{0, 0, kGoldenSize, kGoldenSize});
    m_Device->Clear(kGfxClearColor, ColorRGBA(0.0f, 0.0f, 64.0f / 255.0f, 1.0f), 1.0f, 0);
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));

    // The world matrix moves the triangle a little; view and projection are
    // identities.
    Matrix4x4f identity, world;
    identity.SetIdentity();
    // On 32 pixels this is 2 to the right and 1 down, so a matrix that never reached the shader
    // would shift the image against the golden one.
    world.SetTranslate(Vector3f(0.125f, -0.0625f, 0.0f));
    m_Device->SetProjectionMatrix(identity);
    m_Device->SetViewMatrix(identity);
    m_Device->SetWorldMatrix(world);
    BindProgram();
    ShaderPropertySheet properties(kMemShader);
    properties.SetVector(IDOf("_Color"), 1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
    m_Device->SetShaderPropertiesCopied(properties);
    // The triangle is lopsided on purpose of the comparison: mirrored or upside down it would not
    // match. Moved by the world matrix, it still lies wholly inside the target.
    MakeTriangle({-0.9f, -0.8f, 0.0f, 0.7f, -0.35f, 0.0f, -0.3f, 0.8f, 0.0f});
    Draw(kPrimitiveTriangles, true);

    uint8_t pixels[kGoldenSize * kGoldenSize * 4] = {};
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kGoldenSize, kGoldenSize, pixels));
    m_Device->EndFrame();
    // The capture has its bottom row first, and FromBottomUpRgba is told so by its name and fed
    // without flipping.
    EXPECT_MATCHES_GOLDEN(GoldenImage::FromBottomUpRgba(pixels, kGoldenSize, kGoldenSize),
                          TriangleGolden(renderer));
}

TEST_F(GfxDeviceDrawGLESTest, ATopologyTheGeometryStageDoesNotExpectIsReportedOnceAndStillDrawn)
{
    if (!m_ES3 || !GetGraphicsCaps().gles.hasGeometryShaders)
        GTEST_SKIP() << "no geometry shaders";
    const std::string text =
        Version(true) +
        "#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
        "#ifdef GEOMETRY\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
        "void main() { for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; "
        "EmitVertex(); } EndPrimitive(); }\n#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nout vec4 color;\n"
        "void main() { color = vec4(1.0); }\n#endif\n";
    ASSERT_NE(MakeBlobProgram(text), nullptr);
    const GlslGpuProgramGLES* program = static_cast<const GlslGpuProgramGLES*>(m_BlobProgram);
    ASSERT_TRUE(program->hasStage(kGlslSlotGeometry));
    // The stage's "layout(triangles) in" is reported as topology 0, the value the draws below are
    // compared with.
    EXPECT_EQ(program->geometryInputTopology(), 0);
    BindProgram();
    MakeTriangle({-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    m_Device->BeginFrame();
    // Logged once until the log forgets its once-messages (as a scene load
    // makes it): a run before this one in the process may have logged it.
    ClearLogMessages();
    {
        // Exactly one message is expected: the second point draw must not repeat it and the
        // triangle draw must not cause one.
        LogCapture log;
        log.Expect(
            "The given primitive topology does not match with the topology expected by the geometry shader",
            1);
        Draw(kPrimitivePoints, false);
        Draw(kPrimitivePoints, false);
        Draw(kPrimitiveTriangles, false);
    }
    // All three draws reached GL, so a mismatch is reported but the draw is not dropped.
    EXPECT_EQ(GL().callCount(kGL_DrawArrays), 3u);
    // The driver refuses the mismatched draws.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // The errors of the refused draws have been read off by now; left in place, they would fail
    // the error check in the fixture's TearDown.
    m_Device->EndFrame();
}

// Needs no context or device: the call layer gets its entry points from the fake driver, which
// answers with the version of each case.
TEST(GfxDeviceCreationLineGLES, ADesktopLevelHasABlankInsteadOfES)
{
    // The fake and the graphics caps are shared by the whole process, so they are reset before the
    // cases and again after them.
    FakeGLES::Reset();
    GetGraphicsCaps().SetDefaults();
    const struct
    {
        const char* version;
        int major, minor, level;
        const char* line;
    } cases[] = {{"4.5 Fake Core", 4, 5, 13, "OPENGL LOG: Creating OpenGL 4.5 graphics device\n"},
                 {"OpenGL ES 3.1 Fake", 3, 1, 3, "OPENGL LOG: Creating OpenGL ES 3.1 graphics device\n"}};
    for (const auto& c : cases)
    {
        FakeGLES::Get().version = c.version;
        // The version text and numbers must be in place before the layer loads its entry points
        // and the caps are read through it.
        FakeGLES::Get().integers = {{GL_MAJOR_VERSION, c.major}, {GL_MINOR_VERSION, c.minor}};
        CallLayerGLES layer;
        // The resolver comes before LoadEntryPoints, which would otherwise not look the names up
        // in the fake.
        layer.SetResolver(&FakeGLES::Resolve);
        ConsoleCapture console;
        layer.LoadEntryPoints(c.level);
        int level = c.level;
        InitGraphicsCapsGLES(layer, GetGraphicsCaps(), level);
        // Loading and reading the caps may print too, so only the text added after this point is
        // compared.
        const std::string before = console.text();
        PrintDeviceCreationGLES(GetGraphicsCaps().gles.glLevel);
        EXPECT_EQ(console.text().substr(before.size()), c.line);
    }
    GetGraphicsCaps().SetDefaults();
    FakeGLES::Reset();
}

TEST_F(GfxDeviceDrawGLESTest, BuiltinMatricesAndBlockMembersAreWrittenIntoTheUniformBlock)
{
    if (!m_ES3)
        GTEST_SKIP() << "uniform blocks need OpenGL ES 3";
    // Under std140 the matrix takes bytes 0 to 63, the colour 64 to 79 and the scale starts at 80.
    // A value written at a wrong offset would spoil the picture.
    const std::string block =
        "layout(std140) uniform PerDraw { mat4 glstate_matrix_mvp; vec4 _Color; float _Scale; };\n";
    const std::string text =
        Version(false) + "precision highp float;\n" + block +
        "#ifdef VERTEX\nin vec4 _glesVertex;\n"
        "void main() { gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xyz * _Scale, 1.0); }\n"
        "#endif\n#ifdef FRAGMENT\nout vec4 color;\nvoid main() { color = _Color; }\n#endif\n";
    ASSERT_NE(MakeBlobProgram(text), nullptr);
    ASSERT_TRUE(m_BlobProgram->IsSupported());
    const GpuProgramParamTable& table = *m_Output->params;
    ASSERT_EQ(table.GetConstantBuffers().size(), 1u);
    // The matrix in the block must be recognised as a built-in one: an index of 0 or more says it
    // was found, and a nonzero constantBufferInfo ties it to the block.
    EXPECT_GE(table.GetBuiltinMatrixSlots()[0].index, 0);
    EXPECT_NE(table.GetBuiltinMatrixSlots()[0].constantBufferInfo, 0);

    Matrix4x4f world;
    // Half a clip unit is 8 pixels, which moves the centre from column 16 to column 24.
    world.SetTranslate(Vector3f(0.5f, 0.0f, 0.0f));
    BeginBlackFrame(world);
    ShaderPropertySheet properties(kMemShader);
    properties.SetVector(IDOf("_Color"), 0.0f, 1.0f, 0.0f, 1.0f);
    // Doubles the corners from 0.125 to 0.25, so the triangle covers rows 12 to 19 instead of 14
    // to 17.
    properties.SetFloat(IDOf("_Scale"), false, 2.0f);
    m_Device->SetShaderPropertiesCopied(properties);
    // Scaled twice, then moved right by a quarter of the target.
    MakeTriangle({-0.125f, -0.125f, 0.0f, 0.125f, -0.125f, 0.0f, 0.0f, 0.125f, 0.0f});
    Draw(kPrimitiveTriangles, true);

    const std::vector<uint32_t> pixels = CaptureAndEndFrame();
    auto pixel = [&](int x, int y) { return PixelAt(pixels, x, y); };
    EXPECT_EQ(pixel(24, 15), 0x00FF00FFu) << "inside the moved triangle";
    // Still the clear colour, so the matrix in the block really moved the triangle.
    EXPECT_EQ(pixel(16, 15), 0x000000FFu) << "where it was before the move";
    // Unscaled, the triangle would start above this row.
    EXPECT_EQ(pixel(26, 13), 0x00FF00FFu) << "inside the scaled triangle only";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A sheet handed to the device per draw changes only the values it holds:
// the colour set before stays when a later sheet sets the offset alone.
TEST_F(GfxDeviceDrawGLESTest, ALaterPropertySheetKeepsTheValuesItDoesNotHold)
{
    const std::string in = m_ES3 ? "in" : "attribute";
    const std::string text =
        Version(false) + "#ifdef VERTEX\n" + in +
        " vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\nuniform float _Offset;\n"
        "void main() { gl_Position = glstate_matrix_mvp * (_glesVertex + vec4(_Offset, 0.0, 0.0, 0.0)); }\n"
        "#endif\n#ifdef FRAGMENT\nprecision mediump float;\nuniform vec4 _Color;\n" +
        (m_ES3 ? "out vec4 color;\nvoid main() { color = _Color; }\n"
               : "void main() { gl_FragColor = _Color; }\n") +
        "#endif\n";
    ASSERT_NE(MakeBlobProgram(text), nullptr);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The world matrix is the identity, so only _Offset can move the triangle.
    BeginBlackFrame(identity);
    ShaderPropertySheet colour(kMemShader);
    colour.SetVector(IDOf("_Color"), 0.0f, 1.0f, 0.0f, 1.0f);
    m_Device->SetShaderPropertiesCopied(colour);
    // This sheet has no _Color. Were missing values reset, the triangle would lose the green set
    // just before.
    ShaderPropertySheet offset(kMemShader);
    // 0.5 units are 8 pixels, from column 16 to column 24.
    offset.SetFloat(IDOf("_Offset"), false, 0.5f);
    m_Device->SetShaderPropertiesCopied(offset);
    // Moved right by a quarter of the target.
    MakeTriangle({-0.25f, -0.25f, 0.0f, 0.25f, -0.25f, 0.0f, 0.0f, 0.25f, 0.0f});
    Draw(kPrimitiveTriangles, true);

    const std::vector<uint32_t> pixels = CaptureAndEndFrame();
    auto pixel = [&](int x, int y) { return PixelAt(pixels, x, y); };
    EXPECT_EQ(pixel(24, 15), 0x00FF00FFu) << "the colour of the first sheet at the offset of the second";
    // The unmoved triangle would cover this pixel, so black here shows that the second sheet's
    // offset arrived as well.
    EXPECT_EQ(pixel(16, 15), 0x000000FFu) << "where it was before the move";
}
