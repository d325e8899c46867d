// One block of the kit's mixer through a playing source whose game object
// carries a script with "OnAudioFilterRead" (the halving script below),
// against the same block through the same source with a native effect unit
// doing the same halving in the source's wet group. Both mix a looping tone
// of the audio manager's own kit, one block of the kit's length a run; an
// item is a block. The counter "heapBytesPerBlock" is the collected heap's
// growth over the timed blocks, per block (the usual block reuses the pinned
// array); "filterRunsPerBlock" shows that the filter ran over every block.
//
// The blocks are mixed on the calling thread: the filter's callback then
// skips the thread attach (a thread of the kit's attaches once, on its first
// block), and everything else runs as on the mixing thread.
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Zembla/Heap.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/Fsb5Writer.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"
#include "managed/OrvexEngine/Component.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int kToneFrames = 48000;

// Blocks either filter has run over (the mixing runs on the calling thread).
int64_t s_FilteredBlocks = 0;

class HalvingFilter : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(HalvingFilter, OrvexEngine::MonoBehaviour)
public:
    void OnAudioFilterRead(zembla::Ref<zembla::Array<float>> data, int32_t)
    {
        float* samples = data->Data();
        const int32_t count = data->Length();
        for (int32_t i = 0; i < count; ++i)
            samples[i] *= 0.5f;
        ++s_FilteredBlocks;
    }
};

