/*
 * Checks how a canvas renderer records changes and hands them to its canvas's batch source. A
 * setter raises change bits and registers the renderer with the manager; consuming the dirty list
 * then synchronises it, which copies the values into its element and adjusts the canvas totals. A
 * renderer must be attached before it has an element to read. Other tests cover what happens to
 * handles and registration when a source is reset, a renderer destroyed or its object reparented.
 */
#include <functional>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/tests/UITestSupport.h"
#include "Testing/LogCapture.h"

using namespace UI;

namespace
{
// A canvas with one child carrying a canvas renderer attached to it, and
// meshes freed with the fixture.
class CanvasRendererTest : public UIFixture
{
public:
    // Members are initialised in the order they are declared, and each one uses the one before it,
    // so `canvas`, `child` and `renderer` must stay declared in that order.
    CanvasRendererTest()
        : canvas(MakeCanvas("Canvas")), child(Make("Child", &canvas.GetGameObject(), {"CanvasRenderer"})),
          renderer(RendererOf(child))
    {
    }
    ~CanvasRendererTest() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyAndFreeObject(mesh);
    }

    // The object must carry a CanvasRenderer, since the result of the cast is dereferenced
    // unchecked.
    static CanvasRenderer& RendererOf(GameObject& object)
    {
        return *DynamicCastToCanvasRenderer(object.FindComponentByExactClassID(CanvasRenderer::kClassID));
    }
    // Attaches the renderer's main element and copies every pending change.
    void AttachAndUpdate(CanvasRenderer& target)
    {
        // False selects the main element; true, used for pop instructions further down, selects
        // the pop element.
        target.Attach(canvas, false);
        Update();
    }
    // Runs the synchronisation alone, without `UpdateBatches`, so handles keep the places that
    // attaching gave them and no depths are assigned.
    void Update()
    {
        Manager().ConsumeDirtyRenderers(canvas, [](CanvasRenderer& each) { each.Synchronize(); });
    }
    // A mesh of the given number of sub-meshes, each a triangle of 3 vertices
    // and 3 indices.
    Mesh& MeshWithSubMeshes(int count)
    {
        Mesh* mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        for (int triangle = 0; triangle < count; ++triangle)
            for (int corner = 0; corner < 3; ++corner)
                positions.push_back(Vector3f(static_cast<float>(corner), static_cast<float>(triangle), 0.0f));
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        // The sub-mesh count has to be set before indices are assigned to sub-mesh `i`.
        mesh->SetSubMeshCount(static_cast<uint32_t>(count), false);
        for (int i = 0; i < count; ++i)
        {
            // Each sub-mesh uses three vertices of its own: sub-mesh 2 has indices 6, 7 and 8.
            // Vertex and index totals are therefore both 3 per sub-mesh drawn.
            const uint16_t base = static_cast<uint16_t>(i * 3);
            const uint16_t indices[3] = {base, static_cast<uint16_t>(base + 1),
                                         static_cast<uint16_t>(base + 2)};
            EXPECT_TRUE(mesh->SetIndices(indices, 3, i, kPrimitiveTriangles, Mesh::kIndices16Bit));
        }
        mesh->RecalculateBounds();
        return *mesh;
    }
    // Looks the element up through the handle on every call, so the main handle must be assigned.
    // Call it again after the source's elements may have changed.
    CanvasRenderElement& MainElement() { return canvas.GetBatchSource().ElementOf(renderer.GetMainHandle()); }

    Canvas& canvas;
    GameObject& child;
    CanvasRenderer& renderer;

private:
    std::vector<Mesh*> m_Meshes;
};

