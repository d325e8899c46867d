// Parsing a large shader text against running the scanner alone over it, and
// building runtime shaders from parsed ones (on the recording device, renderer
// kind 4).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Building/ShaderBuilding.h"
#include "Runtime/Shaders/Parser/ShaderScanner.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

using namespace Tintforge;

namespace
{
// 40 passes of about 50 lines each: state commands, a stencil block, texture
// stages and vertex and fragment programs with parameters.
std::string MakeLargeShader()
{
    // The shader's opening brace stays open here and is closed only by the last append of the
    // function, while the Properties block is closed within this literal. A change to the nesting
    // in between has to keep both ends balanced.
    std::string text = "Shader \"Bench/Large\" {\nProperties {\n"
                       "    _Color (\"Tint\", Color) = (1,1,1,1)\n"
                       "    _MainTex (\"Base\", 2D) = \"white\" {}\n"
                       "    _Cutoff (\"Cutoff\", Range (0, 1)) = 0.5\n}\n";
    // Four subshaders of ten passes give the 40 passes. With two vertex and two fragment variants
    // per pass, the parser meets 4 * 10 * 4 = 160 SubProgram blocks.
    for (int subShader = 0; subShader < 4; ++subShader)
    {
        text += "SubShader {\n    Tags { \"Queue\"=\"Geometry\" \"RenderType\"=\"Opaque\" }\n    LOD 200\n";
        for (int pass = 0; pass < 10; ++pass)
        {
            text += "    Pass {\n";
            text += "        Name \"P" + std::to_string(pass) + "\"\n";
            // Even passes become ForwardBase and odd ones ForwardAdd, so P0 is a base pass and P1
            // an additive one. The std::string around the conditional is needed because two plain
            // character pointers cannot be joined with +.
            text += "        Tags { \"LightMode\"=\"" + std::string(pass % 2 ? "ForwardAdd" : "ForwardBase") +
                    "\" }\n";
            text +=
                "        Blend SrcAlpha OneMinusSrcAlpha\n        ZWrite Off\n        ZTest LEqual\n"
                "        Cull Back\n        ColorMask RGB\n        Offset -1, -1\n"
                "        Stencil {\n            Ref 2\n            Comp Always\n            Pass Replace\n"
                "        }\n";
            text += "        Program \"vp\" {\n";
            // Both rounds append the same text with the same keywords, so the second variant adds
            // parsing work but no new keyword set.
            for (int variant = 0; variant < 2; ++variant)
            {
                text += "            SubProgram \"gles \" {\n"
                        "                Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" }\n"
                        "                Bind \"vertex\" Vertex\n"
                        "                Bind \"texcoord\" TexCoord0\n"
                        "                Matrix 0 [glstate_matrix_mvp]\n"
                        "                Vector 4 [_MainTex_ST]\n"
                        "                Vector 5 [_Color]\n"
                        "                \"vertex program text\"\n"
                        "            }\n";
            }
            text += "        }\n        Program \"fp\" {\n";
            for (int variant = 0; variant < 2; ++variant)
            {
                text += "            SubProgram \"gles \" {\n"
                        "                Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" }\n"
                        "                Float 0 [_Cutoff]\n"
                        "                SetTexture 0 [_MainTex] 2D 0\n"
                        "                \"fragment program text\"\n"
                        "            }\n";
            }
            text += "        }\n";
            text += "        SetTexture [_MainTex] { combine texture * primary double }\n    }\n";
        }
        text += "}\n";
    }
    text += "Fallback Off\n}\n";
    return text;
}

// Small shaders of the kinds an engine ships with: unlit, vertex-lit,
// transparent, particles, a blit, a depth pass, a grab pass and an error shader.
std::vector<std::string> MakeShaderSet()
{
    const std::string programs =
        " Program \"vp\" { SubProgram { Matrix 0 [glstate_matrix_mvp] Vector 4 "
        "[_MainTex_ST] \"v\" } } Program \"fp\" { SubProgram { SetTexture 0 [_MainTex] 2D "
        "0 \"f\" } } ";
    std::vector<std::string> set;
    // %P marks where the program blocks go. A body may hold it more than once, as the one with the
    // ShadowCaster pass does.
    const char* const bodies[] = {
        "Pass { %P }",
        "Tags { \"Queue\"=\"Geometry\" } Pass { Tags { \"LightMode\"=\"Vertex\" } Lighting On %P } Pass { Tags { "
        "\"LightMode\"=\"ShadowCaster\" } Offset 1, 1 %P }",
        "Tags { \"Queue\"=\"Transparent\" } Pass { Blend SrcAlpha OneMinusSrcAlpha ZWrite Off %P }",
        "Tags { \"Queue\"=\"Transparent\" \"IgnoreProjector\"=\"True\" } Pass { Blend SrcAlpha One Cull Off "
        "ZWrite Off %P }",
        "Pass { ZTest Always Cull Off ZWrite Off %P }",
        "Pass { ColorMask 0 %P }",
        "GrabPass { } Pass { %P }",
        "Pass { Cull Off Fog { Mode Off } %P }",
    };
    int index = 0;
    // The loop variable is a std::string made from each literal, so the replacement below edits a
    // copy.
    for (std::string body : bodies)
    {
        // Each search starts again at the front of the body. This ends only because the inserted
        // program text contains no %P itself; the body with two passes takes two rounds, the
        // others one.
        size_t at = body.find("%P");
        while (at != std::string::npos)
        {
            body.replace(at, 2, programs);
            at = body.find("%P");
        }
        // The running index keeps the names distinct, from Builtin/0 to Builtin/7 for the eight
        // bodies.
        set.push_back("Shader \"Builtin/" + std::to_string(index++) +
                      "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Color (\"Tint\", Color) = "
                      "(1,1,1,1) } SubShader { " +
                      body + " } }");
    }
    return set;
}

