/*
 * Checks the path of a GLSL ES program from combined stage text to compiled shaders, a linked
 * program and reflected parameters, and from a byte buffer of recorded values to its uniforms.
 * Most expectations compare the reflected tables with what GL itself reports, or count the calls
 * that pass through the shared call layer. Create keeps the output that the program's constructor
 * fills, and Table and Bindings read it, so they are valid only after Create and describe the
 * latest program. The source patch and builtin name tests work on plain strings and need no
 * program.
 */
#include <GLES3/gl32.h>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Gfx/GLES/Programs/GlslReflectionGLES.h"
#include "Runtime/Gfx/GLES/tests/ProgramTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Testing/LogCapture.h"

namespace
{
// Shader name of a stage that failed to compile, -1 as an unsigned value. It differs from 0, which
// a stage without a shader reports.
constexpr uint32_t kNoObject = 0xFFFFFFFFu;

// Reflected parameters carry name IDs and no strings, so expected names are turned into IDs before
// they are compared.
int32_t IDOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Returns null when the table has no such name. The pointer refers into the table, so it must not
// be used after the next Create.
const GpuProgramValueParam* FindValue(const GpuProgramParamTable& table, const char* name)
{
    const int32_t id = IDOf(name);
    for (const GpuProgramValueParam& param : table.GetValueParams())
        if (param.nameID == id)
            return &param;
    return nullptr;
}

class GlslGpuProgramGLESTest : public ProgramGLESTest
{
protected:
    // Replaces m_Output, which destroys the previous one, so references obtained earlier through
    // Table or Bindings must not be used afterwards. m_Names is shared by all programs of a test.
    std::unique_ptr<GlslGpuProgramGLES> Create(const std::string& text,
                                               const char* shaderName = "Test/Shader")
    {
        m_Output = std::make_unique<CreateGpuProgramOutput>();
        m_Output->names = &m_Names;
        m_Output->shaderName = shaderName;
        return std::make_unique<GlslGpuProgramGLES>(text.c_str(), text.size(), *m_Output);
    }
    const GpuProgramParamTable& Table() const { return *m_Output->params; }
    const VertexChannelBindings& Bindings() const { return *m_Output->channels; }

    std::unique_ptr<CreateGpuProgramOutput> m_Output;
    PropertyNameIDSet m_Names;
};
} // namespace

TEST_F(GlslGpuProgramGLESTest, TextWithoutGeometrySectionGetsNoGeometryShader)
{
    // Geometry shaders are switched on, so the missing stage can only come from the text and not
    // from the capabilities.
    GetGraphicsCaps().gles.hasGeometryShaders = true;
    auto program = Create(Combined(SimpleVertex(), SimpleFragment()));
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->m_Kind, kGpuProgramKindGLSL);
    EXPECT_NE(program->program(), 0u);
    EXPECT_NE(program->shader(kGlslSlotVertex), 0u);
    EXPECT_NE(program->shader(kGlslSlotFragment), 0u);
    EXPECT_EQ(program->shader(kGlslSlotGeometry), 0u);
    EXPECT_FALSE(program->hasStage(kGlslSlotGeometry));
    EXPECT_TRUE(program->hasStage(kGlslSlotVertex));
    EXPECT_TRUE(program->hasStage(kGlslSlotFragment));
    // Asks GL as well as the program's own slots: just the vertex and fragment shaders may be
    // attached.
    GLint attached = 0;
    glGetProgramiv(program->program(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);
}

TEST_F(GlslGpuProgramGLESTest, EmptyTextLeavesASupportedProgramWithoutGLObjects)
{
    // Empty text is not an error. It must not reach GL at all, not even to create a program name.
    m_Layer.ClearCallCounts();
    auto program = Create("");
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->program(), 0u);
    EXPECT_EQ(m_Layer.totalCallCount(), 0u);
}

