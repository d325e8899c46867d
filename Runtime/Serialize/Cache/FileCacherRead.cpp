#include "Runtime/Serialize/Cache/FileCacherRead.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
const int kInitialSlotCount = 2;
const uint64_t kCacheLineSize = 64;
const uint64_t kPrefetchBytes = 16 << 10;
} // namespace

FileCacherRead::FileCacherRead(const char* path, uint64_t cacheSize, int slotCount)
    : m_CacheSize(cacheSize), m_FileSize(0), m_Path(ToAbsolutePath(path)),
      m_SlotCount(std::clamp(slotCount, kInitialSlotCount, kMaxSlotCount)), m_ActiveSlots(kInitialSlotCount),
      m_LastLocked(-2)
{
    m_FileSize = GetFileSize(m_Path.c_str());
    for (int i = 0; i < kMaxSlotCount; ++i)
    {
        CacheSlot& slot = m_Slots[i];
        slot.buffer = i < m_ActiveSlots
                          ? static_cast<uint8_t*>(MemoryManagerAllocate(
                                m_CacheSize, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__))
                          : nullptr;
        slot.block = -1;
        slot.locked = 0;
    }
}

FileCacherRead::~FileCacherRead()
{
    for (int i = 0; i < m_ActiveSlots; ++i)
    {
        AsyncReadWaitDone(m_Commands[i]);
        MemoryManagerFree(m_Slots[i].buffer, kMemFile);
    }
    AsyncReadCloseCachedFile(m_Path.c_str());
}

