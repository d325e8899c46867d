#include "Runtime/Foundation/Containers/MemoryPool.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/DeferredStatic.h"

#include <cstring>

namespace
{
constexpr int kBubbleGranularity = 4096;
constexpr int kMinimumBlockSize = 8;

// Blocks of odd sizes are not pointer-aligned, so the free-list link is
// copied in and out bytewise.
void* ReadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void WriteLink(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
} // namespace

MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemoryLabel label, int alignment)
    : m_Bubbles(label), m_FreeHead(nullptr), m_MayGrow(true), m_Alignment(alignment), m_Label(label)
{
    m_BlockSize = blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize;
    // A bubble holds at least one block, or growth would never yield one.
    int size = bubbleSize < m_BlockSize ? m_BlockSize : bubbleSize;
    m_BubbleSize = (size + kBubbleGranularity - 1) / kBubbleGranularity * kBubbleGranularity;
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    for (void* bubble : m_Bubbles)
        MemoryManagerFree(bubble, m_Label);
}

void* MemoryPool::Allocate()
{
    return Allocate(static_cast<size_t>(m_BlockSize));
}

void* MemoryPool::Allocate(size_t bytes)
{
    if (bytes > static_cast<size_t>(m_BlockSize))
    {
        ErrorString(
            FormatScratchString("requested larger amount than block size! requested: %d, blocksize: %d",
                                static_cast<int>(bytes), m_BlockSize)
                .c_str());
        return nullptr;
    }
    if (m_FreeHead == nullptr && (!m_MayGrow || !AddBubble()))
        return nullptr;
    void* block = m_FreeHead;
    m_FreeHead = ReadLink(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    WriteLink(block, m_FreeHead);
    m_FreeHead = block;
}

bool MemoryPool::AddBubble()
{
    char* bubble = static_cast<char*>(
        MemoryManagerAllocate(static_cast<size_t>(m_BubbleSize), static_cast<size_t>(m_Alignment), m_Label,
                              kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return false;
    }
    m_Bubbles.push_back(bubble);
    // Linked in address order; the last block continues into the old list.
    for (int32_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        WriteLink(bubble + i * m_BlockSize, bubble + (i + 1) * m_BlockSize);
    WriteLink(bubble + (m_BlocksPerBubble - 1) * m_BlockSize, m_FreeHead);
    m_FreeHead = bubble;
    return true;
}

namespace
{
// Owns the registered pools: they die with the list.
class MemoryPoolList
{
public:
    ~MemoryPoolList()
    {
        for (MemoryPool* pool : m_Pools)
        {
            pool->~MemoryPool();
            MemoryManagerFree(pool, kMemPoolAlloc);
        }
    }
    void Add(MemoryPool* pool) { m_Pools.push_back(pool); }

private:
    dynamic_array<MemoryPool*> m_Pools{kMemPoolAlloc};
};

// Constructed on first use, so a pool registered by another unit's static
// initialiser still finds its list.
DeferredStatic<MemoryPoolList>& GetMemoryPoolList()
{
    static DeferredStatic<MemoryPoolList> list("MemoryPools", "Memory", kMemPoolAlloc, 16,
                                               kDeferredStaticCreateAtInit, 0);
    return list;
}

const bool gMemoryPoolListRegistered = (GetMemoryPoolList(), true);
} // namespace

void RegisterMemoryPool(MemoryPool* pool)
{
    if (pool == nullptr)
        return;
    // Registered before the table ran: the list is made now.
    if (MemoryPoolList* list = GetMemoryPoolList().Create())
        list->Add(pool);
}
