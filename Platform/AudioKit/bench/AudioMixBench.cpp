// The kit's mixer on the manual output against the plainest mix of the same
// voices: summing pre-decoded float buffers with the same gains.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/MallocCounter.h"

namespace
{
constexpr int kVoices = 32;
constexpr unsigned int kFrames = 1024;
constexpr unsigned int kSoundFrames = 48000;

// Interleaved stereo, with the left sample of frame f at f * 2 and the right at f * 2 + 1. The
// phase step grows with voice + 1, so the voices differ and voice 0 is not a flat line.
std::vector<float> VoiceSamples(int voice)
{
    std::vector<float> pcm(kSoundFrames * 2);
    for (unsigned int f = 0; f < kSoundFrames; ++f)
    {
        pcm[f * 2] = static_cast<float>(std::sin(0.01 * (voice + 1) * f));
        pcm[f * 2 + 1] = static_cast<float>(std::cos(0.013 * (voice + 1) * f));
    }
    return pcm;
}

// Runs from 0.5 for voice 0 to 0.81 for voice 31. Both benchmarks take their gains from here,
// which keeps the two mixes comparable.
float VoiceGain(int voice)
{
    return 0.5f + 0.01f * static_cast<float>(voice);
}

// Sounds are created, filled and started before the timed loop, so one iteration is one advance of
// 1024 frames.
void BM_KitMix32StereoVoices(benchmark::State& state)
{
    audiokit::System* system = nullptr;
    audiokit::System_Create(&system);
    system->setOutput(audiokit::kOutputManual);
    system->init(64, 0, nullptr);
    std::vector<audiokit::Sound*> sounds;
    for (int v = 0; v < kVoices; ++v)
    {
        audiokit::CreateSoundExInfo info;
        info.length = kSoundFrames;
        info.numchannels = 2;
        info.defaultfrequency = 48000;
        audiokit::Sound* sound = nullptr;
        system->createSound(nullptr, audiokit::kModeOpenUser | audiokit::kModeLoopNormal, &info, &sound);
        void* data = nullptr;
        unsigned int length = 0;
        sound->lock(0, kSoundFrames, &data, nullptr, &length, nullptr);
        const std::vector<float> pcm = VoiceSamples(v);
        std::copy(pcm.begin(), pcm.end(), static_cast<float*>(data));
        audiokit::Channel* channel = nullptr;
        system->playSound(audiokit::kChannelFree, sound, false, &channel);
        channel->setVolume(VoiceGain(v));
    }
    std::vector<float> out(kFrames * 2);
    // One mix ahead of the count keeps anything that only the first mix allocates out of
    // mallocsPerMix.
    system->advance(kFrames, out.data());
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
    {
        system->advance(kFrames, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // An average over the iterations: 0 means that no allocation was counted during the timed
    // loop.
    state.counters["mallocsPerMix"] = benchmark::Counter(
        static_cast<double>(CountedMallocs() - mallocsBefore) / static_cast<double>(state.iterations()));
    system->release();
}
BENCHMARK(BM_KitMix32StereoVoices);

void BM_SumPredecodedBuffers(benchmark::State& state)
{
    std::vector<std::vector<float>> voices;
    for (int v = 0; v < kVoices; ++v)
        voices.push_back(VoiceSamples(v));
    std::vector<float> out(kFrames * 2);
    unsigned int position = 0;
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v)
        {
            const float gain = VoiceGain(v);
            const float* pcm = voices[static_cast<size_t>(v)].data();
            // All voices start a buffer at the same frame; position moves on only once every voice
            // is summed.
            unsigned int at = position;
            for (unsigned int f = 0; f < kFrames; ++f)
            {
                out[f * 2] += pcm[at * 2] * gain;
                out[f * 2 + 1] += pcm[at * 2 + 1] * gain;
                // 48000 is no multiple of 1024: the buffer starting at frame 47104 wraps after 896
                // frames, and the next one starts at 128.
                if (++at == kSoundFrames)
                    at = 0;
            }
        }
        position = (position + kFrames) % kSoundFrames;
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SumPredecodedBuffers);
} // namespace