// Each change sets its own bits plus 0x800, the one that asks for a rebuild. `SetColor` doesn't
// compare values, so the same colour raises 0x840 just like a new one.
TEST_F(CanvasRendererTest, SettersRaiseTheirBitsAndRegister)
{
    struct Case
    {
        const char* name;
        std::function<void(CanvasRendererTest&)> change;
        uint16_t bits;
        bool moved;
    };
    // Clear combines the bits of a mesh (0x825), a colour (0x840) and a material count (0x808)
    // change, which make 0x86d, and adds 0x400 to give 0xc6d. The cases share one renderer and run
    // in order, so a later case starts from the values the earlier ones left.
    const Case cases[] = {
        {"same colour", [](CanvasRendererTest& t) { t.renderer.SetColor(ColorRGBAf(1, 1, 1, 1)); }, 0x840,
         false},
        {"new colour", [](CanvasRendererTest& t) { t.renderer.SetColor(ColorRGBAf(1, 0, 0, 1)); }, 0x840,
         false},
        {"mesh", [](CanvasRendererTest& t) { t.renderer.SetMesh(&t.MeshWithSubMeshes(1)); }, 0x825, true},
        {"clear", [](CanvasRendererTest& t) { t.renderer.Clear(); }, 0xc6d, true},
        {"cull", [](CanvasRendererTest& t) { t.renderer.SetCull(true); }, 0xa00, false},
        {"clip", [](CanvasRendererTest& t) { t.renderer.EnableRectClipping(Vector4f(0, 0, 10, 10)); }, 0x810,
         false},
        {"material count", [](CanvasRendererTest& t) { t.renderer.SetMaterialCount(3); }, 0x808, false},
        {"group", [](CanvasRendererTest& t) { t.renderer.OnCanvasGroupChanged(); }, 0x880, false},
    };
    AttachAndUpdate(renderer);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Holds only because the previous round ended with an update, which clears the bits and
        // empties the dirty list.
        ASSERT_EQ(0, renderer.GetChanges());
        c.change(*this);
        EXPECT_EQ(c.bits, renderer.GetChanges());
        EXPECT_EQ(c.moved, renderer.GetHasMoved());
        EXPECT_EQ(1u, Manager().GetDirtyRendererCount(canvas));
        Update();
        EXPECT_FALSE(renderer.GetHasMoved());
        EXPECT_EQ(0u, Manager().GetDirtyRendererCount(canvas));
    }
}

TEST_F(CanvasRendererTest, UnchangedValuesRaiseNothing)
{
    AttachAndUpdate(renderer);
    renderer.SetTexture(nullptr);
    renderer.SetCull(false);
    renderer.DisableRectClipping();
    renderer.SetMaterialCount(0);
    renderer.EnableRectClipping(Vector4f(1, 2, 3, 4));
    Update();
    // The first rectangle was a real change and has been synchronised. Repeating it is compared
    // with the stored one and leaves the renderer unregistered.
    renderer.EnableRectClipping(Vector4f(1, 2, 3, 4));
    EXPECT_EQ(0, renderer.GetChanges());
    EXPECT_EQ(0u, Manager().GetDirtyRendererCount(canvas));
}

// With 3 materials the valid indices are 0 to 2. Getters return null outside that range without a
// message, just as for an empty slot, while setters log an error and don't grow the array.
TEST_F(CanvasRendererTest, MaterialIndicesOutsideTheArray)
{
    renderer.SetMaterialCount(3);
    EXPECT_EQ(3, renderer.GetMaterialCount());
    EXPECT_EQ(nullptr, renderer.GetMaterial(2));
    EXPECT_EQ(nullptr, renderer.GetMaterial(3));
    EXPECT_EQ(nullptr, renderer.GetMaterial(-1));
    LogCapture log;
    // Expected twice: index 3 is past the main materials, and index 0 is already outside the pop
    // materials, which have a count of their own that is still 0.
    log.Expect("Failed setting material. Index is out of bounds.", 2);
    renderer.SetMaterial(nullptr, 3);
    renderer.SetPopMaterial(nullptr, 0);
    EXPECT_EQ(3, renderer.GetMaterialCount());
}

TEST_F(CanvasRendererTest, AMeshOfTenSubMeshesDrawsEight)
{
    AttachAndUpdate(renderer);
    renderer.SetMaterialCount(10);
    {
        // The scope limits the capture to `SetMesh`, so the message has to come from the setter
        // and not from the later synchronisation.
        LogCapture log;
        log.Expect("Mesh has more than the 8 submeshes. Extra submeshes will be ignored.");
        renderer.SetMesh(&MeshWithSubMeshes(10));
    }
    // The renderer keeps all 10 sub-meshes; the limit of 8 applies to what reaches the element,
    // giving 8 * 3 = 24 vertices and indices and 8 materials.
    EXPECT_EQ(10u, renderer.GetSubMeshes().size());
    Update();
    EXPECT_EQ(8, MainElement().materialCount);
    EXPECT_EQ(24, renderer.GetVertexContribution());
    EXPECT_EQ(24, canvas.GetBatchSource().vertexTotal);
    EXPECT_EQ(24, canvas.GetBatchSource().indexTotal);
    EXPECT_NE(nullptr, MainElement().meshData);
}

