// The engine-object API against the native calls it stands on:
// GetComponent<T> on a game object of eight components against the native
// query by class ID, the world position read and written through the
// Transform bindings against the native Transform calls, and SendMessage to
// ten script components.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include <gc/gc.h>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/BenchmarkMain.h"
#include "managed/OrvexEngine/Component.h"
#include "Testing/Scripting/BenchmarkScriptedEngine.h"

namespace
{
namespace api = OrvexEngine;

// Occupies places on the game object. It is a sibling of BenchTarget and not its base, so a
// request for BenchTarget does not match a filler.
class BenchFiller : public api::MonoBehaviour
{
    ZEMBLA_CLASS(BenchFiller, api::MonoBehaviour)
};

// The class that BM_GetComponentScriptClassLast asks for. EightComponents adds it once, after the
// fillers, and moving it forward would change what that benchmark measures.
class BenchTarget : public api::MonoBehaviour
{
    ZEMBLA_CLASS(BenchTarget, api::MonoBehaviour)
};

class BenchReceiver : public api::MonoBehaviour
{
    ZEMBLA_CLASS(BenchReceiver, api::MonoBehaviour)
public:
    void Ping() { ++s_Received; }
    // Shared by all receivers: one message that reaches ten of them raises it by 10.
    static int64_t s_Received;
};
int64_t BenchReceiver::s_Received = 0;

void ZemblaDescribe(zembla::ClassBuilder<BenchFiller>& c)
{
    c.Name("AppScripts", "BenchFiller").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<BenchTarget>& c)
{
    c.Name("AppScripts", "BenchTarget").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<BenchReceiver>& c)
{
    c.Name("AppScripts", "BenchReceiver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The registered name has to equal the "Ping" that the message benchmark sends, as the message
    // carries only the name.
    c.Method<&BenchReceiver::Ping>("Ping", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(BenchFiller);
ZEMBLA_REGISTER(BenchTarget);
ZEMBLA_REGISTER(BenchReceiver);

// Builds a script component by hand: produce, reset, attach, give it its class, then wake it. The
// class is set before the wake-up, so that AwakeAfterLoad runs on a behaviour that already has its
// script.
void AddScript(GameObject& gameObject, zembla::Class* klass)
{
    auto* behaviour = static_cast<::MonoBehaviour*>(
        ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    behaviour->Reset();
    gameObject.AttachComponent(*behaviour);
    behaviour->SetScriptFromClass(klass, nullptr);
    behaviour->AwakeAfterLoad(4);
}

// Transform, six fillers and the target last: eight components.
GameObject& EightComponents()
{
    // The benchmark library may enter a benchmark function several times to find its iteration
    // count. The static runs the lambda once, so the object stays at eight components, where a
    // plain local would build a new one at each entry.
    static GameObject& gameObject = []() -> GameObject&
    {
        GameObject& made = CreateGameObjectWithName("Eight");
        for (int i = 0; i < 6; ++i)
            AddScript(made, zembla::ClassOf<BenchFiller>());
        AddScript(made, zembla::ClassOf<BenchTarget>());
        return made;
    }();
    return gameObject;
}

// Asks by native class ID alone, so no script class takes part. It is the counterpart of
// BM_GetComponentEngineClass, which asks the same object for the same engine class through the
// managed API.
void BM_NativeQueryByClassID(benchmark::State& state)
{
    GameObject& gameObject = EightComponents();
    for (auto _ : state)
        benchmark::DoNotOptimize(gameObject.FindComponentDerivedFrom(::MonoBehaviour::kClassID));
}
BENCHMARK(BM_NativeQueryByClassID);

void BM_GetComponentEngineClass(benchmark::State& state)
{
    auto* handle = reinterpret_cast<api::GameObject*>(ScriptingWrapperFor(&EightComponents()));
    // One request before the byte count is taken, so that whatever the first call sets up is not
    // charged to the loop.
    benchmark::DoNotOptimize(handle->GetComponent<api::MonoBehaviour>());
    // The collector's running total of allocated bytes does not fall when memory is collected, so
    // the difference holds even if a collection happens in the loop. With 0 bytes per call, the
    // counter shows 0.
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(handle->GetComponent<api::MonoBehaviour>());
    // Managed bytes allocated per call: the fast path allocates nothing.
    state.counters["gcBytesPerCall"] =
        static_cast<double>(GC_get_total_bytes() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GetComponentEngineClass);

// The script class of the last component: each component's script class is tested.
void BM_GetComponentScriptClassLast(benchmark::State& state)
{
    // The wrapper is fetched before the loop, which leaves only the GetComponent call in the
    // timing.
    auto* handle = reinterpret_cast<api::GameObject*>(ScriptingWrapperFor(&EightComponents()));
    for (auto _ : state)
        benchmark::DoNotOptimize(handle->GetComponent<BenchTarget>());
}
BENCHMARK(BM_GetComponentScriptClassLast);

::Transform& Moved()
{
    // One object serves the four position benchmarks, so the native and the binding versions work
    // on the same Transform. The setters leave their last position on it.
    static GameObject& gameObject = CreateGameObjectWithName("Moved");
    return gameObject.GetTransform();
}

void BM_NativeGetPosition(benchmark::State& state)
{
    ::Transform& transform = Moved();
    for (auto _ : state)
        benchmark::DoNotOptimize(transform.GetPosition());
}
BENCHMARK(BM_NativeGetPosition);

// Differs from BM_NativeGetPosition only in going through the managed Transform, so the gap
// between the two times is the price of the binding.
void BM_BindingGetPosition(benchmark::State& state)
{
    auto* transform = reinterpret_cast<api::Transform*>(ScriptingWrapperFor(&Moved()));
    for (auto _ : state)
        benchmark::DoNotOptimize(transform->get_position());
}
BENCHMARK(BM_BindingGetPosition);

void BM_NativeSetPosition(benchmark::State& state)
{
    ::Transform& transform = Moved();
    // Both setters start at 0 and step x before the write: the first iteration writes (1, 2, 3),
    // the second (2, 2, 3). Equal inputs keep the two times comparable.
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        transform.SetPosition(Vector3f(x, 2.0f, 3.0f));
    }
}
BENCHMARK(BM_NativeSetPosition);

void BM_BindingSetPosition(benchmark::State& state)
{
    auto* transform = reinterpret_cast<api::Transform*>(ScriptingWrapperFor(&Moved()));
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        // Passes the managed vector type, where the native benchmark passes Vector3f, so the time
        // includes any conversion between them.
        transform->set_position(api::Vector3(x, 2.0f, 3.0f));
    }
}
BENCHMARK(BM_BindingSetPosition);

void BM_SendMessageToTenBehaviours(benchmark::State& state)
{
    // Made anew at each entry and not static, unlike the objects above: the ten receivers are
    // added right here, and a shared object would gain ten more at each entry.
    GameObject& gameObject = CreateGameObjectWithName("Receivers");
    for (int i = 0; i < 10; ++i)
        AddScript(gameObject, zembla::ClassOf<BenchReceiver>());
    auto* handle = reinterpret_cast<api::GameObject*>(ScriptingWrapperFor(&gameObject));
    // The managed string is made once, outside the loop, so the timing covers the sending and not
    // the conversion from UTF-8.
    zembla::Ref<zembla::String> name = zembla::String::FromUtf8("Ping");
    for (auto _ : state)
        handle->SendMessage(name.Get());
    // Uses the count after the loop, so that the increments in Ping have a visible result.
    benchmark::DoNotOptimize(BenchReceiver::s_Received);
}
BENCHMARK(BM_SendMessageToTenBehaviours);

bool StartEngine()
{
    return StartBenchmarkScriptedEngine("engine-object-bench") != nullptr;
}
} // namespace

namespace
{
// Starts the engine before any benchmark runs, as they all need game objects and script classes.
// False reports that the start failed.
bool SetUpBenchmarks()
{
    if (!StartEngine())
    {
        std::fprintf(stderr, "the managed runtime did not start\n");
        return false;
    }
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
