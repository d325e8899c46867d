#include "Runtime/Foundation/Memory/StackAllocator.h"

#include "Runtime/Foundation/Memory/AllocatorPoisoning.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstring>

namespace
{
constexpr size_t kGrowthStep = 1048576;

inline int OverflowAlignment(int alignment)
{
    return ((alignment - 1) | 15) + 1;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(blockSize)
{
    if (m_Block == nullptr)
        m_BlockSize = 0;
    m_ReservedBytes = m_BlockSize;
    ResetFastView();
    PoisonAllocatorMemory(m_Block, m_BlockSize);
}

void StackAllocator::ResetFastView()
{
    const uintptr_t block = reinterpret_cast<uintptr_t>(m_Block);
    // A block that could hold 2^24 allocations leaves the counting to the full path.
    m_FastEnd = m_BlockSize < kMaxFastBlockSize ? (block + m_BlockSize) & ~uintptr_t(15) : 0;
    m_NextHeader = (reinterpret_cast<uintptr_t>(Top()) + 15) & ~uintptr_t(15);
}

void* StackAllocator::AllocateInBlock(size_t size, size_t alignment)
{
    if (m_Block == nullptr || size >= kMaxStackAllocationSize || m_BlockSize > kTallyUsedMask ||
        (m_Tally >> kTallyCountShift) >= kTallyMaxCount)
        return nullptr;
    char* position = AlignUp(Top(), alignment);
    const size_t headerRoom = AlignUp(sizeof(Header), alignment);
    const size_t roomNeeded = AlignUp(size + headerRoom, alignment);
    char* end = m_Block + m_BlockSize;
    if (position > end || static_cast<size_t>(end - position) < roomNeeded)
        return nullptr;
    char* user = position + headerRoom;
    UnpoisonAllocatorMemory(HeaderOf(user), sizeof(Header) + size);
    // The user pointer lies at least 16 bytes past the old top, so past the
    // old top rounded up to 16 too.
    WriteHeader(HeaderOf(user), static_cast<uint32_t>(size),
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user) - m_NextHeader));
    m_LastAllocation = user;
    m_NextHeader = (reinterpret_cast<uintptr_t>(user) + size + 15) & ~uintptr_t(15);
    CountAllocation(size);
    return user;
}

void StackAllocator::ReleaseBlock(void* ptr)
{
    if (ptr == m_LastAllocation)
    {
        ReleaseTop(ptr);
        return;
    }
    Header* header = HeaderOf(ptr);
    m_Tally -= (header->sizeAndFreed >> 1) + kTallyCountUnit;
    if ((header->sizeAndFreed & 1u) == 0)
        ++m_MarkedCount;
    header->sizeAndFreed |= 1u;
    // The header stays readable while the block is below the top.
    PoisonAllocatorMemory(ptr, header->sizeAndFreed >> 1);
}

void StackAllocator::ReleaseMarkedBeneath()
{
    if (m_LastAllocation == nullptr || (HeaderOf(m_LastAllocation)->sizeAndFreed & 1u) == 0)
        return;
    while (m_LastAllocation != nullptr && (HeaderOf(m_LastAllocation)->sizeAndFreed & 1u) != 0)
    {
        --m_MarkedCount;
        m_LastAllocation = HeaderOf(m_LastAllocation)->previous;
    }
    if (m_LastAllocation == nullptr)
        m_MarkedCount = 0;
    m_NextHeader = (reinterpret_cast<uintptr_t>(Top()) + 15) & ~uintptr_t(15);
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

void StackAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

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
        // Used bytes change by the difference: the block never holds both sizes.
        m_Tally = m_Tally + size - oldSize;
        if ((m_Tally & kTallyUsedMask) > m_PeakUsedBytes)
            m_PeakUsedBytes = m_Tally & kTallyUsedMask;
        MovedEnd(ptr, size);
        return ptr;
    }
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, size < oldSize ? size : oldSize);
    TryDeallocate(ptr);
    return moved;
}

void StackAllocator::MovedEnd(void* ptr, size_t size)
{
    const uintptr_t nextHeader = (reinterpret_cast<uintptr_t>(ptr) + size + 15) & ~uintptr_t(15);
    if (ptr == m_LastAllocation)
    {
        m_NextHeader = nextHeader;
        return;
    }
    // The allocation directly above it releases down to its new end.
    for (void* above = m_LastAllocation; above != nullptr; above = HeaderOf(above)->previous)
    {
        if (HeaderOf(above)->previous == ptr)
        {
            HeaderOf(above)->topDistance =
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(above) - nextHeader);
            return;
        }
    }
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
    m_MarkedCount = 0;
    ResetFastView();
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
    m_MarkedCount = 0;
    ResetFastView();
}
