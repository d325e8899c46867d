#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

// What GfxDevice::SkinOnGPU skins: the mesh's source stream (its first 16
// bytes, whose first pointer is the vertex buffer), the output buffer, the
// pose buffer, the bone-influence buffer, then vertex count, bones per vertex
// (1, 2 or 4) and the source stream's channel mask. The caller keeps the
// record alive until the device has consumed the call (a threaded device
// reads it on the render thread).
struct GPUSkinningInfo
{
    VertexStreamSource source;
    VertexBuffer* destination = nullptr;
    void* poseBuffer = nullptr;
    VertexBuffer* boneInfluences = nullptr;
    int32_t vertexCount = 0;
    int32_t bonesPerVertex = 0;
    uint32_t channelMask = 0;
};
static_assert(sizeof(VertexStreamSource) == 16);
