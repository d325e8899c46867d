/*
 * Exercises the editing interface of Mesh: vertices, channels, indices, submeshes, bounds,
 * clearing, copying and collision state. The tests run on the MeshTest fixture, whose
 * MeshWithVertices gives positions that step by (1, 2, 3) per vertex, and many expected numbers
 * below follow from that. Edits go in through the setters and are read back through getters,
 * stride iterators or the shared mesh data. Where an edit is refused, the expected log text is
 * registered before the call, and the mesh is then checked to be unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/tests/MeshTestSupport.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Testing/LogCapture.h"

namespace
{
std::vector<uint32_t> ToVector(const dynamic_array<uint32_t>& array)
{
    return {array.begin(), array.end()};
}
} // namespace

TEST_F(MeshTest, ANewMeshIsEmptyReadableAndDirty)
{
    Mesh& mesh = NewMesh();
    EXPECT_EQ(mesh.GetSubMeshCount(), 1);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_TRUE(mesh.IsReadable());
    EXPECT_EQ(mesh.GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    // Both low state bits must be set; the mask ignores the others.
    EXPECT_EQ(mesh.GetStateFlags() & 3, 3);
    EXPECT_EQ(mesh.GetSubMeshIndices16(0), nullptr);
}

// The boundary is tested from both sides: 65535 vertices are accepted, and one more is refused
// with the earlier 65535 left in place.
TEST_F(MeshTest, VertexLimitIs65535)
{
    std::vector<Vector3f> positions(65536, Vector3f(1, 1, 1));
    Mesh& mesh = NewMesh();
    mesh.SetVertices(positions.data(), 65535);
    EXPECT_EQ(mesh.GetVertexCount(), 65535u);
    LogCapture capture;
    capture.Expect("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
    mesh.SetVertices(positions.data(), 65536);
    EXPECT_EQ(mesh.GetVertexCount(), 65535u);
}

TEST_F(MeshTest, ShrinkingBelowAnIndexInUseIsRefused)
{
    Mesh& mesh = MeshWithVertices(4);
    // Index 3 is the last of the four vertices, so cutting the mesh to three would leave the
    // triangle pointing past the end.
    const uint32_t triangle[3] = {0, 1, 3};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0));
    std::vector<Vector3f> positions(3, Vector3f(5, 5, 5));
    {
        LogCapture capture;
        capture.Expect(
            "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced "
            "by the triangles array.");
        mesh.SetVertices(positions.data(), 3);
    }
    EXPECT_EQ(mesh.GetVertexCount(), 4u);

    // With 2 as the highest index, the same three-vertex array is now accepted. The count changes
    // from 4 to 3, so the bounds are recomputed: three equal points give a box centred on them
    // with no extent.
    const uint32_t small[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(small, 3, 0, kPrimitiveTriangles, 0));
    mesh.SetVertices(positions.data(), 3);
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetBounds(), AABB(Vector3f(5, 5, 5), Vector3f(0, 0, 0)));
}

TEST_F(MeshTest, RewritingTheSameCountKeepsBoundsAndGrowingRecomputesThem)
{
    Mesh& mesh = MeshWithVertices(3);
    // The box is held as centre and half size. Positions reach from the origin to (2, 4, 6), so
    // both are (1, 2, 3).
    EXPECT_EQ(mesh.GetBounds(), AABB(Vector3f(1, 2, 3), Vector3f(1, 2, 3)));
    IntermediateRendererRecorder listener;
    mesh.AddIntermediateRenderer(listener.node);
    std::vector<Vector3f> positions(3, Vector3f(9, 9, 9));
    mesh.SetVertices(positions.data(), 3);
    // The positions are now all 9, yet the box is the old one: a rewrite with the same vertex
    // count neither recomputes the bounds nor tells the listeners. A caller that moves vertices
    // this way must ask for new bounds itself.
    EXPECT_EQ(mesh.GetBounds(), AABB(Vector3f(1, 2, 3), Vector3f(1, 2, 3)));
    EXPECT_EQ(listener.boundsChanges, 0);
    positions.push_back(Vector3f(-9, -9, -9));
    mesh.SetVertices(positions.data(), 4);
    // Three points at 9 and one at -9 give centre 0 and half size 9.
    EXPECT_EQ(mesh.GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(9, 9, 9)));
    EXPECT_EQ(listener.boundsChanges, 1);
}

// Every edit that moves the bounds tells the listed renderers once; edits
// that leave the bounds alone tell them nothing.
TEST_F(MeshTest, BoundsEditsTellTheListedRenderersOnce)
{
    struct Case
    {
        const char* name;
        void (*edit)(Mesh& mesh);
        int boundsChanges;
    };
    // SetSubMeshCount notifies or stays silent according to its second argument. RecalculateBounds
    // is silent as well, and RecalculateBoundsAndNotify is the variant that reports.
    const Case cases[] = {
        {"SetBounds", [](Mesh& m) { m.SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2))); }, 1},
        {"RecalculateBoundsAndNotify", [](Mesh& m) { m.RecalculateBoundsAndNotify(); }, 1},
        {"SetIndices",
         [](Mesh& m)
         {
             const uint32_t triangle[3] = {0, 1, 2};
             m.SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0);
         },
         1},
        {"SetSubMeshCount growing", [](Mesh& m) { m.SetSubMeshCount(3, true); }, 1},
        {"SetSubMeshCount without recalculating", [](Mesh& m) { m.SetSubMeshCount(3, false); }, 0},
        {"RecalculateBounds", [](Mesh& m) { m.RecalculateBounds(); }, 0},
        {"SetNormals",
         [](Mesh& m)
         {
             const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
             m.SetNormals(normals.data(), 3);
         },
         0},
    };
    for (const Case& c : cases)
    {
        // A new mesh and recorder for each case keep the counts from adding up across cases.
        Mesh& mesh = MeshWithVertices(3);
        IntermediateRendererRecorder listener;
        mesh.AddIntermediateRenderer(listener.node);
        c.edit(mesh);
        EXPECT_EQ(listener.boundsChanges, c.boundsChanges) << c.name;
        EXPECT_EQ(listener.goingAway, 0) << c.name;
        EXPECT_TRUE(listener.node.IsInList()) << c.name;
    }
}

// A mesh destroyed without its clean-up still lets its renderers go.
TEST_F(MeshTest, DestroyingWithoutCleanupTellsTheListedRenderers)
{
    // Made directly rather than through NewMesh, because this test destroys the mesh itself.
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
    IntermediateRendererRecorder listener;
    mesh->AddIntermediateRenderer(listener.node);
    // Called without PrepareObjectForDelete first, so the destruction alone has to notify the
    // renderer and unlink its node.
    DestructAndFreeObject(mesh);
    EXPECT_EQ(listener.goingAway, 1);
    EXPECT_FALSE(listener.node.IsInList());
}

TEST_F(MeshTest, GrowingAColouredMeshGivesNewVerticesWhite)
{
    Mesh& mesh = MeshWithVertices(3);
    const ColorRGBA32 colors[3] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8),
                                   ColorRGBA32(9, 10, 11, 12)};
    mesh.SetColors32(colors, 3);
    std::vector<Vector3f> positions(4, Vector3f(0, 0, 0));
    mesh.SetVertices(positions.data(), 4);
    ColorRGBA32 out[4];
    mesh.GetColors32(out);
    EXPECT_EQ(out[2], colors[2]);
    // Vertices added to a mesh with colours start as opaque white, not zero, while the first three
    // keep their colours.
    EXPECT_EQ(out[3], ColorRGBA32(255, 255, 255, 255));
}

TEST_F(MeshTest, ChannelArraysMustMatchTheVertexCount)
{
    Mesh& mesh = MeshWithVertices(3);
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    mesh.SetNormals(normals, 3);
    // All zeros, unlike the stored normals, so a refused write that still copied data would change
    // the z read below.
    const Vector3f other[4] = {};
    const float uvs[8] = {};
    {
        LogCapture capture;
        capture.Expect("Mesh.normals is out of bounds. The supplied array needs to be the same size as the "
                       "Mesh.vertices array.");
        // UV sets are counted from 0 in the call but from 1 in the message: set 2 is reported as
        // uv3 and lives in kShaderChannelTexCoord2.
        capture.Expect("Mesh.uv3 is out of bounds.");
        mesh.SetNormals(other, 4);
        // Two floats per vertex for four vertices use all eight values, but the mesh has three
        // vertices. The refused call must not leave an empty channel behind either.
        mesh.SetUv(2, uvs, 2, 4);
    }
    const StrideIterator it = mesh.GetStrideIterator(kShaderChannelNormal, ChannelFormat::Float32, 3);
    ASSERT_NE(it.data, nullptr);
    float z = 0;
    // z is the third float of the first normal, hence byte 8.
    std::memcpy(&z, it.data + 8, 4);
    EXPECT_EQ(z, 1.0f);
    EXPECT_FALSE(mesh.GetSharedMeshData().GetVertexData().HasChannel(kShaderChannelTexCoord2));

    // A null array with count 0 is a valid request here: it removes the channel instead of logging
    // a size mismatch.
    mesh.SetNormals(nullptr, 0);
    EXPECT_FALSE(mesh.GetSharedMeshData().GetVertexData().HasChannel(kShaderChannelNormal));
}

TEST_F(MeshTest, FloatColoursReadBackAsBytes)
{
    Mesh& mesh = MeshWithVertices(2);
    const ColorRGBA colors[2] = {ColorRGBA(0.5f, 1.0f, 0.0f, 0.25f), ColorRGBA(2.0f, -1.0f, 0.5f, 1.0f)};
    mesh.SetColors(colors, 2);
    EXPECT_EQ(mesh.GetSharedMeshData().GetVertexData().GetChannel(kShaderChannelColor).GetFormat(),
              ChannelFormat::Float32);
    ColorRGBA32 bytes[2];
    mesh.GetColors32(bytes);
    // Conversion to bytes rounds to nearest: 0.5 * 255 = 127.5 gives 128, and 0.25 * 255 = 63.75
    // gives 64. Values outside 0 to 1 are clamped, so 2.0 reads as 255 and -1.0 as 0.
    EXPECT_EQ(bytes[0], ColorRGBA32(128, 255, 0, 64));
    EXPECT_EQ(bytes[1], ColorRGBA32(255, 0, 128, 255));
    ColorRGBA floats[2];
    mesh.GetColors(floats);
    // The float getter returns the stored 0.5 exactly, so the byte read has not changed the
    // channel.
    EXPECT_EQ(floats[0].r, 0.5f);

    const ColorRGBA32 white[2] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 0, 0, 255)};
    mesh.SetColors32(white, 2);
    mesh.GetColors(floats);
    EXPECT_EQ(floats[0].g, 1.0f);
    EXPECT_EQ(floats[1].r, 0.0f);
}

TEST_F(MeshTest, UvSetsReadBackInAnyDimension)
{
    Mesh& mesh = MeshWithVertices(2);
    const float uvs[6] = {1, 2, 3, 4, 5, 6};
    // Three components are stored for each of two vertices. Reading two drops the third of each,
    // so 1 2 3, 4 5 6 comes back as 1 2, 4 5.
    mesh.SetUv(1, uvs, 3, 2);
    float out[4] = {};
    mesh.GetUv(1, out, 2);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 2, 4, 5}));
    // Set 0 was never written. The buffer still holds the previous result, so the zeros prove that
    // the getter fills it for an absent channel rather than leaving it alone.
    mesh.GetUv(0, out, 2);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0, 0, 0, 0}));
    Vector3f positions[2];
    mesh.GetVertices(positions);
    EXPECT_EQ(positions[1], Vector3f(1, 2, 3));
}

TEST_F(MeshTest, TrianglesOfAllSubMeshes)
{
    Mesh& mesh = MeshWithVertices(4);
    mesh.SetSubMeshCount(2, true);
    const uint32_t triangle[3] = {0, 1, 2};
    const uint16_t quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0));
    // The index pointer is untyped, so the flag must match the element width of the array passed
    // in.
    ASSERT_TRUE(mesh.SetIndices(quad, 4, 1, kPrimitiveQuads, Mesh::kIndices16Bit));
    dynamic_array<uint32_t> all(kMemTempAlloc);
    mesh.GetTriangles(all);
    // The quad 0 1 2 3 splits into 0 1 2 and 0 2 3, after the triangle of submesh 0.
    EXPECT_EQ(ToVector(all), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 0, 2, 3}));
    uint32_t out[3];
    // Triangles are numbered from 0 across submeshes. Number 2 is therefore the second half of the
    // quad, ending in vertex 3, and number 3 is past the end.
    EXPECT_TRUE(mesh.GetTriangle(2, out));
    EXPECT_EQ(out[2], 3u);
    EXPECT_FALSE(mesh.GetTriangle(3, out));
    EXPECT_EQ(mesh.GetPrimitiveCount(), 3u);
    // The vertex range comes from the indices: the quad uses 0 to 3, so it starts at 0 and covers
    // 4.
    EXPECT_EQ(mesh.GetSubMesh(1).firstVertex, 0u);
    EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 4u);
}

TEST_F(MeshTest, SetIndicesChecksItsArguments)
{
    Mesh& mesh = MeshWithVertices(3);
    const uint32_t four[4] = {0, 1, 2, 0};
    const uint32_t outside[3] = {0, 1, 3};
    {
        LogCapture capture;
        capture.Expect(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        capture.Expect(
            "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
            "VertexCount: 3");
        capture.Expect("Failed setting triangles. Submesh index is out of bounds.");
        capture.Expect("failed setting triangles. triangles is NULL");
        // The four calls fail in turn on a count of 4 for triangles, index 3 in a mesh of three
        // vertices, submesh 1 of a mesh with one, and a null array.
        EXPECT_FALSE(mesh.SetIndices(four, 4, 0, kPrimitiveTriangles, 0));
        EXPECT_FALSE(mesh.SetIndices(outside, 3, 0, kPrimitiveTriangles, 0));
        EXPECT_FALSE(mesh.SetIndices(four, 3, 1, kPrimitiveTriangles, 0));
        EXPECT_FALSE(mesh.SetIndices(nullptr, 3, 0, kPrimitiveTriangles, 0));
    }
    EXPECT_EQ(mesh.GetIndexCount(), 0u);
    // The same four indices pass as quads, since the required multiple depends on the topology.
    EXPECT_TRUE(mesh.SetIndices(four, 4, 0, kPrimitiveQuads, 0));
    EXPECT_EQ(mesh.GetIndexCount(), 4u);
}

TEST_F(MeshTest, SubMeshesStayBackToBack)
{
    Mesh& mesh = MeshWithVertices(4);
    mesh.SetSubMeshCount(2, false);
    const uint32_t three[3] = {1, 2, 3};
    const uint32_t six[6] = {0, 1, 2, 2, 1, 3};
    // Submesh 1 is filled before submesh 0, so the next call has to move indices that are already
    // stored.
    ASSERT_TRUE(mesh.SetIndices(three, 3, 1, kPrimitiveTriangles, 0));
    ASSERT_TRUE(mesh.SetIndices(six, 6, 0, kPrimitiveTriangles, 0));
    // Six 16-bit indices now precede submesh 1, so it starts at byte 6 * 2 = 12, and its contents
    // must have moved with it.
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 12u);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(1, indices);
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{1, 2, 3}));

    mesh.SetSubMeshCount(1, false);
    mesh.SetSubMeshCount(3, true);
    // Dropping to one submesh discards the three indices of submesh 1. Submeshes added afterwards
    // are empty and start at byte 12, where the data of submesh 0 ends.
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(mesh.GetSubMesh(2).indexCount, 0u);
    mesh.SetSubMeshCount(1, false);
    EXPECT_EQ(mesh.GetIndexCount(), 6u);
    {
        LogCapture capture;
        capture.Expect("Failed getting indices. Submesh index is out of bounds.");
        capture.Expect("Failed getting triangles. Submesh index is out of bounds.");
        mesh.GetIndices(1, indices);
        mesh.AppendSubMeshTriangles(indices, 1);
    }
}

TEST_F(MeshTest, LinesHaveNoTrianglesAndStripsSkipDegenerates)
{
    Mesh& mesh = MeshWithVertices(4);
    mesh.SetSubMeshCount(2, false);
    // The strip's windows are 0 1 2, 1 2 2 and 2 2 3. The last two repeat a vertex and have no
    // area, so one triangle remains.
    const uint32_t strip[5] = {0, 1, 2, 2, 3};
    const uint32_t lines[2] = {0, 1};
    ASSERT_TRUE(mesh.SetIndices(strip, 5, 0, kPrimitiveTriangleStrip, 0));
    ASSERT_TRUE(mesh.SetIndices(lines, 2, 1, kPrimitiveLines, 0));
    dynamic_array<uint32_t> all(kMemTempAlloc);
    LogCapture capture;
    capture.Expect("Failed getting triangles. Submesh topology is lines or points.");
    // The line submesh logs its message but does not spoil the result: the strip's triangle is
    // still returned.
    mesh.GetTriangles(all);
    EXPECT_EQ(ToVector(all), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(MeshTest, ASubMeshOutsideTheIndexBufferReadsAsEmpty)
{
    Mesh& mesh = MeshWithVertices(3);
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0));
    // Written through a reference to bypass the checks in SetIndices. The buffer holds 3 * 2 = 6
    // bytes, while 300 indices would need 600.
    SubMesh& broken = mesh.GetSharedMeshData().GetSubMeshes()[0];
    broken.indexCount = 300;
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh.GetTriangles(out);
    EXPECT_TRUE(out.empty());
    // Now the count is plausible but the start is not: the range would run from byte 6 to 12,
    // wholly past the end of the buffer.
    broken.firstByte = 6;
    broken.indexCount = 3;
    mesh.GetIndices(0, out);
    EXPECT_TRUE(out.empty());
    // Computing bounds must respect the same limit; a submesh that cannot be read gets a box of
    // zero size.
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

TEST_F(MeshTest, RecalculateNormalsOfAFlatTriangle)
{
    Mesh& mesh = NewMesh();
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh.SetVertices(positions, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0);
    // The mesh has no normal channel yet, so this call also has to add one. The edges (1, 0, 0)
    // and (0, 1, 0) have the cross product (0, 0, 1), which every corner receives.
    mesh.RecalculateNormals();
    const StrideIterator it = mesh.GetStrideIterator(kShaderChannelNormal, ChannelFormat::Float32, 3);
    ASSERT_NE(it.data, nullptr);
    float normal[3];
    // Two strides on is the third vertex; 12 bytes are its three floats.
    std::memcpy(normal, it.data + it.stride * 2, 12);
    EXPECT_EQ(normal[2], 1.0f);
}

TEST_F(MeshTest, ClearKeepsOrDropsTheLayout)
{
    Mesh& mesh = MeshWithVertices(3);
    const Vector3f normals[3] = {};
    mesh.SetNormals(normals, 3);
    mesh.Clear(true);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    // Keeping the layout preserves the channel mask although the vertex block itself is gone, so a
    // non-zero mask does not imply that there is data to read.
    EXPECT_EQ(mesh.GetAvailableChannels(), kShaderChannelMaskVertex | kShaderChannelMaskNormal);
    EXPECT_EQ(mesh.GetSharedMeshData().GetVertexData().GetDataPtr(), nullptr);
    mesh.Clear(false);
    EXPECT_EQ(mesh.GetAvailableChannels(), 0u);
    // Even a full clear leaves one submesh, matching a new mesh.
    EXPECT_EQ(mesh.GetSubMeshCount(), 1);
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

TEST_F(MeshTest, CopyTransformedMovesPositionsAndRotatesNormals)
{
    Mesh& source = MeshWithVertices(2);
    const Vector3f normals[2] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    source.SetNormals(normals, 2);
    const uint32_t indices[3] = {0, 1, 1};
    source.SetIndices(indices, 3, 0, kPrimitiveTriangles, 0);
    Matrix4x4f matrix;
    // The two edits add 10 to x and double y, so vertex (1, 2, 3) becomes (11, 4, 3).
    matrix.Get(0, 3) = 10.0f;
    matrix.Get(1, 1) = 2.0f;
    Mesh& copy = NewMesh();
    copy.CopyTransformed(source, matrix);
    Vector3f positions[2];
    copy.GetVertices(positions);
    EXPECT_EQ(positions[1], Vector3f(11, 4, 3));
    const StrideIterator it = copy.GetStrideIterator(kShaderChannelNormal, ChannelFormat::Float32, 3);
    float normal[3];
    std::memcpy(normal, it.data + it.stride, 12);
    // The second normal points along the doubled axis. Its length must still be 1, so the scale is
    // not carried into normals.
    EXPECT_EQ(normal[1], 1.0f);
    EXPECT_EQ(copy.GetIndexCount(), 3u);
}

TEST_F(MeshTest, AHeldSnapshotIsUnchangedByLaterEdits)
{
    Mesh& mesh = MeshWithVertices(3);
    // Taking a reference makes the data shared. The next edit must then give the mesh its own copy
    // instead of writing into this one.
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    std::vector<Vector3f> positions(4, Vector3f(7, 7, 7));
    mesh.SetVertices(positions.data(), 4);
    EXPECT_NE(&mesh.GetSharedMeshData(), held);
    EXPECT_EQ(held->GetVertexCount(), 3u);
    float y = 0;
    // The y of vertex 2, at byte 4 of its position, is still 2 * 2 = 4 rather than the new 7.
    std::memcpy(&y, held->GetVertexData().MakeStrideIterator(kShaderChannelVertex, 2).data + 4, 4);
    EXPECT_EQ(y, 4.0f);
    // The mesh has let go of the old data, so the test holds the last reference and has to release
    // it.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release(kMemVertexData);
}

// A clear while another holder keeps the geometry gives the mesh what an
// unshared clear gives it and leaves the holder's snapshot as it was.
TEST_F(MeshTest, ClearingAHeldMeshMatchesAnUnsharedClear)
{
    for (const bool keepLayout : {true, false})
    {
        SCOPED_TRACE(keepLayout);
        const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        const uint32_t triangle[3] = {0, 1, 2};
        const Matrix4x4f pose = Matrix4x4f::identity;
        // Mesh 0 is cleared unshared and gives the expected result; mesh 1 is cleared while its
        // data is held.
        Mesh* meshes[2] = {&MeshWithVertices(3), &MeshWithVertices(3)};
        for (Mesh* mesh : meshes)
        {
            mesh->SetNormals(normals, 3);
            mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0);
            mesh->GetSharedMeshData().GetBindPoses().push_back(pose);
        }
        // Taken after the setup edits, since an edit made while the data is held would already
        // have separated the mesh from it.
        SharedMeshData* held = meshes[1]->AcquireSharedMeshData();
        for (Mesh* mesh : meshes)
            mesh->Clear(keepLayout);

        EXPECT_NE(&meshes[1]->GetSharedMeshData(), held);
        EXPECT_EQ(meshes[1]->GetSharedMeshData().GetRefCount(), 1);
        const VertexData& plain = meshes[0]->GetSharedMeshData().GetVertexData();
        const VertexData& cleared = meshes[1]->GetSharedMeshData().GetVertexData();
        EXPECT_EQ(cleared.GetVertexCount(), 0u);
        EXPECT_EQ(cleared.GetDataPtr(), nullptr);
        EXPECT_EQ(cleared.GetChannelMask(), plain.GetChannelMask());
        // The channel table is compared byte for byte, so offsets and formats must agree too, not
        // just the mask.
        EXPECT_EQ(std::memcmp(cleared.GetChannels(), plain.GetChannels(),
                              sizeof(ChannelInfo) * kShaderChannelCount),
                  0);
        for (int stream = 0; stream < kMaxVertexStreams; ++stream)
            EXPECT_TRUE(cleared.GetStream(stream) == plain.GetStream(stream));
        EXPECT_EQ(meshes[1]->GetSubMeshCount(), 1);
        EXPECT_EQ(meshes[1]->GetSharedMeshData().GetIndexCount(), 0u);
        // Bind poses survive a clear, with or without the layout, so they have to be carried over
        // into the new data.
        EXPECT_EQ(meshes[1]->GetSharedMeshData().GetBindPoses().size(), 1u);

        EXPECT_EQ(held->GetVertexCount(), 3u);
        EXPECT_EQ(held->GetIndexCount(), 3u);
        EXPECT_TRUE(held->GetVertexData().HasChannel(kShaderChannelNormal));
        EXPECT_EQ(held->GetRefCount(), 1);
        held->Release(kMemVertexData);
    }
}

TEST_F(MeshTest, RewritingTheSameCountReusesTheBlock)
{
    Mesh& mesh = MeshWithVertices(100);
    const Vector3f normals[100] = {};
    mesh.SetNormals(normals, 100);
    // Recorded once the normals are in, because adding a channel can change the block. From here
    // on, the same count and formats must be rewritten in place.
    const uint8_t* block = mesh.GetSharedMeshData().GetVertexData().GetDataPtr();
    BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(kMemVertexData);
    const size_t used = allocator->GetUsedBytes();
    const int count = allocator->GetAllocationCount();
    std::vector<Vector3f> positions(100, Vector3f(1, 1, 1));
    mesh.SetVertices(positions.data(), 100);
    mesh.SetNormals(normals, 100);
    EXPECT_EQ(mesh.GetSharedMeshData().GetVertexData().GetDataPtr(), block);
    EXPECT_EQ(allocator->GetUsedBytes(), used);
    EXPECT_EQ(allocator->GetAllocationCount(), count);
}

namespace
{
// Stands in for the physics module without cooking anything. The addresses of its two ints serve
// as handles, so a test can tell which kind of mesh was asked for. Both release calls raise the
// same counter.
struct FakePhysics : IPhysics
{
    void* CookMesh(Mesh*, bool convex, const Matrix4x4f&, int) override
    {
        return convex ? &convexMesh : &triangleMesh;
    }
    void ReleaseTriangleMesh(void*) override { ++released; }
    void ReleaseConvexMesh(void*) override { ++released; }
    int convexMesh = 0;
    int triangleMesh = 0;
    int released = 0;
};
} // namespace

TEST_F(MeshTest, PositionAndIndexEditsMarkBuiltCollisionMeshesOutOfDate)
{
    Mesh& mesh = MeshWithVertices(3);
    const Vector3f normals[3] = {};
    mesh.SetNormals(normals, 3);
    EXPECT_EQ(mesh.GetTriangleCollisionMesh(), nullptr);
    EXPECT_FALSE(mesh.AreCollisionMeshesOutOfDate());

    FakePhysics physics;
    SetIPhysics(&physics);
    // With this value the load step cooks the triangle mesh and nothing else, as the single
    // release counted below confirms.
    mesh.SetMeshUsageFlags(4);
    mesh.CreateCollisionMeshesAfterLoad();
    EXPECT_EQ(mesh.GetTriangleCollisionMesh(), &physics.triangleMesh);
    // Normals do not affect collision, so the cooked mesh stays current. Writing positions marks
    // it out of date even though the vertex count is the same.
    mesh.SetNormals(normals, 3);
    EXPECT_FALSE(mesh.AreCollisionMeshesOutOfDate());
    std::vector<Vector3f> positions(3);
    mesh.SetVertices(positions.data(), 3);
    EXPECT_TRUE(mesh.AreCollisionMeshesOutOfDate());
    // The clean-up hands the cooked mesh back, so it must run while the fake is still installed.
    // The fake is a local object and is then uninstalled before it goes out of scope.
    PrepareObjectForDelete(&mesh);
    EXPECT_EQ(physics.released, 1);
    SetIPhysics(nullptr);
    DestructAndFreeObject(&mesh);
    // The mesh has been freed here, so the fixture's list must not keep a pointer to it.
    m_Meshes.clear();
}

TEST_F(MeshTest, SubMeshIndexPointersAndByteSwappedIndices)
{
    Mesh& mesh = MeshWithVertices(3);
    mesh.SetSubMeshCount(2, false);
    const uint16_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
    // Three 16-bit indices take 6 bytes, so the empty second submesh starts at the very end of the
    // buffer and yields null instead of a pointer past the data.
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 6u);
    EXPECT_EQ(mesh.GetSubMeshIndices16(1), nullptr);
    ASSERT_NE(mesh.GetSubMeshIndices16(0), nullptr);
    mesh.SwapIndexBytes();
    // Index 2 is 0x0002, which becomes 0x0200 once its two bytes change places.
    EXPECT_EQ(mesh.GetSubMeshIndices16(0)[2], 0x0200);
}
