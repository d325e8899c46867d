/*
 * Stores and replays command buffers grouped by event index, with all the lists in one memory
 * block behind a small header. Create builds the header and the arrays in place, and Destroy has
 * to take them apart by hand in the reverse manner. Each stored pointer stands for one reference,
 * gained in AddCommandBuffer or CreateCopy and dropped in Clear. ExecuteCommandBuffers reaches the
 * buffers through the range-checked GetList.
 */
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"

#include <new>

#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

// Lists() takes the arrays to start right behind the header, so a change of either size changes
// the block's layout.
static_assert(sizeof(CommandBufferList) == 16);
static_assert(sizeof(CommandBufferList::BufferArray) == 32);

CommandBufferList* CommandBufferList::Create(int listCount)
{
    if (listCount < 0)
        listCount = 0;
    // For a camera's 23 lists this is 16 + 32 * 23 = 752 bytes. The clamp above keeps a negative
    // count from turning into a huge size here.
    const size_t bytes = sizeof(CommandBufferList) + sizeof(BufferArray) * static_cast<size_t>(listCount);
    void* memory = ORVEX_MALLOC_ALIGNED(kMemDynamicArray, bytes, alignof(BufferArray));
    CommandBufferList* list = new (memory) CommandBufferList();
    list->m_ListCount = listCount;
    for (int i = 0; i < listCount; ++i)
        new (list->Lists() + i) BufferArray(kMemDynamicArray);
    return list;
}

CommandBufferList* CommandBufferList::CreateCopy(const CommandBufferList& source)
{
    CommandBufferList* list = Create(source.m_ListCount);
    for (int i = 0; i < source.m_ListCount; ++i)
    {
        const BufferArray& from = source.Lists()[i];
        BufferArray& to = list->Lists()[i];
        to.reserve(from.size());
        for (RenderingCommandBuffer* buffer : from)
        {
            // No AddRef here: the list takes over the reference the new buffer is created with.
            // Null entries are left out, so a copied list can be shorter than its source.
            if (buffer != nullptr)
                to.push_back(RenderingCommandBuffer::CreateCopy(*buffer));
        }
    }
    return list;
}

void CommandBufferList::Destroy(CommandBufferList* list)
{
    if (list == nullptr)
        return;
    // References are dropped first, because the array destructors below free storage but do not
    // release the buffers.
    list->Clear();
    for (int i = 0; i < list->m_ListCount; ++i)
        list->Lists()[i].~BufferArray();
    list->~CommandBufferList();
    ORVEX_FREE(kMemDynamicArray, list);
}

CommandBufferList::BufferArray* CommandBufferList::GetList(int index)
{
    return index >= 0 && index < m_ListCount ? Lists() + index : nullptr;
}

const CommandBufferList::BufferArray* CommandBufferList::GetList(int index) const
{
    return index >= 0 && index < m_ListCount ? Lists() + index : nullptr;
}

void CommandBufferList::AddCommandBuffer(int index, RenderingCommandBuffer* buffer)
{
    BufferArray* list = GetList(index);
    if (list == nullptr || buffer == nullptr)
        return;
    // Taken only after both checks, so a rejected call leaves the buffer's reference count as it
    // was.
    buffer->AddRef();
    list->push_back(buffer);
}

void CommandBufferList::Clear()
{
    for (int i = 0; i < m_ListCount; ++i)
    {
        BufferArray& list = Lists()[i];
        for (RenderingCommandBuffer* buffer : list)
        {
            if (buffer != nullptr)
                buffer->Release(RenderingCommandBuffer::kLabel);
        }
        list = BufferArray(kMemDynamicArray);
    }
}

void CommandBufferList::ReleaseTemporaryTextures()
{
    for (int i = 0; i < m_ListCount; ++i)
    {
        for (RenderingCommandBuffer* buffer : Lists()[i])
        {
            if (buffer != nullptr)
                buffer->ReleaseTemporaryTextures();
        }
    }
}

void ExecuteCommandBuffers(const CommandBufferList* list, int eventIndex, ShaderPassContext& context)
{
    if (list == nullptr)
        return;
    const CommandBufferList::BufferArray* buffers = list->GetList(eventIndex);
    if (buffers == nullptr)
        return;
    for (RenderingCommandBuffer* buffer : *buffers)
    {
        if (buffer != nullptr)
            buffer->Execute(context);
    }
}
