// The clip's native stream read of 200 rotation curves of 300 keys against a
// memcpy of the same bytes (the read goes into a warm clip, as a reload does).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Testing/BenchmarkMain.h"

namespace
{
constexpr int kCurveCount = 200;
constexpr int kKeyCount = 300;

std::vector<uint8_t>& StoredClip()
{
    static std::vector<uint8_t> bytes;
    return bytes;
}

bool SetUpClipBenchmarks()
{
    // The class list reaches the clip through the director, which this program does not link.
    InstallPlayerClassCallbacks(Motion::kClassID, &Motion::RegisterClass, nullptr, nullptr, nullptr);
    InstallPlayerClassCallbacks(AnimationClip::kClassID, &AnimationClip::RegisterClass, nullptr, nullptr, nullptr);
    StartBenchmarkObjectModel();
    AnimationClip* clip =
        static_cast<AnimationClip*>(ProduceObject(AnimationClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    if (clip == nullptr)
        return false;
    clip->m_RotationCurves.resize(kCurveCount);
    for (int c = 0; c < kCurveCount; ++c)
    {
        clip->m_RotationCurves[c].path = "bone";
        for (int k = 0; k < kKeyCount; ++k)
        {
            KeyframeQuaternion key;
            key.time = static_cast<float>(k) / 30.0f;
            key.value = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
            clip->m_RotationCurves[c].curve.GetKeys().push_back(key);
        }
    }
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    clip->TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t>& bytes = StoredClip();
    bytes.resize(static_cast<size_t>(memory.GetFileLength()));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    DestroyAndFreeObject(clip);
    return true;
}
ORVEX_BENCHMARK_SETUP(&SetUpClipBenchmarks, nullptr);

void ClipStreamRead(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredClip();
    AnimationClip* clip =
        static_cast<AnimationClip*>(ProduceObject(AnimationClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    for (auto _ : state)
    {
        StreamRead transfer(0, kMemBaseObject);
        transfer.GetCachedReader().InitRead(blocks, 0, bytes.size());
        clip->TransferRead(transfer);
        transfer.GetCachedReader().EndRead();
        benchmark::DoNotOptimize(clip->m_RotationCurves.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    DestroyAndFreeObject(clip);
}
BENCHMARK(ClipStreamRead);

void MemcpyBaseline(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredClip();
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(MemcpyBaseline);
} // namespace
