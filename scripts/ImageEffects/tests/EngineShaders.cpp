#include "scripts/ImageEffects/tests/EngineShaders.h"

#include "Testing/GpuProgramBlobWriter.h"
#include "Tools/SampleData/EffectShaderData.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SampleData/SampleDataParts.h"

namespace effect_test
{
namespace
{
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
    shader.script =
        "Shader \"Hidden/Camera-DepthNormalTexture\" {\nSubShader {\n Tags { \"RenderType\"=\"Opaque\" }\n"
        " Pass {\n  Cull Off\n"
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
    fixtures.push_back(DepthQuadShader());
    fixtures.push_back(DepthNormalsShader());
    for (const ShaderFixture& fixture : fixtures)
        shaders.records.push_back(WriteShaderRecord(fixture));
    for (const EffectShaderBlend& blend : EffectShaderBlendedPasses())
        shaders.blended.push_back({blend.shader, blend.pass, blend.state});
    return true;
}

} // namespace effect_test