TEST_F(GlslGpuProgramGLESTest, BadFragmentShaderLeavesTheNameAtMinusOneAndTheProgramUnsupported)
{
    ConsoleCapture console;
    // The fragment shader uses an undeclared name, so it fails to compile after a vertex shader
    // that is valid.
    auto program = Create(Combined(SimpleVertex(), SimpleFragment("", "notDeclared")));
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(program->shader(kGlslSlotFragment), kNoObject);
    // The stage that compiled is kept until destruction.
    EXPECT_NE(program->shader(kGlslSlotVertex), 0u);
    EXPECT_NE(program->shader(kGlslSlotVertex), kNoObject);
    EXPECT_EQ(program->program(), 0u);
    EXPECT_NE(console.text().find("Note: Creation of internal variant of shader 'Test/Shader' failed.\n"),
              std::string::npos);
    // Counting restarts right before destruction. Only the vertex shader is a real object: neither
    // the -1 in the fragment slot nor the program name 0 may be passed to a delete call.
    m_Layer.ClearCallCounts();
    program.reset();
    EXPECT_EQ(m_Layer.callCount(kGL_DeleteShader), 1u);
    EXPECT_EQ(m_Layer.callCount(kGL_DeleteProgram), 0u);
}

TEST_F(GlslGpuProgramGLESTest, NineTexturesOverEightUnitsLinkAndAreMarkedUnsupported)
{
    // The limit is lowered in the capabilities only. GL's own limit is unchanged, so the program
    // links and it is the engine's check that rejects it.
    GetGraphicsCaps().maxTextureImageUnits = 8;
    std::string declarations;
    std::string sum = "vec4(0.0)";
    for (int i = 0; i < 9; ++i)
    {
        declarations += "uniform sampler2D _Tex" + std::to_string(i) + ";\n";
        // Every sampler has to contribute to the result, because the linker may drop unused
        // uniforms and the count would then fall below nine.
        sum += " + TEX(_Tex" + std::to_string(i) + ", vec2(0.5))";
    }
    ConsoleCapture console;
    // No shader name is passed, which is why the warning says '<unknown>'.
    auto program = Create(Combined(SimpleVertex(), SimpleFragment(declarations, sum)), nullptr);
    EXPECT_FALSE(program->IsSupported());
    GLint linked = 0;
    glGetProgramiv(program->program(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(
        console.text(),
        "Warning: Shader '<unknown>' exceeds the number of texture image units, marking as unsupported.\n");
    ASSERT_EQ(Table().GetTextureParams().size(), 9u);
    // Units follow the order of reflection; each sampler uniform holds its unit.
    for (const GpuProgramTextureParam& texture : Table().GetTextureParams())
    {
        FastPropertyName name;
        // Goes from ID back to string by setting the index directly. GL is then asked for the
        // sampler's value, which must be the unit in the table; the initial -1 matches no unit if
        // the query fails.
        name.index = texture.nameID;
        GLint unit = -1;
        glGetUniformiv(program->program(), glGetUniformLocation(program->program(), name.GetName()), &unit);
        EXPECT_EQ(unit, texture.index);
        EXPECT_EQ(texture.dimension, 2);
        EXPECT_EQ(texture.samplerIndex, -1);
    }
}

TEST_F(GlslGpuProgramGLESTest, SamplerArrayTextureGetsNoTextureParameter)
{
    if (!IsES3())
        GTEST_SKIP() << "array textures need GLSL ES 3.00";
    auto program = Create(Combined(
        SimpleVertex(), SimpleFragment("uniform mediump sampler2DArray _Layers;\nuniform sampler2D _Flat;\n",
                                       "texture(_Layers, vec3(0.5)) + texture(_Flat, vec2(0.5))")));
    ASSERT_TRUE(program->IsSupported());
    // The array texture is left out and takes no unit either: _Flat, although declared second,
    // still gets unit 0.
    ASSERT_EQ(Table().GetTextureParams().size(), 1u);
    EXPECT_EQ(Table().GetTextureParams()[0].nameID, IDOf("_Flat"));
    EXPECT_EQ(Table().GetTextureParams()[0].index, 0);
}

TEST_F(GlslGpuProgramGLESTest, LegacyAndTranslatedPositionNamesBothBindLocationZero)
{
    // One name is declared, the other only mentioned: both get location 0.
    const std::string vertex = Header() +
                               "// in_POSITION0 is the translated spelling\nATTR vec4 _glesVertex;\n"
                               "void main() { gl_Position = _glesVertex; }\n";
    m_Layer.ClearCallCounts();
    auto program = Create(Combined(vertex, SimpleFragment()));
    ASSERT_TRUE(program->IsSupported());
    // Names are searched for in the text, so the one in the comment is bound too, giving two
    // calls. GL accepts a binding for an attribute that does not exist and ignores it at link
    // time.
    EXPECT_EQ(m_Layer.callCount(kGL_BindAttribLocation), 2u);
    EXPECT_EQ(glGetAttribLocation(program->program(), "_glesVertex"), 0);
    EXPECT_EQ(Bindings().sourceForTarget[0], 0);
    // Only bit 0 is set, so the two spellings of position count as one target.
    EXPECT_EQ(Bindings().targetMask, 1u);
}

TEST_F(GlslGpuProgramGLESTest, TangentBindingNeedsTwoMentions)
{
    const std::string once = Header() + "// no TANGENT here\n" +
                             "ATTR vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n";
    const std::string twice = Header() + "ATTR vec4 _glesTANGENT;\nATTR vec4 _glesVertex;\n"
                                         "void main() { gl_Position = _glesVertex + _glesTANGENT; }\n";
    // The first source has TANGENT once, in a comment, and must not bind it. The second has it
    // twice, in the declaration and in its use, and must. Position is bound in both, so the calls
    // rise from one to two.
    for (bool bound : {false, true})
    {
        SCOPED_TRACE(bound);
        m_Layer.ClearCallCounts();
        auto program = Create(Combined(bound ? twice : once, SimpleFragment()));
        ASSERT_TRUE(program->IsSupported());
        EXPECT_EQ(((Bindings().targetMask >> 6) & 1) != 0, bound);
        EXPECT_EQ(m_Layer.callCount(kGL_BindAttribLocation), bound ? 2u : 1u);
        if (bound)
        {
            // The first free slot from 6 on: texture coordinate 2's slot, location 5.
            EXPECT_EQ(Bindings().sourceForTarget[6], 7);
            EXPECT_EQ(glGetAttribLocation(program->program(), "_glesTANGENT"), 5);
        }
    }
}

TEST_F(GlslGpuProgramGLESTest, CreatedByTheProgramTypeOfTheLevelWithKindSix)
{
    // The program type and the renderer have to match the language level of the test context, as
    // the text is written for that level.
    const int type = IsES3() ? 4 : 5;
    const int renderer = IsES3() ? kGfxRendererOpenGLES3x : kGfxRendererOpenGLES20;
    const std::string text = Combined(SimpleVertex(), SimpleFragment("uniform vec4 _Color;\n", "_Color"));
    CreateGpuProgramOutput output;
    GpuProgram* program =
        CreateGpuProgram(renderer, type, reinterpret_cast<const uint8_t*>(text.data()), text.size(), output);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->m_Kind, 6);
    EXPECT_TRUE(program->IsSupported());
    ASSERT_NE(output.params, nullptr);
    EXPECT_NE(FindValue(*output.params, "_Color"), nullptr);
    EXPECT_EQ(output.params->GetState(), GpuProgramParamTable::kReady);
    // CreateGpuProgram hands over ownership, so the caller deletes the program.
    delete program;
}

TEST_F(GlslGpuProgramGLESTest, ApplySetsValuesThroughTheCacheAndSkipsTheRest)
{
    auto program = Create(Combined(
        SimpleVertex(), SimpleFragment("uniform vec4 _Color;\nuniform mat4 _Matrix;\n", "_Matrix * _Color")));
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParamTable& table = Table();
    // A record names a value by its position in the table, not by its GL location, and the order
    // of reflection is up to GL, so both positions are looked up.
    int colorPosition = -1;
    int matrixPosition = -1;
    for (size_t i = 0; i < table.GetValueParams().size(); ++i)
    {
        if (table.GetValueParams()[i].nameID == IDOf("_Color"))
            colorPosition = static_cast<int>(i);
        if (table.GetValueParams()[i].nameID == IDOf("_Matrix"))
            matrixPosition = static_cast<int>(i);
    }
    ASSERT_GE(colorPosition, 0);
    ASSERT_GE(matrixPosition, 0);

    // (position, value) records, -1; no constant buffers; no textures; no buffers.
    std::vector<uint8_t> buffer;
    // Appends four raw bytes in native byte order. Floats and integers go into the same stream
    // without padding.
    auto word = [&](const void* value)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(value);
        buffer.insert(buffer.end(), bytes, bytes + 4);
    };
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    float matrix[16] = {};
    // Sixteen different values make a transposed or shifted matrix visible in the read-back.
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i);
    const int32_t end = -1;
    const int32_t none = 0;
    word(&colorPosition);
    for (float v : color)
        word(&v);
    word(&matrixPosition);
    for (float v : matrix)
        word(&v);
    // Closes the stream. The colour record takes 4 + 16 bytes, the matrix record 4 + 64 and these
    // three words 12, which makes 100.
    word(&end);
    word(&none);
    word(&end);

    m_Layer.ClearCallCounts();
    // The returned pointer must be the end of the buffer, so both passes consume all 100 bytes,
    // even where a value needs no GL call.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(program->ApplyGpuProgram(table, buffer.data()), buffer.data() + buffer.size());
    // The second pass finds the colour unchanged and skips it, so one call is made for two passes.
    // The matrix is sent on each pass.
    EXPECT_EQ(m_Layer.callCount(kGL_Uniform4fv), 1u);
    EXPECT_EQ(m_Layer.callCount(kGL_UniformMatrix4fv), 2u);
    EXPECT_EQ(m_Layer.currentProgram(), program->program());
    GLfloat read[16] = {};
    glGetUniformfv(program->program(), glGetUniformLocation(program->program(), "_Color"), read);
    EXPECT_EQ(std::memcmp(read, color, sizeof(color)), 0);
    glGetUniformfv(program->program(), glGetUniformLocation(program->program(), "_Matrix"), read);
    EXPECT_EQ(std::memcmp(read, matrix, sizeof(matrix)), 0);
}

