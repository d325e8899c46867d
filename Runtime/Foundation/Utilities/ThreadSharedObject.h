#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryManager.h"

// Reference-counted base for data shared between threads. The count starts at
// 1 for the creator; every change is atomic with a full barrier, and the last
// releaser, on whatever thread, destroys the object.
class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // As `count` calls of AddRef, in one step.
    void AddRef(int32_t count) { m_RefCount.fetch_add(count, std::memory_order_seq_cst); }

    // For objects made under a label: the caller names the label the object
    // was allocated with.
    void Release(MemoryLabel label)
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        {
            this->~ThreadSharedObject();
            MemoryManagerFree(this, label);
        }
    }
    // As `count` calls of Release, in one step (count at least 1).
    void Release(MemoryLabel label, int32_t count)
    {
        if (m_RefCount.fetch_sub(count, std::memory_order_seq_cst) == count)
        {
            this->~ThreadSharedObject();
            MemoryManagerFree(this, label);
        }
    }

    // For objects made with the plain global operator new. Null is ignored.
    static void ReleaseWithoutLabel(ThreadSharedObject* object)
    {
        if (object != nullptr && object->m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete object;
    }

    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

protected:
    virtual ~ThreadSharedObject() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
};

// Shared record behind weak pointers; it remembers the label it was
// allocated under, so it can release itself.
class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemoryLabel label) : m_Label(label) {}

    void Release() { ThreadSharedObject::Release(m_Label); }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};
