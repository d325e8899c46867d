#include "Runtime/Foundation/Memory/OrvexDefaultAllocator.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include <cstring>

template <class LLAlloc>
OrvexDefaultAllocator<LLAlloc>::OrvexDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAlloc>
bool OrvexDefaultAllocator<LLAlloc>::RegisterBlock(void* user, size_t size)
{
    ScopedMutexLock lock(m_Mutex);
    if (!m_Table.Insert(user, m_OverheadBytes))
        return false;
    RegisterAllocation(size, kBlockOverhead);
    m_ReservedBytes += size + kBlockOverhead;
    return true;
}

template <class LLAlloc>
void OrvexDefaultAllocator<LLAlloc>::UnregisterBlockLocked(void* user, size_t size)
{
    RegisterDeallocation(size, kBlockOverhead);
    m_ReservedBytes -= size + kBlockOverhead;
    m_Table.Remove(user, m_OverheadBytes);
}

template <class LLAlloc>
void OrvexDefaultAllocator<LLAlloc>::UnregisterBlock(void* user, size_t size)
{
    ScopedMutexLock lock(m_Mutex);
    UnregisterBlockLocked(user, size);
}

template <class LLAlloc>
void* OrvexDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    void* raw = LLAlloc::Malloc(AllocationHeader::RawSize(size, alignment));
    if (raw == nullptr)
        return nullptr;
    void* user = AllocationHeader::Write(raw, size, alignment);
    if (!RegisterBlock(user, size))
    {
        // A block the table cannot hold could never be found again: refuse it.
        if (!AddressRegionTable::IsCovered(user))
            ErrorString("Using memoryadresses from more that 16GB of memory");
        LLAlloc::Free(raw, AllocationHeader::RawSize(size, alignment));
        return nullptr;
    }
    return user;
}

template <class LLAlloc>
void* OrvexDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    const size_t oldSize = AllocationHeader::Size(ptr);
    const size_t oldPadding = AllocationHeader::Padding(ptr);
    void* oldRaw = AllocationHeader::Raw(ptr);
    UnregisterBlock(ptr, oldSize);

    // Room for the content at its old offset too, in case the old padding was
    // wider than any padding the new alignment needs.
    const size_t maxPadding = static_cast<size_t>(alignment) - 1 > oldPadding ? alignment - 1 : oldPadding;
    void* raw = LLAlloc::Realloc(oldRaw, size + maxPadding + AllocationHeader::kHeaderSize);
    if (raw == nullptr)
    {
        RegisterBlock(ptr, oldSize);
        return nullptr;
    }
    const size_t padding = AllocationHeader::PaddingFor(raw, alignment);
    char* user = static_cast<char*>(raw) + padding + AllocationHeader::kHeaderSize;
    if (padding != oldPadding)
    {
        char* oldUser = static_cast<char*>(raw) + oldPadding + AllocationHeader::kHeaderSize;
        memmove(user, oldUser, size < oldSize ? size : oldSize);
    }
    AllocationHeader::Write(raw, size, alignment);
    if (!RegisterBlock(user, size))
    {
        LLAlloc::Free(raw, AllocationHeader::RawSize(size, alignment));
        return nullptr;
    }
    return user;
}

template <class LLAlloc>
void OrvexDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    const size_t size = AllocationHeader::Size(ptr);
    UnregisterBlock(ptr, size);
    LLAlloc::Free(AllocationHeader::Raw(ptr), AllocationHeader::RawSize(size, 16));
}

// The ownership test and the unregistering under one lock: the memory
// manager frees every block of a label through here.
template <class LLAlloc>
bool OrvexDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    size_t size = 0;
    {
        ScopedMutexLock lock(m_Mutex);
        if (!m_Table.Contains(ptr))
            return false;
        size = AllocationHeader::Size(ptr);
        UnregisterBlockLocked(ptr, size);
    }
    LLAlloc::Free(AllocationHeader::Raw(ptr), AllocationHeader::RawSize(size, 16));
    return true;
}

template <class LLAlloc>
bool OrvexDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    ScopedMutexLock lock(m_Mutex);
    return m_Table.Contains(ptr);
}

template <class LLAlloc>
size_t OrvexDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::Size(ptr);
}

template class OrvexDefaultAllocator<LowLevelAllocator>;
