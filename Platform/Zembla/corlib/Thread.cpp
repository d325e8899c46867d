#include "Platform/Zembla/corlib/Thread.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"

#include <pthread.h>

#include <memory>
#include <mutex>
#include <vector>

namespace zembla
{
namespace
{

// A native thread Start made, joined once it has ended.
struct StartedThread
{
    pthread_t native{};
    std::atomic<bool> ended{false};
};

std::mutex g_StartedMutex;
std::vector<std::unique_ptr<StartedThread>> g_Started;

// A program that never shuts the runtime down still joins its threads
// before their records go away at exit.
struct JoinAtExit
{
    ~JoinAtExit() { JoinStartedThreads(); }
} g_JoinAtExit;

// Joins the threads that have ended (each is past its last runtime call).
// Called with g_StartedMutex held.
void JoinEndedThreads()
{
    for (size_t i = 0; i < g_Started.size();)
    {
        if (g_Started[i]->ended.load(std::memory_order_acquire))
        {
            pthread_join(g_Started[i]->native, nullptr);
            g_Started.erase(g_Started.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

// What a started thread owns until it ends: a strong handle on its thread
// object (which holds the delegate and the argument).
struct ThreadStartRecord
{
    uint32_t handle;
    Domain* domain;
    StartedThread* started;
};

void* ThreadEntry(void* userData)
{
    ThreadStartRecord record = *static_cast<ThreadStartRecord*>(userData);
    delete static_cast<ThreadStartRecord*>(userData);
    ManagedThread* self = zembla_thread_attach(record.domain);
    {
        Thread* thread = static_cast<Thread*>(zembla_gchandle_get_target(record.handle));
        RunAtCallbackBoundary("System.Threading.Thread start",
                              [&] { thread->m_start->Invoke(thread->m_parameter); });
        thread->m_parameter = nullptr;
    }
    zembla_gchandle_free(record.handle);
    zembla_thread_detach(self);
    record.started->ended.store(true, std::memory_order_release);
    return nullptr;
}
} // namespace

void JoinStartedThreads()
{
    std::vector<std::unique_ptr<StartedThread>> started;
    {
        std::lock_guard<std::mutex> lock(g_StartedMutex);
        started.swap(g_Started);
    }
    for (const std::unique_ptr<StartedThread>& thread : started)
        pthread_join(thread->native, nullptr);
}

void Thread::Ctor(Ref<ParameterizedThreadStart> start)
{
    if (start.IsNull())
        RaiseArgumentNullException("start");
    m_start = start;
}

void Thread::Start(Ref<Object> parameter)
{
    if (m_started)
        RaiseInvalidOperationException("Thread has already been started.");
    m_started = true;
    m_parameter = parameter;
    auto started = std::make_unique<StartedThread>();
    auto* record =
        new ThreadStartRecord{zembla_gchandle_new(this, false), zembla_get_domain(), started.get()};
    int failed = 0;
    {
        std::lock_guard<std::mutex> lock(g_StartedMutex);
        JoinEndedThreads();
        failed = pthread_create(&started->native, nullptr, &ThreadEntry, record);
        if (failed == 0)
            g_Started.push_back(std::move(started));
    }
    if (failed != 0)
    {
        zembla_gchandle_free(record->handle);
        delete record;
        m_parameter = nullptr;
        RaiseInvalidOperationException("Thread failed to start.");
    }
}

void ZemblaDescribe(ClassBuilder<ParameterizedThreadStart>& c)
{
    c.Name("System.Threading", "ParameterizedThreadStart")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSealed);
    c.Method<&ParameterizedThreadStart::Invoke>("Invoke", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(ParameterizedThreadStart);

void ZemblaDescribe(ClassBuilder<Thread>& c)
{
    c.Name("System.Threading", "Thread").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSealed);
    ZEMBLA_FIELD(c, Thread, m_start, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Thread, m_parameter, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Thread, m_started, kFieldAttrPrivate);
    c.Method<static_cast<void (Thread::*)(Ref<ParameterizedThreadStart>)>(&Thread::Ctor)>(
        ".ctor", kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName);
    c.Method<&Thread::Start>("Start", kMethodAttrPublic);
}
ZEMBLA_REGISTER(Thread);
} // namespace zembla
