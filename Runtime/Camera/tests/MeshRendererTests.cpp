/*
 * Checks how a mesh renderer gets its mesh, its local bounds and its render node, and how it and
 * the mesh filter serialize their mesh fields. The filter pushes its mesh to the renderer beside
 * it, edits to the mesh mark the renderer dirty, and UpdateLocalAABB then works out the box again.
 * Adding a render node puts what drawing needs into a queue, and the node's callbacks draw and
 * release it. A node holds a reference to the shared mesh data until its cleanup, so a test that
 * adds one must also clean it up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Camera/tests/MeshDrawingTestSupport.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace
{
class MeshRendererTest : public MeshDrawingTest
{
protected:
    ~MeshRendererTest() override
    {
        // A derived destructor runs before that of its base, so the renderers and filters go while
        // the meshes they refer to still exist.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
    }
    GameObject& MakeObject(const char* first, const char* second = nullptr)
    {
        // When second is null it ends the class list itself, and the object gets only the
        // Transform and the first class.
        GameObject& object = CreateGameObject("mesh object", "Transform", first, second, nullptr);
        m_Objects.push_back(&object);
        return object;
    }
    template <class T> static T& Find(GameObject& object)
    {
        // The result is dereferenced at once, so T must be exactly the class of a component the
        // object has, not a base of it.
        return *static_cast<T*>(object.FindComponentByExactClassID(T::kClassID));
    }
    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(MeshRendererTest, RendererAddedNextToAFilterGetsItsMeshAtOnce)
{
    Mesh& mesh = Quad();
    GameObject& object = MakeObject("MeshFilter");
    // The filter has its mesh before any renderer exists, so the renderer has to pick it up while
    // it is being added.
    Find<MeshFilter>(object).SetSharedMesh(&mesh);
    EngineString error;
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(object, MeshRenderer::kClassID, &error));
    ASSERT_NE(renderer, nullptr) << error.c_str();
    // The renderer keeps the mesh both as an instance ID and as a resolved pointer, and the two
    // must agree.
    EXPECT_EQ(renderer->GetSharedMesh(), mesh.GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), &mesh);
    EXPECT_EQ(renderer->GetRendererType(), 1);
    // The filter pushes later changes too.
    Mesh& other = Quad();
    Find<MeshFilter>(object).SetSharedMesh(&other);
    EXPECT_EQ(renderer->GetCachedMesh(), &other);
}

TEST_F(MeshRendererTest, DeletedMeshLeavesNoCachedMeshAndNoNode)
{
    Mesh& mesh = Quad();
    GameObject& object = MakeObject("MeshFilter", "MeshRenderer");
    Find<MeshFilter>(object).SetSharedMesh(&mesh);
    MeshRenderer& renderer = Find<MeshRenderer>(object);
    RenderNodeQueue queue;
    // This first node shows that the mesh could be drawn, so the -1 further down is due to its
    // deletion.
    const int index = renderer.AddAsRenderNode(queue, -1, -1, 0);
    ASSERT_EQ(index, 0);
    // Releases what the node holds but leaves its entry in the queue, which is why one node is
    // still counted at the end.
    MeshRenderNode::Cleanup(queue, index);

    // Must come before the destruction, or the fixture's destructor would free the mesh a second
    // time.
    Forget(mesh);
    DestroyAndFreeObject(&mesh);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.AddAsRenderNode(queue, -1, -1, 0), -1);
    EXPECT_EQ(queue.nodes.size(), 1u);

    // Without a mesh, the update has to fall back to an empty box at the origin and not keep the
    // quad's old bounds.
    renderer.MarkBoundsDirty();
    renderer.UpdateLocalAABB();
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetExtent(), Vector3f(0, 0, 0));
}

TEST_F(MeshRendererTest, SameMeshKeepsSubsetIndicesAnotherClearsThem)
{
    Mesh& mesh = Quad();
    Mesh& other = Quad();
    GameObject& object = MakeObject("MeshRenderer");
    MeshRenderer& renderer = Find<MeshRenderer>(object);
    renderer.SetSharedMesh(mesh.GetInstanceID());
    renderer.GetSubsetIndices().push_back(0);
    // Setting the mesh it already has must keep the subset indices; they name sub-meshes of that
    // mesh, so a different one makes them meaningless.
    renderer.SetSharedMesh(mesh.GetInstanceID());
    EXPECT_EQ(renderer.GetSubsetIndices().size(), 1u);
    // The static batch ID goes with the subset indices: it is the mesh's instance ID while there
    // are some and 0 once they are cleared.
    EXPECT_EQ(renderer.GetStaticBatchMeshID(), uint32_t(mesh.GetInstanceID()));
    renderer.SetSharedMesh(other.GetInstanceID());
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    EXPECT_EQ(renderer.GetStaticBatchMeshID(), 0u);
}

TEST_F(MeshRendererTest, SlotsMappedToSubMeshesGiveTheUnionOfTheirBounds)
{
    // Six sub-meshes, a triangle each at x = 10 * i.
    Mesh& mesh = NewMesh();
    // Triangle i fills x from 10 * i to 10 * i + 1, y from 0 to 2 and z from 0 to 3 + i. The
    // depths differ, so a box taken from the wrong sub-mesh shows up in z as well as in x.
    std::vector<Vector3f> positions;
    for (int i = 0; i < 6; ++i)
    {
        positions.push_back(Vector3f(10.0f * i, 0, 0));
        positions.push_back(Vector3f(10.0f * i + 1, 2, 0));
        positions.push_back(Vector3f(10.0f * i, 0, 3 + i));
    }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetSubMeshCount(6, false);
    for (int i = 0; i < 6; ++i)
    {
        // Each triangle has three vertices of its own; i = 2 uses 6, 7 and 8.
        const uint16_t triangle[3] = {uint16_t(3 * i), uint16_t(3 * i + 1), uint16_t(3 * i + 2)};
        ASSERT_TRUE(mesh.SetIndices(triangle, 3, i, kPrimitiveTriangles, Mesh::kIndices16Bit));
    }
    GameObject& object = MakeObject("MeshRenderer");
    MeshRenderer& renderer = Find<MeshRenderer>(object);
    renderer.SetSharedMesh(mesh.GetInstanceID());
    // Two slots use both subset indices: slot 0 takes sub-mesh 2 (x 20 to 21, z to 5) and slot 1
    // takes sub-mesh 5 (x 50 to 51, z to 8).
    renderer.GetMaterials().resize_fill(2, PPtr<Material>());
    renderer.GetSubsetIndices().push_back(2);
    renderer.GetSubsetIndices().push_back(5);
    renderer.UpdateLocalAABB();
    // x from 20 to 51, y from 0 to 2, z from 0 to 8.
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetMin(), Vector3f(20, 0, 0));
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetMax(), Vector3f(51, 2, 8));

    // One slot: that sub-mesh alone; no subset indices: the whole mesh.
    renderer.GetMaterials().resize_uninitialized(1);
    // Both subset indices are still stored, but with one material slot only the first of them
    // counts.
    renderer.UpdateLocalAABB();
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetMin(), Vector3f(20, 0, 0));
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetMax(), Vector3f(21, 2, 5));
    renderer.ClearSubsetIndices();
    renderer.UpdateLocalAABB();
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetMax(), Vector3f(51, 2, 8));
}

TEST_F(MeshRendererTest, MeshEditsMarkTheRendererDirty)
{
    Mesh& mesh = Quad();
    GameObject& object = MakeObject("MeshRenderer");
    MeshRenderer& renderer = Find<MeshRenderer>(object);
    renderer.SetSharedMesh(mesh.GetInstanceID());
    // Cleared by hand, so that only the SetBounds call below can set them again.
    renderer.m_TransformDirty = renderer.m_BoundsDirty = false;
    mesh.SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
    EXPECT_TRUE(renderer.m_BoundsDirty);
    EXPECT_TRUE(renderer.m_TransformDirty);
    renderer.UpdateLocalAABB();
    // The quad's vertices centre on the origin, so a centre of 1 shows that the box comes from the
    // bounds just set.
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetCenter(), Vector3f(1, 1, 1));
}

TEST_F(MeshRendererTest, RenderNodeHoldsTheMeshDataAndDrawsIt)
{
    Mesh& mesh = Quad();
    // The first quad has no normals, so this one can supply them as an additional stream.
    Mesh& extra = Quad(/*withNormals*/ true);
    GameObject& object = MakeObject("MeshRenderer");
    MeshRenderer& renderer = Find<MeshRenderer>(object);
    renderer.SetSharedMesh(mesh.GetInstanceID());
    renderer.SetAdditionalVertexStreams(extra.GetInstanceID());
    // Other holders may have references too, so the checks below compare with this count and not
    // with a fixed number.
    const int sharedBefore = mesh.GetSharedMeshDataPointer()->GetRefCount();

    RenderNodeQueue queue;
    const int index = renderer.AddAsRenderNode(queue, 3, 4, 0);
    ASSERT_EQ(index, 0);
    const RenderNode& node = queue.nodes[0];
    EXPECT_EQ(node.rendererType, 1);
    EXPECT_EQ(node.sourceListIndex, 3);
    EXPECT_EQ(node.meshUniqueID, mesh.GetMeshID());
    EXPECT_EQ(node.staticBatchMeshID, 0u);
    MeshRenderNodeData data;
    ASSERT_TRUE(MeshRenderNode::GetData(queue, index, data));
    EXPECT_EQ(data.rendererInstanceID, renderer.GetInstanceID());
    EXPECT_NE(data.additionalRenderingData, nullptr);
    EXPECT_EQ(data.stream0Override, nullptr);
    // The node takes a reference of its own, which keeps the mesh data alive until the queue has
    // been drawn.
    EXPECT_EQ(mesh.GetSharedMeshDataPointer()->GetRefCount(), sharedBefore + 1);

    VertexChannelBindings pass;
    pass.Bind(kShaderChannelVertex, 0);
    // The mesh lacks this channel, so the draw has to take it from the additional mesh.
    pass.Bind(kShaderChannelNormal, 1);
    m_Device.ClearCalls();
    node.renderCallback(queue, index, pass, 7);
    ASSERT_EQ(m_Device.Count("DrawBuffers"), 1);
    // The mesh's stream, then the normals of the additional mesh.
    EXPECT_EQ(LastCall("DrawBuffers").a, 2);
    EXPECT_EQ(m_Device.Count("SetWorldMatrixAndType"), 1);

    // Cleanup, not drawing, gives the reference back, so it has to run for a node that is never
    // drawn as well.
    node.cleanupCallback(queue, index);
    EXPECT_EQ(mesh.GetSharedMeshDataPointer()->GetRefCount(), sharedBefore);
}

