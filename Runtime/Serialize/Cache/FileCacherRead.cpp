#include "Runtime/Serialize/Cache/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

FileCacherRead::FileCacherRead(const char* path, uint64_t cacheSize)
    : m_CacheSize(cacheSize), m_FileSize(0), m_Path(ToAbsolutePath(path))
{
    m_FileSize = GetFileSize(m_Path.c_str());
    for (CacheSlot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(
            MemoryManagerAllocate(m_CacheSize, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
        slot.block = -1;
        slot.locked = 0;
    }
}

FileCacherRead::~FileCacherRead()
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        AsyncReadWaitDone(m_Commands[i]);
        MemoryManagerFree(m_Slots[i].buffer, kMemFile);
    }
    AsyncReadCloseCachedFile(m_Path.c_str());
}

bool FileCacherRead::RequestBlock(int32_t block, int slot)
{
    uint64_t offset = m_CacheSize * static_cast<uint64_t>(block);
    if (offset >= m_FileSize)
        return false;
    AsyncReadCommand& command = m_Commands[slot];
    command.path = m_Path;
    command.buffer = m_Slots[slot].buffer;
    command.size = std::min(m_CacheSize, m_FileSize - offset);
    command.offset = offset;
    m_Slots[slot].block = block;
    AsyncReadRequest(command);
    return true;
}

int FileCacherRead::FindOrLoadBlock(int32_t block)
{
    for (int i = 0; i < kSlotCount; ++i)
        if (m_Slots[i].block == block)
            return i;

    int taken = -1;
    for (int i = kSlotCount - 1; i >= 0 && taken < 0; --i)
        if (!IsPending(i))
            taken = i;
    if (taken < 0)
    {
        AsyncReadWaitDone(m_Commands[0]);
        taken = 0;
    }
    RequestBlock(block, taken);
    return taken;
}

void FileCacherRead::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    int slot = FindOrLoadBlock(block);
    int other = 1 - slot;
    if (!IsPending(other) && m_Slots[other].block != block + 1)
        RequestBlock(block + 1, other);

    AsyncReadCommand& command = m_Commands[slot];
    AsyncReadWaitDone(command);
    CacheSlot& cacheSlot = m_Slots[slot];
    cacheSlot.locked = 1;
    *begin = cacheSlot.buffer;
    if (cacheSlot.block != block)
    {
        // A block at or past the end of the file was never requested: the
        // slot keeps its old contents, of which nothing may be read.
        *end = cacheSlot.buffer;
        return;
    }
    // A failed block read leaves zeros rather than the bytes of an older block.
    if (command.status == kAsyncReadFailed)
        std::memset(cacheSlot.buffer, 0, command.size);
    *end = cacheSlot.buffer + command.size;
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    for (CacheSlot& slot : m_Slots)
    {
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
