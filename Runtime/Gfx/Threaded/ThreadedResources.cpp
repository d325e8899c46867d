/*
 * Makes and frees the proxies by hand: placement new in raw GfxThread memory, so destroying one
 * must run the destructor explicitly and free the block under the same label.
 */
#include "Runtime/Gfx/Threaded/ThreadedResources.h"

#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"

VertexDeclaration* ThreadedVertexDeclarationCache::CreateDeclaration(const VertexChannelsLayout&)
{
    void* memory = MemoryManagerAllocate(sizeof(ThreadedVertexDeclaration), 16, kMemGfxThread,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    return new (memory) ThreadedVertexDeclaration();
}

void ThreadedVertexDeclarationCache::DestroyDeclaration(VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return;
    declaration->~VertexDeclaration();
    MemoryManagerFree(declaration, kMemGfxThread);
}
