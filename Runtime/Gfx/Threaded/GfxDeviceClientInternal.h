/*
 * Supplies the building blocks of the device client's methods: labelled creation and destruction,
 * the step from a client-side proxy to the real object behind it, and two macros that choose
 * between a direct call and a command. Both macros expand inside a client method and use its
 * m_RealDevice, its CommandRing() and one of its mode flags. A command is opened with its
 * identifier, filled by the writes argument and then published, in that order. The proxy helpers
 * cast without a check, so the object passed must really be of the proxy type.
 */
#pragma once

// Shared by the device client's source files only.

#include <cstring>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/Threaded/GfxCommandTable.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"

namespace GfxDeviceClientInternal
{

// T() value-initializes, so a plain struct without a constructor of its own starts zeroed. The
// object has to go back through DeleteLabelled, not through delete, because its memory comes from
// the memory manager.
template <class T> T* NewLabelled(MemoryLabel label, size_t alignment)
{
    void* memory =
        MemoryManagerAllocate(sizeof(T), alignment, label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (memory) T();
}

// The object must not be null, and T must be the type it was created as, since T's destructor is
// called directly.
template <class T> void DeleteLabelled(T* object, MemoryLabel label)
{
    object->~T();
    MemoryManagerFree(object, label);
}

inline ThreadedBuffer* Proxy(GfxBuffer* buffer)
{
    return static_cast<ThreadedBuffer*>(buffer);
}
// Null stays null, so an optional buffer needs no test at the call. The worker fills realBuffer
// when it executes the create command, so the field means nothing before that.
inline GfxBuffer* RealOf(GfxBuffer* buffer)
{
    return buffer != nullptr ? Proxy(buffer)->realBuffer : nullptr;
}
inline VertexDeclaration* RealOf(VertexDeclaration* declaration)
{
    return declaration != nullptr ? static_cast<ThreadedVertexDeclaration*>(declaration)->realDeclaration
                                  : nullptr;
}
inline ClientRenderSurface* Record(RenderSurfaceBase* surface)
{
    return static_cast<ClientRenderSurface*>(surface);
}

// Changes the client's record only; a null surface is ignored.
inline void SetLoadState(RenderSurfaceBase* surface, int state)
{
    if (surface != nullptr)
        Record(surface)->loadState = state;
}
} // namespace GfxDeviceClientInternal

// Pattern of most operations: the real device at once when not serializing,
// otherwise the command with the given payload writes.
#define ORVEX_FORWARD_OR_WRITE(call, id, writes)                                                             \
    do                                                                                                       \
    {                                                                                                        \
        if (!m_Serializing)                                                                                  \
        {                                                                                                    \
            if (m_RealDevice != nullptr)                                                                     \
                m_RealDevice->call;                                                                          \
            return;                                                                                          \
        }                                                                                                    \
        GfxCommandWriter w(CommandRing(), id);                                                               \
        writes;                                                                                              \
        w.PublishAsAsked();                                                                                  \
    } while (0)

// Differs from the macro above in testing m_Threaded instead of m_Serializing. The return in the
// direct branch leaves the enclosing method, so the macro fits only methods that return void, and
// code after it runs only when a command was written.
#define ORVEX_THREADED_OR_FORWARD(call, id, writes)                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (!m_Threaded)                                                                                     \
        {                                                                                                    \
            if (m_RealDevice != nullptr)                                                                     \
                m_RealDevice->call;                                                                          \
            return;                                                                                          \
        }                                                                                                    \
        GfxCommandWriter w(CommandRing(), id);                                                               \
        writes;                                                                                              \
        w.PublishAsAsked();                                                                                  \
    } while (0)
