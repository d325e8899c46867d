/*
 * Checks what a mesh hands to the graphics device, using a device that records its calls. Setters
 * change the CPU copy, and GetMeshBuffers, UploadToGfxDevice or AwakeAfterLoad then brings the GPU
 * buffers up to date. The tests look at the recorded uploads, the stream and draw ranges built
 * from them, and what is kept or released afterwards. Some tests change the global graphics caps
 * and must put them back, as other tests share them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Foundation/Containers/HandleAllocator.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/GfxDevice/TriangulatedIndices.h"
#include "Runtime/Meshes/tests/MeshTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Reads the latest upload as 16-bit indices, so the index buffer must be the last thing uploaded
// before the call. The bytes are copied because a byte array need not be aligned for 16-bit
// access.
std::vector<uint16_t> UploadedIndices(const RecordingGfxDevice& device)
{
    const std::vector<uint8_t>& bytes = device.LastUpload();
    std::vector<uint16_t> indices(bytes.size() / 2);
    std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
    return indices;
}
} // namespace

TEST_F(MeshTest, UploadPassesTheBlockPerStreamAndKeepsItValid)
{
    Mesh& mesh = MeshWithVertices(3);
    // The weights are set before the colours, so that adding the colour channel lays the streams
    // out for a skinned mesh, which the check on the masks confirms.
    mesh.GetSharedMeshData().GetBoneWeights().resize_fill(3, BoneInfluence{});
    const ColorRGBA32 colors[3] = {};
    mesh.SetColors32(colors, 3);
    ASSERT_EQ(mesh.GetStreamLayout().masks[1], kSkinnedStreamLayout.masks[1]);
    mesh.ResizeVertices(3, mesh.GetAvailableChannels(), kShaderChannelMaskColor, kDefaultChannelFormats);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0);
    // Drops what was recorded during setup, so the counts below belong to GetMeshBuffers alone.
    m_Device.ClearUploads();

    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, kShaderChannelMaskVertex | kShaderChannelMaskColor, nullptr, 0));
    EXPECT_EQ(buffers.vertexStreamCount, 2);
    EXPECT_NE(buffers.indexBuffer, nullptr);
    EXPECT_EQ(buffers.vertexStreams[0].stride, 12u);
    EXPECT_EQ(buffers.vertexStreams[1].stride, 4u);

    const std::vector<RecordingGfxDevice::Upload>& uploads = m_Device.Uploads();
    ASSERT_EQ(uploads.size(), 3u);
    const VertexData& vertices = mesh.GetSharedMeshData().GetVertexData();
    // The device gets pointers into the mesh's own vertex block, one per stream, and not a copy.
    // The sizes are 3 * 12 = 36 bytes of positions, 3 * 4 = 12 of colours and 3 * 2 = 6 of
    // indices, which are stored as 16-bit although they were passed as 32-bit.
    EXPECT_EQ(uploads[0].data, vertices.GetDataPtr());
    EXPECT_EQ(uploads[0].size, 36u);
    EXPECT_EQ(uploads[1].data, vertices.GetDataPtr() + vertices.GetStream(1).offset);
    EXPECT_EQ(uploads[1].size, 12u);
    EXPECT_EQ(uploads[2].size, 6u);
    for (const RecordingGfxDevice::Upload& upload : uploads)
    {
        EXPECT_EQ(upload.usage, 0);
        EXPECT_EQ(upload.flags, 1u);
    }
    // As the device reads the mesh's memory directly, the shared data must stay alive until the
    // device is done with it. After the release only the mesh's own reference is left.
    EXPECT_EQ(m_Device.Count("ReleaseSharedMeshData"), 1);
    EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), 1);
    EXPECT_EQ(mesh.GetStateFlags() & 3, 0);

    // Clean: nothing is uploaded again.
    m_Device.ClearUploads();
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, kShaderChannelMaskVertex, nullptr, 0));
    EXPECT_TRUE(m_Device.Uploads().empty());
}

TEST_F(MeshTest, QuadsUploadTheirTriangleListAfterTheStoredIndices)
{
    Mesh& mesh = MeshWithVertices(8);
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(mesh.SetIndices(quads, 8, 0, kPrimitiveQuads, Mesh::kIndices16Bit));
    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, kShaderChannelMaskVertex, nullptr, 0));
    // The stored 8 indices come first, then two triangles for each quad: 0 1 2 3 gives 0 1 2 and 0
    // 2 3.
    EXPECT_EQ(UploadedIndices(m_Device),
              (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(m_Device.Uploads().back().flags, 0u);
    const SubMeshDrawRange range = mesh.GetSubMeshDrawRange(0, false);
    EXPECT_EQ(range.topology, kPrimitiveTriangles);
    // The generated list starts behind 8 stored indices of 2 bytes, at byte 16, and holds 2 quads
    // * 6 = 12 indices.
    EXPECT_EQ(range.firstByte, 16u);
    EXPECT_EQ(range.indexCount, 12u);
    EXPECT_EQ(mesh.GetSubMeshDrawRange(0, true).topology, kPrimitiveQuads);
}

TEST_F(MeshTest, AStripWithRepeatedIndicesGeneratesOneTriangle)
{
    SubMesh strip;
    strip.topology = kPrimitiveTriangleStrip;
    strip.indexCount = 5;
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (uint16_t index : {0, 1, 2, 2, 3})
        indices.push_back(index);
    AppendTriangleListIndices(&strip, 1, indices);
    // The strip 0 1 2 2 3 has three windows: 0 1 2, 1 2 2 and 2 2 3. The last two repeat an index
    // and cover no area, so only the first becomes a triangle. It is appended after 5 indices of 2
    // bytes, at byte 10.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 5, indices.end()), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(strip.triangulatedFirstByte, 10u);
    EXPECT_EQ(strip.triangulatedIndexCount, 3u);

    Mesh& mesh = MeshWithVertices(4);
    const uint32_t stored[5] = {0, 1, 2, 2, 3};
    mesh.SetIndices(stored, 5, 0, kPrimitiveTriangleStrip, 0);
    mesh.UploadToGfxDevice();
    // For strips the second argument works the other way round than for quads: true selects the
    // generated list, here 3 indices, and false the stored strip.
    EXPECT_EQ(mesh.GetSubMeshDrawRange(0, true).indexCount, 3u);
    EXPECT_EQ(mesh.GetSubMeshDrawRange(0, false).topology, kPrimitiveTriangleStrip);
}

TEST_F(MeshTest, DynamicMeshesUploadWithUsageOne)
{
    Mesh& mesh = MeshWithVertices(3);
    mesh.MarkDynamic();
    mesh.UploadToGfxDevice();
    ASSERT_FALSE(m_Device.Uploads().empty());
    EXPECT_EQ(m_Device.Uploads().back().usage, 1);
}

TEST_F(MeshTest, AMeshWithoutVerticesHasNoVertexBuffers)
{
    Mesh& mesh = MeshWithVertices(3);
    mesh.UploadToGfxDevice();
    EXPECT_EQ(m_Device.Count("CreateVertexBuffer"), 1);
    mesh.Clear(true);
    MeshBuffers buffers;
    // Set to a wrong value on purpose, to show that a call that returns false still resets the
    // result.
    buffers.vertexStreamCount = 3;
    EXPECT_FALSE(mesh.GetMeshBuffers(buffers, kShaderChannelMaskVertex, nullptr, 0));
    EXPECT_EQ(buffers.vertexStreamCount, 0);
    EXPECT_EQ(buffers.indexBuffer, nullptr);
    EXPECT_EQ(m_Device.Count("DeleteBuffer"), 1);
    EXPECT_EQ(mesh.GetSharedMeshRenderingDataPointer()->vertexBuffers[0], nullptr);
}

TEST_F(MeshTest, MissingChannelsTheDeviceRequiresGetOneDefaultStreamPerKind)
{
    Mesh& mesh = MeshWithVertices(3);
    Mesh& extra = MeshWithVertices(3);
    // The extra mesh supplies the normals, so no default stream is needed for them although the
    // device requires that channel.
    const Vector3f normals[3] = {};
    extra.SetNormals(normals, 3);
    extra.UploadToGfxDevice();
    const uint32_t requested = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor |
                               kShaderChannelMaskTexCoord0 | kShaderChannelMaskTangent;
    // Colour, normal and tangent required: colour gets the white stream,
    // the tangent the unit-vector stream; uv0 is not required and gets none.
    GetGraphicsCaps().requiredVertexChannels = 0x86;
    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, requested, &extra, 0));
    // Own stream, the extra mesh's stream, then the two default streams.
    EXPECT_EQ(buffers.vertexStreamCount, 4);
    EXPECT_EQ(buffers.vertexStreams[2].stride, 8u);
    EXPECT_EQ(buffers.vertexStreams[3].stride, 8u);
    GetGraphicsCaps().SetDefaults();

    MeshBuffers bare;
    // The same request without the extra mesh and with default streams turned off leaves only the
    // mesh's own stream, and the call still succeeds.
    ASSERT_TRUE(mesh.GetMeshBuffers(bare, requested, nullptr, Mesh::kNoDefaultStreams));
    EXPECT_EQ(bare.vertexStreamCount, 1);
}

TEST_F(MeshTest, VertexFormatsAreSharedPerLayout)
{
    VertexData a, b;
    a.BuildLayout(3, kShaderChannelMaskVertex, 0, kSingleStreamLayout, kDefaultChannelFormats);
    b.BuildLayout(7, kShaderChannelMaskVertex, 0, kSingleStreamLayout, kDefaultChannelFormats);
    MeshVertexFormat* first = GetMeshVertexFormatManager().GetMeshVertexFormat(a.GetLayout());
    // The vertex counts 3 and 7 differ but the channels agree, so both layouts must lead to the
    // same format object.
    EXPECT_EQ(GetMeshVertexFormatManager().GetMeshVertexFormat(b.GetLayout()), first);
    b.BuildLayout(7, kShaderChannelMaskColor, 0, kSingleStreamLayout, kDefaultChannelFormats);
    MeshVertexFormat* second = GetMeshVertexFormatManager().GetMeshVertexFormat(b.GetLayout());
    EXPECT_NE(second, first);
    EXPECT_NE(second->GetID(), first->GetID());
}

TEST_F(MeshTest, ANonReadableMeshDropsItsCopyAfterLoad)
{
    Mesh& mesh = MeshWithVertices(3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0);
    mesh.SetIsReadable(false);
    mesh.SetKeepIndices(true);
    // Copied before the load drops the vertex data. The layout has to outlive the bytes, and the
    // index count stays at 3 because the indices are kept.
    const VertexChannelsLayout layout = mesh.GetSharedMeshData().GetVertexData().GetLayout();
    mesh.AwakeAfterLoad(0);
    EXPECT_EQ(mesh.GetStateFlags() & 3, 0);
    EXPECT_EQ(mesh.GetIndexCount(), 3u);
    EXPECT_EQ(mesh.GetSharedMeshData().GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(mesh.GetSharedMeshData().GetVertexData().GetLayout(), layout);
    EXPECT_NE(mesh.GetMeshID(), 0u);

    // Buffers stay usable without a CPU copy.
    MeshBuffers buffers;
    EXPECT_TRUE(mesh.GetMeshBuffers(buffers, kShaderChannelMaskVertex, nullptr, 0));
}

TEST_F(MeshTest, HalfFloatChannelsBecomeFloatsWhenTheDeviceLacksThem)
{
    Mesh& mesh = MeshWithVertices(2);
    // Four half floats take 8 bytes. Without device support the channel becomes three 32-bit
    // floats, 12 bytes, so both the format and the dimension change.
    mesh.SetChannelFormat(kShaderChannelNormal, ChannelFormat::Float16, 4);
    const bool saved = GetGraphicsCaps().halfFloatVertexInput;
    GetGraphicsCaps().halfFloatVertexInput = false;
    mesh.AwakeAfterLoad(0);
    GetGraphicsCaps().halfFloatVertexInput = saved;
    const ChannelInfo& normal = mesh.GetSharedMeshData().GetVertexData().GetChannel(kShaderChannelNormal);
    EXPECT_EQ(normal.GetFormat(), ChannelFormat::Float32);
    EXPECT_EQ(normal.dimension, 3);
}

TEST_F(MeshTest, CleanupReleasesEverything)
{
    // Made directly and not with NewMesh, because this test destroys the mesh itself and the
    // fixture would free it again.
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
    std::vector<Vector3f> positions(3);
    mesh->SetVertices(positions.data(), 3);
    mesh->AwakeAfterLoad(4);
    ASSERT_NE(GetMeshIDAllocator(), nullptr);
    const uint32_t id = mesh->GetMeshID();
    EXPECT_NE(id, 0u);
    IntermediateRendererRecorder listener;
    mesh->AddIntermediateRenderer(listener.node);
    // Takes a reference of its own, so the rendering data can still be looked at after the mesh
    // has let go of it. It is given back below.
    SharedMeshRenderingData* rendering = mesh->AcquireSharedMeshRenderingData();

    // Runs the cleanup but leaves the object in memory, so its getters can still be asked.
    // DestructAndFreeObject ends its life later.
    PrepareObjectForDelete(mesh);
    EXPECT_EQ(mesh->GetSharedMeshDataPointer(), nullptr);
    EXPECT_EQ(mesh->GetSharedMeshRenderingDataPointer(), nullptr);
    EXPECT_EQ(mesh->GetMeshID(), 0u);
    EXPECT_EQ(listener.goingAway, 1);
    // The node was still listed when the hook was called, so users are told before the list is
    // emptied.
    EXPECT_EQ(listener.listedAtLastCall, 1u);
    EXPECT_EQ(listener.boundsChanges, 0);
    EXPECT_FALSE(listener.node.IsInList());
    EXPECT_EQ(m_Device.Count("DeleteBuffer"), 1);
    EXPECT_EQ(rendering->vertexBuffers[0], nullptr);
    rendering->Release(kMemVertexData);
    DestructAndFreeObject(mesh);

    // The slot is handed out again.
    Mesh& next = NewMesh();
    next.AwakeAfterLoad(4);
    EXPECT_EQ(next.GetMeshID(), id);
}
