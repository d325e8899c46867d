// The replay of buffered channel parameters against issuing the same kit
// calls directly, and the sound manager's update over loaded, idle sounds
// against a bare walk of its lists.
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/MallocCounter.h"

namespace
{
constexpr int kChannels = 256;
constexpr int kIdleSounds = 1000;
constexpr unsigned int kSoundFrames = 4800;

// A manual kit system with `voices` 3D voices playing (paused) a short user sound.
struct Kit
{
    // The voices start paused on one shared user sound. Each is appended in creation order, so kit
    // channel i pairs with wrapper i in the replay benchmark.
    explicit Kit(int voices)
    {
        audiokit::System_Create(&system);
        system->setOutput(audiokit::kOutputManual);
        system->init(voices, 0, nullptr);
        system->getMasterChannelGroup(&group);
        audiokit::CreateSoundExInfo info;
        info.length = kSoundFrames;
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        system->createSound(nullptr, audiokit::kModeOpenUser | audiokit::kMode3D, &info, &sound);
        for (int i = 0; i < voices; ++i)
        {
            audiokit::Channel* channel = nullptr;
            system->playSound(audiokit::kChannelFree, sound, true, &channel);
            channels.push_back(channel);
        }
    }
    // Only the system is released here. The sound, group and channel pointers come from it and are
    // not usable afterwards.
    ~Kit() { system->release(); }