void ZemblaDescribe(zembla::ClassBuilder<HalvingFilter>& c)
{
    c.Name("AudioFilterBench", "HalvingFilter").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&HalvingFilter::OnAudioFilterRead>("OnAudioFilterRead", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(HalvingFilter);

// The native unit's read: the script's halving, over the block as the kit
// hands it.
audiokit::Result HalvingRead(audiokit::DSPState*, float* in, float* out, unsigned int length, int inChannels,
                             int)
{
    const size_t count = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    for (size_t i = 0; i < count; ++i)
        out[i] = in[i] * 0.5f;
    ++s_FilteredBlocks;
    return audiokit::kOk;
}

AudioModule s_Module;
AudioManager* s_Manager = nullptr;
AudioClip* s_Clip = nullptr;
std::string s_BankPath;
unsigned int s_BlockLength = 0;

// A mono bank of a constant tone, one second at 48 kHz.
std::string WriteToneBank()
{
    Fsb5BankSpec spec;
    Fsb5SampleSpec sample;
    sample.name = "tone";
    sample.frequency = 48000;
    sample.pcm.assign(kToneFrames, 0.5f);
    spec.samples.push_back(sample);
    const std::vector<uint8_t> bytes = WriteFsb5Bank(spec);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("filter-bench-" + std::to_string(::getpid()) + ".fsb"))
            .string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A game object whose source loops the tone, as from the next update on.
struct Speaker
{
    Speaker()
    {
        object = &CreateGameObject("Speaker", "Transform", nullptr);
        const bool playing = IsApplicationPlaying();
        SetApplicationPlaying(false);
        source = static_cast<AudioSource*>(AddComponent(*object, AudioSource::kClassID, nullptr));
        SetApplicationPlaying(playing);
        source->SetPlayOnAwake(false);
        source->SetAudioClip(s_Clip);
        source->SetLoop(true);
    }
    ~Speaker() { DestroyGameObjectHierarchy(*object); }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    GameObject* object = nullptr;
    AudioSource* source = nullptr;
};

// Starts the source, runs the frame's audio updates and a first block, then
// times one block a run.
void MixBlocks(benchmark::State& state, Speaker& speaker)
{
    speaker.source->Play();
    GetAudioManager().Update();
    GetSoundManager()->Update();
    audiokit::System* system = GetAudioManager().GetFMODSystem();
    std::vector<float> out(static_cast<size_t>(s_BlockLength) * 2);
    system->advance(s_BlockLength, out.data());
    if (out[0] == 0.0f)
    {
        state.SkipWithError("the source does not sound");
        return;
    }
    const size_t heapBefore = zembla::GetHeapUsedSize();
    s_FilteredBlocks = 0;
    for (auto _ : state)
    {
        system->advance(s_BlockLength, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    const double heapGrowth =
        static_cast<double>(zembla::GetHeapUsedSize()) - static_cast<double>(heapBefore);
    state.counters["heapBytesPerBlock"] = heapGrowth / static_cast<double>(state.iterations());
    state.counters["framesPerBlock"] = s_BlockLength;
    // 1: the filter ran over every block.
    state.counters["filterRunsPerBlock"] =
        static_cast<double>(s_FilteredBlocks) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

void BM_ScriptFilterBlock(benchmark::State& state)
{
    Speaker speaker;
    EngineString error;
    AddComponent(*speaker.object, MonoBehaviour::kClassID, zembla::ClassOf<HalvingFilter>(), &error);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    MixBlocks(state, speaker);
}
BENCHMARK(BM_ScriptFilterBlock);

void BM_NativeFilterBlock(benchmark::State& state)
{
    Speaker speaker;
    // The wet group exists once the source is set up to play.
    speaker.source->Play();
    audiokit::DSPDescription description;
    std::memset(&description, 0, sizeof(description));
    description.read = &HalvingRead;
    audiokit::DSP* unit = nullptr;
    if (GetAudioManager().GetFMODSystem()->createDSP(&description, &unit) != audiokit::kOk ||
        speaker.source->GetWetGroup() == nullptr ||
        speaker.source->GetWetGroup()->addDSP(unit, nullptr) != audiokit::kOk)
    {
        state.SkipWithError("no native unit in the source's wet group");
        return;
    }
    MixBlocks(state, speaker);
    unit->release();
}
BENCHMARK(BM_NativeFilterBlock);

bool SetUpBenchmarks()
{
    StartBenchmarkObjectModelWithMessages();
    if (!StartTestScriptingRuntime("audio-filter-bench", {"mscorlib.dll", "OrvexEngine.dll"},
                                   "AudioScriptFilterBench"))
        return false;
    // The scripting manager of the player, with the engine assembly loaded:
    // script components find their scripts through it.
    auto* scripting = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    scripting->GetAssemblyNames() = {EngineString("OrvexEngine.dll")};
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    scripting->LoadAssemblies();
    GetCommonScriptingClasses();
    FillCommonCoreClasses(scripting->GetCoreClasses());
    scripting->RebuildClassIDToScriptingClass();
    SetConsoleCallback(nullptr);
    if (GetIAudio() == nullptr)
        SetIAudio(&s_Module);
    // One driver with the manual output: the blocks are mixed when asked.
    audiokit::SetTestDrivers(1, 2, audiokit::kOutputManual);
    s_Manager = static_cast<AudioManager*>(
        ProduceObject(AudioManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    s_Manager->Reset();
    SetGameManagerInSlot(kAudioManagerSlot, s_Manager);
    s_Manager->AwakeAfterLoad(0);
    audiokit::System* system = s_Manager->GetFMODSystem();
    if (system == nullptr)
        return false;
    // The bank is read from its path, not through the engine's files.
    system->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    system->getDSPBufferSize(&s_BlockLength, nullptr);
    s_BankPath = WriteToneBank();
    s_Clip =
        static_cast<AudioClip*>(ProduceObject(AudioClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    s_Clip->m_Resource.m_Source = s_BankPath.c_str();
    s_Clip->m_Resource.m_Offset = 0;
    s_Clip->m_Resource.m_Size = std::filesystem::file_size(s_BankPath);
    s_Clip->m_Channels = 1;
    s_Clip->m_Length = 1.0f;
    s_Clip->m_Frequency = 48000;
    s_Clip->AwakeAfterLoad(0);
    return true;
}

void TearDownBenchmarks()
{
    DestroyObjectImmediate(s_Clip, 0);
    SetGameManagerInSlot(kAudioManagerSlot, nullptr);
    DestroyObjectImmediate(s_Manager, 0);
    audiokit::ResetTestSwitches();
    std::remove(s_BankPath.c_str());
}
ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
} // namespace
