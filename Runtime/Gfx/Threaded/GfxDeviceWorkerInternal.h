#pragma once

// Shared by the worker's source files only.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Gfx/Threaded/ThreadedResources.h"

namespace GfxDeviceWorkerInternal
{
inline GfxBuffer* RealBuffer(void* proxy)
{
    return proxy != nullptr ? static_cast<ThreadedBuffer*>(proxy)->realBuffer : nullptr;
}

inline RenderSurfaceBase* RealSurface(void* record)
{
    return record != nullptr ? static_cast<ClientRenderSurface*>(record)->realSurface : nullptr;
}

inline VertexDeclaration* RealDeclaration(void* proxy)
{
    return proxy != nullptr ? static_cast<ThreadedVertexDeclaration*>(proxy)->realDeclaration : nullptr;
}

template <class T> T Field(const void* record, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(T));
    return value;
}

template <class T> void StoreSlot(void* slot, const T& value)
{
    if (slot != nullptr)
        std::memcpy(slot, &value, sizeof(T));
}
} // namespace GfxDeviceWorkerInternal
