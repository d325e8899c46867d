/*
 * Implements the lifetime and the one-shot completion callback of background operations; invoking
 * or cancelling clears the callback, so a second call does nothing.
 */
#include "Runtime/Files/Loading/AsyncOperation.h"

#include "Runtime/Objects/BaseClasses/Object.h"

void AsyncOperation::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the value before the subtraction, so 1 marks the last reference.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::SetCompletionCallback(CompletionCallback completion, Object* owner, void* userData,
                                           CleanupCallback cleanup)
{
    m_OwnerInstanceID = owner != nullptr ? owner->GetInstanceID() : 0;
    m_CompletionCallback = completion;
    m_CleanupCallback = cleanup;
    m_UserData = userData;
}

void AsyncOperation::InvokeCompletionCallback()
{
    if (m_CompletionCallback == nullptr)
        return;
    // The owner is looked up again by ID, so one destroyed in the meantime gives null and not a
    // dangling pointer.
    Object* owner = m_OwnerInstanceID != 0 ? DereferenceInstanceID(m_OwnerInstanceID) : nullptr;
    if (owner != nullptr)
        m_CompletionCallback(owner, m_UserData);
    // Runs even when the owner is gone, because the user data still has to be cleaned up.
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
    m_CompletionCallback = nullptr;
}

void AsyncOperation::CancelCompletionCallback()
{
    if (m_CompletionCallback == nullptr)
        return;
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
    m_CompletionCallback = nullptr;
}
