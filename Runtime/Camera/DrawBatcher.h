#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

class BaseRenderer;
class GfxDevice;
struct BuiltinShaderParamValues;
struct RenderNodeQueue;
struct TransformInfo;
struct VertexChannelBindings;

// A pass as it was applied for drawing: the vertex channel bindings the
// device was set up with, and whether draws of it may be batched.
struct AppliedPass
{
    const VertexChannelBindings* channels = nullptr;
    bool allowsBatching = true;

    bool operator==(const AppliedPass& other) const
    {
        return channels == other.channels && allowsBatching == other.allowsBatching;
    }
};

// The render loops' per-object property sheet and draw collector: consecutive
// draws of the same applied pass and renderer kind are handed to the
// renderer's batched draw in one call. Lives on the stack for one loop stage
// and must be flushed before it goes (the destructor flushes what is left).
//
// Threading: the thread that owns the device.
class DrawBatcher : public ShaderPropertySheet
{
public:
    DrawBatcher(GfxDevice& device, int callerValue);
    ~DrawBatcher();
    DrawBatcher(const DrawBatcher&) = delete;
    DrawBatcher& operator=(const DrawBatcher&) = delete;

    // Hands the sheet to the device and empties it, keeping its storage.
    void ApplyProperties();

    void AddRenderer(BaseRenderer& renderer, const TransformInfo& transform, int subsetIndex,
                     const AppliedPass& pass);
    void DrawRendererNow(BaseRenderer& renderer, const TransformInfo& transform, int subsetIndex,
                         const AppliedPass& pass);

    // Node draws come from this queue.
    void SetNodeQueue(RenderNodeQueue* queue) { m_NodeQueue = queue; }
    RenderNodeQueue* GetNodeQueue() const { return m_NodeQueue; }
    void AddNode(int nodeIndex, int subsetIndex, const AppliedPass& pass);
    void DrawNodeNow(int nodeIndex, int subsetIndex, const AppliedPass& pass);

    void Flush();
    // Room for `count` pending draws (a loop that knows how many it may add
    // saves the list's regrowth and copies).
    void ReservePending(size_t count)
    {
        m_Pending.reserve(count);
        m_PendingRenderers.reserve(count);
    }

    bool HasPendingDraws() const { return !m_Pending.empty(); }
    size_t GetPendingDrawCount() const { return m_Pending.size(); }
    GfxDevice& GetDevice() const { return *m_Device; }
    BuiltinShaderParamValues& GetBuiltinParamValues() const { return *m_BuiltinValues; }
    int GetCallerValue() const { return m_CallerValue; }
    void SetBatchingAllowed(bool allowed) { m_BatchingAllowed = allowed; }

private:
    void ApplyPropertiesIfAny()
    {
        if (GetPropertyCount() > 0)
            ApplyProperties();
    }
    bool BeginDraw(const AppliedPass& pass, uint8_t rendererKind, bool supportsBatching);
    // The renderer's DrawItemRenderer side (null when it has none); the cast
    // is worked out once per renderer class and reused while the class
    // repeats.
    DrawItemRenderer* AsDrawItemRenderer(BaseRenderer& renderer);
    void DrawOne(size_t index);

    GfxDevice* m_Device;
    BuiltinShaderParamValues* m_BuiltinValues;
    int m_CallerValue;
    // Pending draws: the items handed to batched submission and, beside
    // them, the renderer of each item added by renderer (null for nodes).
    dynamic_array<DrawItem> m_Pending;
    dynamic_array<BaseRenderer*> m_PendingRenderers;
    AppliedPass m_CurrentPass;
    bool m_HasCurrentPass = false;
    uint8_t m_CurrentRendererKind = 0;
    bool m_BatchingAllowed = true;
    RenderNodeQueue* m_NodeQueue = nullptr;
    const std::type_info* m_CastType = nullptr;
    std::ptrdiff_t m_CastOffset = 0;
    bool m_CastIsDrawItem = false;
};