TEST_F(MeshRendererTest, SerializedFormsNameTheirFields)
{
    GameObject& object = MakeObject("MeshFilter", "MeshRenderer");
    const struct
    {
        Object* object;
        const char* field;
        const char* type;
        uint32_t flags;
    } cases[] = {
        {&Find<MeshFilter>(object), "m_Mesh", "PPtr<Mesh>", 2048},
        {&Find<MeshRenderer>(object), "m_AdditionalVertexStreams", "PPtr<Mesh>", 1},
    };
    for (const auto& c : cases)
    {
        TypeTree tree;
        TypeTreeBuild build(tree, 0);
        // The outer Base entry becomes the root of the tree, so the component's fields are its
        // children.
        build.BeginTransfer("Base", "Object", nullptr, 0);
        c.object->TransferTypeTree(build);
        build.EndTransfer();
        // Only the last field is looked at, so a field added after it in either component would
        // make this case fail.
        const TypeTreeCursor last = tree.Root().LastChild();
        EXPECT_STREQ(last.Name(), c.field);
        EXPECT_STREQ(last.Type(), c.type);
        // Masked with the expected bits, so other flags may be set as well.
        EXPECT_EQ(last.MetaFlags() & c.flags, c.flags) << c.field;
    }
}

namespace
{
// A mesh filter as older files stored it.
struct OldMeshFilter
{
    PPtr<Object> gameObject;
    PPtr<Mesh> mesh;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        // The mesh is stored under a different name than the m_Mesh the filter writes now; the
        // reader has to map one to the other.
        transfer.Transfer(mesh, "m_LodMesh");
    }
};
} // namespace

