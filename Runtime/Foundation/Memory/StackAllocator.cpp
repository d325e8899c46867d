#include "Runtime/Foundation/Memory/StackAllocator.h"

#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstring>

namespace
{
constexpr size_t kGrowthStep = 1048576;

inline int OverflowAlignment(int alignment) { return ((alignment - 1) | 15) + 1; }
}

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))), m_BlockSize(blockSize)
{
    if (m_Block == nullptr)
        m_BlockSize = 0;
    m_ReservedBytes = m_BlockSize;
    PoisonAllocatorMemory(m_Block, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    UnpoisonAllocatorMemory(m_Block, m_BlockSize);
    LowLevelAllocator::Free(m_Block, m_BlockSize);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return GetMemoryManager().GetAllocatorForLabel(kMemTempJobAlloc);
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    if (void* user = AllocateInBlock(size, static_cast<size_t>(alignment)))
        return user;
    BaseAllocator* overflow = OverflowAllocator();
    void* ptr = overflow ? overflow->Allocate(size, OverflowAlignment(alignment)) : nullptr;
    if (ptr == nullptr)
        return nullptr;
    m_OverflowUsedBytes += overflow->GetPtrSize(ptr);
    if (m_OverflowUsedBytes > m_OverflowPeakBytes)
        m_OverflowPeakBytes = m_OverflowUsedBytes;
    return ptr;
}

void StackAllocator::DeallocateOverflow(void* ptr)
{
    BaseAllocator* overflow = OverflowAllocator();
    if (overflow != nullptr && overflow->Contains(ptr))
    {
        m_OverflowUsedBytes -= overflow->GetPtrSize(ptr);
        overflow->Deallocate(ptr);
        return;
    }
    // Not an overflow block (a block of another thread's stack, say): only
    // its real owner may free it.
    GetMemoryManager().FreeToOwner(ptr);
}

bool StackAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (ptr != m_LastAllocation && !InBlock(ptr))
        DeallocateOverflow(ptr);
    else
        ReleaseBlock(ptr);
    return true;
}

void StackAllocator::Deallocate(void* ptr) { TryDeallocate(ptr); }

void* StackAllocator::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (ptr != m_LastAllocation && !InBlock(ptr))
    {
        BaseAllocator* overflow = OverflowAllocator();
        const size_t oldSize = overflow->GetPtrSize(ptr);
        void* moved = overflow->Reallocate(ptr, size, OverflowAlignment(alignment));
        if (moved != nullptr)
        {
            m_OverflowUsedBytes += overflow->GetPtrSize(moved);
            m_OverflowUsedBytes -= oldSize;
            if (m_OverflowUsedBytes > m_OverflowPeakBytes)
                m_OverflowPeakBytes = m_OverflowUsedBytes;
        }
        return moved;
    }

    Header* header = HeaderOf(ptr);
    const size_t oldSize = header->sizeAndFreed >> 1;
    char* end = m_Block + m_BlockSize;
    char* alignedTop = AlignUp(Top(), alignment);
    const size_t freeAtTop = alignedTop < end ? static_cast<size_t>(end - alignedTop) : 0;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;
    if (aligned && size < kMaxStackAllocationSize && (ptr == m_LastAllocation || size <= oldSize) &&
        oldSize + freeAtTop > size)
    {
        header->sizeAndFreed = static_cast<uint32_t>(size << 1) | (header->sizeAndFreed & 1u);
        if (size > oldSize)
            UnpoisonAllocatorMemory(ptr, size);
        else
            PoisonAllocatorMemory(static_cast<char*>(ptr) + size, oldSize - size);
        m_UsedBytes += size;
        UpdatePeak();
        m_UsedBytes -= oldSize;
        return ptr;
    }
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, size < oldSize ? size : oldSize);
    TryDeallocate(ptr);
    return moved;
}

bool StackAllocator::Contains(const void* ptr)
{
    if (ptr == m_LastAllocation && ptr != nullptr)
        return true;
    if (m_LastAllocation != nullptr && InBlock(ptr))
        return true;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr && overflow->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    if (ptr == m_LastAllocation || InBlock(ptr))
        return SizeOf(ptr);
    BaseAllocator* overflow = OverflowAllocator();
    return overflow ? overflow->GetPtrSize(ptr) : 0;
}

void StackAllocator::MaintainBetweenFrames(int)
{
    if (m_LastAllocation != nullptr || m_OverflowUsedBytes != 0 || m_OverflowPeakBytes == 0)
        return;
    const size_t target = m_BlockSize + m_OverflowPeakBytes;
    size_t size = 1;
    while (size < target)
        size = size <= kGrowthStep ? size * 2 : size + kGrowthStep;
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(size));
    if (block == nullptr)
        return;
    UnpoisonAllocatorMemory(m_Block, m_BlockSize);
    LowLevelAllocator::Free(m_Block, m_BlockSize);
    PoisonAllocatorMemory(block, size);
    m_Block = block;
    m_BlockSize = size;
    m_ReservedBytes = size;
    m_OverflowUsedBytes = 0;
    m_OverflowPeakBytes = 0;
}

void StackAllocator::SetBlockSize(size_t bytes)
{
    // Moving the block would leave live allocations behind.
    if (m_LastAllocation != nullptr)
        return;
    UnpoisonAllocatorMemory(m_Block, m_BlockSize);
    char* block = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, bytes));
    if (block == nullptr)
    {
        PoisonAllocatorMemory(m_Block, m_BlockSize);
        return;
    }
    PoisonAllocatorMemory(block, bytes);
    m_Block = block;
    m_BlockSize = bytes;
    m_ReservedBytes = bytes;
}
