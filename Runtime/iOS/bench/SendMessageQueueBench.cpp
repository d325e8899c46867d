// Plug-in messages: 10,000 messages queued from four threads, against the
// same records pushed into a mutex-guarded std::deque, and one frame's drain
// of 10,000 messages to one script receiver.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/iOS/Messages/SendMessageQueue.h"
#include "Testing/BenchmarkMain.h"
#include "managed/OrvexEngine/Component.h"
#include "Testing/Scripting/BenchmarkScriptedEngine.h"

namespace
{
constexpr int kThreads = 4;
constexpr int kMessages = 10000;
// Evaluates to 2500. The division must leave no remainder: three threads would send 3 * 3333 =
// 9999 messages, and the drain benchmark's check against kMessages would then report an error.
constexpr int kPerThread = kMessages / kThreads;
constexpr const char* kObject = "Receiver";
constexpr const char* kMethod = "OnPluginMessage";
constexpr const char* kText = "{\"event\":\"purchase\",\"id\":42}";

// Raised by the receiver and set back to 0 before each drain, so after the loop it holds the count
// of the last iteration alone.
std::atomic<int64_t> s_Received{0};

class PluginReceiver : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PluginReceiver, OrvexEngine::MonoBehaviour)
public:
    void OnPluginMessage(zembla::Ref<zembla::String> text)
    {
        // A message that arrives without its text is not counted, so the drain benchmark also
        // notices a lost argument.
        if (!text.IsNull())
            s_Received.fetch_add(1, std::memory_order_relaxed);
    }
};

void ZemblaDescribe(zembla::ClassBuilder<PluginReceiver>& c)
{
    c.Name("AppScripts", "PluginReceiver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The method name is the same text as kMethod, which every queued message of this benchmark
    // carries.
    c.Method<&PluginReceiver::OnPluginMessage>("OnPluginMessage", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(PluginReceiver);

// The baseline: a mutex-guarded deque of the same records.
std::mutex s_DequeMutex;
std::deque<QueuedMessage> s_Deque;

// Builds the whole record, with its three strings, before taking the lock. The mutex is therefore
// held for the push alone, and the producers contend only there.
void PushToDeque(const char* objectName, const char* methodName, const char* message)
{
    QueuedMessage queued;
    queued.objectName = MessageString(objectName, static_cast<int32_t>(std::strlen(objectName)));
    queued.methodName = MessageString(methodName, static_cast<int32_t>(std::strlen(methodName)));
    queued.argument.type = kMessageArgumentString;
    queued.argument.intValue = -1;
    queued.argument.floatValue = -1.0f;
    queued.argument.stringValue = MessageString(message, static_cast<int32_t>(std::strlen(message)));
    std::lock_guard<std::mutex> lock(s_DequeMutex);
    s_Deque.push_back(std::move(queued));
}

// Four producers released together; the time from the release until the last is done.
template <class Send> double ProduceFromFourThreads(Send send)
{
    // Start signal for the producers. They capture it and the send function by reference, so both
    // must live until the joins below.
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back(
            [&]
            {
                // The acquire load pairs with the release store below. Yielding while waiting
                // leaves the processor to producers that have not started yet.
                while (!go.load(std::memory_order_acquire))
                    std::this_thread::yield();
                for (int i = 0; i < kPerThread; ++i)
                    send(kObject, kMethod, kText);
            });
    // Lets every producer reach its start line.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Read just before the release, so thread creation and the sleep stay out of the result. A
    // producer that starts late finds the flag already set and sends at once.
    const auto start = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    // The end time is taken after the last join, so the slowest producer decides the result.
    for (std::thread& producer : producers)
        producer.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SendMessageQueueFromFourThreads(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Only the returned seconds count as the iteration's time; creating the threads, the sleep
        // and the clearing below are left out.
        state.SetIterationTime(ProduceFromFourThreads(&OrvexSendMessage));
        // The messages are dropped without being dispatched, so each iteration starts with an
        // empty queue. The producers have been joined by now, so nothing is being added.
        GetSendMessageQueue().GetMessages().clear();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
// UseManualTime makes the library report the values passed to SetIterationTime instead of its own
// clock.
BENCHMARK(BM_SendMessageQueueFromFourThreads)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MutexDequeFromFourThreads(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.SetIterationTime(ProduceFromFourThreads(&PushToDeque));
        // Needs no lock, because the producers were joined before the time was returned.
        s_Deque.clear();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_MutexDequeFromFourThreads)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DrainTenThousandMessagesToOneReceiver(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Filling the queue, with its threads and its 2 ms sleep, is kept out of the timing, which
        // covers the dispatch alone.
        state.PauseTiming();
        ProduceFromFourThreads(&OrvexSendMessage);
        s_Received = 0;
        state.ResumeTiming();
        DispatchQueuedMessages();
    }
    // Fewer deliveries than messages would make the drain look faster than it is, so the result is
    // replaced by an error.
    if (s_Received.load() != kMessages)
        state.SkipWithError("not every message reached the receiver");
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DrainTenThousandMessagesToOneReceiver)->Unit(benchmark::kMillisecond);

void StartEngine()
{
    if (StartBenchmarkScriptedEngine("send-message-bench") == nullptr)
        std::abort();

    // The object's name is the target name in the queued messages, so it must be kObject for them
    // to arrive.
    GameObject& receiver = CreateGameObjectWithName(kObject);
    auto* behaviour = static_cast<::MonoBehaviour*>(
        ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    behaviour->Reset();
    receiver.AttachComponent(*behaviour);
    // The script class is set once the behaviour is attached to its object, and before the awake
    // call.
    behaviour->SetScriptFromClass(zembla::ClassOf<PluginReceiver>(), nullptr);
    behaviour->AwakeAfterLoad(4);
    // The result is not used; the call reaches the queue once during setup, before any producer
    // thread does.
    GetSendMessageQueue();
}
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    // A failed engine start aborts the process inside this call, so there is no failure to return.
    StartEngine();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