TEST_F(CanvasRendererTest, CanvasTotalsFollowCullingAndPopInstructions)
{
    GameObject& popChild = Make("Pop", &canvas.GetGameObject(), {"CanvasRenderer"});
    CanvasRenderer& pop = RendererOf(popChild);
    pop.SetHasPopInstruction(true);
    AttachAndUpdate(renderer);
    pop.Attach(canvas, false);
    // A renderer with a pop instruction is attached twice, once for each of its elements.
    pop.Attach(canvas, true);
    Mesh& mesh = MeshWithSubMeshes(2);
    renderer.SetMesh(&mesh);
    pop.SetMesh(&mesh);
    Update();
    CanvasBatchSource& source = canvas.GetBatchSource();
    // Two sub-meshes make 6 vertices. The pop renderer draws the mesh in both of its elements and
    // counts 12, so the canvas holds 18.
    EXPECT_EQ(6, renderer.GetVertexContribution());
    EXPECT_EQ(12, pop.GetVertexContribution());
    EXPECT_EQ(18, source.vertexTotal);
    EXPECT_EQ(18, source.indexTotal);

    // Culling takes the renderer's 6 out of the totals, 18 - 6 = 12, but the element stays in
    // place, marked as culled.
    renderer.SetCull(true);
    Update();
    EXPECT_EQ(1, MainElement().cull);
    EXPECT_EQ(0, renderer.GetVertexContribution());
    EXPECT_EQ(12, source.vertexTotal);
    EXPECT_EQ(12, source.indexTotal);
}

TEST_F(CanvasRendererTest, SynchronisationCopiesIntoTheElement)
{
    AttachAndUpdate(renderer);
    // Clears what attaching raised, so the rebuild flag checked at the end comes from the changes
    // below.
    canvas.GetBatchSource().Clear(kCanvasBatchRebuildAndRegather);
    RectOf(child).SetLocalPosition(Vector3f(5, 0, 0));
    renderer.SetMesh(&MeshWithSubMeshes(1));
    renderer.SetColor(ColorRGBAf(0.5f, 0.25f, 1, 0.75f));
    renderer.EnableRectClipping(Vector4f(1, 2, 3, 4));
    Update();
    const CanvasRenderElement& element = MainElement();
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 1, 0.75f), element.color);
    EXPECT_EQ(1, element.rectClipping);
    EXPECT_EQ(Vector4f(1, 2, 3, 4), element.clipRect);
    // The triangle spans x 0 to 2 and y 0 in local space, placed at x 5.
    EXPECT_FLOAT_EQ(5.0f, element.canvasBounds.m_Min.x);
    EXPECT_FLOAT_EQ(7.0f, element.canvasBounds.m_Max.x);
    // `rectA` holds the minimum corner followed by the negated maximum, `rectB` the maximum
    // followed by the negated minimum. Here x runs from 5 to 7 and y is 0.
    EXPECT_EQ(Vector4f(5, 0, -7, 0), element.rectA);
    EXPECT_EQ(Vector4f(7, 0, -5, 0), element.rectB);
    EXPECT_EQ(1, element.flat);
    EXPECT_TRUE(canvas.GetBatchSource().IsRaised(kCanvasBatchRebuild));
}

TEST_F(CanvasRendererTest, AnInactiveRendererKeepsItsChangesForLater)
{
    AttachAndUpdate(renderer);
    child.SetActive(false);
    renderer.SetColor(ColorRGBAf(0, 1, 0, 1));
    Update();
    // The update leaves the bits pending and the element white, so the change isn't lost while the
    // object is inactive.
    EXPECT_EQ(0x840, renderer.GetChanges());
    EXPECT_EQ(Vector4f(1, 1, 1, 1), MainElement().color);
    child.SetActive(true);
    // Setting the same colour again still registers the renderer, so the next update copies the
    // green.
    renderer.SetColor(ColorRGBAf(0, 1, 0, 1));
    Update();
    EXPECT_EQ(Vector4f(0, 1, 0, 1), MainElement().color);
}

