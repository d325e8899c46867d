#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryLabel.h"

namespace kinetra
{
namespace memory
{
// The one allocation interface of the runtime. Allocators are plain values
// embedded in their owners or made on the stack for one operation; nobody
// deletes one through this interface, so it has no virtual destructor.
class Allocator
{
public:
    // size bytes aligned to alignment (a power of two), or null.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Gives back a block this allocator returned; null is ignored.
    virtual void Deallocate(void* pointer) = 0;

protected:
    Allocator() = default;
    Allocator(const Allocator&) = default;
    Allocator& operator=(const Allocator&) = default;
    ~Allocator() = default;
};

// Heap blocks under one engine memory label.
class KinetraAllocator final : public Allocator
{
public:
    explicit KinetraAllocator(MemoryLabel label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};

// A chain of large blocks (label Animation) that an asset's runtime constant
// is carved from; nothing is given back until the whole chain is released.
class ChainedAllocator final : public Allocator
{
public:
    // Three machine words ahead of every block's data area.
    struct BlockHeader
    {
        BlockHeader* next;
        uint8_t* data;
        size_t capacity;
    };
    static constexpr size_t kDefaultBlockSize = 4096;

    explicit ChainedAllocator(size_t blockSize = kDefaultBlockSize) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // The fit test in the last block is inline; opening a block is not.
    void* Allocate(size_t size, size_t alignment) override
    {
        if (m_LastBlock != nullptr && alignment != 0 && size <= SIZE_MAX - (alignment - 1))
        {
            const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
            const uintptr_t end = reinterpret_cast<uintptr_t>(m_LastBlock->data) + m_LastBlock->capacity;
            if (size + (alignment - 1) <= end - cursor)
            {
                uint8_t* result =
                    reinterpret_cast<uint8_t*>((cursor + alignment - 1) & ~(uintptr_t)(alignment - 1));
                m_Cursor = result + size;
                return result;
            }
        }
        return AllocateInNewBlock(size, alignment);
    }
    void Deallocate(void*) override {}

    // Room for one allocation sequence of a known total size (see Allocate's
    // fit test: each request reserves alignment - 1 bytes of padding).
    void Reserve(size_t size);
    // Frees every block; the allocator can be used again afterwards.
    void Release();

    const BlockHeader* GetFirstBlock() const { return m_FirstBlock; }
    const BlockHeader* GetLastBlock() const { return m_LastBlock; }
    const uint8_t* GetCursor() const { return m_Cursor; }
    size_t GetBlockSize() const { return m_BlockSize; }

private:
    void* AllocateInNewBlock(size_t size, size_t alignment);
    BlockHeader* NewBlock(size_t capacity);
    void AppendBlock(BlockHeader* block);

    BlockHeader* m_FirstBlock = nullptr;
    BlockHeader* m_LastBlock = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
};

// Carves allocations out of one caller-supplied buffer.
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size)
        : m_Cursor(static_cast<uint8_t*>(buffer)), m_Buffer(static_cast<uint8_t*>(buffer)), m_Size(size)
    {
    }
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

    const uint8_t* GetCursor() const { return m_Cursor; }

private:
    uint8_t* m_Cursor;
    uint8_t* m_Buffer;
    size_t m_Size;
};

// Typed helpers over the interface.
template <class T> T* AllocateArray(Allocator& allocator, size_t count, size_t alignment = alignof(T))
{
    if (count == 0)
        return nullptr;
    if (count > SIZE_MAX / sizeof(T))
        return nullptr;
    return static_cast<T*>(allocator.Allocate(count * sizeof(T), alignment));
}
} // namespace memory
} // namespace kinetra
