#include "scripts/ImageEffects/tests/EngineShaders.h"

#include "Testing/GpuProgramBlobWriter.h"
#include "Tools/SampleData/EffectShaderData.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SampleDataParts.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <iterator>

namespace effect_test
{
namespace
{
using namespace image_effects;

// The passes that blend into their target, as this test reads the effects'
// sources (each such pass's comment names its blending), kept apart from the
// list the sample Data writes the shaders by: a pass the Data writes with
// other blending is reported where it draws.
const effect_bench::BlendedPass kSourceBlends[] = {
    {kBloomBlendShaderName, 7, "Blend DstColor Zero"},
    {kBloomBlendShaderName, 9, "Blend One One"},
    {kBloomBlendShaderName, 10, "Blend One One"},
    {kTonemapperShaderName, 2, "Blend SrcAlpha OneMinusSrcAlpha"},
    {kAdditiveCombineShaderName, -1, "Blend One One"},
    {kGlowCompositeShaderName, -1, "Blend One One"},
    {kMotionBlurShaderName, -1, "Blend SrcAlpha OneMinusSrcAlpha"},
    {kScatterBokehShaderName, 1, "Blend One One"},
    {kScatterBokehShaderName, 2, "Blend One One"},
};

// The engine's plain copy: the source texel as it is, one pass.
ShaderFixture BlitCopyShader()
{
    GpuProgramBlobDescription description;
    description.programType = 4;
    description.code =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n"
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
} // namespace

bool MakeEngineShaders(EngineShaders& shaders, std::string& error,
                       const std::function<void(std::vector<ShaderFixture>&)>& change)
{
    std::vector<ShaderFixture> fixtures;
    if (!MakeEffectShaderFixtures(EffectShaderSourceFolder(), fixtures, error))
        return false;
    if (change)
        change(fixtures);
    fixtures.push_back(MakeSampleShader());
    fixtures.push_back(BlitCopyShader());
    fixtures.push_back(MakeDepthNormalsShaderFixture());
    for (const ShaderFixture& fixture : fixtures)
        shaders.records.push_back(WriteShaderRecord(fixture));
    shaders.blended.assign(std::begin(kSourceBlends), std::end(kSourceBlends));
    return true;
}

} // namespace effect_test
