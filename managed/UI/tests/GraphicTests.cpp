/*
 * Tests how a graphic marks itself dirty, rebuilds during the canvas pass, answers raycasts, fades
 * its colour, and takes stencil materials and clipping from the masks above it. Probe components
 * write what is called on them into the shared Calls() list; the tests compare that list or look
 * straight at the renderer, the stencil cache, the list pool and the tween runner. The fixture
 * gives the graphics one base material, so their stencil copies can be shared. The cache, the
 * clipper registry, the work mesh and the call list outlive a test, so TearDown empties them by
 * hand.
 */
#include "managed/UI/Graphics/MaskableGraphic.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/String.h"
#include "Testing/LogCapture.h"
#include "managed/UI/Graphics/ClipperRegistry.h"
#include "managed/UI/Masking/Mask.h"
#include "managed/UI/Masking/MaskHierarchy.h"
#include "managed/UI/Masking/RectMask2D.h"
#include "managed/UI/Masking/StencilMaterialCache.h"
#include "managed/UI/UIObjectPool.h"
#include "managed/UI/tests/ManagedUITestSupport.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using ui_test::Calls;
using zembla::Ref;
using zembla::String;
using Strings = std::vector<std::string>;

// A maskable graphic drawing the default quad, noting its applications and
// the cull states it announces.
class GraphicProbe : public MaskableGraphic
{
    ZEMBLA_CLASS(GraphicProbe, MaskableGraphic)
public:
    void Ctor() { MaskableGraphic::Ctor(); }
    // The entry goes in before the base runs, so it is there even when the base raises; the base
    // still does the real work, so flags and renderer change as for an ordinary graphic.
    void ApplyGeometry() override
    {
        Calls().push_back(ui_test::NameOf(this) + " geometry");
        MaskableGraphic::ApplyGeometry();
    }
    void ApplyMaterial() override
    {
        Calls().push_back(ui_test::NameOf(this) + " material");
        MaskableGraphic::ApplyMaterial();
    }
    void ReceiveCull(bool culled)
    {
        Calls().push_back(ui_test::NameOf(this) + (culled ? " culled" : " shown"));
    }
};

