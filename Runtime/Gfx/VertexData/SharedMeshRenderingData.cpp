/*
 * Creates and deletes the device buffers named by one record; a null handle means no buffer, so
 * repeated create or release calls do nothing further.
 */
#include "Runtime/Gfx/VertexData/SharedMeshRenderingData.h"

#include <algorithm>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

SharedMeshRenderingData::SharedMeshRenderingData(const SharedMeshRenderingData& other)
    : ThreadSharedObject(), indexBuffer(other.indexBuffer), vertexFormat(other.vertexFormat)
{
    // Only pointer values are copied, so both records name the same buffers afterwards and just
    // one of them may release them.
    std::copy(other.vertexBuffers, other.vertexBuffers + kMaxVertexStreams, vertexBuffers);
    std::copy(other.vertexStrides, other.vertexStrides + kMaxVertexStreams, vertexStrides);
}

void SharedMeshRenderingData::CreateIndexBuffer(GfxDevice& device)
{
    if (indexBuffer == nullptr)
        indexBuffer = device.CreateIndexBuffer();
}

void SharedMeshRenderingData::ReleaseIndexBuffer(GfxDevice& device)
{
    if (indexBuffer != nullptr)
        device.DeleteBuffer(indexBuffer);
    indexBuffer = nullptr;
}

void SharedMeshRenderingData::ReleaseVertexBuffer(GfxDevice& device, int stream)
{
    if (vertexBuffers[stream] != nullptr)
        device.DeleteBuffer(vertexBuffers[stream]);
    vertexBuffers[stream] = nullptr;
    // A stride of 0 goes with an empty stream slot.
    vertexStrides[stream] = 0;
}

void SharedMeshRenderingData::ReleaseAll(GfxDevice& device)
{
    ReleaseIndexBuffer(device);
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        ReleaseVertexBuffer(device, stream);
    // The format pointer is dropped without any delete call on the device.
    vertexFormat = nullptr;
}
