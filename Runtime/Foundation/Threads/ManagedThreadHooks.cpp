/*
 * Holds one process-wide hook table pointer that a scope reads once, at construction, and keeps
 * for its blocking calls and its detach.
 */
#include "Runtime/Foundation/Threads/ManagedThreadHooks.h"

#include <atomic>

namespace
{
std::atomic<const ManagedThreadHooks*> gManagedThreadHooks{nullptr};
} // namespace

void SetManagedThreadHooks(const ManagedThreadHooks* hooks)
{
    // Pairs with the acquire load in the scope constructor, making table fields written before
    // this call visible there.
    gManagedThreadHooks.store(hooks, std::memory_order_release);
}

ManagedThreadAttachScope::ManagedThreadAttachScope()
    : m_Hooks(gManagedThreadHooks.load(std::memory_order_acquire)), m_Thread(nullptr)
{
    if (m_Hooks != nullptr && m_Hooks->attach != nullptr)
        m_Thread = m_Hooks->attach();
}

ManagedThreadAttachScope::~ManagedThreadAttachScope()
{
    // The hooks that attached the thread detach it, whatever is installed now.
    if (m_Thread != nullptr && m_Hooks->detach != nullptr)
        m_Hooks->detach(m_Thread);
}

void ManagedThreadAttachScope::RunBlocking(void (*function)(void*), void* userData) const
{
    // A non-null record implies a non-null m_Hooks, so that pointer needs no test.
    if (m_Thread != nullptr && m_Hooks->runBlocking != nullptr)
        m_Hooks->runBlocking(m_Thread, function, userData);
    else
        function(userData);
}
