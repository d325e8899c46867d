#include "Runtime/Foundation/Memory/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// What the system heap guarantees without posix_memalign.
constexpr size_t kSystemAlignment = alignof(max_align_t);

// The size of a block this allocator knows to be live.
size_t UsableSize(const void* ptr) { return malloc_usable_size(const_cast<void*>(ptr)); }
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

void* IphoneNewLabelAllocator::Record(void* ptr)
{
    if (ptr != nullptr && !m_Blocks.Insert(ptr))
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
        if (ptr != nullptr && Contains(ptr))
        {
            const size_t oldSize = UsableSize(ptr);
            memcpy(fresh, ptr, size < oldSize ? size : oldSize);
            Deallocate(ptr);
        }
        return Record(fresh);
    }
    if (ptr != nullptr)
        m_Blocks.Remove(ptr);
    void* moved = realloc(ptr, size);
    if (moved == nullptr)
    {
        // The old block is still live.
        if (ptr != nullptr)
            m_Blocks.Insert(ptr);
        return nullptr;
    }
    return Record(moved);
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    m_Blocks.Remove(ptr);
    free(ptr);
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) { return ptr != nullptr && m_Blocks.Contains(ptr); }

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    return ptr != nullptr && m_Blocks.Contains(ptr) ? UsableSize(ptr) : 0;
}
