#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/Objects/Utility/IntrusiveList.h"

class MemoryPool;
class RenderTexture;

// Flags of RenderBufferManager::GetTempBuffer.
enum TempBufferFlags
{
    kRBCubemap = 1,
    kRBCreateLazily = 2,
    kRBRandomWrite = 4,
};

// The pool of temporary render textures: callers ask for a texture of a
// description and give it back; released textures are kept for reuse and
// destroyed once unused for more than a number of garbage collections. The
// textures belong to the object model; the manager keeps instance IDs only.
// Main thread only.
class RenderBufferManager
{
public:
    RenderBufferManager();
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // width or height below 1 takes the current camera's size (negative
    // values divide it). depthFormat 0-2; readWrite 0 default, 1 linear,
    // 2 sRGB; antiAliasing 1, 2, 4 or 8. Null for an invalid request.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                 int readWrite, int antiAliasing);
    void ReleaseTempBuffer(RenderTexture* texture);
    void GarbageCollect(int maxAge);
    void ReleaseAll();

    size_t GetFreeCount() const { return m_FreeCount; }
    size_t GetInUseCount() const { return m_InUse.size(); }
    int32_t GetCreatedCount() const { return m_CreatedCount; }

private:
    struct FreeTempBuffer
    {
        explicit FreeTempBuffer(uint32_t inStamp, int32_t inTexture)
            : link(this), stamp(inStamp), textureID(inTexture)
        {
        }
        ListNode<FreeTempBuffer> link;
        uint32_t stamp;
        int32_t textureID;
    };

    void RemoveFreeEntry(FreeTempBuffer* entry);

    List<FreeTempBuffer> m_FreeList;
    size_t m_FreeCount = 0;
    std::set<int32_t> m_InUse;
    int32_t m_CreatedCount = 0;
    uint32_t m_FrameCounter = 0;
    MemoryPool* m_NodePool = nullptr;
};

void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
// Null before InitializeRenderBufferManager and after the clean-up.
RenderBufferManager* GetRenderBufferManagerPtr();
RenderBufferManager& GetRenderBufferManager();
