// Unpacking 1,000,000 floats of 10 bits with PackedBitVector::LoadFloats
// against a reader that takes one bit at a time; reading a 65,000-vertex
// mesh stored compressed (level 2, decoded on reading) against the same mesh
// stored in full plus the unpacking of its compressed channels alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Meshes/Compression/CompressedMesh.h"
#include "Runtime/Meshes/Compression/PackedBitVector.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/TestSupport.h"

namespace
{
constexpr uint32_t kItemCount = 1000000;
constexpr uint32_t kMeshVertices = 65000;

// Packed once, on the first call, and shared by both load benchmarks so that they decode the same
// bits. They call it before their timed loops, which keeps the packing out of the results.
const PackedBitVector& TenBitVector()
{
    static PackedBitVector vector = []
    {
        std::vector<float> values(kItemCount);
        // A smooth curve between -100 and 100; at 10 bits a step is about 200 / 1023 = 0.2.
        for (uint32_t i = 0; i < kItemCount; ++i)
            values[i] = std::sin(float(i) * 0.001f) * 100.0f;
        PackedBitVector packed;
        packed.StoreFloats(values.data(), kItemCount, 0, 1, 10, false);
        return packed;
    }();
    return vector;
}

// The baseline: every bit of every code read on its own.
void LoadFloatsBitByBit(const PackedBitVector& vector, float* out)
{
    // The highest code stands for start + range, so the range is split into 2^bits - 1 steps: 1023
    // for 10 bits. The bit size must lie between 1 and 31, as 0 would divide by zero and 32 would
    // shift too far.
    const double step = double(vector.m_Range) / double((1u << vector.m_BitSize) - 1);
    const uint8_t* data = vector.m_Data.data();
    // Counts bits, not bytes, and is 64-bit because items times bits can exceed 32 bits for large
    // vectors.
    uint64_t position = 0;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
    {
        uint32_t code = 0;
        // Codes are stored lowest bit first and cross byte borders. The second 10-bit code starts
        // at bit 10: it takes six bits from byte 1 and its upper four from byte 2.
        for (int b = 0; b < vector.m_BitSize; ++b, ++position)
            code |= uint32_t((data[position >> 3] >> (position & 7)) & 1u) << b;
        out[i] = static_cast<float>(step * code + vector.m_Start);
    }
}

void BM_LoadFloats10Bit(benchmark::State& state)
{
    const PackedBitVector& vector = TenBitVector();
    // Allocated once outside the loop, so the timing holds decoding only.
    std::vector<float> out(kItemCount);
    for (auto _ : state)
    {
        // Loads everything as one chunk of a million floats, so no stride between chunks is
        // needed.
        vector.LoadFloats(out.data(), kItemCount, 0, 0, 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItemCount);
}
BENCHMARK(BM_LoadFloats10Bit)->Unit(benchmark::kMillisecond);

void BM_LoadFloats10BitBitByBit(benchmark::State& state)
{
    const PackedBitVector& vector = TenBitVector();
    std::vector<float> out(kItemCount);
    for (auto _ : state)
    {
        LoadFloatsBitByBit(vector, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItemCount);
}
BENCHMARK(BM_LoadFloats10BitBitByBit)->Unit(benchmark::kMillisecond);

Mesh* NewMesh()
{
    return static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
}

// A 65,000-vertex mesh: positions, normals, uvs, triangles.
Mesh* NewFilledMesh()
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions(kMeshVertices), normals(kMeshVertices);
    std::vector<Vector2f> uvs(kMeshVertices);
    for (uint32_t i = 0; i < kMeshVertices; ++i)
    {
        // The points wind around a cylinder of radius 10, with unit normals pointing outwards.
        // Height and u restart every 250 vertices, giving 260 rows: vertex 251 has height 0.1, u 1
        // / 250 and v 1 / 260.
        const float a = float(i) * 0.01f;
        positions[i] = Vector3f(std::cos(a) * 10.0f, float(i % 250) * 0.1f, std::sin(a) * 10.0f);
        normals[i] = Vector3f(std::cos(a), 0.0f, std::sin(a));
        uvs[i] = Vector2f(float(i % 250) / 250.0f, float(i / 250) / 260.0f);
    }
    mesh->SetVertices(positions.data(), kMeshVertices);
    mesh->SetNormals(normals.data(), kMeshVertices);
    mesh->SetUv(0, uvs.data(), kMeshVertices);
    std::vector<uint16_t> indices;
    // 65,000 is not a multiple of 3: the last triangle starts at 64,995 and the final two vertices
    // belong to none. That makes 64,998 indices, each small enough for 16 bits.
    for (uint32_t i = 0; i + 2 < kMeshVertices; i += 3)
        indices.insert(indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    return mesh;
}

// The bytes of that mesh written at the compression level.
std::vector<uint8_t> MeshBytes(uint8_t level)
{
    Mesh* mesh = NewFilledMesh();
    // The level has to be set before the write, because it decides how the mesh is stored.
    mesh->SetMeshCompression(level);
    MemoryStream stream;
    stream.Write(*mesh);
    DestroyAndFreeObject(mesh);
    return stream.Bytes();
}

void ReadMesh(benchmark::State& state, uint8_t level)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scoped(&device);
    MemoryStream stream;
    // The bytes are made before the loop, so building and encoding the mesh are not timed.
    stream.SetBytes(MeshBytes(level));
    for (auto _ : state)
    {
        // Creating the mesh is part of the timed work. It is the same for both levels, so it does
        // not affect their difference.
        Mesh* mesh = NewMesh();
        StreamRead reader;
        stream.Read(*mesh, reader);
        benchmark::DoNotOptimize(mesh->GetVertexCount());
        // Pausing keeps the destruction of the mesh out of the read time.
        state.PauseTiming();
        DestroyAndFreeObject(mesh);
        state.ResumeTiming();
    }
}

void BM_ReadMeshUncompressed(benchmark::State& state)
{
    ReadMesh(state, 0);
}
BENCHMARK(BM_ReadMeshUncompressed)->Unit(benchmark::kMillisecond);

void BM_ReadMeshCompressed(benchmark::State& state)
{
    ReadMesh(state, 2);
}
BENCHMARK(BM_ReadMeshCompressed)->Unit(benchmark::kMillisecond);

// The decoding part of the compressed read alone: the same mesh's channels,
// encoded at level 2, unpacked by PackedBitVector into arrays of the mesh's
// vertex layout (positions, normals, uvs and the normals' signs, then the
// indices).
void BM_UnpackCompressedChannelsAlone(benchmark::State& state)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scoped(&device);
    Mesh* mesh = NewFilledMesh();
    CompressedMesh compressed;
    // The bit sizes are dereferenced without a check, which needs a level that has an entry; level
    // 0 gives null.
    compressed.Encode(*mesh, *GetMeshCompressionBitSizes(2));
    // The record holds its own packed data, so the mesh can go before the timing starts.
    DestroyAndFreeObject(mesh);
    struct Vertex
    {
        float position[3];
        float normal[3];
        float uv[2];
    };
    std::vector<Vertex> vertices(kMeshVertices);
    // Both arrays are sized from the record's item counts, since LoadInts is given only a pointer.
    std::vector<uint32_t> signs(compressed.m_NormalSigns.m_NumItems);
    std::vector<uint16_t> triangles(compressed.m_Triangles.m_NumItems);
    for (auto _ : state)
    {
        // Loads 65,000 chunks of three floats, placing each chunk sizeof(Vertex) = 32 bytes after
        // the last, straight into the interleaved array.
        compressed.m_Vertices.LoadFloats(vertices[0].position, 3, sizeof(Vertex), 0, int32_t(kMeshVertices));
        // Only x and y are stored for a normal. z stays 0 here, since rebuilding it from x, y and
        // the sign is not part of this measurement.
        compressed.m_Normals.LoadFloats(vertices[0].normal, 2, sizeof(Vertex), 0, int32_t(kMeshVertices));
        compressed.m_UV.LoadFloats(vertices[0].uv, 2, sizeof(Vertex), 0, int32_t(kMeshVertices));
        compressed.m_NormalSigns.LoadInts(signs.data());
        compressed.m_Triangles.LoadInts(triangles.data());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(signs.data());
        benchmark::DoNotOptimize(triangles.data());
    }
}
BENCHMARK(BM_UnpackCompressedChannelsAlone)->Unit(benchmark::kMillisecond);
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
