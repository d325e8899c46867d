#include "Runtime/Foundation/Memory/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// What the system heap guarantees without posix_memalign.
constexpr size_t kSystemAlignment = alignof(max_align_t);

// The size of a block this allocator knows to be live.
size_t UsableSize(const void* ptr)
{
    return malloc_usable_size(const_cast<void*>(ptr));
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

bool IphoneNewLabelAllocator::RecordBlock(void* ptr)
{
    return m_Blocks.Insert(ptr);
}

void* IphoneNewLabelAllocator::Record(void* ptr)
{
    if (ptr != nullptr && !RecordBlock(ptr))
    {
        // Unrecordable blocks could never be freed through the owner search.
        free(ptr);
        return nullptr;
    }
    return ptr;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    if (static_cast<size_t>(alignment) > kSystemAlignment)
    {
        void* ptr = nullptr;
        if (posix_memalign(&ptr, alignment, size) != 0)
            return nullptr;
        return Record(ptr);
    }
    return Record(malloc(size));
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, int alignment)
{
    if (size != 0 && static_cast<size_t>(alignment) > kSystemAlignment)
    {
        void* fresh = nullptr;
        if (posix_memalign(&fresh, alignment, size) != 0)
            return nullptr;
        // Recorded before the old block goes: on failure the old one stays live.
        if (Record(fresh) == nullptr)
            return nullptr;
        if (ptr != nullptr && Contains(ptr))
        {
            const size_t oldSize = UsableSize(ptr);
            memcpy(fresh, ptr, size < oldSize ? size : oldSize);
            Deallocate(ptr);
        }
        return fresh;
    }
    if (size == 0 && ptr != nullptr)
    {
        // The system frees the block and hands back nothing: it must leave the set first.
        Deallocate(ptr);
        return nullptr;
    }
    if (ptr != nullptr)
        m_Blocks.Remove(ptr);
    // Only a request with no old block is empty here: it gets a block of its own,
    // so null only ever means failure.
    void* moved = realloc(ptr, size != 0 ? size : 1);
    if (moved == nullptr)
    {
        // The old block is still live.
        if (ptr != nullptr)
            RecordBlock(ptr);
        return nullptr;
    }
    // The old block is gone and the caller's data lives only in the moved one:
    // it is handed back even when it cannot be recorded. Freeing it still
    // reaches the system heap (the memory manager frees blocks no allocator
    // claims with free), but the owner search no longer knows it.
    if (!RecordBlock(moved))
        FoundationErrorString(
            "new_delete allocator could not record a reallocated block; it is kept unrecorded");
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    m_Blocks.Remove(ptr);
    free(ptr);
}

bool IphoneNewLabelAllocator::Contains(const void* ptr)
{
    return ptr != nullptr && m_Blocks.Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    return ptr != nullptr && m_Blocks.Contains(ptr) ? UsableSize(ptr) : 0;
}
