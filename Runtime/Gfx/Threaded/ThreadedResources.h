#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GfxDevice/VertexDeclarationCache.h"

// What the device client hands out at once while the real objects are made
// later on the render thread. The creation command fills the real pointer;
// every later command carries the proxy's address; the delete command makes
// the worker destroy the real object and free the proxy.

// A vertex or index buffer of the client (label GfxThread, alignment 16).
class ThreadedBuffer : public GfxBuffer
{
public:
    // Open between BeginBufferWrite and EndBufferWrite.
    uint8_t* stagingBlock = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    GfxBuffer* realBuffer = nullptr;
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* realDeclaration = nullptr;
    bool created = false;
};

// The client's declarations, one proxy per layout.
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
};

// A skin pose buffer of the client (label GfxThread, alignment 16).
struct ThreadedGPUSkinPoseBuffer
{
    int32_t boneCount = 0;
    void* realPoseBuffer = nullptr;
};

// The caller's skinning description as the real device must read it: the
// client's pose buffer and its source, influence and destination buffers
// replaced by the real objects they stand for.
inline GPUSkinningInfo RealSkinningInfo(const GPUSkinningInfo& info)
{
    const auto real = [](VertexBuffer* proxy) -> VertexBuffer*
    {
        if (proxy == nullptr)
            return nullptr;
        return static_cast<VertexBuffer*>(
            static_cast<ThreadedBuffer*>(static_cast<GfxBuffer*>(proxy))->realBuffer);
    };
    GPUSkinningInfo result = info;
    result.source.buffer = real(info.source.buffer);
    result.destination = real(info.destination);
    result.boneInfluences = real(info.boneInfluences);
    result.poseBuffer = info.poseBuffer != nullptr
                            ? static_cast<ThreadedGPUSkinPoseBuffer*>(info.poseBuffer)->realPoseBuffer
                            : nullptr;
    return result;
}

// The client's render surface record: the surface description, the real
// device's record and the load-state word (0 reset, 1 cleared, 2 drawn into,
// 3 left after use). Label GfxDevice, alignment 16.
struct ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* realSurface;
    int32_t loadState;
};

// A render-state record: the description followed by the real handle.
template <class Description, class Handle> struct ClientDeviceState
{
    Description description;
    const Handle* realState;
};
typedef ClientDeviceState<GfxBlendState, DeviceBlendState> ClientBlendState;
typedef ClientDeviceState<GfxDepthState, DeviceDepthState> ClientDepthState;
typedef ClientDeviceState<GfxStencilState, DeviceStencilState> ClientStencilState;
typedef ClientDeviceState<GfxRasterState, DeviceRasterState> ClientRasterState;

// Boxes of compute objects (label GfxThread, alignment 16).
struct ComputeProgramBox
{
    uint64_t realHandle = 0;
};
struct ComputeConstantBufferBox
{
    uint64_t realHandle = 0;
    int32_t size = 0;
};
