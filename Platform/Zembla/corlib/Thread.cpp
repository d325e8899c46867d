#include "Platform/Zembla/corlib/Thread.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <vector>

namespace zembla
{
namespace
{

// The stack a started thread runs on: mapped once, with a guard page at its
// low end, and kept for a later thread once its thread has been joined. A
// thread on a stack of its own making costs the system a new mapping, a
// guard and, as it ends, the release of what it touched, each with a flush
// of every processor's address cache the process runs on: a caller that
// starts a thread for each part of a short job (the texture scaler) paid
// more in those than in the part.
struct ThreadStack
{
    void* mapped = nullptr;
    size_t size = 0;
};

// The system's stack size for a new thread (the stack limit's, as a thread
// made without attributes gets), in whole pages.
size_t ThreadStackSize()
{
    static const size_t size = []
    {
        size_t bytes = 0;
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) == 0)
        {
            pthread_attr_getstacksize(&attributes, &bytes);
            pthread_attr_destroy(&attributes);
        }
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        bytes = bytes < (size_t{1} << 20) ? (size_t{1} << 20) : bytes;
        return (bytes + page - 1) / page * page;
    }();
    return size;
}

// Stacks of joined threads, at most kKeptStacks of them (the rest are
// unmapped). Called with g_StartedMutex held.
constexpr size_t kKeptStacks = 64;
std::vector<ThreadStack> g_KeptStacks;

ThreadStack TakeStack()
{
    if (!g_KeptStacks.empty())
    {
        ThreadStack stack = g_KeptStacks.back();
        g_KeptStacks.pop_back();
        return stack;
    }
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    ThreadStack stack;
    stack.size = ThreadStackSize() + page;
    stack.mapped = mmap(nullptr, stack.size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (stack.mapped == MAP_FAILED)
        return {};
    if (mprotect(stack.mapped, page, PROT_NONE) != 0)
    {
        munmap(stack.mapped, stack.size);
        return {};
    }
    return stack;
}

void KeepStack(const ThreadStack& stack)
{
    if (stack.mapped == nullptr)
        return;
    if (g_KeptStacks.size() < kKeptStacks)
        g_KeptStacks.push_back(stack);
    else
        munmap(stack.mapped, stack.size);
}

// A native thread Start made, joined once it has ended.
struct StartedThread
{
    pthread_t native{};
    ThreadStack stack;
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
            KeepStack(g_Started[i]->stack);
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
    std::lock_guard<std::mutex> lock(g_StartedMutex);
    for (const std::unique_ptr<StartedThread>& thread : started)
        KeepStack(thread->stack);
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
        started->stack = TakeStack();
        pthread_attr_t attributes;
        failed = pthread_attr_init(&attributes);
        if (failed == 0)
        {
            // Without a kept stack the system makes one, as for any thread.
            const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            if (started->stack.mapped != nullptr)
                failed = pthread_attr_setstack(&attributes, static_cast<char*>(started->stack.mapped) + page,
                                               started->stack.size - page);
            if (failed == 0)
                failed = pthread_create(&started->native, &attributes, &ThreadEntry, record);
            pthread_attr_destroy(&attributes);
        }
        if (failed == 0)
            g_Started.push_back(std::move(started));
        else
            KeepStack(started->stack);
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
