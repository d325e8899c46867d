#include "Tools/SampleData/EffectShaderData.h"

#include "Testing/GpuProgramBlobWriter.h"

#include <fstream>
#include <sstream>

namespace
{
// The passes that blend into their target, as their sources describe them
// (pass -1: every pass of the shader).
struct BlendedPass
{
    const char* file;
    int pass;
    const char* state;
};
constexpr BlendedPass kBlendedPasses[] = {
    {"BloomBlend.glsl", 7, "Blend DstColor Zero"},
    {"BloomBlend.glsl", 9, "Blend One One"},
    {"BloomBlend.glsl", 10, "Blend One One"},
    {"Tonemapper.glsl", 2, "Blend SrcAlpha OneMinusSrcAlpha"},
    {"AdditiveCombine.glsl", -1, "Blend One One"},
    {"GlowCompose.glsl", -1, "Blend One One"},
    {"MotionBlurAccumulation.glsl", -1, "Blend SrcAlpha OneMinusSrcAlpha"},
    {"ScatterBokeh.glsl", 1, "Blend One One"},
    {"ScatterBokeh.glsl", 2, "Blend One One"},
};

std::string BlendOf(const std::string& file, int pass)
{
    for (const BlendedPass& blended : kBlendedPasses)
        if (file == blended.file && (blended.pass == -1 || blended.pass == pass))
            return std::string("  ") + blended.state + "\n";
    return std::string();
}
} // namespace

std::vector<EffectShaderBlend> EffectShaderBlendedPasses()
{
    std::vector<EffectShaderBlend> passes;
    for (const BlendedPass& blended : kBlendedPasses)
        for (const image_effects::EffectShaderSource& source : image_effects::kEffectShaderSources)
            if (std::string(source.file) == blended.file)
                passes.push_back({source.name, blended.pass, blended.state});
    return passes;
}

std::string EffectShaderSourceFolder()
{
    return ORVEX_EFFECT_SHADER_DIR;
}

bool MakeEffectShaderFixtures(const std::string& shaderFolder, std::vector<ShaderFixture>& shaders,
                              std::string& error)
{
    shaders.clear();
    int64_t pathID = kEffectShaderFirstPathID;
    for (const image_effects::EffectShaderSource& source : image_effects::kEffectShaderSources)
    {
        const std::string path = shaderFolder + "/" + source.file;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string code = text.str();
        const size_t versionEnd = code.find('\n');
        if (!in || (code.rfind("#version 300 es", 0) != 0 && code.rfind("#version 310 es", 0) != 0) ||
            versionEnd == std::string::npos)
        {
            error = "cannot read the effect shader " + path;
            shaders.clear();
            return false;
        }
        ShaderFixture shader;
        shader.pathID = pathID++;
        shader.name = source.name;
        shader.baked = true;
        shader.script = "Shader \"" + shader.name + "\" {\n";
        // A blit hands its source to the pass as "_MainTex" only where the
        // shader declares it.
        if (code.find("sampler2D _MainTex;") != std::string::npos)
            shader.script += "Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n";
        shader.script += "SubShader {\n";
        for (int pass = 0; pass < source.passCount; ++pass)
        {
            // The pass's program: the source with its PASS after the version line.
            const std::string program = code.substr(0, versionEnd + 1) + "#define PASS " +
                                        std::to_string(pass) + "\n" + code.substr(versionEnd + 1);
            // The blit's vertices and first texture coordinates bound, as the
            // textured sample shaders bind them.
            GpuProgramBlobDescription description;
            description.programType = 4;
            description.code = program;
            description.bindings = {{0, 0}, {2, 1}, {3, 4}};
            shader.entries.push_back(GpuProgramBlobWriter::Write(description));
            shader.entries.push_back(GpuProgramBlobWriter::Write(description));
            shader.script += " Pass {\n  ZTest Always Cull Off ZWrite Off\n" + BlendOf(source.file, pass) +
                             "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
                             std::to_string(2 * pass) +
                             " } }\n  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
                             std::to_string(2 * pass + 1) + " } }\n }\n";
        }
        shader.script += "}\n}\n";
        shaders.push_back(std::move(shader));
    }
    return true;
}

ShaderFixture MakeDepthNormalsShaderFixture(int64_t pathID)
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
    shader.pathID = pathID;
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

bool AddDepthNormalsShaderFixture(std::vector<ShaderFixture>& shaders, std::string& error)
{
    const ShaderFixture made = MakeDepthNormalsShaderFixture();
    for (const ShaderFixture& shader : shaders)
        if (shader.pathID == made.pathID || shader.name == made.name)
        {
            error = "the depth-normals shader's name or path ID is taken by " + shader.name;
            return false;
        }
    shaders.push_back(made);
    return true;
}
