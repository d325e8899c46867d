/*
 * Times the replay of a display list with 64 patched values against the same device calls made
 * directly. Setup owns the client and the property sheet that both benchmarks use. Record writes
 * placeholder values into the ring and notes, for each, where it lies and which sheet entry or
 * builtin replaces it; CallOn then runs the list with the sheet. Replay looks the values up itself
 * and passes them to the client.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Runtime/Gfx/Threaded/ThreadedDisplayList.h"
#include "Runtime/Gfx/bench/NullGfxDevice.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

namespace
{
constexpr int kPerKind = 16; // 64 patches: 16 each of floats, vectors, matrices and textures

int32_t IDOf(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// A direct client over a device that does nothing, and a sheet with the
// values the list takes.
struct Setup
{
    Setup() : client(0)
    {
        client.Start(kGfxRendererUnsupported, ORVEX_NEW(NullGfxDevice, kMemGfxDevice)());
        client.GetBuiltinParamValues().vectors[3] = Vector4f(0.5f, 0.0f, 0.0f, 0.0f);
        sheet.SetVector(colorName, 0.25f, 0.5f, 0.75f, 1.0f);
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        sheet.SetMatrix(matrixName, matrix.GetPtr());
        sheet.SetTextureInfo(textureName, 17, 2);
    }

    // The sheet lookups are repeated in each round, so their cost is part of the timed baseline.
    void Replay()
    {
        const BuiltinShaderParamValues& builtins = client.GetBuiltinParamValues();
        for (int i = 0; i < kPerKind; ++i)
        {
            client.SetLODFade(builtins.vectors[3].x);
            const float* color = reinterpret_cast<const float*>(
                sheet.GetValue(sheet.FindOffset(kShaderPropVector, colorName)));
            client.Clear(kGfxClearAll, ColorRGBA(color[0], color[1], color[2], color[3]), 1.0f, 0);
            client.SetWorldMatrix(
                *reinterpret_cast<const Matrix4x4f*>(sheet.GetValue(sheet.FindMatrixOffset(matrixName))));
            const int32_t texture =
                *reinterpret_cast<const int32_t*>(sheet.GetValue(sheet.FindTextureOffset(textureName)));
            const GfxTextureBinding binding{i, 0, texture};
            client.SetTextures(0, 1, &binding);
        }
    }

    ThreadedDisplayList* Record()
    {
        client.BeginRecording();
        // Taken after BeginRecording and filled before EndRecording, so the patches go with the
        // list being recorded.
        GpuProgramParamPatches& patches = client.GetCurrentQueue().patches;
        // Asked for each patch: the ring's size counts a held world matrix
        // only once the client is asked for the ring, which writes it.
        const auto end = [this] { return client.GetCurrentRing().GetCurrentSize(); };
        const Matrix4x4f identity;
        for (int i = 0; i < kPerKind; ++i)
        {
            client.SetLODFade(0.0f);
            // The fade is the last 4 bytes written, hence end() - 4. It has no sheet offset, so -1
            // stands there; Replay reads its value from the builtin vectors.
            patches.floats.push_back(GpuProgramParamPatch{-1, 0x40000000 | 3, end() - 4, 0, 0});
            client.Clear(kGfxClearAll, ColorRGBA(), 1.0f, 0);
            // 24 bytes back is the start of the colour: 16 bytes of colour, then 4 each for depth
            // and stencil. With a ring size of 100 the patch points at 76.
            patches.vectors.push_back(GpuProgramParamPatch{sheet.FindOffset(kShaderPropVector, colorName),
                                                           colorName, end() - 24, 0, 0});
            client.SetWorldMatrix(identity);
            // The matrix is written last and is 16 floats, so it starts 64 bytes before the end.
            patches.matrices.push_back(
                GpuProgramParamPatch{sheet.FindMatrixOffset(matrixName), matrixName, end() - 64, 0, 0});
            const GfxTextureBinding binding{i, 0, 0};
            client.SetTextures(0, 1, &binding);
            patches.textures.push_back(
                GpuProgramParamPatch{sheet.FindTextureOffset(textureName), textureName, end() - 12, i, 0});
        }
        ThreadedDisplayList* list = nullptr;
        // The patches hold offsets found in this sheet, so the same sheet is passed here and again
        // to CallOn.
        client.EndRecording(&list, &sheet);
        return list;
    }

    GfxDeviceClient client;
    ShaderPropertySheet sheet;
    // These ids are initialised before the constructor body runs, which already uses them as keys
    // for the sheet.
    int32_t colorName = IDOf("_BenchColor");
    int32_t matrixName = IDOf("_BenchMatrix");
    int32_t textureName = IDOf("_BenchTex");
};

void BM_DisplayListCall64Patches(benchmark::State& state)
{
    Setup setup;
    // Recording happens once, ahead of the loop, so only the calls of the list are timed.
    ThreadedDisplayList* list = setup.Record();
    for (auto _ : state)
    {
        list->CallOn(setup.client, &setup.sheet);
        benchmark::ClobberMemory();
    }
    // Gives up the reference obtained from Record, while the client in setup is still alive.
    ThreadSharedObject::ReleaseWithoutLabel(list);
}
BENCHMARK(BM_DisplayListCall64Patches)->Repetitions(5)->ReportAggregatesOnly(true);

// The same 64 device calls with the same values, made one by one.
void BM_ReplayCallsWithoutList(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state)
    {
        setup.Replay();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReplayCallsWithoutList)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