TEST_F(CanvasRendererTest, AbsoluteDepthIsMinusOneUntilGathered)
{
    EXPECT_EQ(-1, renderer.GetAbsoluteDepth());
    renderer.Attach(canvas, false);
    EXPECT_EQ(-1, renderer.GetAbsoluteDepth());
    // Stands in for the gather by writing the depth into the handle, which is where the renderer
    // reads it from.
    renderer.GetMainHandle().absoluteDepth = 4;
    EXPECT_EQ(4, renderer.GetAbsoluteDepth());
}

TEST_F(CanvasRendererTest, MovingTheCanvasReplacesTheElementWithoutARebuildBit)
{
    AttachAndUpdate(renderer);
    RectOf(canvas).SetPosition(Vector3f(3, 4, 0));
    EXPECT_FALSE(renderer.GetCanvasMoved());
    // The 0x800 bit is absent here; moving the child itself raises the same 0x13 with that bit
    // added.
    EXPECT_EQ(0x13, renderer.GetChanges());
    // A move of the element itself is a rebuild.
    Update();
    RectOf(child).SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(0x813, renderer.GetChanges());
}

TEST_F(CanvasRendererTest, ResettingTheSourceUnhooksItsHandles)
{
    AttachAndUpdate(renderer);
    renderer.SetMesh(&MeshWithSubMeshes(1));
    Update();
    // Taken before the reset, which removes the element it is read from. The element holds one
    // reference to the mesh data, and the reset must give it back.
    SharedMeshData* data = MainElement().meshData;
    const int32_t references = data->GetRefCount();
    canvas.GetBatchSource().Reset();
    EXPECT_FALSE(renderer.GetMainHandle().IsAssigned());
    EXPECT_EQ(references - 1, data->GetRefCount());
    EXPECT_TRUE(canvas.GetBatchSource().elements.empty());
}

TEST_F(CanvasRendererTest, DestroyingARendererClearsItsHandleEntry)
{
    GameObject& other = Make("Other", &canvas.GetGameObject(), {"CanvasRenderer"});
    // Other is attached first and gets entry 0, the fixture's renderer entry 1.
    AttachAndUpdate(RendererOf(other));
    renderer.Attach(canvas, false);
    canvas.GetBatchSource().Clear(kCanvasBatchRebuildAndRegather);
    Destroy(other);
    CanvasBatchSource& source = canvas.GetBatchSource();
    ASSERT_EQ(2u, source.handles.size());
    // The entry is nulled and not erased, so the handle behind it keeps its index. The raised
    // flags ask for the lists to be gathered anew.
    EXPECT_EQ(nullptr, source.handles[0]);
    EXPECT_EQ(&renderer.GetMainHandle(), source.handles[1]);
    EXPECT_TRUE(source.IsRaised(kCanvasBatchRebuildAndRegather));
    EXPECT_EQ(1u, Manager().GetDirtyRendererCount(canvas));
}

TEST_F(CanvasRendererTest, ReparentingFindsTheNewCanvas)
{
    Canvas& second = MakeCanvas("Second");
    child.GetTransform().SetParent(&second.GetGameObject().GetTransform(), Transform::kLocalPositionStays);
    EXPECT_EQ(&second, renderer.GetCanvas());
    EXPECT_TRUE(second.GetBatchSource().IsRaised(kCanvasBatchRegather));
    // Leaving every canvas: nothing is registered anywhere.
    child.GetTransform().SetParent(nullptr, Transform::kLocalPositionStays);
    EXPECT_EQ(nullptr, renderer.GetCanvas());
    // With no canvas above it the setter has nowhere to register, and the canvas it just left must
    // not list it either.
    renderer.SetColor(ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(0u, Manager().GetDirtyRendererCount(second));
    // Restores the hierarchy built by the constructor before the fixture is torn down.
    child.GetTransform().SetParent(&canvas.GetGameObject().GetTransform(), Transform::kLocalPositionStays);
}
} // namespace
