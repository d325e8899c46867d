#include "Runtime/Animation/Kinetra/Memory/Allocator.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace kinetra
{
namespace memory
{
namespace
{
constexpr size_t kBlockAlignment = 16;
// The data area starts at the first 16-byte boundary after the header.
constexpr size_t kDataOffset =
    (sizeof(ChainedAllocator::BlockHeader) + kBlockAlignment - 1) & ~(kBlockAlignment - 1);

uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
}
} // namespace

void* KinetraAllocator::Allocate(size_t size, size_t alignment)
{
    return MemoryManagerAllocate(size, alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                 __LINE__);
}

void KinetraAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        MemoryManagerFree(pointer, m_Label);
}

ChainedAllocator::BlockHeader* ChainedAllocator::NewBlock(size_t capacity)
{
    if (capacity > SIZE_MAX - kDataOffset)
        return nullptr;
    void* memory = MemoryManagerAllocate(kDataOffset + capacity, kBlockAlignment, kMemAnimation,
                                         kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    BlockHeader* block = static_cast<BlockHeader*>(memory);
    block->next = nullptr;
    block->data = static_cast<uint8_t*>(memory) + kDataOffset;
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::AppendBlock(BlockHeader* block)
{
    if (m_FirstBlock == nullptr)
        m_FirstBlock = block;
    else
        m_LastBlock->next = block;
    m_LastBlock = block;
    m_Cursor = block->data;
}

// The path of Allocate whose request does not fit the last block (or that
// finds no block yet).
void* ChainedAllocator::AllocateInNewBlock(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    // The fit test reserves the worst-case padding; a request whose padded
    // size does not fit the address range can never be served.
    if (size > SIZE_MAX - (alignment - 1))
        return nullptr;
    const size_t padded = size + alignment - 1;

    if (m_FirstBlock == nullptr)
    {
        BlockHeader* first = NewBlock(m_BlockSize);
        if (first == nullptr)
            return nullptr;
        AppendBlock(first);
    }
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_LastBlock->data) + m_LastBlock->capacity;
    if (padded > end - cursor)
    {
        BlockHeader* block = NewBlock(padded > m_BlockSize ? padded : m_BlockSize);
        if (block == nullptr)
            return nullptr;
        AppendBlock(block);
    }
    uint8_t* result = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment));
    m_Cursor = result + size;
    return result;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    BlockHeader* block = NewBlock(size);
    if (block == nullptr)
        return;
    AppendBlock(block);
}

void ChainedAllocator::Release()
{
    BlockHeader* block = m_FirstBlock;
    while (block != nullptr)
    {
        BlockHeader* next = block->next;
        MemoryManagerFree(block, kMemAnimation);
        block = next;
    }
    m_FirstBlock = nullptr;
    m_LastBlock = nullptr;
    m_Cursor = nullptr;
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Buffer) + m_Size;
    if (cursor > UINTPTR_MAX - (alignment - 1))
        return nullptr;
    const uintptr_t aligned = AlignUp(cursor, alignment);
    if (aligned > end || size > end - aligned)
        return nullptr;
    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}
} // namespace memory
} // namespace kinetra
