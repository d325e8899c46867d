#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

enum GlobalInstanceCreationMode : int32_t
{
    kGlobalInstanceCreateNow = 0,
    kGlobalInstanceCreateAtInit = 1,     // when the engine's init callbacks run
    kGlobalInstanceCreateOnFirstUse = 2, // any other value behaves the same
};

// A process-wide object created under a memory label, at once, at engine
// initialisation or on first use, and destroyed and freed by a clean-up
// callback of the init/cleanup table registered with the given order.
//
// Meant to be a static object. Get may be called from any thread: the first
// use is serialised by the record's mutex. Destroy belongs to the clean-up on
// the main thread.
template <class T> class GlobalInstanceRecord
{
public:
    static constexpr int kNameCapacity = 32;

    GlobalInstanceRecord(const char* areaName, const char* objectName, MemoryLabel label, int32_t alignment,
                         int32_t creationMode, int32_t order, InitCleanupTable& table = GetInitCleanupTable())
        : m_Object(nullptr), m_Label(label), m_Alignment(alignment)
    {
        CopyName(m_AreaName, areaName);
        CopyName(m_ObjectName, objectName);
        if (creationMode == kGlobalInstanceCreateNow)
            Create();
        table.Register(creationMode == kGlobalInstanceCreateAtInit ? &InitCallback : nullptr,
                       &CleanupCallback, order, this);
    }
    GlobalInstanceRecord(const GlobalInstanceRecord&) = delete;
    GlobalInstanceRecord& operator=(const GlobalInstanceRecord&) = delete;

    // The object, made on first use.
    T& Get()
    {
        T* object = m_Object.load(std::memory_order_acquire);
        return object != nullptr ? *object : *Create();
    }
    // The object or null; never creates.
    T* Peek() const { return m_Object.load(std::memory_order_acquire); }

    T* Create()
    {
        ScopedMutexLock lock(m_Mutex);
        T* object = m_Object.load(std::memory_order_relaxed);
        if (object == nullptr)
        {
            void* memory = MemoryManagerAllocate(sizeof(T), static_cast<size_t>(m_Alignment), m_Label,
                                                 kAllocateOptionNone, __FILE__, __LINE__);
            object = ::new (memory) T();
            m_Object.store(object, std::memory_order_release);
        }
        return object;
    }

    void Destroy()
    {
        ScopedMutexLock lock(m_Mutex);
        T* object = m_Object.exchange(nullptr, std::memory_order_acq_rel);
        if (object == nullptr)
            return;
        object->~T();
        MemoryManagerFree(object, m_Label);
    }

    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    static void CopyName(char (&target)[kNameCapacity], const char* source)
    {
        size_t length = source != nullptr ? std::strlen(source) : 0;
        if (length > kNameCapacity - 1)
            length = kNameCapacity - 1;
        std::memset(target, 0, sizeof(target));
        if (length != 0)
            std::memcpy(target, source, length);
    }
    static void InitCallback(void* record) { static_cast<GlobalInstanceRecord*>(record)->Create(); }
    static void CleanupCallback(void* record) { static_cast<GlobalInstanceRecord*>(record)->Destroy(); }

    std::atomic<T*> m_Object;
    MemoryLabel m_Label;
    int32_t m_Alignment;
    char m_AreaName[kNameCapacity];
    char m_ObjectName[kNameCapacity];
    Mutex m_Mutex;
};