void ZemblaDescribe(zembla::ClassBuilder<GraphicProbe>& c)
{
    c.Name("", "UITestMaskableGraphicProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&GraphicProbe::Ctor>(".ctor", zembla::kMethodAttrPublic);
    // The rect mask test finds this method by the string "ReceiveCull" to build its listener, so
    // the registered name and the lookup must change together.
    c.Method<&GraphicProbe::ReceiveCull>("ReceiveCull", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(GraphicProbe);

// A raycast filter that refuses or accepts as set, noting that it was asked.
class FilterProbe : public UIBehaviour, public IRaycastLocationFilter
{
    ZEMBLA_CLASS(FilterProbe, UIBehaviour)
public:
    // Noted before answering, so a test can tell a filter that accepted from one that was never
    // reached.
    bool AcceptsRaycastAt(Vector2, Ref<Camera>) override
    {
        Calls().push_back(ui_test::NameOf(this) + " asked");
        return accepts;
    }
    bool accepts;
};

void ZemblaDescribe(zembla::ClassBuilder<FilterProbe>& c)
{
    c.Name("", "UITestRaycastFilterProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<IRaycastLocationFilter>();
}
ZEMBLA_REGISTER(FilterProbe);

// A raycast filter, material modifier and mesh modifier that each raise
// when told to.
class RaisingProbe : public UIBehaviour,
                     public IRaycastLocationFilter,
                     public IMaterialModifier,
                     public IMeshModifier
{
    ZEMBLA_CLASS(RaisingProbe, UIBehaviour)
public:
    // Accepts when it does not raise, so the exception is the only way this probe can alter a
    // raycast.
    bool AcceptsRaycastAt(Vector2, Ref<Camera>) override
    {
        RaiseIf(raisesAsFilter);
        return true;
    }
    // Hands the base back untouched, so an idle probe leaves the draw material as it was.
    Ref<Material> ModifyMaterial(Ref<Material> baseMaterial) override
    {
        RaiseIf(raisesAsMaterialModifier);
        return baseMaterial;
    }
    // Both overloads obey the same flag, so the mesh case raises whichever of the two the graphic
    // picks.
    void ModifyMesh(Ref<Mesh>) override { RaiseIf(raisesAsMeshModifier); }
    void ModifyMesh(Ref<VertexHelper>) override { RaiseIf(raisesAsMeshModifier); }

    // One flag for each role, so a case can raise in one while the other two stay quiet. The case
    // table reaches them through member pointers.
    bool raisesAsFilter;
    bool raisesAsMaterialModifier;
    bool raisesAsMeshModifier;

private:
    // The tests catch what this raises as zembla::ManagedThrow.
    static void RaiseIf(bool raises)
    {
        if (raises)
            zembla::RaiseInvalidOperationException("raised on purpose");
    }
};

void ZemblaDescribe(zembla::ClassBuilder<RaisingProbe>& c)
{
    c.Name("", "UITestRaisingProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<IRaycastLocationFilter>();
    c.Implements<IMaterialModifier>();
    c.Implements<IMeshModifier>();
}
ZEMBLA_REGISTER(RaisingProbe);

// Fixture for all tests here: it owns the base material, builds canvases with graphics and masks,
// and describes stencil cache entries as text so that a mismatch shows all their settings at once.
class GraphicTest : public ui_test::ManagedUITest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below use its world and create an object in it.
        ManagedUITest::SetUp();
        // Released cache copies are destroyed at once, as in the editor.
        World().SetEditor(true);
        // NewGraphic gives this one material to each graphic. Two graphics at the same mask depth
        // therefore ask the cache for the same copy, which the sharing test relies on.
        m_Base = zembla::New<Material>(String::FromUtf8(ui_test::kStencilTestShader).Get());
        m_Base->set_name(String::FromUtf8("Base").Get());
        Calls().clear();
    }
    void TearDown() override
    {
        // The copies are destroyed before the list is cleared, because the loop reaches them
        // through its entries. Entries left behind would be met by the next test, since the cache
        // is static.
        StencilMaterialCache::EntryList* entries = StencilMaterialCache::Entries();
        for (int32_t i = 0; i < entries->get_Count(); ++i)
            Object::DestroyImmediate(entries->get_Item(i)->customMaterial.Get());
        entries->Clear();
        // The registry is a single instance too; a rect mask left in it would be clipped again by
        // the next test that runs clipping.
        ClipperRegistry::get_instance()->clippers->Clear();
        ManagedUITest::TearDown();
        // The process-wide work mesh goes with the test that made it.
        if (Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        // Destroying the mesh leaves the reference non-null, so it is reset as well; the next test
        // then starts with no mesh instead of a destroyed one.
        Graphic::s_SharedWorkMesh = Ref<Mesh>();
        // Fetched while the material is still alive, since the material is the way to its shader.
        // The shader was made for this test and is destroyed after the material that uses it.
        Shader* shader = m_Base->get_shader().Get();
        Object::DestroyImmediate(m_Base.Get());
        Object::DestroyImmediate(shader);
        Calls().clear();
    }
    // The renderer is added before the graphic so that it is already there when the graphic is
    // enabled. Position and size default to a 100 x 50 rect at the origin.
    GraphicProbe* NewGraphic(const char* name, GameObject* parent, float x = 0, float y = 0,
                             float width = 100, float height = 50)
    {
        GameObject* object = NewRect(name, parent, x, y, width, height)->get_gameObject();
        object->AddComponent<CanvasRenderer>();
        GraphicProbe* graphic = AddScript<GraphicProbe>(object);
        graphic->set_material(m_Base);
        return graphic;
    }
    // The mask sits on the graphic's own object, so the graphic's draw material becomes the one
    // that writes the stencil for its children.
    GraphicProbe* NewMaskGraphic(const char* name, GameObject* parent)
    {
        GraphicProbe* graphic = NewGraphic(name, parent);
        AddScript<Mask>(graphic->get_gameObject());
        return graphic;
    }
    // Runs one canvas pass, then drops what it noted, so a test compares only the calls made after
    // it.
    static void Frame()
    {
        Canvas::SendWillRenderCanvases();
        Calls().clear();
    }
    // The cache entry of a copy, or none.
    static StencilMaterialEntry* EntryOf(const Ref<Material>& material)
    {
        StencilMaterialCache::EntryList* entries = StencilMaterialCache::Entries();
        // Compared by identity: the base material is not a copy made by the cache, so it has no
        // entry and yields null.
        for (int32_t i = 0; i < entries->get_Count(); ++i)
            if (entries->get_Item(i)->customMaterial.Get() == material.Get())
                return entries->get_Item(i).Get();
        return nullptr;
    }
    // Gives "own" for a material the cache did not make, otherwise the entry's six settings in a
    // fixed order. The expected strings in the nesting test must keep that order.
    static std::string Stencil(const Ref<Material>& material)
    {
        StencilMaterialEntry* entry = EntryOf(material);
        if (entry == nullptr)
            return "own";
        return "ref " + std::to_string(entry->stencilReference) + " op " +
               std::to_string(entry->passOperation) + " cmp " + std::to_string(entry->compareFunction) +
               " colour " + std::to_string(entry->colorMask) + " read " + std::to_string(entry->readMask) +
               " write " + std::to_string(entry->writeMask);
    }

    Ref<Material> m_Base;
};

TEST_F(GraphicTest, ColourAndActivityDecideWhatIsMarked)
{
    GameObject* canvas = NewCanvas("Canvas");
    GraphicProbe* graphic = NewGraphic("G", canvas);
    EXPECT_TRUE(graphic->IsGeometryDirty() && graphic->IsMaterialDirty()) << "enabling marks everything";
    Frame();
    ASSERT_FALSE(graphic->IsGeometryDirty() || graphic->IsMaterialDirty());

    // A new graphic is white already, so this assignment changes nothing.
    graphic->set_color(Color::get_white());
    EXPECT_FALSE(graphic->IsGeometryDirty()) << "the same colour marks nothing";
    // A step of 0.001 in alpha alone counts as a change. Colour is carried by the vertices, so
    // only the geometry is marked and the material stays clean.
    graphic->set_color(Color(1.0f, 1.0f, 1.0f, 0.999f));
    EXPECT_TRUE(graphic->IsGeometryDirty());
    EXPECT_FALSE(graphic->IsMaterialDirty());
    Frame();

    // Marks made while inactive are dropped, not kept for later. Nothing is lost by that, because
    // activating the object again marks both parts.
    graphic->get_gameObject()->SetActive(false);
    graphic->MarkGeometryDirty();
    graphic->MarkMaterialDirty();
    EXPECT_FALSE(graphic->IsGeometryDirty() || graphic->IsMaterialDirty()) << "inactive: nothing is marked";
    graphic->get_gameObject()->SetActive(true);
    EXPECT_TRUE(graphic->IsGeometryDirty() && graphic->IsMaterialDirty());
}

TEST_F(GraphicTest, OnlyTheBeforeRenderStageRebuildsGeometryBeforeMaterialAndACulledGraphicWaits)
{
    GameObject* canvas = NewCanvas("Canvas");
    GraphicProbe* graphic = NewGraphic("G", canvas);
    // The graphic is dirty at this point, so the empty call list shows that these four stages pass
    // it by, and not that there was nothing to do.
    for (CanvasUpdateStage stage : {CanvasUpdateStage::BeforeLayout, CanvasUpdateStage::Layout,
                                    CanvasUpdateStage::AfterLayout, CanvasUpdateStage::LateBeforeRender})
        graphic->RebuildForStage(stage);
    EXPECT_TRUE(Calls().empty());

    // A culled graphic skips the rebuild but keeps both flags. If they were cleared here, it would
    // come back into view with stale geometry and material.
    graphic->get_canvasRenderer()->set_cull(true);
    graphic->RebuildForStage(CanvasUpdateStage::BeforeRender);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(graphic->IsGeometryDirty() && graphic->IsMaterialDirty()) << "culled: the flags stay";

    graphic->get_canvasRenderer()->set_cull(false);
    graphic->RebuildForStage(CanvasUpdateStage::BeforeRender);
    // The order is part of the expectation: geometry first, then material.
    EXPECT_EQ((Strings{"G geometry", "G material"}), Calls());
    EXPECT_FALSE(graphic->IsGeometryDirty() || graphic->IsMaterialDirty());
    EXPECT_EQ(1, graphic->get_canvasRenderer()->get_materialCount());
    // Without a mask or a modifier the renderer receives the base material itself, in its single
    // slot.
    EXPECT_EQ(m_Base.Get(), graphic->get_canvasRenderer()->GetMaterial(0).Get());
}

TEST_F(GraphicTest, TheDefaultQuadCoversTheRect)
{
    GameObject* canvas = NewCanvas("Canvas");
    GraphicProbe* graphic = NewGraphic("G", canvas, 0, 0, 100, 50);
    graphic->set_color(Color(1.0f, 0.5f, 0.0f, 1.0f));
    // This helper is shared by all graphics, which is why the test clears it at the end.
    Ref<VertexHelper> vh = Graphic::get_sharedVertexHelper();
    graphic->OnPopulateMesh(vh);
    ASSERT_EQ(4, vh->get_vertexCount());
    // Each row is x, y, u, v, going clockwise from the lower left. The pivot is in the middle, so
    // a 100 x 50 rect spans x -50..50 and y -25..25.
    const float expected[4][4] = {{-50, -25, 0, 0}, {-50, 25, 0, 1}, {50, 25, 1, 1}, {50, -25, 1, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex v{};
        vh->ReadVertex(v, i);
        EXPECT_EQ(expected[i][0], v.position.x) << i;
        EXPECT_EQ(expected[i][1], v.position.y) << i;
        EXPECT_EQ(expected[i][2], v.uv0.x) << i;
        EXPECT_EQ(expected[i][3], v.uv0.y) << i;
        // Green 0.5 gives 0.5 * 255 = 127.5, which is cut to 127; rounding up would give 128.
        EXPECT_EQ(127, v.color.g) << "truncated";
    }
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < vh->indices->get_Count(); ++i)
        indices.push_back(vh->indices->get_Item(i));
    // Two triangles that share the diagonal from vertex 0 to vertex 2.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0}), indices);
    vh->Clear();
}

TEST_F(GraphicTest, AGroupIgnoringItsParentsIsAskedAndTheGroupsAboveAreSkipped)
{
    GameObject* canvas = NewCanvas("Canvas");
    // A filter at the very top of the walk: its note proves that the walk went on past both
    // groups.
    FilterProbe* top = AddScript<FilterProbe>(canvas);
    top->accepts = true;
    RectTransform* outer = NewRect("Outer", canvas, 0, 0, 100, 100);
    RectTransform* inner = NewRect("Inner", outer->get_gameObject(), 0, 0, 100, 100);
    CanvasGroup* outerGroup = outer->get_gameObject()->AddComponent<CanvasGroup>();
    CanvasGroup* innerGroup = inner->get_gameObject()->AddComponent<CanvasGroup>();
    // The tests change the group's settings on the engine's own object, reached through the
    // pointer the managed one holds.
    auto native = [](CanvasGroup* group) { return static_cast<::UI::CanvasGroup*>(group->GetCachedPtr()); };
    GraphicProbe* graphic = NewGraphic("G", inner->get_gameObject());
    native(outerGroup)->SetBlocksRaycasts(false);
    Calls().clear();
    EXPECT_FALSE(graphic->TestRaycast(Vector2{0, 0}, Ref<Camera>())) << "the outer group refuses";

    // The outer group still refuses from here on. The ray passes only because the inner group cuts
    // off the groups above it.
    native(innerGroup)->SetIgnoreParentGroups(true);
    Calls().clear();
    EXPECT_TRUE(graphic->TestRaycast(Vector2{0, 0}, Ref<Camera>()));
    EXPECT_EQ((Strings{"Canvas asked"}), Calls()) << "filters that are not groups are still asked";

    // Ignoring the parents does not exempt the group itself: its own refusal still counts.
    native(innerGroup)->SetBlocksRaycasts(false);
    EXPECT_FALSE(graphic->TestRaycast(Vector2{0, 0}, Ref<Camera>())) << "the ignoring group itself is asked";
    graphic->set_enabled(false);
    // The inner group lets rays through again, so the disabled graphic is the only reason left for
    // a miss.
    native(innerGroup)->SetBlocksRaycasts(true);
    EXPECT_FALSE(graphic->TestRaycast(Vector2{0, 0}, Ref<Camera>())) << "a disabled graphic is never hit";
}

// Each raising filter or modifier leaves the pass as its exception, and the
// component list the pass took goes back to the pool all the same.
TEST_F(GraphicTest, AFilterOrModifierThatRaisesGivesItsPooledListBack)
{
    using ComponentListPool = UIListPool<Ref<OrvexEngine::Component>>;
    GameObject* canvas = NewCanvas("Canvas");
    GraphicProbe* graphic = NewGraphic("G", canvas);
    RaisingProbe* probe = AddScript<RaisingProbe>(graphic->get_gameObject());
    // Pairs the flag to raise with the call that reaches that role, so one loop covers all three
    // passes.
    struct Case
    {
        const char* name;
        bool RaisingProbe::*raises;
        void (*run)(GraphicProbe*);
    };
    const Case cases[] = {
        {"filter", &RaisingProbe::raisesAsFilter,
         [](GraphicProbe* g) {
             g->TestRaycast(Vector2{0, 0}, Ref<Camera>());
         }},
        {"material modifier", &RaisingProbe::raisesAsMaterialModifier,
         [](GraphicProbe* g) { g->get_drawMaterial(); }},
        {"mesh modifier", &RaisingProbe::raisesAsMeshModifier, [](GraphicProbe* g) { g->ApplyGeometry(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A first run without raising lets the pool create the list it needs, so the idle count
        // taken next is the settled one.
        c.run(graphic);
        const int32_t idle = ComponentListPool::IdleCount();
        int32_t raised = 0;
        probe->*c.raises = true;
        // A list that did not come back would leave fewer idle than before. Repeating also shows
        // that the count does not creep upwards.
        for (int32_t i = 0; i < 100; ++i)
        {
            try
            {
                c.run(graphic);
            }
            catch (const zembla::ManagedThrow&)
            {
                ++raised;
            }
        }
        // Cleared before the next case, which would otherwise raise in this role too.
        probe->*c.raises = false;
        EXPECT_EQ(100, raised);
        EXPECT_EQ(idle, ComponentListPool::IdleCount());
    }
}

TEST_F(GraphicTest, AFadeOntoTheCurrentColourStartsNothing)
{
    GameObject* canvas = NewCanvas("Canvas");
    GraphicProbe* graphic = NewGraphic("G", canvas);
    // The renderer's colour is white already, so there is nothing to fade and no tween is stored,
    // although the duration is a full second.
    graphic->FadeColorTo(Color::get_white(), 1.0f, false, true);
    EXPECT_TRUE(graphic->m_ColorTweenRunner->m_Tween.IsNull());
    // Black does differ from white. The fade is dropped here because the last two arguments, which
    // choose the channels, are both false.
    graphic->FadeColorTo(Color::get_black(), 1.0f, false, false, false);
    EXPECT_TRUE(graphic->m_ColorTweenRunner->m_Tween.IsNull()) << "neither channel set";
    // The same target and duration with a channel chosen does start a tween.
    graphic->FadeColorTo(Color::get_black(), 1.0f, false, true);
    EXPECT_FALSE(graphic->m_ColorTweenRunner->m_Tween.IsNull());
    EXPECT_TRUE(graphic->get_color() == Color::get_white()) << "a fade leaves `color`";
}

TEST_F(GraphicTest, InstantFadesReachTheRendererTheGraphicHasNow)
{
    GameObject* canvas = NewCanvas("Canvas");
    GraphicProbe* graphic = NewGraphic("G", canvas);
    CanvasRenderer* first = graphic->get_canvasRenderer().Get();
    // With a duration of 0 the colour is set within the call, so the test needs no frame in
    // between.
    graphic->FadeColorTo(Color::get_red(), 0.0f, true, true);
    graphic->FadeColorTo(Color::get_blue(), 0.0f, true, true);
    EXPECT_TRUE(first->GetColor() == Color::get_blue()) << "a second fade reaches the renderer too";

    GameObject* object = graphic->get_gameObject();
    // The graphic outlives its renderer here. Anything kept from the earlier fades that still
    // pointed at the first renderer would miss the second.
    Object::DestroyImmediate(first);
    CanvasRenderer* second = object->AddComponent<CanvasRenderer>();
    ASSERT_NE(nullptr, second);
    graphic->FadeColorTo(Color::get_green(), 0.0f, true, true);
    EXPECT_TRUE(second->GetColor() == Color::get_green()) << "not the destroyed renderer's receiver";
}

TEST_F(GraphicTest, StencilTestBitsTakeTheShiftModulo32)
{
    struct Case
    {
        int32_t depth, bits;
    };
    // The result is (1 << depth) - 1 with the shift taken modulo 32: depth 7 gives 128 - 1 = 127,
    // depth 32 shifts by 0 and gives 1 - 1 = 0, and depth 33 gives 1 again. In C++ a shift by 32
    // or more is undefined, so the reduction has to be explicit.
    for (const Case& c :
         {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{7, 127}, Case{31, 0x7fffffff}, Case{32, 0}, Case{33, 1}})
        EXPECT_EQ(c.bits, MaskableGraphic::StencilBitsBelow(c.depth)) << c.depth;
}

TEST_F(GraphicTest, MaskNestingGivesTheStencilMaterials)
{
    GameObject* canvas = NewCanvas("Canvas");
    GraphicProbe* plain = NewGraphic("Plain", canvas);
    EXPECT_EQ("own", Stencil(plain->get_drawMaterial())) << "no mask";
    EXPECT_EQ(m_Base.Get(), plain->get_drawMaterial().Get());

    GraphicProbe* outer = NewMaskGraphic("Outer", canvas);
    // Content below one mask refers to and reads bit 1, the bits below depth 1, and has write mask
    // 0, so it leaves the stencil as the mask set it.
    GraphicProbe* one = NewGraphic("One", outer->get_gameObject());
    EXPECT_EQ("ref 1 op 2 cmp 8 colour 15 read 255 write 255", Stencil(outer->get_drawMaterial()));
    EXPECT_EQ("ref 1 op 0 cmp 3 colour 15 read 1 write 0", Stencil(one->get_drawMaterial()));
    Mask* outerMask = outer->GetComponent<Mask>();
    // The restoring material differs from the drawing one in its operation and in its colour mask
    // of 0, so it leaves the picture untouched.
    EXPECT_EQ("ref 1 op 1 cmp 8 colour 0 read 255 write 255", Stencil(outerMask->m_RestoreMaterial));

    // The second mask has depth 1, so its own bit is 2. Its reference is 3, its bit plus the one
    // below; it reads only the 1 of the outer mask and may write both. Its restoring material
    // refers to 1, which leaves the outer mask's bit alone. Content at depth 2 then refers to and
    // reads 3.
    GraphicProbe* inner = NewMaskGraphic("Inner", outer->get_gameObject());
    GraphicProbe* two = NewGraphic("Two", inner->get_gameObject());
    EXPECT_EQ("ref 3 op 2 cmp 3 colour 15 read 1 write 3", Stencil(inner->get_drawMaterial()));
    EXPECT_EQ("ref 1 op 2 cmp 3 colour 0 read 1 write 3",
              Stencil(inner->GetComponent<Mask>()->m_RestoreMaterial));
    EXPECT_EQ("ref 3 op 0 cmp 3 colour 15 read 3 write 0", Stencil(two->get_drawMaterial()));

    // Hiding the mask's graphic changes the colour mask from 15 to 0 and nothing else: the stencil
    // is still written.
    inner->GetComponent<Mask>()->set_showGraphic(false);
    EXPECT_EQ("ref 3 op 2 cmp 3 colour 0 read 1 write 3", Stencil(inner->get_drawMaterial()));
}

TEST_F(GraphicTest, MasksAboveAnOverridingCanvasAreNotCounted)
{
    GameObject* canvas = NewCanvas("Canvas");
    GraphicProbe* outer = NewMaskGraphic("Outer", canvas);
    GameObject* nested = NewCanvas("Nested", outer->get_gameObject());
    nested->GetComponent<Canvas>()->set_overrideSorting(true);
    // Guards the premise: if the override had not taken effect, the outer mask would rightly count
    // and the checks below would test something else.
    ASSERT_TRUE(nested->GetComponent<Canvas>()->get_overrideSorting());
    GraphicProbe* below = NewGraphic("Below", nested);
    EXPECT_EQ("own", Stencil(below->get_drawMaterial()));
    // The sorting root found from here is the nested canvas, so the count stops below the mask and
    // gives 0.
    EXPECT_EQ(0, MaskHierarchy::ComputeStencilDepth(
                     Ref<OrvexEngine::Transform>(below->get_transform()),
                     MaskHierarchy::FindSortingRoot(Ref<OrvexEngine::Transform>(below->get_transform()))));
}

TEST_F(GraphicTest, AMaskAtDepthEightLogsAndWritesNoStencilBit)
{
    GameObject* parent = NewCanvas("Canvas");
    // These eight masks have depths 0 to 7 and use one bit each, which fills an 8-bit stencil. The
    // ninth, at depth 8, would need bit 256, so it logs and keeps the base material.
    for (int32_t i = 0; i < 8; ++i)
        parent = NewMaskGraphic("Level", parent)->get_gameObject();
    GraphicProbe* deepest = NewMaskGraphic("Deepest", parent);
    LogCapture log;
    log.Expect("depth > 8");
    EXPECT_EQ(m_Base.Get(), deepest->get_drawMaterial().Get());
}

TEST_F(GraphicTest, GraphicsSharingBaseAndDepthShareOneCopyFreedWithTheLast)
{
    GameObject* canvas = NewCanvas("Canvas");
    GraphicProbe* mask = NewMaskGraphic("Mask", canvas);
    GraphicProbe* a = NewGraphic("A", mask->get_gameObject());
    GraphicProbe* b = NewGraphic("B", mask->get_gameObject());
    // The pass makes each graphic take its stencil copy; the use count is one for each holder.
    Frame();
    ASSERT_FALSE(a->m_MaskMaterial.IsNull());
    EXPECT_EQ(a->m_MaskMaterial.Get(), b->m_MaskMaterial.Get());
    // This reference keeps the managed object reachable, so its entry and its destroyed state can
    // still be checked after both graphics let go. It does not add to the use count.
    Ref<Material> shared = a->m_MaskMaterial;
    EXPECT_EQ(2, EntryOf(shared)->useCount);
    a->set_enabled(false);
    EXPECT_EQ(1, EntryOf(shared)->useCount);
    b->set_enabled(false);
    EXPECT_EQ(nullptr, EntryOf(shared));
    // The copy is gone at once because SetUp turned the editor setting on.
    EXPECT_FALSE(Object::op_Implicit(shared.Get())) << "destroyed with the last holder";
}

TEST_F(GraphicTest, ARectMaskCullsAGraphicOutsideItAndAnnouncesItOnce)
{
    GameObject* canvas = NewCanvas("Canvas");
    RectMask2D* mask = AddScript<RectMask2D>(NewRect("Mask", canvas, 0, 0, 100, 50)->get_gameObject());
    GraphicProbe* graphic = NewGraphic("G", mask->get_gameObject(), 0, 0, 20, 20);
    // Added before the first pass, so a change of state during that pass would reach the probe as
    // well; Frame then drops its notes.
    graphic->get_cullStateChanged()->AddListener(zembla::NewDelegate<ScriptAction<bool>>(
        Ref<zembla::Object>(graphic),
        zembla::FindMethod(zembla::ClassOf<GraphicProbe>(), "ReceiveCull", 1, 1)));
    Frame();
    EXPECT_FALSE(graphic->get_canvasRenderer()->get_cull());
    EXPECT_TRUE(graphic->get_canvasRenderer()->get_hasMoved());

    // The cases build on each other: an empty list means that the state is the same as in the case
    // before, so their order matters.
    struct Case
    {
        float x;
        bool culled;
        Strings announced;
    };
    // The mask spans x -50..50; the graphic is 20 wide.
    for (const Case& c : {Case{70, true, {"G culled"}}, Case{80, true, {}}, Case{55, false, {"G shown"}},
                          Case{60, true, {"G culled"}}})
    {
        // At 70 the graphic spans 60..80, past the mask's edge at 50, and is culled. At 80 it
        // still is, so nothing is announced. At 55 it spans 45..65 and overlaps by 5, so it shows.
        // At 60 it spans 50..70 and only touches the edge, so it is culled again.
        graphic->get_rectTransform()->set_anchoredPosition(Vector2{c.x, 0});
        Calls().clear();
        ClipperRegistry::get_instance()->RunClipping();
        EXPECT_EQ(c.culled, graphic->get_canvasRenderer()->get_cull()) << c.x;
        Strings announced;
        // Geometry and material notes are left out, since only the announcements are being
        // counted.
        for (const std::string& call : Calls())
            if (call.find(" culled") != std::string::npos || call.find(" shown") != std::string::npos)
                announced.push_back(call);
        EXPECT_EQ(c.announced, announced) << c.x << " (touching the edge counts as outside)";
    }
}
} // namespace
