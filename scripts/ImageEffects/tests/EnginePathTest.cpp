#include "scripts/ImageEffects/tests/EnginePathTest.h"

#include "Testing/GpuProgramBlobWriter.h"
#include "Tools/SampleData/EffectShaderData.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SampleDataParts.h"

#include <algorithm>

namespace effect_test
{
namespace
{
// The engine's plain copy: the source texel as it is, one pass.
ShaderFixture BlitCopyShader()
{
    GpuProgramBlobDescription description;
    description.programType = 4;
    description.code = "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n"
                       "uniform highp mat4 glstate_matrix_mvp;\nout highp vec2 uv;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
                       "#endif\n#ifdef FRAGMENT\nprecision highp float;\nuniform sampler2D _MainTex;\n"
                       "in highp vec2 uv;\nout vec4 color;\nvoid main() { color = texture(_MainTex, uv); }\n#endif\n";
    description.bindings = {{0, 0}, {2, 1}, {3, 4}};
    ShaderFixture shader;
    shader.pathID = 1;
    shader.name = "Hidden/BlitCopy";
    shader.baked = true;
    shader.entries = {GpuProgramBlobWriter::Write(description), GpuProgramBlobWriter::Write(description)};
    shader.script = "Shader \"Hidden/BlitCopy\" {\nProperties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                    "SubShader {\n Pass {\n  ZTest Always Cull Off ZWrite Off\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    return shader;
}
// The quads' vertex colours, and a caster pass that writes their depth into
// the camera's depth texture (the sample Data's quad shader has none).
ShaderFixture DepthQuadShader()
{
    static const char kColour[] =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesColor;\n"
        "uniform highp mat4 glstate_matrix_mvp;\nout lowp vec4 colour;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; colour = _glesColor; }\n#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nin lowp vec4 colour;\nout vec4 result;\n"
        "void main() { result = colour; }\n#endif\n";
    static const char kCaster[] =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nout vec4 result;\nvoid main() { result = vec4(0.0); }\n#endif\n";
    ShaderFixture shader;
    shader.pathID = 2;
    shader.name = kDepthQuadShaderName;
    shader.baked = true;
    shader.entries = {WriteGlslEs3ProgramBlob(kColour), WriteGlslEs3ProgramBlob(kColour),
                      WriteGlslEs3ProgramBlob(kCaster), WriteGlslEs3ProgramBlob(kCaster)};
    shader.script = std::string("Shader \"") + kDepthQuadShaderName +
                    "\" {\nSubShader {\n Tags { \"RenderType\"=\"Opaque\" }\n Pass {\n  Cull Off\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n"
                    " Pass {\n  Tags { \"LightMode\"=\"ShadowCaster\" }\n  ZWrite On ZTest LEqual Cull Off\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 2 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 3 } }\n }\n}\n}\n";
    return shader;
}
// The camera's depth-and-normals pass for opaque quads: the view-space
// normal folded into two bytes (the inverse of the effects' decoding) and
// the linear depth over the far plane in the other two.
ShaderFixture DepthNormalsShader()
{
    static const char kProgram[] =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec3 _glesNormal;\n"
        "uniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 glstate_matrix_modelview0;\n"
        "uniform highp mat4 glstate_matrix_invtrans_modelview0;\nuniform highp vec4 _ProjectionParams;\n"
        "out highp vec4 data;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "  data.xyz = normalize(mat3(glstate_matrix_invtrans_modelview0) * _glesNormal);\n"
        "  data.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w; }\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nin highp vec4 data;\nout vec4 result;\n"
        "void main() { vec3 n = normalize(data.xyz);\n"
        "  vec2 folded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;\n"
        "  vec2 depth = fract(vec2(1.0, 255.0) * min(data.w, 0.999));\n"
        "  depth.x -= depth.y / 255.0;\n"
        "  result = vec4(folded, depth); }\n#endif\n";
    GpuProgramBlobDescription description;
    description.programType = 4;
    description.code = kProgram;
    description.bindings = {{0, 0}, {1, 2}};
    ShaderFixture shader;
    shader.pathID = 3;
    shader.name = "Hidden/Camera-DepthNormalTexture";
    shader.baked = true;
    shader.entries = {GpuProgramBlobWriter::Write(description), GpuProgramBlobWriter::Write(description)};
    shader.script = "Shader \"Hidden/Camera-DepthNormalTexture\" {\nSubShader {\n Tags { \"RenderType\"=\"Opaque\" }\n"
                    " Pass {\n  Cull Off\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    return shader;
}
} // namespace

EngineShaders MakeEngineShaders(const std::function<void(std::vector<ShaderFixture>&)>& change)
{
    EngineShaders shaders;
    std::vector<ShaderFixture> fixtures;
    std::string error;
    EXPECT_TRUE(MakeEffectShaderFixtures(EffectShaderSourceFolder(), fixtures, error)) << error;
    if (change)
        change(fixtures);
    fixtures.push_back(MakeSampleShader());
    fixtures.push_back(BlitCopyShader());
    fixtures.push_back(DepthQuadShader());
    fixtures.push_back(DepthNormalsShader());
    for (const ShaderFixture& fixture : fixtures)
        shaders.records.push_back(WriteShaderRecord(fixture));
    for (const EffectShaderBlend& blend : EffectShaderBlendedPasses())
        shaders.blended.push_back({blend.shader, blend.pass, blend.state});
    return shaders;
}

void EnginePathTest::SetUp()
{
    m_Bench = std::make_unique<EngineEffectBench>();
}

void EnginePathTest::TearDown()
{
    m_Bench.reset();
}

bool EnginePathTest::StartBench(const std::function<void(std::vector<ShaderFixture>&)>& change)
{
    if (!m_Bench->Create())
        return false;
    EngineShaders shaders = MakeEngineShaders(change);
    m_Bench->AddShaders(shaders.records, shaders.blended);
    m_Bench->SetQuadShader(kSampleShaderName);
    if (!change)
    {
        EXPECT_TRUE(m_Bench->Failures().empty()) << m_Bench->FailureText();
    }
    return true;
}

void EnginePathTest::GreyRamp()
{
    for (int band = 0; band < 16; ++band)
    {
        const float grey = static_cast<float>(8 + 16 * band) / 255.0f;
        Bench().AddQuad(band * 4, 0, band * 4 + 4, EngineEffectBench::kSize, {grey, grey, grey, 1.0f}, 10.0f);
    }
}

void EnginePathTest::BlackWhiteSplit()
{
    Bench().AddQuad(0, 0, 32, EngineEffectBench::kSize, {0.0f, 0.0f, 0.0f, 1.0f}, 10.0f);
    Bench().AddQuad(32, 0, 64, EngineEffectBench::kSize, {1.0f, 1.0f, 1.0f, 1.0f}, 10.0f);
}

int EnginePathTest::Worst(const Frame& a, const Frame& b)
{
    return WorstWhere(a, b, [](int, int) { return true; });
}

int EnginePathTest::WorstWhere(const Frame& a, const Frame& b, const std::function<bool(int x, int y)>& keep)
{
    int worst = 0;
    for (int y = 0; y < EngineEffectBench::kSize; ++y)
        for (int x = 0; x < EngineEffectBench::kSize; ++x)
        {
            if (!keep(x, y))
                continue;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(At(a, x, y)[c]) - int(At(b, x, y)[c])));
        }
    return worst;
}
} // namespace effect_test
