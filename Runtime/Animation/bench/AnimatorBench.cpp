// 200 generic animators, each playing the one state of a controller whose
// clip holds 20 float curves (on a component of the animator's object) and 3
// transform curves (position, rotation and scale of a child), through the
// director's stages: the prepare walk, the update pass (graphs evaluated on
// jobs) and the write pass, on 8 workers and on 1; the update pass's wave of
// evaluations alone on 8 workers and on 1; against writing the same 30 values
// per animator through raw pointers, the lower bound. The heap blocks a frame
// takes outside TempAlloc are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Testing/BenchmarkMain.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"
#include "Testing/MallocCounter.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"

namespace
{
constexpr int kAnimators = 200;
constexpr uint32_t kFloats = 20;
constexpr uint32_t kTransformFloats = 10;
constexpr uint32_t kCurves = kFloats + kTransformFloats;
constexpr int kFrames = 31;
constexpr float kStep = 1.0f / 60.0f;

const char* const kFieldNames[kFloats] = {"m_F0",  "m_F1",  "m_F2",  "m_F3",  "m_F4",  "m_F5",  "m_F6",
                                          "m_F7",  "m_F8",  "m_F9",  "m_F10", "m_F11", "m_F12", "m_F13",
                                          "m_F14", "m_F15", "m_F16", "m_F17", "m_F18", "m_F19"};

// The float properties the clip animates.
class BenchProbe : public Component
{
public:
    static constexpr int kClassID = 324;
    BenchProbe(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void TransferTypeTree(TypeTreeBuild& transfer) override
    {
        for (uint32_t i = 0; i < kFloats; ++i)
            transfer.Transfer(values[i], kFieldNames[i]);
    }
    static void RegisterClass()
    {
        RegisterObjectClass(kClassID, Component::kClassID, "BenchProbe", sizeof(BenchProbe),
                            &ProduceObjectOfClass<BenchProbe>, false);
    }
    float values[kFloats] = {};
};

GenericBinding Binding(uint16_t classID, uint32_t path, uint32_t attribute)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = classID;
    return binding;
}

struct Scene
{
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    std::vector<GameObject*> objects;
    std::vector<Animator*> animators;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BuildScene()
{
    Scene& scene = TheScene();
    std::vector<GenericBinding> bindings;
    for (uint32_t i = 0; i < kFloats; ++i)
        bindings.push_back(Binding(BenchProbe::kClassID, 0, ComputeAttributeHash(kFieldNames[i])));
    const uint32_t child = CRC32End(CRC32Update(CRC32Begin(), "Child", 5));
    for (uint32_t kind : {kBindTransformPosition, kBindTransformRotation, kBindTransformScale})
        bindings.push_back(Binding(4, child, kind));
    std::vector<float> samples;
    for (int f = 0; f < kFrames; ++f)
    {
        for (uint32_t c = 0; c < kFloats; ++c)
            samples.push_back(0.01f * float(f + c));
        const float t = float(f) / float(kFrames - 1);
        const float trs[kTransformFloats] = {t, 2 * t, 0, 0, 0, 0, 1, 1, 1 + t, 1};
        samples.insert(samples.end(), trs, trs + kTransformFloats);
    }
    kinetra_testing::ClipBuilder builder;
    builder.Dense(kCurves, kFrames, 30, 0, samples)
        .Deltas(std::vector<kinetra::ValueDelta>(kCurves, kinetra::ValueDelta{0, 0}))
        .Times(0, 1);
    scene.clip = static_cast<AnimationClip*>(
        ProduceObject(AnimationClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    scene.clip->SetMuscleClip(builder.Build(scene.clip->GetClipAllocator()),
                              sizeof(kinetra::ClipMuscleConstant));
    for (const GenericBinding& binding : bindings)
        scene.clip->m_GenericBindings.push_back(binding);

    scene.controller = static_cast<AnimatorController*>(
        ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    const std::vector<uint8_t> bytes = animation_testing::StoredController(0, {}, {}, {});
    ReadObjectTransfer(*scene.controller, bytes);
    scene.controller->m_AnimationClips.push_back(PPtr<AnimationClip>(scene.clip));
    scene.controller->AwakeAfterLoad(0);

    for (int i = 0; i < kAnimators; ++i)
    {
        GameObject& object = CreateGameObject("Animated", "Transform", "BenchProbe", nullptr);
        GameObject& childObject = CreateGameObject("Child", "Transform", nullptr);
        childObject.GetTransform().SetParent(object.GetTransformPtr());
        auto* animator = static_cast<Animator*>(AddComponentByName(object, "Animator", nullptr));
        animator->SetRuntimeAnimatorController(scene.controller);
        scene.objects.push_back(&object);
        scene.animators.push_back(animator);
    }
}

// Holds each worker and the main thread in one job until all of them have
// arrived: the new queue's workers have started, and taken the heap blocks
// a thread takes when it starts, before any frame is counted.
void WaitForWorkersToStart(int workers)
{
    struct Arrivals
    {
        std::atomic<int> arrived{0};
        int expected = 0;
    } arrivals;
    arrivals.expected = workers + 1;
    JobWaitHandle fence;
    ScheduleJobForEach(
        fence,
        [](void* data, unsigned)
        {
            Arrivals& a = *static_cast<Arrivals*>(data);
            a.arrived.fetch_add(1);
            while (a.arrived.load() < a.expected)
                std::this_thread::yield();
        },
        &arrivals, static_cast<uint32_t>(arrivals.expected), nullptr);
    SyncFence(fence);
}

void AnimatorFrame(benchmark::State& state, int workers)
{
    CreateJobQueue("Bench Jobs", "Bench Worker", workers);
    WaitForWorkersToStart(workers);
    Scene& scene = TheScene();
    DirectorManager& director = GetDirectorManager();
    for (Animator* animator : scene.animators)
        if (!animator->EnsureReady())
        {
            state.SkipWithError("an animator is not ready");
            DestroyJobQueue();
            return;
        }
    auto frame = [&]
    {
        for (Animator* animator : scene.animators)
            animator->GetGraph()->AdvanceTime(kStep);
        director.ExecuteStage(3);
        director.ExecuteStage(4);
    };
    frame();
    const uint64_t before = CountedMallocs();
    for (auto _ : state)
        frame();
    state.counters["heap_blocks_per_frame"] =
        benchmark::Counter(double(CountedMallocs() - before), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kAnimators);
    DestroyJobQueue();
}

void BM_AnimatorPasses8Workers(benchmark::State& state)
{
    AnimatorFrame(state, 8);
}
BENCHMARK(BM_AnimatorPasses8Workers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_AnimatorPasses1Worker(benchmark::State& state)
{
    AnimatorFrame(state, 1);
}
BENCHMARK(BM_AnimatorPasses1Worker)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The update pass's wave alone, on 8 workers and on 1: each animator's graph
// evaluated as the pass hands it to the workers, after a frame that made
// every animator ready. The frame's main-thread steps (the prepare walk,
// clip events, behaviour messages, the move step, the value writes) are
// left out: no worker count shrinks them.
void EvaluateWave(benchmark::State& state, int workers)
{
    CreateJobQueue("Bench Jobs", "Bench Worker", workers);
    Scene& scene = TheScene();
    std::vector<JobFunctionAndData> jobs;
    for (Animator* animator : scene.animators)
    {
        if (!animator->EnsureReady())
        {
            state.SkipWithError("an animator is not ready");
            DestroyJobQueue();
            return;
        }
        jobs.push_back(Animator::EvaluationJob(*animator));
    }
    for (Animator* animator : scene.animators)
        animator->GetGraph()->AdvanceTime(kStep);
    GetDirectorManager().ExecuteStage(3);
    GetDirectorManager().ExecuteStage(4);
    for (auto _ : state)
        Animator::RunWave(jobs.data(), static_cast<uint32_t>(jobs.size()));
    state.SetItemsProcessed(state.iterations() * kAnimators);
    DestroyJobQueue();
}

void BM_AnimatorEvaluateWave8Workers(benchmark::State& state)
{
    EvaluateWave(state, 8);
}
BENCHMARK(BM_AnimatorEvaluateWave8Workers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_AnimatorEvaluateWave1Worker(benchmark::State& state)
{
    EvaluateWave(state, 1);
}
BENCHMARK(BM_AnimatorEvaluateWave1Worker)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The lower bound: the frame's 30 values per animator written through raw
// pointers into the same components and transforms' storage.
void BM_RawPointerWrites(benchmark::State& state)
{
    Scene& scene = TheScene();
    struct Target
    {
        float* floats[kFloats];
        Transform* child;
    };
    std::vector<Target> targets;
    for (GameObject* object : scene.objects)
    {
        Target target{};
        auto* probe = static_cast<BenchProbe*>(object->FindComponentDerivedFrom(BenchProbe::kClassID));
        for (uint32_t i = 0; i < kFloats; ++i)
            target.floats[i] = &probe->values[i];
        target.child = &object->GetTransform().GetChild(0);
        targets.push_back(target);
    }
    float time = 0;
    for (auto _ : state)
    {
        time += kStep;
        for (Target& target : targets)
        {
            for (uint32_t i = 0; i < kFloats; ++i)
                *target.floats[i] = time + 0.01f * float(i);
            target.child->SetLocalPosition(Vector3f(time, 2 * time, 0));
            target.child->SetLocalRotation(Quaternionf(0, 0, 0, 1));
            target.child->SetLocalScale(Vector3f(1, 1 + time, 1));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_RawPointerWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();

bool SetUpBenchmarks()
{
    InitNativeClassRegistrations();
    RegisterClassCallbacks(BenchProbe::kClassID, &BenchProbe::RegisterClass, nullptr, nullptr, nullptr);
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    InitializeAnimationBindingCache();
    CreateDirectorManager();
    BuildScene();
    return true;
}
ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
} // namespace
