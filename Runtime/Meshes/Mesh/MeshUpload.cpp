// Uploading a mesh to the graphics device and handing renderers the buffers
// to draw with. Main thread; the render thread reads the shared records it
// holds references on.
#include "Runtime/Meshes/Mesh/Mesh.h"

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TriangulatedIndices.h"

namespace
{
// UpdateBuffer flag: the data pointer stays valid until the device has
// consumed the command, so a threaded device need not copy the bytes.
constexpr uint32_t kBufferDataStaysValid = 1;
} // namespace

bool Mesh::GetMeshBuffers(MeshBuffers& buffers, uint32_t requestedChannels, const Mesh* additionalStreams,
                          int flags)
{
    // Uploading is put off until buffers are asked for. A mesh that is neither readable nor keeps
    // its vertices is not uploaded from here, whatever its dirty flags say.
    if ((m_IsReadable || m_KeepVertices) && (m_StateFlags & (kVerticesDirty | kIndicesDirty)) != 0)
        UploadToGfxDevice();
    MeshRenderNodeData data;
    data.sharedMesh = m_SharedData;
    data.renderingData = m_RenderingData;
    data.meshInstanceID = GetInstanceID();
    if (additionalStreams != nullptr)
    {
        // The extra mesh's records are taken as they are; only this mesh is brought up to date
        // here.
        data.additionalSharedMesh = additionalStreams->m_SharedData;
        data.additionalRenderingData = additionalStreams->m_RenderingData;
    }
    // The leading :: selects the free function; a plain GetMeshBuffers would find this member
    // instead.
    return ::GetMeshBuffers(data, requestedChannels, buffers, (flags & kNoDefaultStreams) != 0, GetName());
}

void Mesh::UploadToGfxDevice()
{
    // Leaving before the flags are cleared keeps the mesh dirty for a later call.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const int usage = (m_StateFlags & kDynamic) != 0 ? 1 : 0;
    const int secondHint = (m_StateFlags & kSecondUsageHint) != 0 ? 1 : 0;
    // Kept until the device has read the block (ReleaseSharedMeshData below).
    SharedMeshData* data = AcquireSharedMeshData();
    // Render nodes may still hold the current rendering record, which GetMeshBuffers hands out, so
    // the mesh gets its own before buffers and strides change.
    UnshareRenderingData();
    SharedMeshRenderingData& rendering = *m_RenderingData;
    const char* name = GetName();

    if ((m_StateFlags & kVerticesDirty) != 0)
    {
        const VertexData& vertices = data->GetVertexData();
        const uint32_t vertexCount = vertices.GetVertexCount();
        DeleteBoneWeightBuffers();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const VertexStream& stream = vertices.GetStream(s);
            if (stream.channelMask == 0 || vertexCount < 1)
            {
                // A stream with no channels, or a mesh with no vertices, gives up its old buffer
                // so that stale vertices cannot be drawn.
                rendering.ReleaseVertexBuffer(device, s);
                continue;
            }
            if (rendering.vertexBuffers[s] == nullptr)
                rendering.vertexBuffers[s] = device.CreateVertexBuffer();
            if (rendering.vertexBuffers[s] == nullptr)
                continue;
            const uint8_t* block = vertices.GetDataPtr();
            // Each stream is one run inside the shared block: a stride of 32 and 100 vertices
            // upload 3200 bytes from stream.offset. The offset is not added to a null block.
            device.UpdateBuffer(rendering.vertexBuffers[s], usage, secondHint,
                                size_t(stream.stride) * vertexCount,
                                block != nullptr ? block + stream.offset : nullptr, kBufferDataStaysValid);
            device.SetBufferDebugName(rendering.vertexBuffers[s], name);
            rendering.vertexStrides[s] = stream.stride;
        }
        rendering.vertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(vertices.GetLayout());
    }

    if ((m_StateFlags & kIndicesDirty) != 0)
    {
        const dynamic_array<uint8_t>& indexBuffer = data->GetIndexBuffer();
        const uint32_t indexCount = data->GetIndexCount();
        if (indexCount < 1)
        {
            rendering.ReleaseIndexBuffer(device);
        }
        else
        {
            rendering.CreateIndexBuffer(device);
            if (rendering.indexBuffer != nullptr)
            {
                dynamic_array<SubMesh>& subMeshes = data->GetSubMeshes();
                // Quads and strips also need a triangle-list version, which GetSubMeshDrawRange
                // can select. One such sub-mesh is enough to take the copying path.
                bool needsTriangles = false;
                for (const SubMesh& subMesh : subMeshes)
                    needsTriangles |=
                        subMesh.topology == kPrimitiveQuads || subMesh.topology == kPrimitiveTriangleStrip;
                if (needsTriangles)
                {
                    // The lists are appended to a copy, so the mesh's own index buffer stays as it
                    // is. The copy dies at the end of this block, hence flag 0 below instead of
                    // kBufferDataStaysValid; the upload size is taken after the append.
                    dynamic_array<uint16_t> indices(kMemTempAlloc);
                    indices.resize_uninitialized(indexCount);
                    std::memcpy(indices.data(), indexBuffer.data(), size_t(indexCount) * 2);
                    AppendTriangleListIndices(subMeshes.data(), static_cast<int>(subMeshes.size()), indices);
                    device.UpdateBuffer(rendering.indexBuffer, usage, secondHint, indices.size() * 2,
                                        indices.data(), 0);
                }
                else
                {
                    device.UpdateBuffer(rendering.indexBuffer, usage, secondHint, size_t(indexCount) * 2,
                                        indexBuffer.data(), kBufferDataStaysValid);
                }
                device.SetBufferDebugName(rendering.indexBuffer, name);
            }
        }
    }

    // Goes through the device after the updates, since those marked kBufferDataStaysValid may read
    // straight from this data.
    device.ReleaseSharedMeshData(data);
    m_StateFlags &= ~(kVerticesDirty | kIndicesDirty);
    // Runs for index-only uploads too; GetBoneWeightsBuffer creates a new buffer on demand.
    DeleteBoneWeightBuffers();
}

// The flag decides which topology is replaced. When it is true, strips use the triangulated range
// and quads keep their own; when it is false, the reverse holds. Other topologies keep the stored
// range either way.
SubMeshDrawRange GetSubMeshDrawRange(const SubMesh& record, bool stripsAsTriangles)
{
    SubMeshDrawRange range = record.GetDrawRange();
    if ((stripsAsTriangles && record.topology == kPrimitiveTriangleStrip) ||
        (!stripsAsTriangles && record.topology == kPrimitiveQuads))
    {
        range.topology = kPrimitiveTriangles;
        range.firstByte = record.triangulatedFirstByte;
        range.indexCount = record.triangulatedIndexCount;
    }
    return range;
}

SubMeshDrawRange Mesh::GetSubMeshDrawRange(int subMesh, bool stripsAsTriangles) const
{
    return ::GetSubMeshDrawRange(GetSubMesh(subMesh), stripsAsTriangles);
}
