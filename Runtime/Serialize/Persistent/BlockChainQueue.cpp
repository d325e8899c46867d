#include "Runtime/Serialize/Persistent/BlockChainQueue.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

uint32_t LargestPowerOfTwoNotAbove(uint32_t value)
{
    uint32_t result = 1;
    while (result <= value / 2)
        result <<= 1;
    return result;
}
} // namespace

BlockChainQueue::BlockChainQueue(uint32_t byteLimit, uint32_t firstBlockSize, MemoryLabel label)
    : m_ByteLimit(byteLimit), m_FirstBlockSize(RoundUpToPowerOfTwo(firstBlockSize)), m_Label(label),
      m_Capacity(0), m_Used(0), m_Head(nullptr), m_Tail(nullptr)
{
    Block* first = AllocateBlock(m_FirstBlockSize);
    m_Head = first;
    m_Tail.store(first, std::memory_order_release);
    m_Capacity.fetch_add(static_cast<int32_t>(first->size), std::memory_order_seq_cst);
}

BlockChainQueue::~BlockChainQueue()
{
    FreeBlocks();
}

BlockChainQueue::Block* BlockChainQueue::AllocateBlock(uint32_t size)
{
    Block* block = new Block();
    block->storage = static_cast<uint8_t*>(
        MemoryManagerAllocate(size, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    block->ownsStorage = true;
    block->label = m_Label;
    block->size = size;
    block->readPosition.store(0, std::memory_order_relaxed);
    block->writePosition.store(0, std::memory_order_relaxed);
    block->next.store(nullptr, std::memory_order_relaxed);
    return block;
}

void BlockChainQueue::FreeBlock(Block* block)
{
    if (block->ownsStorage)
        MemoryManagerFree(block->storage, block->label);
    delete block;
}

void BlockChainQueue::FreeBlocks()
{
    Block* block = m_Head;
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        FreeBlock(block);
        block = next;
    }
    m_Head = nullptr;
    m_Tail.store(nullptr, std::memory_order_release);
    m_Capacity.store(0, std::memory_order_release);
    m_Used.store(0, std::memory_order_release);
}

int BlockChainQueue::GetBlockCount() const
{
    int count = 0;
    for (Block* block = m_Head; block != nullptr; block = block->next.load(std::memory_order_acquire))
        ++count;
    return count;
}

BlockChainQueue::Block* BlockChainQueue::AppendBlock()
{
    Block* tail = m_Tail.load(std::memory_order_relaxed);
    const int32_t capacity = m_Capacity.load(std::memory_order_acquire);
    const uint32_t size = capacity > 0 ? LargestPowerOfTwoNotAbove(2u * static_cast<uint32_t>(capacity) - 1u)
                                       : m_FirstBlockSize;
    Block* block = AllocateBlock(size);
    m_Capacity.fetch_add(static_cast<int32_t>(size), std::memory_order_seq_cst);
    if (tail == nullptr)
        m_Head = block;
    m_Tail.store(block, std::memory_order_release);
    if (tail != nullptr)
        tail->next.store(block, std::memory_order_release);
    return block;
}

bool BlockChainQueue::Push(const void* record, uint32_t size)
{
    const uint32_t used = static_cast<uint32_t>(m_Used.load(std::memory_order_acquire));
    if (used + size > m_ByteLimit || used + size < used)
        return false;

    Block* tail = m_Tail.load(std::memory_order_relaxed);
    if (tail == nullptr)
        tail = AppendBlock();
    uint32_t write = tail->writePosition.load(std::memory_order_relaxed);
    uint32_t read = tail->readPosition.load(std::memory_order_acquire);
    uint32_t contiguous = tail->size - write % tail->size;
    uint32_t room = tail->size + read - write;
    uint32_t free = contiguous < room ? contiguous : room;
    if (free > m_ByteLimit - used)
        free = m_ByteLimit - used;
    if (free < size)
    {
        tail = AppendBlock();
        write = 0;
    }

    std::memcpy(tail->storage + write % tail->size, record, size);
    tail->writePosition.fetch_add(size, std::memory_order_seq_cst);
    const uint32_t nowUsed =
        static_cast<uint32_t>(m_Used.fetch_add(static_cast<int32_t>(size), std::memory_order_seq_cst)) + size;

    write += size;
    read = tail->readPosition.load(std::memory_order_acquire);
    if (tail->size + read == write && nowUsed < m_ByteLimit)
        AppendBlock();
    return true;
}

const void* BlockChainQueue::Peek(uint32_t size)
{
    for (;;)
    {
        Block* head = m_Head;
        if (head == nullptr)
            return nullptr;
        // The next link is read before the write position: once a block has a
        // successor, the producer has finished writing to it.
        Block* next = head->next.load(std::memory_order_acquire);
        const uint32_t read = head->readPosition.load(std::memory_order_relaxed);
        const uint32_t write = head->writePosition.load(std::memory_order_acquire);
        const uint32_t contiguous = head->size - read % head->size;
        if (write - read >= size && contiguous >= size)
            return head->storage + read % head->size;
        if (next == nullptr || read != write)
            return nullptr;
        m_Capacity.fetch_sub(static_cast<int32_t>(head->size), std::memory_order_seq_cst);
        m_Head = next;
        FreeBlock(head);
    }
}

void BlockChainQueue::Pop(uint32_t size)
{
    Block* head = m_Head;
    head->readPosition.fetch_add(size, std::memory_order_seq_cst);
    m_Used.fetch_sub(static_cast<int32_t>(size), std::memory_order_seq_cst);
    Block* next = head->next.load(std::memory_order_acquire);
    if (next != nullptr && head->readPosition.load(std::memory_order_relaxed) ==
                               head->writePosition.load(std::memory_order_acquire))
    {
        m_Capacity.fetch_sub(static_cast<int32_t>(head->size), std::memory_order_seq_cst);
        m_Head = next;
        FreeBlock(head);
    }
}
