/*
 * Carries results from whatever thread produced them to static managed methods. A direct call
 * attaches the thread, builds an invocation by name and runs it; when attaching fails, calls with
 * at most an integer are queued, and those with managed arguments are reported as errors. Queued
 * entries hold either a method name with a value or a function, and the player loop takes them out
 * in order through a hook installed at static initialization.
 */
#include "Runtime/iOS/GameCenter/GameCenterCallbacks.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"

#include <atomic>
#include <deque>

namespace
{
std::atomic<ScriptingDomainPtr> s_Domain{nullptr};

struct CallbackQueue
{
    Mutex mutex;
    std::deque<GameCenterCallbackEntry> entries;
};

CallbackQueue& GetQueue()
{
    // Built on first use, so the queue exists even for a caller that runs during static
    // initialization.
    static CallbackQueue s_Queue;
    return s_Queue;
}

void Append(GameCenterCallbackEntry entry)
{
    CallbackQueue& queue = GetQueue();
    ScopedMutexLock lock(queue.mutex);
    queue.entries.push_back(std::move(entry));
}

struct HookInstaller
{
    HookInstaller()
    {
        // Runs before main, which connects the queue to the player loop without an explicit setup
        // call.
        GetPlayerServiceHooks().dispatchGameServicesCallbacks = &ProcessGameCenterCallbackQueue;
    }
} s_HookInstaller;

// The common steps of the four calls: attach, look the method up by name, add
// the arguments, invoke (an exception is handled by the invocation).
template <class AddArguments> bool InvokeByName(const char* name, AddArguments&& addArguments)
{
    // Declared first so that it is destroyed last: the thread must stay attached until the
    // invocation has finished.
    ScriptingThreadAttachScope scope;
    if (!scope.CanCallManaged())
        return false;
    ScriptingInvocation invocation(GetCommonScriptingClasses().gameCenterPlatform, name);
    addArguments(invocation);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // True means the call was made, even if the method threw. Callers queue a retry on false only,
    // so a throwing callback is not run twice.
    return true;
}
} // namespace

void StoreGameCenterDomain()
{
    ScriptingDomainPtr expected = nullptr;
    // Only a null domain is replaced, so later calls keep the first one stored.
    s_Domain.compare_exchange_strong(expected, ScriptingGetDomain());
}

ScriptingThreadAttachScope::ScriptingThreadAttachScope()
{
    // The main thread needs no attaching. m_Attached stays false, so the destructor does not
    // detach it.
    if (Thread::IsMainThread())
    {
        m_CanCall = true;
        return;
    }
    ScriptingDomainPtr domain = s_Domain.load();
    if (domain == nullptr)
        domain = ScriptingGetDomain();
    m_Attached = domain != nullptr && ScriptingAttachCurrentThread(domain) != nullptr;
    m_CanCall = m_Attached;
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    if (m_Attached)
        ScriptingDetachCurrentThread();
}

void InvokeGameCenterCallback(const char* name)
{
    // A name and a number can wait in the queue, so a refused call is repeated from the main
    // thread, where it cannot be refused again.
    if (!InvokeByName(name, [](ScriptingInvocation&) {}))
        QueueGameCenterCallbackNoArg(name);
}

void InvokeGameCenterCallbackInt(const char* name, int32_t value)
{
    if (!InvokeByName(name, [value](ScriptingInvocation& invocation) { invocation.AddInt(value); }))
        QueueGameCenterCallback(name, value);
}

// The object and array forms run inside RunGameCenterCallbackWork, where the
// thread is attached; a call from an unattached thread cannot hold its
// argument and is refused.
void InvokeGameCenterCallbackArray(const char* name, ScriptingArrayPtr array)
{
    if (!InvokeByName(name, [array](ScriptingInvocation& invocation) { invocation.AddArray(array); }))
        ErrorString(
            FormatString("Game services: %s was called on a thread that is not attached", name).c_str());
}

ScriptingArrayPtr NewGameCenterRecordArray(ScriptingClassPtr recordClass, const char* className,
                                           int32_t recordSize, int32_t count)
{
    ScriptingArrayPtr array = ScriptingArrayNew(recordClass, recordSize, count);
    if (array == nullptr)
        ErrorString(FormatString(
                        "Game services: no array of OrvexEngine.SocialPlatforms.GameCenter.%s could be made; "
                        "the callback gets none",
                        className)
                        .c_str());
    return array;
}

void InvokeGameCenterCallbackObject(const char* name, ScriptingObjectPtr object, int32_t index)
{
    if (!InvokeByName(name,
                      [object, index](ScriptingInvocation& invocation)
                      {
                          invocation.AddObject(object);
                          invocation.AddInt(index);
                      }))
        ErrorString(
            FormatString("Game services: %s was called on a thread that is not attached", name).c_str());
}

void InvokeGameCenterCallbackRecord(const char* name, void* record, int32_t index)
{
    if (!InvokeByName(name,
                      [record, index](ScriptingInvocation& invocation)
                      {
                          invocation.AddStruct(record);
                          invocation.AddInt(index);
                      }))
        ErrorString(
            FormatString("Game services: %s was called on a thread that is not attached", name).c_str());
}

void QueueGameCenterCallback(const char* name, int32_t value)
{
    // The value must not be kGameCenterNoArgument: the drain would then call the method without an
    // argument.
    Append(GameCenterCallbackEntry{name, value, nullptr});
}

void QueueGameCenterCallbackNoArg(const char* name)
{
    Append(GameCenterCallbackEntry{name, kGameCenterNoArgument, nullptr});
}

void RunGameCenterCallbackWork(std::function<void()> work)
{
    ScriptingThreadAttachScope scope;
    if (scope.CanCallManaged())
    {
        work();
        return;
    }
    // The function is moved only on this path, after it is certain that it was not run here.
    QueueGameCenterMainThreadWork(std::move(work));
}

void QueueGameCenterMainThreadWork(std::function<void()> work)
{
    // Unlike RunGameCenterCallbackWork, a foreign thread never runs the work itself, even if it
    // could be attached.
    if (Thread::IsMainThread())
    {
        work();
        return;
    }
    Append(GameCenterCallbackEntry{nullptr, 0, std::move(work)});
}

void ProcessGameCenterCallbackQueue()
{
    CallbackQueue& queue = GetQueue();
    ScopedMutexLock lock(queue.mutex);
    if (queue.entries.empty())
        return;
    // The entry is taken out before it runs, so entries it adds join the end and wait for later
    // calls. With three entries queued, three calls are needed to empty the queue.
    GameCenterCallbackEntry entry = std::move(queue.entries.front());
    queue.entries.pop_front();
    if (entry.work)
        entry.work();
    else if (entry.name == nullptr)
        return;
    else if (entry.value == kGameCenterNoArgument)
        InvokeGameCenterCallback(entry.name);
    else
        InvokeGameCenterCallbackInt(entry.name, entry.value);
}

int32_t GetGameCenterCallbackQueueLength()
{
    CallbackQueue& queue = GetQueue();
    ScopedMutexLock lock(queue.mutex);
    return static_cast<int32_t>(queue.entries.size());
}
