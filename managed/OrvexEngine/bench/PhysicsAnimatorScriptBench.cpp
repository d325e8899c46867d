// Physics.Raycast through the managed overloads and binding against the
// physics module's ray cast called directly, and Animator.StringToHash
// against the foundation's CRC-32 of the same bytes.
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Scripting/BenchmarkScriptedEngine.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Physics.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
constexpr float kFar = 1000.0f;
const char kStateName[] = "Base Layer.Jump";

// Both pointers are filled by SetUpBenchmarks and kept only so that TearDownBenchmarks can destroy
// what was made.
PhysicsManager* s_Manager = nullptr;
GameObject* s_Box = nullptr;

void BM_ManagedPhysicsRaycast(benchmark::State& state)
{
    const OrvexEngine::Ray ray(OrvexEngine::Vector3(0, 0, 0), OrvexEngine::Vector3(0, 0, 1));
    OrvexEngine::RaycastHit hit{};
    for (auto _ : state)
    {
        // The barrier takes the call's result, and the next one the distance written to hit, so
        // the compiler can't drop the cast or the write of its output.
        benchmark::DoNotOptimize(OrvexEngine::Physics::Raycast(ray, hit, kFar));
        benchmark::DoNotOptimize(hit.m_Distance);
    }
    // Checked once after the loop, on the last hit, so the check isn't timed. Without a managed
    // collider the loop would have measured a cheaper path than scripts take, so the run is
    // reported as an error.
    if (hit.m_Collider.Get() == nullptr)
        state.SkipWithError("the hit came back without its collider's managed component");
}
BENCHMARK(BM_ManagedPhysicsRaycast);

void BM_DirectPhysicsRaycast(benchmark::State& state)
{
    IRaycast* raycast = GetIRaycast();
    const ::Ray ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    ::RaycastHit hit;
    for (auto _ : state)
    {
        // The mask has each layer bit set except bit 2: 1 << 2 is 4, and ~4 is -5.
        benchmark::DoNotOptimize(raycast->Raycast(ray, ~(1 << 2), 0, hit, kFar));
        benchmark::DoNotOptimize(hit.distance);
    }
}
BENCHMARK(BM_DirectPhysicsRaycast);

void BM_AnimatorStringToHash(benchmark::State& state)
{
    // Made once before the loop, so creating the managed string is not part of the timing.
    zembla::Ref<zembla::String> name = zembla::String::FromUtf8(kStateName);
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvexEngine::Animator::StringToHash(name));
}
BENCHMARK(BM_AnimatorStringToHash);

void BM_DirectCRC32(benchmark::State& state)
{
    // strlen leaves out the terminating null, so the CRC covers the 15 bytes of the name.
    const size_t length = std::strlen(kStateName);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(kStateName);
        benchmark::DoNotOptimize(CRC32End(CRC32Update(CRC32Begin(), kStateName, length)));
    }
}
BENCHMARK(BM_DirectCRC32);

bool SetUpBenchmarks()
{
    // With the scripting manager awake, as in the player: a hit's collider
    // comes back as its managed component.
    if (StartBenchmarkScriptedEngine("physics-animator-bench") == nullptr)
        return false;
    s_Manager = static_cast<PhysicsManager*>(
        ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The manager is in its slot before it is awakened and before the box gets its collider.
    SetGameManagerInSlot(kPhysicsManagerSlot, s_Manager);
    s_Manager->AwakeAfterLoad(0);
    // The box sits at z = 3 on the axis along which both benchmarks cast from the origin, far
    // inside the limit of 1000, so each cast has something to hit.
    s_Box = &CreateGameObject("Box", "Transform", nullptr);
    s_Box->GetTransform().SetPosition(Vector3f(0, 0, 3));
    AddComponent(*s_Box, ::BoxCollider::kClassID, nullptr);
    return GetIRaycast() != nullptr;
}

void TearDownBenchmarks()
{
    // Teardown runs setup backwards: the box goes while the manager still exists, and the slot is
    // emptied before the manager is destroyed, so the slot never holds a dangling pointer.
    DestroyGameObjectHierarchy(*s_Box);
    SetGameManagerInSlot(kPhysicsManagerSlot, nullptr);
    DestroyObjectImmediate(s_Manager, 0);
}
ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, &TearDownBenchmarks);
} // namespace
