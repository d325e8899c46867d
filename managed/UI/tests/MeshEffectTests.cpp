/*
 * Runs mesh effects over one known quad and checks what comes out: vertex order, positions,
 * colours and the second UV channel. The fixture fills a VertexHelper, an effect's ModifyMesh
 * rewrites it in place, and the vertices are read back by index. The last test goes through a real
 * graphic and canvas instead, to see that a changed offset or enabled state marks the graphic for
 * a rebuild. The graphics' work mesh is static and shared between tests, so the fixture drops it
 * after each one.
 */
#include "managed/UI/Graphics/MeshEffects.h"

#include "managed/UI/Graphics/MaskableGraphic.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using zembla::Ref;

// Overrides no drawing, so the mesh the effects receive is the one its base makes.
class QuadProbe final : public MaskableGraphic
{
    ZEMBLA_CLASS(QuadProbe, MaskableGraphic)
public:
    void Ctor() { MaskableGraphic::Ctor(); }
};

void ZemblaDescribe(zembla::ClassBuilder<QuadProbe>& c)
{
    c.Name("", "UITestEffectQuadProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&QuadProbe::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(QuadProbe);

class MeshEffectTest : public ui_test::ManagedUITest
{
protected:
    void SetUp() override
    {
        ManagedUITest::SetUp();
        m_Helper = zembla::New<VertexHelper>();
        m_Helper->Ctor();
    }
    void TearDown() override
    {
        m_Helper->ReleaseStreams();
        ManagedUITest::TearDown();
        // The work mesh is static and would outlive the test. The handle is emptied as well, or
        // the next test would start with a reference to a destroyed mesh.
        if (Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        Graphic::s_SharedWorkMesh = Ref<Mesh>();
    }
    // One quad of corners (0, 0) to (10, 10), every vertex of the given alpha.
    void Quad(uint8_t alpha = 255)
    {
        m_Helper->Clear();
        const float corners[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
        for (const auto& p : corners)
            m_Helper->AddVertex(Vector3(p[0], p[1], 0.0f), Color32(200, 100, 50, alpha), Vector2(0.0f, 0.0f));
        // The two triangles share the diagonal from 0 to 2. Written out corner by corner they are
        // 0, 1, 2, 2, 3, 0, so the four shared vertices become six once an effect unrolls them.
        m_Helper->AddTriangle(0, 1, 2);
        m_Helper->AddTriangle(2, 3, 0);
    }
    UIVertex Vertex(int32_t i)
    {
        UIVertex v{};
        m_Helper->ReadVertex(v, i);
        return v;
    }
    template <class T> T* NewEffect(GameObject* object = nullptr)
    {
        return AddScript<T>(object != nullptr ? object : NewObject("Effect"));
    }

    Ref<VertexHelper> m_Helper;
};

TEST_F(MeshEffectTest, AShadowPutsTheOffsetCopyBeforeTheOriginals)
{
    Shadow* shadow = NewEffect<Shadow>();
    Quad();
    shadow->ModifyMesh(m_Helper);
    // Six unrolled corners for the copy, then six for the originals. Corner (0, 0) of the copy
    // lands at (1, -1) under the default offset, and its original sits six places later.
    ASSERT_EQ(12, m_Helper->get_vertexCount());
    const UIVertex first = Vertex(0);
    EXPECT_EQ(1.0f, first.position.x);
    EXPECT_EQ(-1.0f, first.position.y);
    EXPECT_EQ(0, first.color.r);
    EXPECT_EQ(127, first.color.a) << "half alpha, scaled by the vertex's 255";
    const UIVertex original = Vertex(6);
    EXPECT_EQ(0.0f, original.position.x);
    EXPECT_EQ(200, original.color.r);
    EXPECT_EQ(255, original.color.a);

    Ref<zembla::List<UIVertex>> list = zembla::New<zembla::List<UIVertex>>();
    UIVertex half{};
    half.color = Color32(1, 2, 3, 128);
    list->Add(half);
    shadow->AppendShadow(list.Get(), Color32(0, 0, 0, 128), 0, 1, 0.0f, 0.0f);
    EXPECT_EQ(64, list->get_Item(0).color.a) << "(128 x 128) / 255";
    EXPECT_EQ(128, list->get_Item(1).color.a) << "the original follows untouched";
}

TEST_F(MeshEffectTest, AnOutlineDrawsFourCopiesAndAnEmptyMeshStaysEmpty)
{
    Outline* outline = NewEffect<Outline>();
    m_Helper->Clear();
    outline->ModifyMesh(m_Helper);
    EXPECT_EQ(0, m_Helper->get_vertexCount());
    Quad();
    outline->ModifyMesh(m_Helper);
    // Four copies of six corners plus the originals make 30. Each copy starts at a multiple of six
    // with corner (0, 0), so the position read there is that copy's offset itself.
    ASSERT_EQ(30, m_Helper->get_vertexCount());
    const float offsets[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
    for (int32_t copy = 0; copy < 4; ++copy)
    {
        EXPECT_EQ(offsets[copy][0], Vertex(6 * copy).position.x) << copy;
        EXPECT_EQ(offsets[copy][1], Vertex(6 * copy).position.y) << copy;
    }
    EXPECT_EQ(0.0f, Vertex(24).position.x) << "the originals last";
}

TEST_F(MeshEffectTest, DisabledEffectsLeaveTheMeshButPositionAsUV1StillWrites)
{
    GameObject* object = NewObject("Effects");
    Shadow* shadow = NewEffect<Shadow>(object);
    Outline* outline = NewEffect<Outline>(object);
    PositionAsUV1* uv1 = NewEffect<PositionAsUV1>(object);
    shadow->set_enabled(false);
    outline->set_enabled(false);
    uv1->set_enabled(false);
    Quad();
    shadow->ModifyMesh(m_Helper);
    outline->ModifyMesh(m_Helper);
    // Still the four shared vertices: a working shadow or outline would have unrolled and
    // multiplied them.
    EXPECT_EQ(4, m_Helper->get_vertexCount());
    uv1->ModifyMesh(m_Helper);
    ASSERT_EQ(4, m_Helper->get_vertexCount());
    EXPECT_EQ(10.0f, Vertex(2).uv1.x);
    EXPECT_EQ(10.0f, Vertex(2).uv1.y);
}

TEST_F(MeshEffectTest, TheOffsetIsClampedAndANearlyEqualOneMarksNothing)
{
    GameObject* canvas = NewCanvas("Canvas");
    GameObject* object = NewRect("Graphic", canvas, 0, 0, 10, 10)->get_gameObject();
    object->AddComponent<CanvasRenderer>();
    QuadProbe* graphic = AddScript<QuadProbe>(object);
    Shadow* shadow = NewEffect<Shadow>(object);
    Canvas::SendWillRenderCanvases();
    ASSERT_FALSE(graphic->IsGeometryDirty());
    EXPECT_EQ(12, Graphic::get_sharedWorkMesh()->get_vertices()->Length())
        << "the graphic's mesh went through the shadow";

    shadow->set_shadowOffset(Vector2(700.0f, -800.0f));
    EXPECT_EQ(600.0f, shadow->get_shadowOffset().x);
    EXPECT_EQ(-600.0f, shadow->get_shadowOffset().y);
    EXPECT_TRUE(graphic->IsGeometryDirty());
    // This rebuild clears the mark left by the first offset, so the next check speaks of the next
    // call alone.
    Canvas::SendWillRenderCanvases();
    shadow->set_shadowOffset(Vector2(600.0f, -599.999995f));
    EXPECT_FALSE(graphic->IsGeometryDirty()) << "within the vector tolerance";
    shadow->set_enabled(false);
    EXPECT_TRUE(graphic->IsGeometryDirty()) << "disabling an effect rebuilds the graphic";
}
} // namespace
