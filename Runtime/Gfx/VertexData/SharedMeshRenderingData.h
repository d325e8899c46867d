#pragma once

#include <cstdint>

#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"
#include "Runtime/Gfx/VertexData/VertexData.h"

class GfxDevice;
class IndexBuffer;
class VertexBuffer;
class MeshVertexFormat;

// The GPU copy of a mesh: one index buffer and a vertex buffer per vertex
// stream with the stride it was uploaded with, and the vertex format of the
// uploaded layout. Shared by reference with the render thread; the mesh makes
// it private before it uploads (Mesh::UnshareRenderingData). Destroying the
// record deletes no buffer: the handles pass from record to record and are
// deleted only through the release services below.
class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    SharedMeshRenderingData() = default;
    // Takes over the handles, strides and vertex format.
    SharedMeshRenderingData(const SharedMeshRenderingData& other);

    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffers[kMaxVertexStreams] = {};
    uint32_t vertexStrides[kMaxVertexStreams] = {};
    MeshVertexFormat* vertexFormat = nullptr;

    void CreateIndexBuffer(GfxDevice& device);
    void ReleaseIndexBuffer(GfxDevice& device);
    void ReleaseVertexBuffer(GfxDevice& device, int stream);
    // The index buffer, the four vertex buffers, and no vertex format.
    void ReleaseAll(GfxDevice& device);
};
