// Rewriting the 10,000 positions of a mesh with the same count against a
// rewrite that changes the vertex layout (a channel comes and goes) each
// time; the buffers of a clean mesh through Mesh::GetMeshBuffers against
// copying the rendering record's fields directly.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/TestSupport.h"

namespace
{
constexpr uint32_t kVertexCount = 10000;

std::vector<Vector3f> MakePositions()
{
    std::vector<Vector3f> positions(kVertexCount);
    for (uint32_t i = 0; i < kVertexCount; ++i)
        positions[i] = Vector3f(float(i), float(i % 7), float(i % 13));
    return positions;
}

// Each benchmark owns the mesh it gets here and must end it with DestroyAndFreeObject.
Mesh* NewMesh()
{
    return static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
}

// Counts the whole vertex-data allocator, not one mesh, so a difference over the loop also shows
// blocks held elsewhere under that label.
size_t VertexDataBytesInUse()
{
    return GetMemoryManager().GetAllocatorForLabel(kMemVertexData)->GetUsedBytes();
}

void BM_SetVerticesSameCount(benchmark::State& state)
{
    const std::vector<Vector3f> positions = MakePositions();
    Mesh* mesh = NewMesh();
    mesh->SetVertices(positions.data(), kVertexCount);
    const std::vector<Vector3f> normals(kVertexCount, Vector3f(0, 0, 1));
    // Normals go in before the block and byte count are recorded, because adding a channel changes
    // the layout and may move the data.
    mesh->SetNormals(normals.data(), kVertexCount);
    const uint8_t* block = mesh->GetSharedMeshData().GetVertexData().GetDataPtr();
    const size_t bytes = VertexDataBytesInUse();
    for (auto _ : state)
    {
        mesh->SetVertices(positions.data(), kVertexCount);
        // Makes the compiler treat the written vertices as observed, so the rewrite is not dropped
        // as dead stores.
        benchmark::ClobberMemory();
    }
    // Allocation-free: the same block, the same bytes in use.
    state.counters["blockMoved"] = mesh->GetSharedMeshData().GetVertexData().GetDataPtr() != block ? 1 : 0;
    // Each side is converted before subtracting: as size_t, a drop from 120 to 100 bytes would
    // wrap to a huge number instead of giving -20.
    state.counters["bytesChanged"] = double(VertexDataBytesInUse()) - double(bytes);
    DestroyAndFreeObject(mesh);
}
BENCHMARK(BM_SetVerticesSameCount);

// An iteration times one channel change plus one rewrite. Adding and removing alternate, so the
// result averages the two directions.
void BM_SetVerticesWithLayoutChange(benchmark::State& state)
{
    const std::vector<Vector3f> positions = MakePositions();
    Mesh* mesh = NewMesh();
    mesh->SetVertices(positions.data(), kVertexCount);
    const std::vector<Vector3f> normals(kVertexCount, Vector3f(0, 0, 1));
    mesh->SetNormals(normals.data(), kVertexCount);
    // Mirrors whether the channel is present. It starts false because only positions and normals
    // are set, so the first iteration adds the channel.
    bool withUv = false;
    for (auto _ : state)
    {
        if (withUv)
            mesh->RemoveChannel(kShaderChannelTexCoord1);
        else
            mesh->SetChannelFormat(kShaderChannelTexCoord1, ChannelFormat::Float32, 2);
        withUv = !withUv;
        mesh->SetVertices(positions.data(), kVertexCount);
        benchmark::ClobberMemory();
    }
    DestroyAndFreeObject(mesh);
}
BENCHMARK(BM_SetVerticesWithLayoutChange);

void BM_GetMeshBuffersClean(benchmark::State& state)
{
    RecordingGfxDevice device;
    // Declared after the device, so it is destroyed first. The mesh is freed explicitly at the
    // end, while the device is still in place.
    ScopedGfxDevice scoped(&device);
    const std::vector<Vector3f> positions = MakePositions();
    Mesh* mesh = NewMesh();
    mesh->SetVertices(positions.data(), kVertexCount);
    MeshBuffers buffers;
    // A first call outside the loop keeps any first-time buffer work out of the timing.
    mesh->GetMeshBuffers(buffers, kShaderChannelMaskVertex, nullptr, 0);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mesh->GetMeshBuffers(buffers, kShaderChannelMaskVertex, nullptr, 0));
        benchmark::ClobberMemory();
    }
    DestroyAndFreeObject(mesh);
}
BENCHMARK(BM_GetMeshBuffersClean);

// Uses the same mesh and first call as BM_GetMeshBuffersClean, so the difference between the two
// is what GetMeshBuffers costs beyond copying fields.
void BM_ReadRenderingRecordDirectly(benchmark::State& state)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scoped(&device);
    const std::vector<Vector3f> positions = MakePositions();
    Mesh* mesh = NewMesh();
    mesh->SetVertices(positions.data(), kVertexCount);
    MeshBuffers buffers;
    mesh->GetMeshBuffers(buffers, kShaderChannelMaskVertex, nullptr, 0);
    for (auto _ : state)
    {
        const SharedMeshRenderingData& record = *mesh->GetSharedMeshRenderingDataPointer();
        buffers.indexBuffer = record.indexBuffer;
        // Reset every iteration; otherwise the streams would be appended after the previous ones
        // and run past the array.
        buffers.vertexStreamCount = 0;
        // The first null buffer ends the list, so streams count as filled from 0 without gaps. The
        // bound is tested first, so a full array is not read past its end.
        for (int s = 0; s < kMaxVertexStreams && record.vertexBuffers[s] != nullptr; ++s)
            buffers.vertexStreams[buffers.vertexStreamCount++] = {record.vertexBuffers[s],
                                                                  record.vertexStrides[s]};
        benchmark::DoNotOptimize(buffers);
        benchmark::ClobberMemory();
    }
    DestroyAndFreeObject(mesh);
}
BENCHMARK(BM_ReadRenderingRecordDirectly);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    InstallTestLogListener();
    return true;
}

void TearDownBenchmarks()
{
    OrvexTestRuntimeCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