// A value record whose index the table does not have cannot be sized: the
// apply stops there with an error naming it and reads nothing after it.
TEST_F(GlslGpuProgramGLESTest, ApplyStopsAtAValueIndexOutsideTheTable)
{
    auto program = Create(Combined(SimpleVertex(), SimpleFragment("uniform vec4 _Color;\n", "_Color")));
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParamTable& table = Table();
    const int32_t count = static_cast<int32_t>(table.GetValueParams().size());
    int colorPosition = -1;
    for (size_t i = 0; i < table.GetValueParams().size(); ++i)
        if (table.GetValueParams()[i].nameID == IDOf("_Color"))
            colorPosition = static_cast<int>(i);
    ASSERT_GE(colorPosition, 0);
    // Covers the first index past the end, one far beyond it and a negative one. -1 is not among
    // them because it ends the value records.
    for (const int32_t bad : {count, count + 1000, -2})
    {
        SCOPED_TRACE(bad);
        // The bad record, then a good one, -1; no constant buffers; no textures; no buffers.
        std::vector<uint8_t> buffer;
        auto word = [&](const void* value)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(value);
            buffer.insert(buffer.end(), bytes, bytes + 4);
        };
        const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        const int32_t end = -1;
        const int32_t none = 0;
        word(&bad);
        for (float v : color)
            word(&v);
        // A valid colour record follows the bad one. If the apply went on past the error, this
        // record would cause the Uniform4fv call that is checked for below.
        word(&colorPosition);
        for (float v : color)
            word(&v);
        word(&end);
        word(&none);
        word(&end);

        m_Layer.ClearCallCounts();
        LogCapture capture;
        capture.Expect(("Value record " + std::to_string(bad) + " is outside the program's " +
                        std::to_string(count) + " values; the rest is not applied")
                           .c_str(),
                       1);
        // Null tells the caller that the position in the stream is lost, as opposed to the end
        // pointer returned after a complete apply.
        EXPECT_EQ(program->ApplyGpuProgram(table, buffer.data()), nullptr);
        EXPECT_EQ(m_Layer.callCount(kGL_Uniform4fv), 0u);
    }
}

