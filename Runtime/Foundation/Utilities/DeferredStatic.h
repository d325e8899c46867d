#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

enum DeferredStaticCreateMode
{
    kDeferredStaticCreateNow = 0,    // the object is made by the holder's constructor
    kDeferredStaticCreateAtInit = 1, // the object is made when the init/cleanup table runs
};

// Holder of a process-wide object whose life is bracketed by the init/cleanup
// table: Get() is null until the object exists; the table's cleanup destroys
// it, frees it under the holder's label and clears the pointer.
//
// Meant to be a static object; created and destroyed on the main thread.
template <class T> class DeferredStatic
{
public:
    static constexpr int kMaxNameLength = 31;

    DeferredStatic(const char* name, const char* areaName, MemoryLabel label, int alignment,
                   DeferredStaticCreateMode mode, int32_t order,
                   InitCleanupTable& table = GetInitCleanupTable())
        : m_Object(nullptr), m_Label(label), m_Alignment(alignment)
    {
        CopyName(m_Name, name);
        CopyName(m_AreaName, areaName);
        if (mode == kDeferredStaticCreateNow)
        {
            Create();
            table.Register(nullptr, &CleanupCallback, order, this);
        }
        else
        {
            table.Register(&InitCallback, &CleanupCallback, order, this);
        }
    }
    DeferredStatic(const DeferredStatic&) = delete;
    DeferredStatic& operator=(const DeferredStatic&) = delete;

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }

    // Makes the object unless it exists already.
    T* Create()
    {
        if (m_Object == nullptr)
        {
            void* memory = MemoryManagerAllocate(sizeof(T), static_cast<size_t>(m_Alignment), m_Label,
                                                 kAllocateOptionNone, __FILE__, __LINE__);
            if (memory != nullptr)
                m_Object = ::new (memory) T();
        }
        return m_Object;
    }
    void Destroy()
    {
        if (m_Object != nullptr)
        {
            T* object = m_Object;
            m_Object = nullptr;
            object->~T();
            MemoryManagerFree(object, m_Label);
        }
    }

    const char* GetName() const { return m_Name; }
    const char* GetAreaName() const { return m_AreaName; }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    T* m_Object;
    MemoryLabel m_Label;
    int32_t m_Alignment;
    char m_Name[kMaxNameLength + 1];
    char m_AreaName[kMaxNameLength + 1];

    static void CopyName(char (&target)[kMaxNameLength + 1], const char* source)
    {
        size_t length = source != nullptr ? std::strlen(source) : 0;
        if (length > kMaxNameLength)
            length = kMaxNameLength;
        if (length != 0)
            std::memcpy(target, source, length);
        target[length] = '\0';
    }
    static void InitCallback(void* holder) { static_cast<DeferredStatic*>(holder)->Create(); }
    static void CleanupCallback(void* holder) { static_cast<DeferredStatic*>(holder)->Destroy(); }
};
