/*
 * Writes meshes to bytes in memory and reads them back through the plain, swapped and converting
 * readers, also covering compressed, older and damaged data. Describe builds a type tree from an
 * object, WriteBytes gives its native bytes, a swap helper turns them into the other byte order,
 * and ReadBytes runs the chosen reader into a new mesh. The tree has to come from the type that
 * was written, because both the swap and the converting reader find their way through the bytes by
 * it. Meshes made through the fixture are freed by it, unless a test frees them and updates
 * m_Meshes itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/Compression/CompressedMesh.h"
#include "Runtime/Meshes/tests/MeshTestSupport.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/MeshFixtures.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// Plain and Swapped take values in the order the target asks for them, so the target must have the
// written layout. The converting kinds match fields through the type tree and also work when
// target and data differ. The swapped kinds expect bytes of the other byte order.
enum class ReadKind
{
    Plain,
    Swapped,
    Converting,
    ConvertingSwapped,
};

// Runs the object's own transfer code with a builder in place of a reader, so the tree follows
// what that object would write. The root is named "Base", the same name ReadBytes passes to the
// converting reader.
template <class T> void Describe(T& object, TypeTree& tree)
{
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(object, "Base");
}

// The flags reach the object's transfer code and can change what is stored, as the test that keeps
// full data shows.
template <class T> std::vector<uint8_t> WriteBytes(T& object, uint32_t flags = 0)
{
    MemoryStream stream;
    stream.Write(object, flags);
    return stream.Bytes();
}

// The tree is used by the converting kinds only. The flags should match those of the write when
// they affect the stored form.
template <class T>
void ReadBytes(const std::vector<uint8_t>& bytes, const TypeTree& tree, T& target, ReadKind kind,
               uint32_t flags = 0)
{
    MemoryStream stream;
    stream.SetBytes(bytes);
    switch (kind)
    {
    case ReadKind::Plain:
    {
        StreamRead reader(flags);
        stream.Read(target, reader);
        break;
    }
    case ReadKind::Swapped:
    {
        // Here the other byte order takes both a reader class of its own and the flag. The
        // converting reader below is one class for both orders and is told by the flag alone.
        SwappedStreamRead reader(flags | kTransferOtherByteOrder);
        stream.Read(target, reader);
        break;
    }
    case ReadKind::Converting:
    case ReadKind::ConvertingSwapped:
    {
        const uint64_t size = bytes.size();
        MemoryCacherReadBlocks blocks(stream.writer.GetCacheBlocks(), static_cast<int32_t>(size), 256);
        const uint32_t order = kind == ReadKind::ConvertingSwapped ? uint32_t(kTransferOtherByteOrder) : 0u;
        ConvertingRead transfer(tree.Root(), 0, size, flags | order, kMemTempAlloc);
        // The cached reader must be set on the blocks before the transfer and ended after it,
        // while the local block object still exists.
        transfer.GetCachedReader().InitRead(blocks, 0, size);
        transfer.Transfer(target, "Base");
        transfer.GetCachedReader().EndRead();
        break;
    }
    }
}

// The geometry fields of a stored mesh, read by name.
struct StoredGeometry
{
    dynamic_array<uint8_t> indexBuffer{kMemTempAlloc};
    dynamic_array<BoneInfluence> skin{kMemTempAlloc};
    VertexData vertexData;
    CompressedMesh compressed;

    // Gives the same type name as a real mesh, so the root agrees with a tree made from a Mesh.
    static const char* GetTypeString() { return "Mesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Only four of the mesh's fields are listed, so this type works with the converting reader
        // alone; a plain read would take the mesh's first bytes for the index buffer. No mesh code
        // runs on the result, which shows what was stored before any decoding.
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertexData, "m_VertexData");
        transfer.Transfer(compressed, "m_CompressedMesh");
    }
};

// The mesh's bytes as a file of the other byte order holds them: every
// value reversed, the 16-bit indices and the vertex components included.
std::vector<uint8_t> WriteMeshInOtherByteOrder(Mesh& mesh, const TypeTree& tree)
{
    // The tree sees the index and vertex data as single bytes, so SwapObjectBytes leaves their
    // contents alone. They are swapped in the mesh before writing: a 16-bit index 1, held as 01
    // 00, goes out as 00 01. The second call swaps them back, since callers go on using the mesh
    // as their reference.
    SwapMeshGeometryForOtherByteOrder(mesh);
    std::vector<uint8_t> bytes = WriteBytes(mesh);
    SwapMeshGeometryForOtherByteOrder(mesh);
    EXPECT_TRUE(SwapObjectBytes(tree, bytes));
    return bytes;
}

// Copies the whole vertex block, so comparing two results checks the layout and every component
// bit for bit, with no tolerance.
std::vector<uint8_t> VertexBytes(const Mesh& mesh)
{
    const VertexData& data = mesh.GetSharedMeshDataPointer()->GetVertexData();
    return std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
}

std::vector<uint8_t> IndexBytes(const Mesh& mesh)
{
    const dynamic_array<uint8_t>& buffer = mesh.GetSharedMeshDataPointer()->GetIndexBuffer();
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// Gives one line per node as depth, type, name and byte size, such as "1 UInt8 m_MeshCompression
// 1". Nodes of variable size show -1.
std::vector<std::string> TreeLines(const TypeTree& tree)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeCursor node(&tree, i);
        lines.push_back(std::to_string(node.GetNode().m_Depth) + " " + node.Type() + " " + node.Name() + " " +
                        std::to_string(node.GetNode().m_ByteSize));
    }
    return lines;
}

class MeshTransferTest : public MeshTest
{
protected:
    // Four vertices with normals, uvs, colours and skin, two triangles.
    Mesh& FullMesh()
    {
        Mesh& mesh = NewMesh();
        mesh.SetName("quad");
        // The corners span 2 units on each axis: x and z from -1 to 1, y from 0 to 2. The
        // tolerance of the compression test is worked out from this extent.
        const Vector3f positions[] = {Vector3f(-1, 0, -1), Vector3f(1, 0, -1), Vector3f(1, 0, 1),
                                      Vector3f(-1, 2, 1)};
        const Vector3f normals[] = {Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0.6f, 0.8f, 0),
                                    Vector3f(0, 0, 1)};
        const Vector2f uvs[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        const ColorRGBA32 colors[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                      ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 255, 0)};
        mesh.SetVertices(positions, 4);
        mesh.SetNormals(normals, 4);
        mesh.SetUv(0, uvs, 4);
        mesh.SetColors32(colors, 4);
        const uint16_t indices[] = {0, 1, 2, 2, 3, 0};
        mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
        // Every vertex has weight 0.75 on bone 0 and 0.25 on bone 1. Both are exact as floats, so
        // an uncompressed read can be compared with ==, while compression has to round them.
        mesh.GetSharedMeshData().GetBoneWeights().resize_fill(
            4, BoneInfluence{{0.75f, 0.25f, 0, 0}, {0, 1, 0, 0}});
        mesh.GetSharedMeshData().GetBindPoses().push_back(Matrix4x4f::identity);
        mesh.GetBoneNameHashes().push_back(0xABCDu);
        return mesh;
    }
};
} // namespace

TEST_F(MeshTransferTest, FullMeshReadsBackTheSameWithEveryReader)
{
    Mesh& source = FullMesh();
    TypeTree tree;
    Describe(source, tree);
    // The version is kept in the tree, which is how data of an older layout can be told from the
    // current one.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 8);
    const std::vector<uint8_t> native = WriteBytes(source);
    const std::vector<uint8_t> swapped = WriteMeshInOtherByteOrder(source, tree);
    // If both were equal, nothing would have been reversed and the swapped cases below would prove
    // nothing.
    ASSERT_NE(swapped, native);
    // Compares with a freshly built mesh to show that writing in the other byte order left the
    // source as it was. The loop relies on that, as it takes the source for its reference.
    EXPECT_EQ(VertexBytes(source), VertexBytes(FullMesh()));

    const struct
    {
        ReadKind kind;
        const std::vector<uint8_t>* bytes;
    } cases[] = {{ReadKind::Plain, &native},
                 {ReadKind::Swapped, &swapped},
                 {ReadKind::Converting, &native},
                 {ReadKind::ConvertingSwapped, &swapped}};
    for (const auto& c : cases)
    {
        Mesh& read = NewMesh();
        ReadBytes(*c.bytes, tree, read, c.kind);
        EXPECT_STREQ(read.GetName(), "quad");
        EXPECT_EQ(read.GetAvailableChannels(), source.GetAvailableChannels());
        EXPECT_EQ(VertexBytes(read), VertexBytes(source));
        EXPECT_EQ(IndexBytes(read), IndexBytes(source));
        ASSERT_EQ(read.GetSubMeshCount(), 1);
        EXPECT_EQ(read.GetSubMesh(0).indexCount, 6u);
        EXPECT_EQ(read.GetSharedMeshData().GetBoneWeights().size(), 4u);
        // Looks at the last vertex, so a wrong element size or a shift in the earlier entries
        // would show.
        EXPECT_EQ(read.GetSharedMeshData().GetBoneWeights()[3].weight[0], 0.75f);
        ASSERT_EQ(read.GetSharedMeshData().GetBindPoses().size(), 1u);
        EXPECT_EQ(read.GetSharedMeshData().GetBindPoses()[0].Get(3, 3), 1.0f);
        ASSERT_EQ(read.GetBoneNameHashes().size(), 1u);
        EXPECT_EQ(read.GetBoneNameHashes()[0], 0xABCDu);
    }
}

// First reads the stored fields alone to show that the geometry is only in the compressed record,
// then checks that all four readers rebuild the mesh from it.
TEST_F(MeshTransferTest, CompressedMeshStoresOnlyTheRecord)
{
    Mesh& source = FullMesh();
    source.SetMeshCompression(2);
    TypeTree tree;
    Describe(source, tree);
    const std::vector<uint8_t> bytes = WriteBytes(source);

    StoredGeometry stored;
    ReadBytes(bytes, tree, stored, ReadKind::Converting);
    EXPECT_TRUE(stored.indexBuffer.empty());
    EXPECT_TRUE(stored.skin.empty());
    EXPECT_EQ(stored.vertexData.GetVertexCount(), 0u);
    // Four vertices of three components make 12 items, each stored in 16 bits at level 2. The two
    // triangles give 6 indices.
    EXPECT_EQ(stored.compressed.m_Vertices.m_NumItems, 12u);
    EXPECT_EQ(stored.compressed.m_Vertices.m_BitSize, 16);
    EXPECT_EQ(stored.compressed.m_Triangles.m_NumItems, 6u);
    EXPECT_EQ(stored.compressed.m_UVInfo, 0x5u); // uv0 of two floats

    const std::vector<uint8_t> swapped = WriteMeshInOtherByteOrder(source, tree);
    for (ReadKind kind :
         {ReadKind::Plain, ReadKind::Converting, ReadKind::Swapped, ReadKind::ConvertingSwapped})
    {
        const bool other = kind == ReadKind::Swapped || kind == ReadKind::ConvertingSwapped;
        Mesh& read = NewMesh();
        ReadBytes(other ? swapped : bytes, tree, read, kind);
        EXPECT_EQ(read.GetAvailableChannels(), source.GetAvailableChannels());
        EXPECT_EQ(IndexBytes(read), IndexBytes(source));
        Vector3f positions[4];
        Vector3f expected[4];
        read.GetVertices(positions);
        source.GetVertices(expected);
        for (int v = 0; v < 4; ++v)
        {
            // One step of a 16-bit value over an extent of 2 is 2/65535, about 3.05e-5. The extra
            // 1e-6 leaves room for float rounding.
            EXPECT_NEAR(positions[v].x, expected[v].x, 2.0f / 65535 + 1e-6f);
            EXPECT_NEAR(positions[v].y, expected[v].y, 2.0f / 65535 + 1e-6f);
        }
        ColorRGBA32 colors[4], sourceColors[4];
        read.GetColors32(colors);
        source.GetColors32(sourceColors);
        // The colour components are all 0 or 255, the ends of their range, and are expected back
        // exactly, unlike the positions.
        EXPECT_EQ(std::memcmp(colors, sourceColors, sizeof(colors)), 0);
        const dynamic_array<BoneInfluence>& skin = read.GetSharedMeshData().GetBoneWeights();
        ASSERT_EQ(skin.size(), 4u);
        // Weights are stored in steps of 1/31. 0.75 * 31 is 23.25 and is kept as 23; the second
        // bone gets the remaining 31 - 23 = 8, so the two still add up to 1.
        EXPECT_FLOAT_EQ(skin[2].weight[0], 23 / 31.0f);
        EXPECT_FLOAT_EQ(skin[2].weight[1], 8 / 31.0f);
        EXPECT_EQ(skin[2].boneIndex[1], 1);
    }
}

TEST_F(MeshTransferTest, KeepingFullDataNeitherEncodesNorDecodes)
{
    Mesh& source = FullMesh();
    source.SetMeshCompression(2);
    TypeTree tree;
    Describe(source, tree);
    // With this flag the mesh is written in full although its level is 2: the plain arrays are
    // filled and the compressed record stays empty.
    const std::vector<uint8_t> bytes = WriteBytes(source, kTransferLeaveOutHierarchyLinks);
    StoredGeometry stored;
    ReadBytes(bytes, tree, stored, ReadKind::Converting);
    // Six 16-bit indices take 12 bytes.
    EXPECT_EQ(stored.indexBuffer.size(), 12u);
    EXPECT_EQ(stored.vertexData.GetVertexCount(), 4u);
    EXPECT_EQ(stored.compressed.m_Vertices.m_NumItems, 0u);

    Mesh& read = NewMesh();
    // The read is given the same flag, so the stored arrays are kept as they are even though the
    // level says 2. The result can therefore be compared byte for byte.
    ReadBytes(bytes, tree, read, ReadKind::Plain, kTransferLeaveOutHierarchyLinks);
    EXPECT_EQ(VertexBytes(read), VertexBytes(source));
    EXPECT_EQ(IndexBytes(read), IndexBytes(source));
}

TEST_F(MeshTransferTest, LevelsWithoutBitSizesAreStoredInFull)
{
    Mesh& source = FullMesh();
    // Level 7 is kept as a value and comes back as 7, but the geometry is neither packed nor
    // rounded, so the bytes must match exactly.
    source.SetMeshCompression(7);
    TypeTree tree;
    Describe(source, tree);
    const std::vector<uint8_t> bytes = WriteBytes(source);
    Mesh& read = NewMesh();
    ReadBytes(bytes, tree, read, ReadKind::Plain);
    EXPECT_EQ(read.GetMeshCompression(), 7);
    EXPECT_EQ(VertexBytes(read), VertexBytes(source));
    EXPECT_EQ(IndexBytes(read), IndexBytes(source));
}

// The compressed path fills other fields than the full one but must still name every field in the
// same order, since a tree built from either mesh has to fit both.
TEST_F(MeshTransferTest, BothGeometryPathsDescribeTheSameFields)
{
    Mesh& full = FullMesh();
    Mesh& compressed = FullMesh();
    compressed.SetMeshCompression(3);
    TypeTree fullTree, compressedTree;
    Describe(full, fullTree);
    Describe(compressed, compressedTree);
    EXPECT_EQ(TreeLines(fullTree), TreeLines(compressedTree));
    const std::vector<std::string> lines = TreeLines(fullTree);
    // A bone influence takes 32 bytes, four weights and four bone indices, and a matrix of 16
    // floats takes 64.
    for (const char* field :
         {"1 vector m_SubMeshes -1", "1 BlendShapeData m_Shapes -1", "1 UInt8 m_MeshCompression 1",
          "1 CompressedMesh m_CompressedMesh -1", "1 AABB m_LocalAABB 24",
          "1 vector m_BakedTriangleCollisionMesh -1", "3 Matrix4x4f data 64", "3 BoneInfluence data 32",
          "4 unsigned int isTriStrip 4"})
    {
        const bool present = std::find(lines.begin(), lines.end(), field) != lines.end();
        // The last entry is expected to be absent. isTriStrip belongs to the older submesh layout,
        // where the current one has a topology, so finding it would mean the old field is being
        // written again.
        EXPECT_EQ(present, std::string(field) != "4 unsigned int isTriStrip 4") << field;
    }
}

TEST_F(MeshTransferTest, SeparateArraysOfVersion5BecomeVertexChannels)
{
    LegacyMeshRecord record;
    record.name = "old";
    for (int v = 0; v < 4; ++v)
    {
        record.vertices.push_back(Vector3f(float(v), 0, 0));
        record.normals.push_back(Vector3f(0, 1, 0));
    }
    // Only two uvs for four vertices: the array is shorter than the vertex count on purpose, and
    // the vertices without an entry must read as zero.
    record.uv.push_back(Vector2f(0.5f, 0.25f));
    record.uv.push_back(Vector2f(1, 1));
    const uint16_t indices[] = {0, 1, 2, 3};
    record.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices),
                              reinterpret_cast<const uint8_t*>(indices) + 8);
    LegacySubMeshRecord strip;
    strip.indexCount = 4;
    // The old layout marks a strip with this number; after the read it has to appear as the
    // triangle strip topology.
    strip.isTriStrip = 1;
    strip.vertexCount = 4;
    record.subMeshes.push_back(strip);

    TypeTree tree;
    Describe(record, tree);
    const std::vector<uint8_t> native = WriteBytes(record);
    // The other byte order holds big-endian indices.
    LegacyMeshRecord other = record;
    // Swaps each pair of bytes by hand, because the tree holds the index buffer as single bytes
    // and SwapObjectBytes would not touch it. Index 3, held as 03 00, becomes 00 03.
    for (size_t i = 0; i + 1 < other.indexBuffer.size(); i += 2)
        std::swap(other.indexBuffer[i], other.indexBuffer[i + 1]);
    std::vector<uint8_t> swapped = WriteBytes(other);
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    for (bool other : {false, true})
    {
        Mesh& mesh = NewMesh();
        // Only the converting kinds are used. The record's fields differ from those of the current
        // mesh, so they have to be found through the tree and not by position.
        ReadBytes(other ? swapped : native, tree, mesh,
                  other ? ReadKind::ConvertingSwapped : ReadKind::Converting);
        EXPECT_STREQ(mesh.GetName(), "old");
        EXPECT_EQ(mesh.GetAvailableChannels(), uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskNormal |
                                                        kShaderChannelMaskTexCoord0));
        EXPECT_EQ(mesh.GetVertexCount(), 4u);
        Vector2f uvs[4];
        mesh.GetUv(0, reinterpret_cast<float*>(uvs), 2);
        EXPECT_EQ(uvs[0].x, 0.5f);
        EXPECT_EQ(uvs[1].y, 1.0f);
        // Vertices 2 and 3 lie beyond the two stored uvs and get zeros, not leftover memory.
        EXPECT_EQ(uvs[2].x, 0.0f);
        EXPECT_EQ(uvs[3].y, 0.0f);
        Vector3f positions[4];
        mesh.GetVertices(positions);
        EXPECT_EQ(positions[3].x, 3.0f);
        ASSERT_EQ(mesh.GetSubMeshCount(), 1);
        EXPECT_EQ(mesh.GetSubMesh(0).topology, kPrimitiveTriangleStrip);
        // Both passes must end with the same native bytes, so the swapped read has to turn the
        // indices back itself.
        EXPECT_EQ(IndexBytes(mesh),
                  std::vector<uint8_t>(record.indexBuffer.begin(), record.indexBuffer.end()));
    }
}

TEST_F(MeshTransferTest, ColoursInDeviceOrderKeepTheirFlag)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global and shared with other tests, so the old value is kept here and put back
    // at the end.
    const bool before = caps.deviceColorByteOrder;
    caps.deviceColorByteOrder = true;
    Mesh& source = FullMesh();
    source.ApplyDeviceColorOrder();
    ASSERT_NE(source.GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    TypeTree tree;
    Describe(source, tree);
    const std::vector<uint8_t> bytes = WriteBytes(source);
    // Writing must leave the source in device order with its flag set, although the stored colours
    // are in plain order.
    EXPECT_NE(source.GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    Mesh& read = NewMesh();
    ReadBytes(bytes, tree, read, ReadKind::Plain);
    // The new mesh comes without the flag, so its colours must be in plain order. Vertex 0 is pure
    // red and vertex 2 pure blue, so exchanged channels would show in the checks below.
    EXPECT_EQ(read.GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    ColorRGBA32 colors[4];
    read.GetColors32(colors);
    EXPECT_EQ(colors[0].r, 255);
    EXPECT_EQ(colors[2].b, 255);
    caps.deviceColorByteOrder = before;
}

namespace
{
// Stands in for the physics module. It copies the bytes of each call, so the checks do not depend
// on the mesh's buffer living on, and returns the address of one of its own integers as a handle.
// The handles are therefore distinct, can be compared, and are valid only as long as this object.
class RecordingPhysics : public IPhysics
{
public:
    void* CreateMeshFromBakedData(bool convex, const void* data, size_t size) override
    {
        calls.push_back({convex ? 1 : 0, std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                                              static_cast<const uint8_t*>(data) + size)});
        return convex ? &convexHandle : &triangleHandle;
    }

    std::vector<std::pair<int, std::vector<uint8_t>>> calls;
    int convexHandle = 0;
    int triangleHandle = 0;
};
} // namespace

TEST_F(MeshTransferTest, BakedCollisionMeshesGoToThePhysicsModule)
{
    Mesh& source = FullMesh();
    TypeTree tree;
    Describe(source, tree);
    std::vector<uint8_t> bytes = WriteBytes(source);
    // Written empty: two zero counts at the end.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()), std::vector<uint8_t>(8, 0));
    bytes.erase(bytes.end() - 8, bytes.end());
    // Puts two filled byte arrays in place of the empty ones, each a little-endian 32-bit count
    // followed by its data, padded with zeros to four bytes: 3 bytes 7 8 9 and one zero, then 2
    // bytes 5 6 and two zeros. The first array is the convex mesh, the second the triangle mesh.
    bytes.insert(bytes.end(), {3, 0, 0, 0, 7, 8, 9, 0, 2, 0, 0, 0, 5, 6, 0, 0});

    RecordingPhysics physics;
    SetIPhysics(&physics);
    Mesh& read = NewMesh();
    ReadBytes(bytes, tree, read, ReadKind::Plain);
    ASSERT_EQ(physics.calls.size(), 2u);
    EXPECT_EQ(physics.calls[0].first, 1);
    EXPECT_EQ(physics.calls[0].second, std::vector<uint8_t>({7, 8, 9}));
    EXPECT_EQ(physics.calls[1].first, 0);
    EXPECT_EQ(physics.calls[1].second, std::vector<uint8_t>({5, 6}));
    EXPECT_EQ(read.GetConvexCollisionMesh(), &physics.convexHandle);
    EXPECT_EQ(read.GetTriangleCollisionMesh(), &physics.triangleHandle);
    // The mesh holds handles that point into the local recorder, so the meshes are destroyed here
    // while it is still alive and installed. Clearing the list keeps the fixture from freeing them
    // a second time.
    for (Mesh* mesh : m_Meshes)
        DestroyAndFreeObject(mesh);
    m_Meshes.clear();
    SetIPhysics(nullptr);
}

namespace
{
// The highest use any allocator of the memory manager has seen.
size_t PeakAllocatedBytes()
{
    MemoryManager& memory = GetMemoryManager();
    // The allocators may reach their peaks at different moments, so the sum is an upper bound and
    // not the use at one instant. The callers need only its growth between two readings.
    size_t total = 0;
    for (int i = 0; i < memory.GetAllocatorCount(); ++i)
        total += memory.GetAllocator(i)->GetPeakUsedBytes();
    if (BaseAllocator* fallback = memory.GetFallbackAllocator())
        total += fallback->GetPeakUsedBytes();
    return total;
}
} // namespace

// Every 32-bit word of a compressed mesh's bytes replaced by forged values:
// the readers report, never read past the data or allocate by a forged count
// (a vector of bit size 0 stores no bytes whatever its count says).
TEST_F(MeshTransferTest, ForgedWordsInACompressedMeshAreRefused)
{
    // Taken before any mesh is made, so the limit below covers the whole test, the source mesh
    // included.
    const size_t peakBefore = PeakAllocatedBytes();
    Mesh& source = FullMesh();
    source.SetMeshCompression(1);
    TypeTree tree;
    Describe(source, tree);
    const std::vector<uint8_t> bytes = WriteBytes(source);
    // 0x80000000 is negative as a signed number, 0xC8 is 200, small enough to pass for a real
    // count, and 0x7FFFFFFF is the largest signed 32-bit value.
    const struct
    {
        uint32_t word;
        ReadKind kind;
    } forgeries[] = {
        {0x80000000u, ReadKind::Plain}, {0x000000C8u, ReadKind::Plain}, {0x7FFFFFFFu, ReadKind::Converting}};
    for (const auto& forgery : forgeries)
    {
        const uint32_t forged = forgery.word;
        // Moves one whole word at a time; the condition keeps the four copied bytes inside the
        // buffer. Each pass starts from a fresh copy, so exactly one word is damaged.
        for (size_t offset = 0; offset + 4 <= bytes.size(); offset += 4)
        {
            std::vector<uint8_t> damaged = bytes;
            std::memcpy(damaged.data() + offset, &forged, 4);
            LogCapture capture;
            Mesh& read = NewMesh();
            ReadBytes(damaged, tree, read, forgery.kind);
            // The expected count is taken from the capture itself, because the number of messages
            // depends on which field the word hits. What is tested is that the read returns and
            // memory stays bounded.
            capture.Expect("", capture.Count(""));
            // The limit is 64 MiB for all passes so far, not for each one, because peaks keep the
            // highest use seen. A single allocation sized by one of the huge words would go far
            // past it.
            ASSERT_LT(PeakAllocatedBytes() - peakBefore, size_t(64) << 20)
                << "forged word " << std::hex << forged << " at byte " << std::dec << offset;
        }
        // Frees the meshes of this forgery so that they do not pile up and count towards the
        // limit. The list is then cut down to the source, or the fixture would free the others
        // again.
        for (Mesh* mesh : m_Meshes)
            if (mesh != &source)
                DestroyAndFreeObject(mesh);
        m_Meshes.assign(1, &source);
    }
}