TEST_F(MeshRendererTest, LodMeshFileReadsIntoTheMesh)
{
    Mesh& mesh = Quad();
    OldMeshFilter old;
    old.mesh = PPtr<Mesh>(mesh.GetInstanceID());
    // Describes the old layout by name and type. The converting read below uses it to find its way
    // through the bytes, so it is built by the same Transfer that writes them.
    TypeTree stored;
    {
        TypeTreeBuild build(stored, 0);
        build.BeginTransfer("Base", "MeshFilter", nullptr, 0);
        old.Transfer(build);
        build.EndTransfer();
    }
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    old.Transfer(write);
    // Finishes the write before the length is taken, so that size covers all the data.
    write.GetCachedWriter().CompleteWriting();
    const size_t size = static_cast<size_t>(memory.GetFileLength());
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(size), 256);

    GameObject& object = MakeObject("MeshFilter");
    MeshFilter& filter = Find<MeshFilter>(object);
    ConvertingRead transfer(stored.Root(), 0, size, 0, filter.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(reader, 0, size);
    // Opens the same Base entry that the stored tree was given; zero would mean that there is
    // nothing to read.
    ASSERT_NE(transfer.BeginTransfer("Base", "MeshFilter", nullptr, true), 0);
    filter.TransferConvertingRead(transfer);
    transfer.EndTransfer();
    transfer.GetCachedReader().EndRead();
    // The filter was never given a mesh in code, so this ID can only have come from the stored
    // field.
    EXPECT_EQ(filter.GetSharedMeshInstance(), mesh.GetInstanceID());
    EXPECT_EQ(filter.GetMesh(), &mesh);
}
