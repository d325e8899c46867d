// Opening a hashed 1,000-sample bank while another bank of the same header
// is open (the shared parse) against opening it when it is the first.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/KitInternal.h"
#include "Runtime/Audio/sound/Fsb5Codec.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/Fsb5Writer.h"

namespace
{
constexpr size_t kHashOffset = 44;

std::vector<uint8_t> ThousandSampleBank()
{
    Fsb5BankSpec spec;
    // A non-zero hash makes this a hashed bank. Both benchmarks start from the same bytes.
    spec.hash[0] = 1;
    for (int i = 0; i < 1000; ++i)
    {
        Fsb5SampleSpec sample;
        sample.name = "sample_" + std::to_string(i);
        sample.frequency = 44100;
        sample.channels = 1;
        sample.pcm.assign(16, 0.1f);
        sample.hasLoop = true;
        // The loop of 1 to 10 must stay inside the 16 samples assigned above.
        sample.loopStart = 1;
        sample.loopEnd = 10;
        spec.samples.push_back(sample);
    }
    return WriteFsb5Bank(spec);
}

struct Bench
{
    Bench() : bank(ThousandSampleBank())
    {
        audiokit::System_Create(&system);
        system->setOutput(audiokit::kOutputManual);
        system->init(4, 0, nullptr);
        // A memory open gets only a pointer, so the byte count travels in this structure.
        info.length = static_cast<unsigned int>(bank.size());
    }
    ~Bench() { system->release(); }

    // One codec open and close of the bank's bytes.
    void OpenAndClose(const uint8_t* bytes, audiokit::CodecState* keep = nullptr)
    {
        audiokit::KitFile file;
        file.Open(*system->impl(), reinterpret_cast<const char*>(bytes), audiokit::kModeOpenMemory, &info);
        audiokit::CodecState state;
        state.file = &file;
        const audiokit::CodecDescription& codec = Fsb5::GetCodecDescription();
        // A failed open ends the run, since timing it would give a meaningless result.
        if (codec.open(&state, 0, nullptr) != audiokit::kOk)
            std::abort();
        // With keep, the codec stays open and closing it becomes the caller's job; otherwise the
        // close is part of the measured time.
        if (keep != nullptr)
            *keep = state;
        else
            codec.close(&state);
        file.Close();
    }

    std::vector<uint8_t> bank;
    audiokit::System* system = nullptr;
    audiokit::CreateSoundExInfo info;
};

void BM_Fsb5OpenFirst(benchmark::State& state)
{
    Bench bench;
    uint32_t serial = 0;
    for (auto _ : state)
    {
        // A new hash each time: nothing to share.
        ++serial;
        // Overwrites four bytes of the hash in place, so the bank is not rebuilt inside the timed
        // loop. The serial starts at 1 and differs on each pass until it wraps at 32 bits.
        std::memcpy(&bench.bank[kHashOffset + 4], &serial, 4);
        bench.OpenAndClose(bench.bank.data());
    }
}
BENCHMARK(BM_Fsb5OpenFirst);

void BM_Fsb5OpenShared(benchmark::State& state)
{
    Bench bench;
    audiokit::CodecState held;
    // This first open does the full parse outside the timing and stays open, so each timed open
    // below finds a bank with the same header.
    bench.OpenAndClose(bench.bank.data(), &held);
    for (auto _ : state)
        bench.OpenAndClose(bench.bank.data());
    // Closed only after the loop; an earlier close would leave nothing to share and turn this into
    // the other benchmark.
    Fsb5::GetCodecDescription().close(&held);
}
BENCHMARK(BM_Fsb5OpenShared);
} // namespace
