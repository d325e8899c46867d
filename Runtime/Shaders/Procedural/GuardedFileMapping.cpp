#include "Runtime/Shaders/Procedural/GuardedFileMapping.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <mutex>

#include <sys/mman.h>

namespace
{
// The range the current thread is reading under a guard, and where to go
// back to when a read inside it faults.
struct Guard
{
    const uint8_t* begin;
    const uint8_t* end;
    sigjmp_buf jump;
};

thread_local Guard* t_Guard = nullptr;

// The disposition the guard's handler replaced; faults outside a guarded
// range go there.
struct sigaction g_PreviousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    Guard* guard = t_Guard;
    if (guard != nullptr && info != nullptr)
    {
        const auto* address = static_cast<const uint8_t*>(info->si_addr);
        if (address >= guard->begin && address < guard->end)
            siglongjmp(guard->jump, 1);
    }
    const struct sigaction& previous = g_PreviousBusAction;
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
    {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
        previous.sa_handler != SIG_IGN)
    {
        previous.sa_handler(signal);
        return;
    }
    // The default: put it back. The faulting access runs again and ends the
    // process as it would have without the guard; later mappings fall back.
    sigaction(SIGBUS, &previous, nullptr);
}

bool InstallHandler()
{
    static bool s_Installed = false;
    static std::once_flag s_Once;
    std::call_once(s_Once,
                   []
                   {
                       struct sigaction action = {};
                       action.sa_sigaction = &OnBusError;
                       action.sa_flags = SA_SIGINFO;
                       sigemptyset(&action.sa_mask);
                       s_Installed = sigaction(SIGBUS, &action, &g_PreviousBusAction) == 0;
                   });
    if (!s_Installed)
        return false;
    // Someone may have replaced the handler since: then nothing guards a read.
    struct sigaction current;
    return sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
           current.sa_sigaction == &OnBusError;
}
} // namespace

GuardedFileMapping::~GuardedFileMapping()
{
    if (m_Data != nullptr)
        munmap(m_Data, m_Size);
}

bool GuardedFileMapping::Map(int descriptor, size_t size)
{
    if (m_Data != nullptr || size == 0 || !InstallHandler())
        return false;
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    if (data == MAP_FAILED)
        return false;
    m_Data = static_cast<uint8_t*>(data);
    m_Size = size;
    return true;
}

bool GuardedFileMapping::Read(bool (*reader)(void* context), void* context) const
{
    if (m_Data == nullptr)
        return false;
    Guard guard;
    guard.begin = m_Data;
    guard.end = m_Data + m_Size;
    Guard* const previous = t_Guard;
    if (sigsetjmp(guard.jump, 1) != 0)
    {
        t_Guard = previous;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return false;
    }
    t_Guard = &guard;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const bool ok = reader(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_Guard = previous;
    return ok;
}