// The text is built on the first call and kept for the rest of the run, so the reference stays
// valid and the benchmarks work on the same bytes. RunBenchmarkBody makes that first call when it
// prints the size, before any timing starts.
const std::string& LargeShader()
{
    static const std::string text = MakeLargeShader();
    return text;
}

void BM_ParseLargeShader(benchmark::State& state)
{
    const std::string& text = LargeShader();
    for (auto _ : state)
    {
        // The error list and the parsed shader both end with the iteration, so the time includes
        // their destruction as well as the parsing.
        ShaderErrors errors;
        ParserShaderPtr shader = ParseShaderText(text.data(), text.size(), kGfxRendererOpenGLES20, errors);
        benchmark::DoNotOptimize(shader.get());
    }
    // The total is the text size times the iterations, which yields a throughput. The scan
    // benchmark counts its bytes the same way, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargeShader)->Unit(benchmark::kMicrosecond);

// Takes the same text and a fresh error list per iteration, as the parsing benchmark does, so the
// gap between the two is what parsing costs on top of scanning.
void BM_Baseline_ScanLargeShader(benchmark::State& state)
{
    const std::string& text = LargeShader();
    for (auto _ : state)
    {
        ShaderErrors errors;
        size_t tokens = CountShaderTextTokens(text.data(), text.size(), errors);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Baseline_ScanLargeShader)->Unit(benchmark::kMicrosecond);

void BM_BuildLargeShaderFromParsed(benchmark::State& state)
{
    const std::string& text = LargeShader();
    ShaderErrors errors;
    // Parsing happens once, outside the loop, so only the building is timed. The renderer kind is
    // the one the installed device was created with, unlike the OpenGL ES kind in the parsing
    // benchmark.
    ParserShaderPtr parsed = ParseShaderText(text.data(), text.size(), kGfxRendererUnsupported, errors);
    for (auto _ : state)
    {
        ShaderDependencies dependencies;
        // Every iteration builds from the same parsed shader and shares one error list; only the
        // dependencies start out empty each time.
        RuntimeShaderPtr shader = CreateRuntimeShader(*parsed, dependencies, 0, errors, nullptr);
        benchmark::DoNotOptimize(shader.get());
    }
}
BENCHMARK(BM_BuildLargeShaderFromParsed)->Unit(benchmark::kMicrosecond);

void BM_ParseAndBuildShaderSet(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles on an
    // iteration count, and the set needs building only once.
    static const std::vector<std::string> set = MakeShaderSet();
    for (auto _ : state)
    {
        // One iteration goes through all eight texts, so the reported time is for the whole set
        // and not for one shader.
        for (const std::string& text : set)
        {
            ShaderErrors errors;
            ShaderDependencies dependencies;
            ParserShaderPtr parsed;
            RuntimeShaderPtr shader = BuildRuntimeShaderFromText(
                text.data(), text.size(), dependencies, 0, parsed, errors, kGfxRendererUnsupported, nullptr);
            // Marks the run as failed, so that a shader that is quickly rejected does not pass for
            // a fast result.
            if (!shader)
                state.SkipWithError("a shader of the set did not build");
            benchmark::DoNotOptimize(shader.get());
        }
    }
}
BENCHMARK(BM_ParseAndBuildShaderSet)->Unit(benchmark::kMicrosecond);

// Drops each message without formatting it, so console output neither costs time nor mixes with
// the results.
int DiscardConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

namespace
{
int RunBenchmarkBody()
{
    SetConsoleCallback(DiscardConsole);
    RecordingGfxDevice* device = new RecordingGfxDevice(kGfxRendererUnsupported);
    // The device has to be in place before the benchmarks run, since the runtime shaders are built
    // against it.
    SetGfxDevice(device);
    std::printf("large shader: %zu bytes, %zu lines\n", LargeShader().size(),
                static_cast<size_t>(std::count(LargeShader().begin(), LargeShader().end(), '\n')));
    benchmark::RunSpecifiedBenchmarks();
    // The global device pointer is cleared before the delete, so it never refers to a destroyed
    // device.
    SetGfxDevice(nullptr);
    delete device;
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
