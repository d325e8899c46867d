// The per-frame channel update of 256 playing 3D sources against issuing the
// same kit calls for their channels from a flat loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Fsb5Writer.h"

namespace
{
// Both benchmarks use this count for their scene and for the items processed, so their rates
// compare per source.
constexpr int kSources = 256;

const char* kBankPath = "/tmp/orvex_audio_source_bench.fsb";

// An audio manager over the manual output, a listener and `count` sources,
// each playing a looping clip of a sample bank on its main channel.
struct Scene
{
    // The steps depend on each other: the manager is awake before its system is used, the bank is
    // on disk before the clip awakes, and the sources play before their channels are collected.
    explicit Scene(int count)
    {
        audiokit::SetTestDrivers(1, 2, audiokit::kOutputManual);
        manager = static_cast<AudioManager*>(
            ProduceObject(AudioManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        manager->Reset();
        SetGameManagerInSlot(kAudioManagerSlot, manager);
        manager->AwakeAfterLoad(0);
        manager->GetFMODSystem()->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1);
        Fsb5BankSpec spec;
        Fsb5SampleSpec sample;
        sample.name = "tone";
        sample.frequency = 48000;
        // 4800 samples at 48000 Hz last 0.1 seconds. The clip's length and frequency below repeat
        // these values by hand and must change with them.
        sample.pcm.assign(4800, 0.25f);
        spec.samples.push_back(sample);
        const std::vector<uint8_t> bytes = WriteFsb5Bank(spec);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the bank before the clip refers to it.
        std::ofstream(kBankPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        clip = static_cast<AudioClip*>(
            ProduceObject(AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        clip->m_Resource.m_Source = kBankPath;
        clip->m_Resource.m_Size = bytes.size();
        clip->m_Channels = 1;
        clip->m_Length = 0.1f;
        clip->m_Frequency = 48000;
        clip->AwakeAfterLoad(0);
        objects.push_back(&CreateGameObject("Listener", "Transform", "AudioListener", nullptr));
        for (int i = 0; i < count; ++i)
        {
            GameObject& object =
                CreateGameObjectWithHideFlags("Source", false, 0, "Transform", "AudioSource", nullptr);
            objects.push_back(&object);
            // Components follow the order of the names above: Transform is 0 and AudioSource is 1.
            AudioSource& source = *static_cast<AudioSource*>(&object.GetComponentAtIndex(1));
            // Turned off before activation, so the explicit Play below is what starts the source,
            // once its clip and loop are set.
            source.SetPlayOnAwake(false);
            object.Activate();
            // Each source gets its own place along x; the flat loop repeats the same formula, so
            // both benchmarks send equal positions.
            object.GetTransformPtr()->SetPosition(Vector3f(static_cast<float>(i), 1.0f, 2.0f));
            source.SetAudioClip(clip);
            source.SetLoop(true);
            source.Play();
            sources.push_back(&source);
        }
        // One update of both managers runs before the channels are read, because the loop below
        // uses each source's channel without a null check.
        manager->Update();
        GetSoundManager()->Update();
        for (AudioSource* source : sources)
            kitChannels.push_back(source->GetChannel()->GetFMODChannel());
    }
    ~Scene()
    {
        // Users go before what they use: the sources before their clip, and the manager after
        // both.
        for (GameObject* object : objects)
            DestroyObjectImmediate(object, 0);
        DestroyObjectImmediate(clip, 0);
        // The slot is emptied first so that it does not point at a destroyed manager.
        SetGameManagerInSlot(kAudioManagerSlot, nullptr);
        DestroyObjectImmediate(manager, 0);
        // Undoes SetTestDrivers, so the next scene starts from the default switches.
        audiokit::ResetTestSwitches();
        std::remove(kBankPath);
    }

    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
    std::vector<GameObject*> objects;
    std::vector<AudioSource*> sources;
    std::vector<audiokit::Channel*> kitChannels;
};
} // namespace

void BM_SourceUpdateChannels(benchmark::State& state)
{
    // Built outside the timed loop, so creating the sources and the bank does not count.
    Scene scene(kSources);
    for (auto _ : state)
    {
        for (AudioSource* source : scene.sources)
            source->UpdateChannels();
    }
    // One iteration updates 256 sources, so the reported rate is sources per second, not whole
    // passes.
    state.SetItemsProcessed(state.iterations() * kSources);
}
BENCHMARK(BM_SourceUpdateChannels);

// The same kit calls per channel, values computed once.
void BM_FlatKitCalls(benchmark::State& state)
{
    Scene scene(kSources);
    // Empty braces zero the vector: the sources are treated as standing still.
    const audiokit::Vector velocity{};
    for (auto _ : state)
    {
        for (int i = 0; i < kSources; ++i)
        {
            audiokit::Channel* channel = scene.kitChannels[static_cast<size_t>(i)];
            bool playing = false;
            // The answer is read but does not branch, so each channel gets the full set of calls.
            channel->isPlaying(&playing);
            const audiokit::Vector position{static_cast<float>(i), 1.0f, 2.0f};
            channel->set3DAttributes(&position, &velocity);
            channel->set3DPanLevel(0.0f);
            channel->set3DSpread(0.0f);
            channel->setPan(0.0f);
            // A read, change and write back: only Room is replaced, and the other properties
            // return as the kit gave them. This costs two kit calls per channel.
            audiokit::ReverbChannelProperties props;
            channel->getReverbProperties(&props);
            props.Room = 0;
            channel->setReverbProperties(&props);
            channel->setVolume(1.0f);
            // Keeps the compiler from discarding the otherwise unused result.
            benchmark::DoNotOptimize(playing);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSources);
}
BENCHMARK(BM_FlatKitCalls);

namespace
{
bool SetUpBenchmarks()
{
    // Has to run before a benchmark builds its Scene, which creates engine objects by class.
    StartBenchmarkObjectModel();
    return true;
}
} // namespace
ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
