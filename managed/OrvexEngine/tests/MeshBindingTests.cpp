// Scripts' Mesh and MeshFilter over the core's meshes: the readable guard,
// channels from arrays and lists, triangles and sub-meshes.

#include <gtest/gtest.h>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Array;
using zembla::Ref;

namespace
{
// Remembers the native mesh behind each wrapper that NewMesh makes, so TearDown can destroy it
// even when an assertion ends the test early. A test that destroys a mesh itself must use
// DestroyNative, which takes it off the list; otherwise TearDown would destroy it a second time.
class MeshBindingTest : public ::testing::Test
{
protected:
    // Constructing the managed object also creates the native mesh, which is why Native can be
    // used on it at once. The name shows up in the messages the mesh logs, so tests that expect
    // those messages depend on the default.
    Ref<OrvexEngine::Mesh> NewMesh(const char* name = "Rock")
    {
        Ref<OrvexEngine::Mesh> mesh = zembla::New<OrvexEngine::Mesh>();
        Native(mesh).SetName(name);
        m_Meshes.push_back(&Native(mesh));
        return mesh;
    }
    // Dereferences the cached pointer without a check, so it must not be called for a wrapper
    // whose native mesh has been destroyed.
    static ::Mesh& Native(const Ref<OrvexEngine::Mesh>& mesh)
    {
        return *static_cast<::Mesh*>(mesh->GetCachedPtr());
    }
    // Element i is (i, 2i, 3i), so a swapped axis or a wrong stride shows from element 1 on.
    // Expected values in the tests rest on this pattern: element 3, for instance, has y = 6.
    static Ref<Array<Vector3>> Positions(int count)
    {
        Ref<Array<Vector3>> positions = Array<Vector3>::New(count);
        for (int i = 0; i < count; ++i)
            positions->Data()[i] = Vector3(float(i), float(i * 2), float(i * 3));
        return positions;
    }
    static Ref<Array<int32_t>> Ints(std::initializer_list<int32_t> values)
    {
        Ref<Array<int32_t>> array = Array<int32_t>::New(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (int32_t value : values)
            array->Data()[i++] = value;
        return array;
    }
    void DestroyNative(const Ref<OrvexEngine::Mesh>& mesh)
    {
        ::Mesh* native = &Native(mesh);
        // Taken off the list while the pointer is still valid, so that TearDown never sees it.
        std::erase(m_Meshes, native);
        DestroyObjectImmediate(native, 0);
    }
    void TearDown() override
    {
        for (::Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh, 0);
    }

private:
    std::vector<::Mesh*> m_Meshes;
};

TEST_F(MeshBindingTest, CreatedMeshIsWrappedByTheObjectThatMadeIt)
{
    Ref<OrvexEngine::Mesh> mesh = NewMesh();
    ASSERT_NE(mesh->GetCachedPtr(), nullptr);
    EXPECT_EQ(Native(mesh).GetInstanceID(), mesh->GetInstanceID());
    // The lookup from the native side must find the very object that created the mesh, not a
    // second wrapper for it.
    EXPECT_EQ(reinterpret_cast<void*>(ScriptingWrapperFor(&Native(mesh))), static_cast<void*>(mesh.Get()));
    EXPECT_TRUE(Native(mesh).IsReadable());
}

TEST_F(MeshBindingTest, UnreadableMeshRefusesEveryAccessByName)
{
    Ref<OrvexEngine::Mesh> mesh = NewMesh();
    mesh->set_vertices(Positions(3));
    // The vertices go in first, while writing is still allowed. Those three let the count at the
    // end tell a refused write of five from an accepted one.
    Native(mesh).SetIsReadable(false);
    LogCapture capture;
    // Expected twice because the getter and the setter are both refused. The message names the
    // data rather than the member called, so get_colors32 is reported as colors.
    capture.Expect("Not allowed to access vertices on mesh 'Rock'", 2);
    capture.Expect("Not allowed to access triangles on mesh 'Rock'");
    capture.Expect("Not allowed to access colors on mesh 'Rock'");
    capture.Expect("Not allowed to call SetIndices() on mesh 'Rock'");
    capture.Expect("Not allowed to call RecalculateNormals() on mesh 'Rock'");
    // A refused getter still returns an array, empty rather than null, so a script can read its
    // length.
    EXPECT_EQ(mesh->get_vertices()->Length(), 0);
    mesh->set_vertices(Positions(5));
    EXPECT_EQ(mesh->get_triangles()->Length(), 0);
    EXPECT_EQ(mesh->get_colors32()->Length(), 0);
    mesh->SetIndices(Ints({0, 1, 2}), OrvexEngine::kMeshTopologyTriangles, 0);
    mesh->RecalculateNormals();
    mesh->MarkDynamic();
    EXPECT_EQ(Native(mesh).GetVertexCount(), 3u);
    EXPECT_EQ(Native(mesh).GetStateFlags() & ::Mesh::kDynamic, 0)
        << "MarkDynamic is silent on unreadable meshes";
}

TEST_F(MeshBindingTest, VerticesRoundTripAndListsUseOnlyTheirCount)
{
    Ref<OrvexEngine::Mesh> mesh = NewMesh();
    mesh->set_vertices(Positions(4));
    Ref<Array<Vector3>> read = mesh->get_vertices();
    ASSERT_EQ(read->Length(), 4);
    EXPECT_EQ(read->Data()[3].y, 6.0f);

    // The capacity of 16 makes the list's storage longer than its three elements. A binding that
    // took the length of the storage would produce 16 vertices.
    Ref<zembla::List<Vector3>> list = zembla::New<zembla::List<Vector3>>(16);
    for (int i = 0; i < 3; ++i)
        list->Add(Vector3(1.0f, float(i), 0.0f));
    mesh->SetVertices(list);
    read = mesh->get_vertices();
    ASSERT_EQ(read->Length(), 3);
    EXPECT_EQ(read->Data()[2].y, 2.0f);

    // A null list clears the vertices and doesn't raise.
    mesh->SetVertices(nullptr);
    EXPECT_EQ(mesh->get_vertices()->Length(), 0);
}

// Positions of four floats, or between normals, come through the strided
// copy; positions the converter could not turn into half floats (its error)
// go through it and read back as zeros, every element of the new array
// written.
TEST_F(MeshBindingTest, VerticesOfEveryPositionLayoutReadBackWhole)
{
    struct Case
    {
        ChannelFormat format;
        int dimension;
        bool withNormals;
        // Decides both whether the conversion error is expected and the scale of the expected
        // values: 1 keeps the positions as written, 0 makes each component zero.
        bool converted;
    };
    const Case cases[] = {
        {ChannelFormat::Float32, 3, false, true},  {ChannelFormat::Float32, 3, true, true},
        {ChannelFormat::Float32, 4, false, true},  {ChannelFormat::Float32, 4, true, true},
        {ChannelFormat::Float16, 4, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "format " << static_cast<int>(c.format) << " x" << c.dimension
                                          << (c.withNormals ? " with normals" : ""));
        Ref<OrvexEngine::Mesh> mesh = NewMesh();
        mesh->set_vertices(Positions(5));
        if (c.withNormals)
            mesh->set_normals(Positions(5));
        // Lives for one row only, so an expectation set for one layout can't cover a message from
        // another.
        LogCapture capture;
        if (!c.converted)
            capture.Expect("Unsupported conversion of vertex formats");
        Native(mesh).SetChannelFormat(kShaderChannelVertex, c.format, c.dimension);
        const ChannelInfo& channel =
            Native(mesh).GetSharedMeshData().GetVertexData().GetChannel(kShaderChannelVertex);
        // Confirms that the layout took effect; without this a row could pass while reading some
        // other layout.
        ASSERT_EQ(channel.GetFormat(), c.format);
        ASSERT_EQ(channel.dimension, c.dimension);
        Ref<Array<Vector3>> read = mesh->get_vertices();
        ASSERT_EQ(read->Length(), 5);
        for (int v = 0; v < 5; ++v)
        {
            const float scale = c.converted ? 1.0f : 0.0f;
            EXPECT_EQ(read->Data()[v].x, scale * float(v));
            EXPECT_EQ(read->Data()[v].y, scale * float(v * 2));
            EXPECT_EQ(read->Data()[v].z, scale * float(v * 3));
        }
        // Frees the mesh of this row. If an ASSERT returns earlier, the mesh is still on the list
        // and TearDown destroys it.
        DestroyNative(mesh);
    }
}

TEST_F(MeshBindingTest, TrianglesReplaceEverySubMeshAndBadCountsKeepTheOldOnes)
{
    Ref<OrvexEngine::Mesh> mesh = NewMesh();
    mesh->set_vertices(Positions(4));
    // Three sub-meshes, with triangles in the middle one, give set_triangles something to replace:
    // afterwards a single sub-mesh holds all six indices.
    mesh->set_subMeshCount(3);
    mesh->SetTriangles(Ints({0, 1, 2}), 1);
    mesh->set_triangles(Ints({0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(Native(mesh).GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->get_triangles()->Length(), 6);

    LogCapture capture;
    capture.Expect(
        "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
    // Four indices don't make whole triangles, so the call is refused and the six from before
    // stay. Element 4 being 3 identifies them as {0, 1, 2, 2, 3, 0}.
    mesh->set_triangles(Ints({0, 1, 2, 3}));
    Ref<Array<int32_t>> kept = mesh->GetIndices(0);
    ASSERT_EQ(kept->Length(), 6);
    EXPECT_EQ(kept->Data()[4], 3);
}

TEST_F(MeshBindingTest, NegativeSubMeshCountIsRefused)
{
    Ref<OrvexEngine::Mesh> mesh = NewMesh();
    mesh->set_subMeshCount(2);
    LogCapture capture;
    capture.Expect("subMeshCount can't be set to negative value");
    mesh->set_subMeshCount(-1);
    EXPECT_EQ(Native(mesh).GetSubMeshCount(), 2);
}

TEST_F(MeshBindingTest, UVsTakeDimensionsTwoToFourOnly)
{
    Ref<OrvexEngine::Mesh> mesh = NewMesh();
    mesh->set_vertices(Positions(2));
    Ref<zembla::List<Vector2>> uvs = zembla::New<zembla::List<Vector2>>();
    uvs->Add(Vector2(0.25f, 0.5f));
    uvs->Add(Vector2(0.75f, 1.0f));
    mesh->SetUVs(0, uvs);
    ASSERT_EQ(mesh->get_uv()->Length(), 2);
    EXPECT_EQ(mesh->get_uv()->Data()[1].x, 0.75f);

    // A fresh mesh, because UVs left on the first one would hide whether the call below was
    // refused.
    Ref<OrvexEngine::Mesh> other = NewMesh("Other");
    other->set_vertices(Positions(2));
    // Calls the internal binding through a slot of its own, so that the test can pass the
    // dimension itself.
    static constinit zembla::BindingSlot<OrvexEngine::Mesh_SetUVsInternal::Function> s_SetUVs{
        "OrvexEngine.Mesh::SetUVsInternal(System.Array,System.Int32,System.Int32,System.Int32)"};
    Ref<Array<float>> values = Array<float>::New(2);
    // The 1 is the dimension, just below the accepted range. Two floats match the two vertices, so
    // the count gives no reason to refuse, and the channel must stay absent.
    s_SetUVs(other.Get(), values.Get(), 0, 1, 2);
    EXPECT_EQ(Native(other).GetAvailableChannels() & kShaderChannelMaskTexCoord0, 0u);
    EXPECT_EQ(other->get_uv()->Length(), 0);
}

TEST_F(MeshBindingTest, ColorsOfAMeshWithoutColoursAreEmpty)
{
    Ref<OrvexEngine::Mesh> mesh = NewMesh();
    mesh->set_vertices(Positions(3));
    EXPECT_EQ(mesh->get_colors32()->Length(), 0);
    Ref<Array<OrvexEngine::Color32>> colors = Array<OrvexEngine::Color32>::New(3);
    colors->Data()[1] = OrvexEngine::Color32(10, 20, 30, 40);
    mesh->set_colors32(colors);
    Ref<Array<OrvexEngine::Color32>> read = mesh->get_colors32();
    ASSERT_EQ(read->Length(), 3);
    // The four bytes all differ, so a swap of red and blue would give 10 here.
    EXPECT_EQ(read->Data()[1].b, 30);
}

TEST_F(MeshBindingTest, BoundsAndNullMeshes)
{
    Ref<OrvexEngine::Mesh> mesh = NewMesh();
    mesh->set_vertices(Positions(3));
    OrvexEngine::Bounds bounds = mesh->get_bounds();
    // The positions run from (0, 0, 0) to (2, 4, 6), so the centre is (1, 2, 3), and the extent,
    // half the size, is (1, 2, 3) as well. Setting the vertices is enough to bring the bounds up
    // to date.
    EXPECT_EQ(bounds.m_Center.x, 1.0f);
    EXPECT_EQ(bounds.m_Extent.z, 3.0f);

    DestroyNative(mesh);
    // The wrapper outlives its native mesh, and using it must raise a managed exception instead of
    // reaching the destroyed object.
    auto [name, message] = OrvexEngine::testing::RaisedException([&] { mesh->get_vertices(); });
    EXPECT_EQ(name, "System.NullReferenceException");
}

TEST_F(MeshBindingTest, MeshFilterHandsBackTheSameManagedMesh)
{
    Ref<OrvexEngine::Mesh> mesh = NewMesh();
    // Made directly: the filter's class has no factory here yet.
    GameObject& object = CreateGameObject("Filtered", "Transform", nullptr);
    auto* native = static_cast<::MeshFilter*>(
        AllocateInstanceID(ProduceObjectOfClass<::MeshFilter>(kMemBaseObject, kCreationModeRegister)));
    // From here on the filter is left to the game object; nothing below destroys it by itself.
    object.AttachComponent(*native);
    auto* filter = reinterpret_cast<OrvexEngine::MeshFilter*>(ScriptingWrapperFor(native));
    EXPECT_TRUE(filter->get_sharedMesh().IsNull());
    filter->set_sharedMesh(mesh);
    EXPECT_EQ(filter->get_sharedMesh().Get(), mesh.Get());
    // Clearing through set_mesh also empties what get_sharedMesh returns, so both properties reach
    // the same reference.
    filter->set_mesh(nullptr);
    EXPECT_TRUE(filter->get_sharedMesh().IsNull());
    // The mesh isn't destroyed here: it is still on the fixture's list, and TearDown takes care of
    // it.
    DestroyObjectImmediate(&object, 0);
}
} // namespace
