#include "Platform/Zembla/corlib/Thread.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"

#include <pthread.h>

namespace zembla
{
namespace
{

// What a started thread owns until it ends: a strong handle on its thread
// object (which holds the delegate and the argument).
struct ThreadStartRecord
{
    uint32_t handle;
    Domain* domain;
};

void* ThreadEntry(void* userData)
{
    ThreadStartRecord record = *static_cast<ThreadStartRecord*>(userData);
    delete static_cast<ThreadStartRecord*>(userData);
    ManagedThread* self = zembla_thread_attach(record.domain);
    {
        Thread* thread = static_cast<Thread*>(zembla_gchandle_get_target(record.handle));
        RunAtCallbackBoundary("System.Threading.Thread start", [&] {
            thread->m_start->Invoke(thread->m_parameter);
        });
        thread->m_parameter = nullptr;
    }
    zembla_gchandle_free(record.handle);
    zembla_thread_detach(self);
    return nullptr;
}
} // namespace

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
    auto* record = new ThreadStartRecord{zembla_gchandle_new(this, false), zembla_get_domain()};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t native;
    const int failed = pthread_create(&native, &attributes, &ThreadEntry, record);
    pthread_attr_destroy(&attributes);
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
    c.Name("System.Threading", "ParameterizedThreadStart").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSealed);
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