// --- Fragment patch and reflection ---

TEST(GlslSourcePatchGLESTests, PrecisionLineGoesAfterTheLeadingDirectivesOnLevelOneOnly)
{
    const char* directives = "#version 100\n#define FOO 1\n\n";
    const std::string withPrecision = std::string(directives) + "precision mediump float;\nvoid main() {}\n";
    const std::string withoutPrecision = std::string(directives) + "void main() {}\n";
    struct Case
    {
        std::string source;
        int level;
        bool highPrecision;
        std::string expected;
    };
    // Each case is source, level, high precision and expected text. On the ES2 level a line is
    // added only if the source already has a precision statement, after the directives and the
    // blank line that follows them, or at the very start when there are none. On the ES3 level the
    // source stays as it is.
    const Case cases[] = {
        {withPrecision, kGfxLevelES2, true,
         std::string(directives) + "precision highp float;\n" + "precision mediump float;\nvoid main() {}\n"},
        {withPrecision, kGfxLevelES2, false,
         std::string(directives) + "precision mediump float;\n" +
             "precision mediump float;\nvoid main() {}\n"},
        {withoutPrecision, kGfxLevelES2, true, withoutPrecision},
        {withPrecision, kGfxLevelES3, true, withPrecision},
        {"precision highp float;\n", kGfxLevelES2, false,
         "precision mediump float;\nprecision highp float;\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source + " level " + std::to_string(c.level));
        EXPECT_EQ(std::string(PatchFragmentSourceGLES(c.source.c_str(), c.level, c.highPrecision).c_str()),
                  c.expected);
    }
}

TEST(GlslSourcePatchGLESTests, BuiltinNamesTranslate)
{
    struct Case
    {
        const char* glName;
        const char* engineName;
    };
    // An index in the GL name becomes a suffix, so _glesLightSource[2].atten gives
    // orvex_LightAtten2. Null means that there is no translation. The last case shows that a known
    // name with an extra letter does not match: the whole name has to agree.
    const Case cases[] = {
        {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
        {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
        {"_glesLightSource[2].atten", "orvex_LightAtten2"},
        {"_glesLightSource[3].spotDirection", "orvex_SpotDirection3"},
        {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
        {"hlslcc_zcmp_MainTex", "_MainTex"},
        {"_MainTex", nullptr},
        {"gl_ModelViewMatrixX", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.glName);
        const char* translated = TranslateGLSLBuiltinName(c.glName);
        if (c.engineName == nullptr)
            EXPECT_EQ(translated, nullptr);
        else
            EXPECT_STREQ(translated, c.engineName);
    }
}

TEST_F(GlslGpuProgramGLESTest, ArraysAboveNinetyNineAreCutWithAnError)
{
    LogCapture log;
    log.Expect("GLSL: array sizes larger than 99 not supported");
    // The index depends on the fragment's position, so the linker cannot tell which elements are
    // used and has to keep the array at its full 150.
    auto program = Create(Combined(
        SimpleVertex(), SimpleFragment("uniform float _Big[150];\n", "vec4(_Big[int(gl_FragCoord.x)])")));
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramValueParam* base = FindValue(Table(), "_Big");
    ASSERT_NE(base, nullptr);
    // The array gives one entry under its own name, with size 99 and no columns, plus an entry for
    // each element from _Big0 to _Big98. Element 99 would be the hundredth, so it must be missing.
    EXPECT_EQ(base->arraySize, 99);
    EXPECT_EQ(base->columnCount, 0);
    for (int i = 0; i < 99; ++i)
    {
        const std::string name = "_Big" + std::to_string(i);
        const GpuProgramValueParam* element = FindValue(Table(), name.c_str());
        ASSERT_NE(element, nullptr) << name;
        const std::string glName = "_Big[" + std::to_string(i) + "]";
        // The element's name in the table has no brackets, while its index is the GL location of
        // the bracketed name.
        EXPECT_EQ(element->index, glGetUniformLocation(program->program(), glName.c_str()));
        EXPECT_EQ(element->columnCount, 1);
    }
    EXPECT_EQ(FindValue(Table(), "_Big99"), nullptr);
}

TEST_F(GlslGpuProgramGLESTest, DepthCompareTexturePrefixIsDropped)
{
    auto program =
        Create(Combined(SimpleVertex(), SimpleFragment("uniform sampler2D hlslcc_zcmp_ShadowTex;\n",
                                                       "TEX(hlslcc_zcmp_ShadowTex, vec2(0.5))")));
    ASSERT_TRUE(program->IsSupported());
    ASSERT_EQ(Table().GetTextureParams().size(), 1u);
    // The prefix is stripped from the reflected name only; the GLSL uniform itself keeps it.
    EXPECT_EQ(Table().GetTextureParams()[0].nameID, IDOf("_ShadowTex"));
}

TEST_F(GlslGpuProgramGLESTest, ValueTypesAndMatricesAreReflected)
{
    // The result uses all four uniforms, and _Cols up to its last element, so the linker has no
    // reason to drop one or shorten the array.
    auto program = Create(Combined(
        SimpleVertex(),
        SimpleFragment(
            "uniform vec3 _Dir;\nuniform ivec2 _Steps;\nuniform mat3 _Rot;\nuniform mat4 _Cols[2];\n",
            "vec4(_Rot * _Dir, float(_Steps.x)) + _Cols[0][0] + _Cols[1][1]")));
    ASSERT_TRUE(program->IsSupported());
    struct Case
    {
        const char* name;
        int dataType;
        int rows;
        int columns;
        bool matrix;
        const char* glName;
    };
    // Vectors count as one row, so vec3 gives 1 x 3, and the ivec2 differs from the float types by
    // data type 1. Each matrix of an array has its own entry, with the location of that element.
    for (const Case& c : {Case{"_Dir", 0, 1, 3, false, "_Dir"}, Case{"_Steps", 1, 1, 2, false, "_Steps"},
                          Case{"_Rot", 0, 3, 3, true, "_Rot"}, Case{"_Cols0", 0, 4, 4, true, "_Cols[0]"},
                          Case{"_Cols1", 0, 4, 4, true, "_Cols[1]"}})
    {
        SCOPED_TRACE(c.name);
        const GpuProgramValueParam* param = FindValue(Table(), c.name);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->dataType, c.dataType);
        EXPECT_EQ(param->rowCount, c.rows);
        EXPECT_EQ(param->columnCount, c.columns);
        EXPECT_EQ(param->isMatrix != 0, c.matrix);
        EXPECT_EQ(param->index, glGetUniformLocation(program->program(), c.glName));
    }
    // Unlike the float array _Big, a matrix array gets no entry under its bare name.
    EXPECT_EQ(FindValue(Table(), "_Cols"), nullptr);
}

TEST_F(GlslGpuProgramGLESTest, UniformBlocksBecomeConstantBuffersWithOffsets)
{
    if (!IsES3())
        GTEST_SKIP() << "uniform blocks need GLSL ES 3.00";
    auto program = Create(
        Combined(SimpleVertex(),
                 SimpleFragment("layout(std140) uniform Globals { vec4 _A; vec4 _B[2]; };\n", "_A + _B[1]")));
    ASSERT_TRUE(program->IsSupported());
    ASSERT_EQ(Table().GetConstantBuffers().size(), 1u);
    const GpuProgramConstantBuffer& buffer = Table().GetConstantBuffers()[0];
    EXPECT_EQ(buffer.nameID, IDOf("Globals"));
    // Under std140 _A takes bytes 0 to 15 and each element of _B another 16, so the block is 16 +
    // 2 * 16 = 48 bytes.
    EXPECT_EQ(buffer.size, 48);
    EXPECT_EQ(buffer.bindPoint, 0);
    auto find = [&](const char* name) -> const GpuProgramValueParam*
    {
        for (const GpuProgramValueParam& param : buffer.params)
            if (param.nameID == IDOf(name))
                return &param;
        return nullptr;
    };
    ASSERT_NE(find("_A"), nullptr);
    ASSERT_NE(find("_B1"), nullptr);
    EXPECT_EQ(find("_A")->index, 0);
    // For a block member the index is a byte offset and not a uniform location: _B starts at 16,
    // so its second element is at 32.
    EXPECT_EQ(find("_B1")->index, 32);
    // Block members are listed only with their buffer. An entry among the loose values would have
    // them set as ordinary uniforms, which GL does not allow for block members.
    EXPECT_EQ(FindValue(Table(), "_A"), nullptr);
}
