// Skinning 10,000 vertices with four bones each through transform feedback on
// the software rasteriser, against the reference skinning of the same mesh on
// the CPU.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Gfx/GLES/SkinningGLES.h"
#include "Runtime/Gfx/GLES/tests/ScreenTestSupportGLES.h"
#include "Runtime/Gfx/GLES/tests/SkinningTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GPUSkinningInfo.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

namespace
{
constexpr int kVertices = 10000;
constexpr int kBones = 32;

void BM_SkinOnGPU10000x4(benchmark::State& state)
{
    ScreenGLES screen(16);
    // The screen is created first and the caps are read only if that worked.
    if (!screen.Create() || !GetGraphicsCaps().gpuSkinning)
    {
        state.SkipWithError("no transform feedback");
        return;
    }
    GfxDeviceGLES& device = screen.Device();
    const SkinnedMeshGLES mesh = SkinnedMeshGLES::Make(kVertices, 4, kBones);
    VertexBuffer* source = device.CreateVertexBuffer();
    // The vertices are counted in floats, hence the factor of 4 to get bytes; the influences'
    // element count is passed as the byte count unchanged.
    device.UpdateBuffer(source, 0, 0, mesh.vertices.size() * 4, mesh.vertices.data(), 0);
    VertexBuffer* influences = device.CreateVertexBuffer();
    device.UpdateBuffer(influences, 0, 0, mesh.influences.size(), mesh.influences.data(), 0);
    VertexBuffer* destination = device.CreateVertexBuffer();
    // Reserves as many bytes as the source has, without data, since skinning fills them.
    device.UpdateBuffer(destination, 3, 0, mesh.vertices.size() * 4, nullptr, 0);
    void* pose = device.CreateGPUSkinPoseBuffer();
    GPUSkinningInfo info;
    info.source.buffer = source;
    info.source.stride = SkinnedMeshGLES::kFloatsPerVertex * 4;
    info.boneInfluences = influences;
    info.destination = destination;
    info.poseBuffer = pose;
    info.vertexCount = kVertices;
    info.bonesPerVertex = 4;
    // Bits 0, 1 and 7, which makes 131.
    info.channelMask = 1u | 2u | 128u;
    for (auto _ : state)
    {
        // The pose is uploaded in each iteration, so the time covers the bone upload, the skinning
        // and the finish, as for one animated frame.
        device.UpdateSkinPoseBuffer(pose, reinterpret_cast<const Matrix4x4f*>(mesh.bones.data()), kBones);
        device.SkinOnGPU(info, true);
        device.FinishRendering();
    }
    // The device belongs to screen, which is destroyed at the end of the function, so everything
    // made from it is deleted before that.
    device.DeleteGPUSkinPoseBuffer(pose);
    device.DeleteBuffer(source);
    device.DeleteBuffer(influences);
    device.DeleteBuffer(destination);
    ReleaseSkinningProgramsGLES();
}
// Measured in wall time, since the CPU time of this thread would miss work done on the
// rasteriser's other threads.
BENCHMARK(BM_SkinOnGPU10000x4)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Baseline: the reference skinning of the same mesh on the CPU.
void BM_SkinOnCPUReference10000x4(benchmark::State& state)
{
    const SkinnedMeshGLES mesh = SkinnedMeshGLES::Make(kVertices, 4, kBones);
    for (auto _ : state)
    {
        // Returns a new vector each time, so the baseline includes that allocation.
        std::vector<float> skinned = mesh.SkinOnCPU();
        benchmark::DoNotOptimize(skinned.data());
    }
}
BENCHMARK(BM_SkinOnCPUReference10000x4)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    // Installed before the first benchmark runs, as a set-up function that returns true for
    // success.
    InstallTestLogListener();
    return true;
}

void TearDownBenchmarks()
{
    OrvexTestRuntimeCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
