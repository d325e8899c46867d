#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryLabel.h"

// A first-in-first-out queue of fixed-size records between exactly one
// producer thread and one consumer thread, without locks. Records live in a
// chain of power-of-two blocks; when the newest block fills, a block about as
// large as the whole chain is appended, so the chain doubles instead of being
// copied. A record never straddles two blocks.
//
// Threading: Push is called by the producer only; Peek, Pop and Empty by the
// consumer only. Positions and counts are published with atomic adds; a
// record is copied before the write position that makes it visible moves.
// FreeBlocks and the destructor run when neither side is active.
class BlockChainQueue
{
public:
    BlockChainQueue(uint32_t byteLimit, uint32_t firstBlockSize, MemoryLabel label);
    ~BlockChainQueue();
    BlockChainQueue(const BlockChainQueue&) = delete;
    BlockChainQueue& operator=(const BlockChainQueue&) = delete;

    // False only when the byte limit leaves no room.
    bool Push(const void* record, uint32_t size);
    // The oldest record of the given size, or null; it stays queued until Pop.
    const void* Peek(uint32_t size);
    void Pop(uint32_t size);
    bool Empty() const { return m_Used.load(std::memory_order_acquire) == 0; }

    void FreeBlocks();

    int32_t GetCapacity() const { return m_Capacity.load(std::memory_order_acquire); }
    int32_t GetUsed() const { return m_Used.load(std::memory_order_acquire); }
    int GetBlockCount() const;

private:
    struct Block
    {
        uint8_t* storage;
        bool ownsStorage;
        MemoryLabel label;
        uint32_t size;
        std::atomic<uint32_t> readPosition;
        std::atomic<uint32_t> writePosition;
        std::atomic<Block*> next;
    };

    Block* AllocateBlock(uint32_t size);
    void FreeBlock(Block* block);
    Block* AppendBlock();

    uint32_t m_ByteLimit;
    uint32_t m_FirstBlockSize;
    MemoryLabel m_Label;
    std::atomic<int32_t> m_Capacity;
    std::atomic<int32_t> m_Used;
    Block* m_Head;
    std::atomic<Block*> m_Tail;
};