void FileCacherRead::GrowSlots()
{
    for (int i = m_ActiveSlots; i < m_SlotCount; ++i)
        m_Slots[i].buffer = static_cast<uint8_t*>(
            MemoryManagerAllocate(m_CacheSize, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
    m_ActiveSlots = m_SlotCount;
}

bool FileCacherRead::PrepareBlock(int32_t block, int slot)
{
    if (!BlockExists(block))
        return false;
    uint64_t offset = m_CacheSize * static_cast<uint64_t>(block);
    AsyncReadCommand& command = m_Commands[slot];
    command.path = m_Path;
    command.buffer = m_Slots[slot].buffer;
    command.size = std::min(m_CacheSize, m_FileSize - offset);
    command.offset = offset;
    m_Slots[slot].block = block;
    return true;
}

bool FileCacherRead::RequestBlock(int32_t block, int slot)
{
    if (!PrepareBlock(block, slot))
        return false;
    AsyncReadRequest(m_Commands[slot]);
    return true;
}

int FileCacherRead::FindSlot(int32_t block) const
{
    for (int i = 0; i < m_ActiveSlots; ++i)
        if (m_Slots[i].block == block)
            return i;
    return -1;
}

// A slot for a block no slot holds: the highest-numbered unlocked slot whose
// command is done and whose block the caller will not want next (the window
// block + 1 to windowEnd); failing that, the unlocked slot outside the window
// whose read was queued first, waited for.
int FileCacherRead::TakeSlot(int32_t block, int32_t windowEnd)
{
    auto inWindow = [&](int slot) { return m_Slots[slot].block > block && m_Slots[slot].block <= windowEnd; };
    for (int i = m_ActiveSlots - 1; i >= 0; --i)
        if (m_Slots[i].locked == 0 && !IsPending(i) && !inWindow(i))
            return i;
    int chosen = -1;
    for (int i = 0; i < m_ActiveSlots && chosen < 0; ++i)
        if (m_Slots[i].locked == 0 && !inWindow(i))
            chosen = i;
    for (int i = 0; i < m_ActiveSlots && chosen < 0; ++i)
        if (m_Slots[i].locked == 0)
            chosen = i;
    if (chosen < 0)
        chosen = 0;
    AsyncReadWaitDone(m_Commands[chosen]);
    return chosen;
}

int FileCacherRead::FindOrLoadBlock(int32_t block, int32_t windowEnd)
{
    int found = FindSlot(block);
    if (found >= 0)
        return found;
    int taken = TakeSlot(block, windowEnd);
    RequestBlock(block, taken);
    return taken;
}

// Queues the blocks after the current one up to windowEnd that no slot holds,
// into slots that are free now; never waits. With more than two slots the
// queue is topped up only once half the window is missing (or the next block
// is), and the blocks are queued together, so that the read thread finds
// several commands per wake.
void FileCacherRead::ReadAhead(int32_t block, int32_t windowEnd)
{
    if (windowEnd - block > 1 && block < INT32_MAX && FindSlot(block + 1) >= 0)
    {
        int32_t missing = 0;
        for (int32_t ahead = block + 2; ahead <= windowEnd && BlockExists(ahead); ++ahead)
            missing += FindSlot(ahead) < 0 ? 1 : 0;
        if (missing * 2 < windowEnd - block)
            return;
    }
    AsyncReadCommand* queued[kMaxSlotCount];
    int queuedCount = 0;
    for (int32_t ahead = block + 1; ahead <= windowEnd && BlockExists(ahead); ++ahead)
    {
        if (FindSlot(ahead) >= 0)
            continue;
        int free = -1;
        for (int i = m_ActiveSlots - 1; i >= 0 && free < 0; --i)
        {
            const CacheSlot& slot = m_Slots[i];
            bool keep = slot.block >= block && slot.block <= windowEnd;
            if (slot.locked == 0 && !keep && !IsPending(i))
                free = i;
        }
        // A slot prepared here holds a block of the window: the search
        // above keeps it although its command is not queued yet.
        if (free < 0)
            break;
        PrepareBlock(ahead, free);
        queued[queuedCount++] = &m_Commands[free];
    }
    AsyncReadRequestGroup(queued, queuedCount);
}

void FileCacherRead::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    const bool inOrder = block == m_LastLocked + 1;
    m_LastLocked = block;
    // Grow once an in-order walk has more blocks ahead than two slots cover.
    if (inOrder && m_ActiveSlots < m_SlotCount && block <= INT32_MAX - kInitialSlotCount &&
        BlockExists(block + kInitialSlotCount))
        GrowSlots();
    const int32_t depth = inOrder ? m_ActiveSlots - 1 : 1;
    const int32_t windowEnd = block > INT32_MAX - depth ? INT32_MAX : block + depth;

    if (!BlockExists(block))
    {
        // A block at or past the end of the file is never requested: nothing
        // may be read from it, and no slot is taken for it.
        *begin = m_Slots[0].buffer;
        *end = m_Slots[0].buffer;
        return;
    }

    int slot = FindOrLoadBlock(block, windowEnd);
    ReadAhead(block, windowEnd);

    AsyncReadCommand& command = m_Commands[slot];
    AsyncReadWaitDone(command);
    CacheSlot& cacheSlot = m_Slots[slot];
    cacheSlot.locked = 1;
    *begin = cacheSlot.buffer;
    // A failed block read leaves zeros rather than the bytes of an older block.
    if (command.status == kAsyncReadFailed)
        std::memset(cacheSlot.buffer, 0, command.size);
    *end = cacheSlot.buffer + command.size;
    // The read thread's core wrote the block: ask for its lines at once
    // rather than missing on them one after the other while decoding (the
    // first kPrefetchBytes of larger blocks; the hardware follows on).
    const uint64_t prefetch = std::min(command.size, kPrefetchBytes);
    for (uint64_t offset = 0; offset < prefetch; offset += kCacheLineSize)
        __builtin_prefetch(cacheSlot.buffer + offset, 0, 3);
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    for (int i = 0; i < m_ActiveSlots; ++i)
    {
        CacheSlot& slot = m_Slots[i];
        if (slot.block == block && slot.locked != 0)
        {
            slot.locked = 0;
            return;
        }
    }
}

void FileCacherRead::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ReportLogMessage("m_FileSize - position < size", 0, __FILE__, __LINE__, 0x8011, 0);
    m_DirectCommand.path = m_Path;
    m_DirectCommand.buffer = destination;
    m_DirectCommand.size = size;
    m_DirectCommand.offset = position;
    AsyncReadRequest(m_DirectCommand);
    AsyncReadWaitDone(m_DirectCommand);
}
