#include "Tools/FontAssetMaker/DistanceFieldShader.h"

#include "Testing/GpuProgramBlobWriter.h"

#include <fstream>
#include <iterator>

namespace font_asset_maker
{
namespace
{
// The kit's material properties the shader reads, with their defaults.
constexpr const char kDistanceFieldProperties[] =
    " _MainTex (\"Font Atlas\", 2D) = \"white\" {}\n _FaceColor (\"Face Color\", Color) = (1,1,1,1)\n"
    " _FaceDilate (\"Face Dilate\", Range(-1,1)) = 0\n _OutlineColor (\"Outline Color\", Color) = (0,0,0,1)\n"
    " _OutlineWidth (\"Outline Thickness\", Range(0,1)) = 0\n _WeightRegular (\"Weight Normal\", Float) = 0\n"
    " _WeightBold (\"Weight Bold\", Float) = 0.5\n _Spread (\"Spread\", Float) = 8\n"
    " _CullMode (\"Cull Mode\", Float) = 0\n _DepthTestMode (\"Depth Test\", Float) = 4\n";
} // namespace

bool MakeDistanceFieldShader(const char* sourceFile, const std::string& name, int64_t pathID, ShaderFixture& shader,
                             std::string& error)
{
    std::ifstream file(sourceFile, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (source.empty())
    {
        error = std::string("cannot read the distance-field shader from ") + sourceFile;
        return false;
    }
    GpuProgramBlobDescription program;
    program.programType = 4;
    program.code = source;
    // Position, colour and the two texture coordinates.
    program.bindings = {{0, 0}, {2, 1}, {3, 4}, {4, 5}};
    shader = ShaderFixture();
    shader.pathID = pathID;
    shader.name = name;
    shader.entries = {GpuProgramBlobWriter::Write(program), GpuProgramBlobWriter::Write(program)};
    shader.script = "Shader \"" + name + "\" {\nProperties {\n" + kDistanceFieldProperties +
                    "}\nSubShader {\n Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Transparent\" }\n Pass {\n"
                    "  Cull [_CullMode]\n  ZWrite Off\n  ZTest [_DepthTestMode]\n  Blend SrcAlpha OneMinusSrcAlpha\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    shader.baked = true;
    return true;
}
} // namespace font_asset_maker
