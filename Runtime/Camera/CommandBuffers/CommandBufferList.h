#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class RenderingCommandBuffer;
struct ShaderPassContext;

// Number of event lists of a camera (the camera render events 0-22) and of a
// light.
constexpr int kCameraCommandBufferListCount = 23;
constexpr int kLightCommandBufferListCount = 4;

// Points of a light's shadow rendering where its lists run.
enum LightRenderEvent : int32_t
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap = 1,
    kLightEventBeforeScreenspaceMask = 2,
    kLightEventAfterScreenspaceMask = 3,
};

// The command-buffer lists of a camera or a light: one block with a header
// (element size, list count) followed by the lists, each a growable array of
// buffers holding one reference each (memory label 67). Main thread only.
class CommandBufferList
{
public:
    typedef dynamic_array<RenderingCommandBuffer*> BufferArray;

    static CommandBufferList* Create(int listCount);
    // Every buffer of `source` copied into a new buffer of the new block.
    static CommandBufferList* CreateCopy(const CommandBufferList& source);
    // Clears and frees the block; null is ignored.
    static void Destroy(CommandBufferList* list);

    CommandBufferList(const CommandBufferList&) = delete;
    CommandBufferList& operator=(const CommandBufferList&) = delete;

    int GetListCount() const { return m_ListCount; }
    // Null for an index outside the lists.
    BufferArray* GetList(int index);
    const BufferArray* GetList(int index) const;
    // Adds `buffer` to the end of a list, taking a reference of its own.
    void AddCommandBuffer(int index, RenderingCommandBuffer* buffer);
    // Drops one reference of every buffer and frees each list's storage.
    void Clear();
    // Every buffer returns its temporary textures to the render buffer manager.
    void ReleaseTemporaryTextures();

private:
    CommandBufferList() = default;
    ~CommandBufferList() = default;
    BufferArray* Lists() { return reinterpret_cast<BufferArray*>(this + 1); }
    const BufferArray* Lists() const { return reinterpret_cast<const BufferArray*>(this + 1); }

    // Layout fields of the record that the lists follow; nothing reads them.
    [[maybe_unused]] int32_t m_ElementSize = static_cast<int32_t>(sizeof(BufferArray));
    int32_t m_ListCount = 0;
    [[maybe_unused]] int64_t m_Padding = 0;
};

// Runs every buffer of list `eventIndex` in order; nothing for a null block,
// an index outside it or an empty list.
void ExecuteCommandBuffers(const CommandBufferList* list, int eventIndex, ShaderPassContext& context);
