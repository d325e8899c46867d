#include "Tools/FontAssetMaker/DistanceFieldShader.h"

#include "Testing/GpuProgramBlobWriter.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace font_asset_maker
{
namespace
{
// The kit's material properties the shader reads, with their defaults. The
// stencil reference and comparison are what the canvas masks' variants set
// (comparison 8, always, draws unmasked).
constexpr const char kDistanceFieldProperties[] =
    " _MainTex (\"Font Atlas\", 2D) = \"white\" {}\n _FaceColor (\"Face Color\", Color) = (1,1,1,1)\n"
    " _FaceDilate (\"Face Dilate\", Range(-1,1)) = 0\n _OutlineColor (\"Outline Color\", Color) = (0,0,0,1)\n"
    " _OutlineWidth (\"Outline Thickness\", Range(0,1)) = 0\n _WeightRegular (\"Weight Normal\", Float) = 0\n"
    " _WeightBold (\"Weight Bold\", Float) = 0.5\n _Spread (\"Spread\", Float) = 8\n"
    " _CullMode (\"Cull Mode\", Float) = 0\n _DepthTestMode (\"Depth Test\", Float) = 4\n"
    " _ClipRect (\"Clip Rect\", Vector) = (0,0,32767,32767)\n _MaskSoftnessX (\"Mask SoftnessX\", Float) = 0\n"
    " _MaskSoftnessY (\"Mask SoftnessY\", Float) = 0\n _StencilRef (\"Stencil Reference\", Float) = 0\n"
    " _StencilComp (\"Stencil Comparison\", Float) = 8\n";

// The variants, each a vertex and a fragment program: unmasked first, then
// one per mask keyword.
constexpr const char* kMaskKeywords[] = {"TEXTKIT_MASK_SOFT", "TEXTKIT_MASK_HARD", "TEXTKIT_MASK_SPARE"};

// The text with `#define keyword` after its first line.
std::string WithDefine(const std::string& text, const char* keyword)
{
    const std::string define = std::string("#define ") + keyword + "\n";
    const size_t end = text.find('\n');
    if (end == std::string::npos)
        return text + "\n" + define;
    return text.substr(0, end + 1) + define + text.substr(end + 1);
}

// The program types of the two levels in a program record.
constexpr uint32_t kGlslEs3ProgramType = 4;
constexpr uint32_t kGlslEs1ProgramType = 5;
} // namespace

std::string DistanceFieldProgramText(const std::string& source, bool glslEs1, const char* keyword)
{
    std::string text = source;
    if (glslEs1)
    {
        if (text.compare(0, 8, "#version") == 0)
        {
            const size_t end = text.find('\n');
            text = end == std::string::npos ? std::string() : text.substr(end + 1);
        }
        text = "#define TEXTKIT_GLSL_ES1\n#extension GL_OES_standard_derivatives : enable\n" + text;
    }
    return keyword != nullptr ? WithDefine(text, keyword) : text;
}

bool MakeDistanceFieldShader(const char* sourceFile, const std::string& name, int64_t pathID,
                             ShaderFixture& shader, std::string& error)
{
    std::ifstream file(sourceFile, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (source.empty())
    {
        error = std::string("cannot read the distance-field shader from ") + sourceFile;
        return false;
    }
    shader = ShaderFixture();
    shader.pathID = pathID;
    shader.name = name;
    // The engine takes a variant's keywords from its compiled program, so each
    // entry names its own; the text names them too, for the reader.
    // The ES 3 level's entries first (the unmasked variant, then one per
    // keyword, each vertex then fragment), then the ES 2 level's.
    std::string vertexPrograms;
    std::string fragmentPrograms;
    for (bool glslEs1 : {false, true})
    {
        const char* level = glslEs1 ? "gles " : "gles3 ";
        for (int variant = 0; variant <= static_cast<int>(std::size(kMaskKeywords)); ++variant)
        {
            const char* keyword = variant > 0 ? kMaskKeywords[variant - 1] : nullptr;
            GpuProgramBlobDescription program;
            program.programType = glslEs1 ? kGlslEs1ProgramType : kGlslEs3ProgramType;
            program.code = DistanceFieldProgramText(source, glslEs1, keyword);
            if (keyword != nullptr)
                program.keywords = {keyword};
            // Position, colour and the two texture coordinates.
            program.bindings = {{0, 0}, {2, 1}, {3, 4}, {4, 5}};
            const std::vector<uint8_t> entry = GpuProgramBlobWriter::Write(program);
            const std::string keywords =
                keyword != nullptr ? std::string("Keywords { \"") + keyword + "\" } " : std::string();
            vertexPrograms += std::string(" SubProgram \"") + level + "\" { " + keywords +
                              "GpuProgramIndex " + std::to_string(shader.entries.size()) + " }";
            shader.entries.push_back(entry);
            fragmentPrograms += std::string(" SubProgram \"") + level + "\" { " + keywords +
                                "GpuProgramIndex " + std::to_string(shader.entries.size()) + " }";
            shader.entries.push_back(entry);
        }
    }
    shader.script =
        "Shader \"" + name + "\" {\nProperties {\n" + kDistanceFieldProperties +
        "}\nSubShader {\n Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Transparent\" }\n Pass {\n"
        "  Stencil { Ref [_StencilRef] Comp [_StencilComp] }\n  Cull [_CullMode]\n  ZWrite Off\n  ZTest [_DepthTestMode]\n  Blend SrcAlpha OneMinusSrcAlpha\n"
        "  Program \"vp\" {" +
        vertexPrograms + " }\n  Program \"fp\" {" + fragmentPrograms + " }\n }\n}\n}\n";
    shader.baked = true;
    return true;
}
} // namespace font_asset_maker