    audiokit::System* system = nullptr;
    audiokit::ChannelGroup* group = nullptr;
    audiokit::Sound* sound = nullptr;
    std::vector<audiokit::Channel*> channels;
};

const audiokit::Vector kPosition{1.0f, 2.0f, 3.0f};
const audiokit::Vector kVelocity{0.5f, 0.0f, 0.0f};
audiokit::ReverbChannelProperties ReverbSend()
{
    audiokit::ReverbChannelProperties reverb;
    reverb.Room = -200;
    return reverb;
}

audiokit::Result EndCallback(audiokit::Channel*)
{
    return audiokit::kOk;
}

void BM_ReplayBufferedParameters(benchmark::State& state)
{
    Kit kit(kChannels);
    SoundManager manager(*kit.system);
    // The manager is installed before any wrapper channel is created and is uninstalled only after
    // the wrappers are cleared.
    SetSoundManager(&manager);
    std::vector<SoundChannel> channels;
    for (int i = 0; i < kChannels; ++i)
        channels.push_back(SoundChannel::Create(SoundHandle(), true));
    const audiokit::ReverbChannelProperties reverb = ReverbSend();
    for (auto _ : state)
    {
        for (int i = 0; i < kChannels; ++i)
        {
            SoundChannelInstance& channel = *channels[static_cast<size_t>(i)].Get();
            // Detaching first makes the setters below work without a kit channel, so their values
            // are buffered. Without it, every pass after the first would find the kit channel of
            // the previous pass still attached.
            channel.SetFMODChannel(nullptr);
            channel.setMute(false);
            channel.SetLoop(true);
            channel.SetPositionPCM(100);
            channel.setChannelGroup(kit.group);
            channel.setPriority(64);
            channel.setReverbProperties(&reverb);
            channel.setDelay(audiokit::kDelayDSPClockStart, 0, 4096);
            channel.setPan(0.25f);
            channel.set3DAttributes(&kPosition, &kVelocity);
            channel.set3DDopplerLevel(1.0f);
            channel.set3DMinMaxDistance(1.0f, 500.0f);
            channel.set3DPanLevel(1.0f);
            // Attaching the kit channel is the step that replays the buffered values, so one pass
            // measures both the buffering and the replay.
            channel.SetFMODChannel(kit.channels[static_cast<size_t>(i)]);
        }
        benchmark::ClobberMemory();
    }
    // The channels never end through the kit here: they go with the manager.
    channels.clear();
    // Locals are destroyed in reverse order, so the manager goes before the kit. Clearing the user
    // data leaves no kit channel pointing at a wrapper when the kit shuts down.
    for (audiokit::Channel* channel : kit.channels)
        channel->setUserData(nullptr);
    SetSoundManager(nullptr);
}
BENCHMARK(BM_ReplayBufferedParameters);

// The baseline issues the setters of the replay benchmark straight to the kit. The user data,
// callback, volume, frequency and pause calls have no setter there and stand for the work of
// attaching.
void BM_SameKitCallsDirectly(benchmark::State& state)
{
    Kit kit(kChannels);
    const audiokit::ReverbChannelProperties reverb = ReverbSend();
    SoundUserData userData{0, nullptr};
    float frequency = 0.0f;
    for (auto _ : state)
    {
        for (audiokit::Channel* channel : kit.channels)
        {
            channel->setUserData(&userData);
            channel->setCallback(&EndCallback);
            // The frequency read here is written back unchanged further down, so repeated passes
            // do not drift from the sound's own rate.
            channel->getFrequency(&frequency);
            channel->setMute(false);
            channel->setMode(audiokit::kModeLoopNormal);
            channel->setPosition(100, audiokit::kTimeUnitPCM);
            channel->setChannelGroup(kit.group);
            channel->setPriority(64);
            channel->setReverbProperties(&reverb);
            channel->setDelay(audiokit::kDelayDSPClockStart, 0, 4096);
            channel->setPan(0.25f);
            channel->set3DAttributes(&kPosition, &kVelocity);
            channel->set3DDopplerLevel(1.0f);
            channel->set3DMinMaxDistance(1.0f, 500.0f);
            channel->set3DPanLevel(1.0f);
            channel->setVolume(1.0f);
            channel->setFrequency(frequency);
            channel->setPaused(true);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SameKitCallsDirectly);

// 1,000 loaded sounds nobody plays.
struct IdleSounds
{
    // The manager takes the kit's system by reference, so the kit member must be declared first.
    // It is then also destroyed last.
    IdleSounds() : kit(1), manager(*kit.system)
    {
        SetSoundManager(&manager);
        for (int i = 0; i < kIdleSounds; ++i)
        {
            audiokit::CreateSoundExInfo info;
            info.length = 64;
            info.numchannels = 1;
            info.defaultfrequency = 48000;
            SoundHandle handle;
            manager.CreateSoundInternal(nullptr, audiokit::kModeOpenUser, &info, handle, 0, nullptr);
            handles.push_back(handle);
        }
    }
    ~IdleSounds()
    {
        // Order matters: dropping the handles lets go of the sounds, the flush then deals with the
        // disposed ones, and only after that is the manager uninstalled.
        handles.clear();
        manager.FlushDisposedSounds();
        SetSoundManager(nullptr);
    }

    Kit kit;
    SoundManager manager;
    std::vector<SoundHandle> handles;
};

void BM_SoundManagerUpdateIdle(benchmark::State& state)
{
    IdleSounds sounds;
    // One update before counting keeps any first-time work out of both the malloc count and the
    // timing.
    sounds.manager.Update();
    const uint64_t mallocsBefore = CountedMallocs();
    for (auto _ : state)
    {
        sounds.manager.Update();
        benchmark::DoNotOptimize(sounds.manager.GetLoadedCount());
    }
    // The count is averaged over the passes: 500 mallocs in 1,000 iterations would show as 0.5.
    state.counters["mallocsPerUpdate"] = benchmark::Counter(
        static_cast<double>(CountedMallocs() - mallocsBefore) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SoundManagerUpdateIdle);

template <class T> uint32_t Walk(const List<T>& list)
{
    uint32_t count = 0;
    for (const ListNode<T>* node = list.begin(); node != list.end(); node = node->GetNext())
    {
        // Marking the data as used keeps the compiler from dropping the visit, which would leave
        // an empty loop to compare with.
        benchmark::DoNotOptimize(node->GetData());
        ++count;
    }
    return count;
}

// Uses the same idle sounds as the update benchmark, so the difference between the two is what the
// update costs beyond visiting the nodes.
void BM_BareWalkOfTheLists(benchmark::State& state)
{
    IdleSounds sounds;
    const SoundManager& manager = sounds.manager;
    for (auto _ : state)
    {
        uint32_t count = Walk(manager.GetChannels()) + Walk(manager.GetPending()) +
                         Walk(manager.GetLoaded()) + Walk(manager.GetDisposed());
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_BareWalkOfTheLists);

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    return true;
}
ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
} // namespace
