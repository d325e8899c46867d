// The 3D text as a component on the grid font: changes queue one rebuild,
// flushed before a camera renders; the lossy-scale check; bounds; the mesh
// colours reached through a character's first vertex; and, with a mesh
// renderer, its sorting values, material, padding and font reload.

#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitContainer.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/tests/KitMaterialFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Color32;
using OrvexEngine::Material;
using OrvexEngine::Vector3;
using text_kit::TextKit3D;
using text_kit::TextKitBase;
using text_kit::TextKitRebuildQueue;
using zembla::Array;
using zembla::Ref;
using zembla::String;
namespace grid = text_kit::testing;

// Stands in for the plain text component wherever a test has to tell a queued rebuild from one
// that ran. Since the build method is virtual, a build started by the queue's flush is counted
// like one started by the text itself.
class BuildCountingText final : public TextKit3D
{
    ZEMBLA_CLASS(BuildCountingText, TextKit3D)
public:
    void Ctor() { TextKit3D::Ctor(); }
    // Counts the call and then hands over to the real build, so the layout and the mesh come out
    // as they would without the counter.
    void BuildTextMesh() override
    {
        ++builds;
        TextKit3D::BuildTextMesh();
    }
    int32_t builds = 0;
};

// Describes the class to the script runtime: no namespace, the AppScripts image, and a public
// constructor under the runtime's own name for it. A new method needs an entry here only if
// scripts must reach it by name; the counter is read from C++ alone.
void ZemblaDescribe(zembla::ClassBuilder<BuildCountingText>& c)
{
    c.Name("", "TextKitTestBuildCountingText").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&BuildCountingText::Ctor>(".ctor", zembla::kMethodAttrPublic);
}

// Gives each test a text of size 10 on the grid font, with an empty queue and a build count of
// zero, so the counts in a test come from its own changes.
class Text3DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Object = m_World->NewObject("Label");
        {
            // The text wakes before it has a font, so both messages belong to this step. The
            // capture is confined to the block and does not cover messages logged later in the
            // test.
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            m_Text = m_World->AddScript<BuildCountingText>(m_Object);
        }
        std::vector<int32_t> codes = grid::GridAlphanumerics();
        codes.push_back(' ');
        m_Font = grid::MakeGridFont(grid::GridFontOptions(codes));
        // These values are written straight into the fields instead of through setters. The flush
        // below clears whatever waking left queued, and the counter is zeroed only after it; the
        // other way round, a build from the setup would show up in the test's count.
        m_Text->m_typeface = m_Font;
        m_Text->m_orthographicScale = true;
        m_Text->m_textSize = 10.0f;
        // The area is far wider and taller than the few letters the tests set at size 10, so its
        // edges have no part in the expected layouts.
        m_Text->m_areaWidth = 1000.0f;
        m_Text->m_areaHeight = 1000.0f;
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
        m_Text->builds = 0;
    }
    // The rebuild queue is a shared instance that outlives the test, so it is flushed first, while
    // the text and its font still exist. An entry left in it would carry over into the next test
    // after its text had gone with the world.
    void TearDown() override
    {
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        m_Text = nullptr;
        m_World.reset();
    }

    // Counts the entries waiting in the shared graphic queue, whichever text they belong to; with
    // one text in the world, a result of 1 means that this text is queued once.
    int32_t Queued() { return TextKitRebuildQueue::get_sharedInstance()->graphicQueue->get_Count(); }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    OrvexEngine::GameObject* m_Object = nullptr;
    BuildCountingText* m_Text = nullptr;
    Ref<text_kit::TextKitFontAsset> m_Font;
};

TEST_F(Text3DTest, TwoChangesInOneFrameGiveOneQueueEntryAndOneBuild)
{
    m_Text->set_text(String::FromUtf8("ab"));
    m_Text->set_text(String::FromUtf8("abc"));
    // The second change finds the text already queued and adds no entry. The build happens at the
    // flush and reads the latest text, hence three characters below and not two.
    EXPECT_EQ(1, Queued());
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    EXPECT_EQ(1, m_Text->builds);
    EXPECT_EQ(0, Queued());
    EXPECT_EQ(3, m_Text->get_layoutInfo()->characterCount);
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    EXPECT_EQ(1, m_Text->builds) << "nothing pending: no build";
    // Asking for an immediate update is no forced build: with nothing pending it leaves the count
    // at 1.
    m_Text->UpdateMeshNow();
    EXPECT_EQ(1, m_Text->builds);
}

TEST_F(Text3DTest, ALossyScaleChangeRescalesWithoutARebuildButNotFromZeroZ)
{
    m_Text->set_text(String::FromUtf8("ab"));
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    // This is a reference to the layout's own array, so the checks below see values changed in
    // place. The y of each vertex's second texture coordinate carries the scale, which is 1 after
    // a build at scale 1.
    Array<OrvexEngine::Vector2>& uv2 = *(*m_Text->get_layoutInfo()->meshes)[0].texCoords1;
    ASSERT_FLOAT_EQ(1.0f, uv2[0].y);

    // The transform has not really moved; the flag is raised by hand so that the late update looks
    // at the scale. It then remembers 1 as the scale to compare with next time. A ratio taken from
    // the initial 0 would have no finite value.
    m_Text->get_transform()->set_hasChanged(true);
    m_Text->LateUpdate(); // from the initial scale of 0: only noted
    EXPECT_FLOAT_EQ(1.0f, uv2[0].y);

    // The remembered scale is now 1, so going to 2 multiplies the stored values by 2 / 1. Vertices
    // 0 and 7 are the first and last of the two letters' 2 x 4 vertices, which shows that the
    // whole array was covered, while the build count stays at 1.
    m_Text->get_transform()->set_localScale(Vector3(2, 2, 2));
    m_Text->LateUpdate();
    EXPECT_FLOAT_EQ(2.0f, uv2[0].y);
    EXPECT_FLOAT_EQ(2.0f, uv2[7].y);
    EXPECT_EQ(1, m_Text->builds);
}

TEST_F(Text3DTest, BoundsAfterTheMeshIsDestroyedAreZero)
{
    m_Text->set_text(String::FromUtf8("ab"));
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    // Extents are half sizes, so 6 means that the two letters span 12 units.
    EXPECT_FLOAT_EQ(6.0f, m_Text->get_bounds().get_extents().x);
    // Only the engine's mesh is destroyed here; the text is not told. Asking for bounds afterwards
    // must therefore notice the dead mesh and answer with zeros instead of the earlier 6.
    OrvexEngine::Object::DestroyImmediate(m_Text->get_mesh().Get());
    const OrvexEngine::Bounds bounds = m_Text->get_bounds();
    EXPECT_EQ(0.0f, bounds.get_extents().x);
    EXPECT_EQ(0.0f, bounds.get_center().x);
}

// The text's needs come before it, each once: with the container's script
// asset, the container (after the rect transform it needs itself), then the
// mesh renderer and filter, then the canvas renderer its graphic base needs.
// Without that asset the container cannot be bound and is left out.
TEST_F(Text3DTest, AddedToABareObjectItsContainerRendererAndFilterComeFirstAndOnce)
{
    // One round of the test: whether the container's script asset exists, the native class ids
    // expected on the object in order, and how many containers it must end up with. In the lists
    // 114 stands both in the container's place and at the end, for the text itself, so without the
    // container only the first 114 drops out.
    struct Case
    {
        bool containerScript;
        std::vector<int32_t> classes;
        int32_t containers;
    };
    for (const Case& c :
         {Case{true, {224, 114, 23, 33, 222, 114}, 1}, Case{false, {224, 23, 33, 222, 114}, 0}})
    {
        MonoScript* script = nullptr;
        if (c.containerScript)
        {
            // Builds the script asset by hand: made and registered, named after the class and its
            // assembly, then woken so that it binds. The assertion that it has a script class
            // matters, because an unbound asset would turn this round into the other case.
            script = static_cast<MonoScript*>(
                ProduceObject(MonoScript::kClassID, 0, kMemBaseObject, kCreationModeRegister));
            script->Reset();
            script->Init(EngineString(), "TextKitContainer", "", "AppScripts.dll", false);
            script->AwakeAfterLoad(0);
            ASSERT_NE(nullptr, script->GetScriptClass());
        }
        OrvexEngine::GameObject* object = m_World->NewObject("Bare");
        {
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            ASSERT_NE(nullptr, object->AddComponent<TextKit3D>());
        }
        // The components are read by index from the native object, since the order is what is
        // being tested. Comparing whole lists also catches a need that was added twice.
        const auto* native = static_cast<::GameObject*>(object->GetCachedPtr());
        std::vector<int32_t> classes;
        for (int i = 0; i < native->GetComponentCount(); ++i)
            classes.push_back(native->GetComponentAtIndex(i).GetClassID());
        EXPECT_EQ(c.classes, classes) << c.containerScript;
        EXPECT_EQ(c.containers, object->GetComponents<text_kit::TextKitContainer>()->Length())
            << c.containerScript;
        // The object goes before the script asset its container was made from. The asset must go
        // within the round too, or the second case would still find it and add a container.
        OrvexEngine::Object::DestroyImmediate(object);
        if (script != nullptr)
            DestroyObjectImmediate(script, 0);
    }
}

TEST_F(Text3DTest, ColoursSetThroughAFirstVertexRecolourExactlyThatGlyph)
{
    // A space between and a bold glyph after a tag: the records' vertex
    // indices are not their character indices.
    m_Text->set_text(String::FromUtf8("a b<b>c</b>"));
    // The four records are a, the space, b and c; the tags get none. The visible ones start at
    // vertices 0, 4 and 8, so the bold c is character 3 but not quad 3.
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    text_kit::TextKitTextInfo& info = *m_Text->get_layoutInfo();
    ASSERT_EQ(4, info.characterCount);
    Ref<Array<Vector3>> vertices = m_Text->get_mesh()->get_vertices();
    ASSERT_NE(nullptr, vertices);
    int32_t visible = 0;
    for (int32_t r = 0; r < info.characterCount; ++r)
    {
        const text_kit::TextKitCharacterRecord& record = (*info.characters)[r];
        if (!record.visible)
            continue;
        ++visible;
        const int32_t first = record.firstVertex;
        // Checked before the corners are compared, because the loop below reads four vertices from
        // this index on.
        ASSERT_LE(first + 4, vertices->Length()) << r;
        // The order of a glyph's four vertices: bottom left, top left, top right, bottom right.
        // Code that writes to a quad through the first vertex relies on it.
        const Vector3 corners[4] = {record.bottomLeft, record.topLeft, record.topRight, record.bottomRight};
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(corners[k].x, (*vertices)[first + k].x) << "record " << r << " corner " << k;
            EXPECT_FLOAT_EQ(corners[k].y, (*vertices)[first + k].y) << "record " << r << " corner " << k;
        }
    }
    EXPECT_EQ(3, visible);
    // Two visible glyphs come before it, and 2 x 4 = 8.
    EXPECT_EQ(8, (*info.characters)[3].firstVertex) << "the space takes no quad";

    // Recoloured through its first vertex, exactly the vertices at the bold
    // glyph's corners turn.
    const text_kit::TextKitCharacterRecord& bold = (*info.characters)[3];
    // The colours are changed in the layout's buffers, which does not reach the mesh by itself;
    // handing the array to the mesh below does. No rebuild is involved, and one would write the
    // buffers again.
    text_kit::TextKitMeshBuffers& buffers = (*info.meshes)[0];
    for (int32_t v = bold.firstVertex; v < bold.firstVertex + 4; ++v)
        (*buffers.colors)[v] = Color32(255, 0, 0, 255);
    m_Text->get_mesh()->set_colors32(buffers.colors);
    Ref<Array<Color32>> uploaded = m_Text->get_mesh()->get_colors32();
    // Three visible glyphs give 12 vertices. Each is matched to the bold glyph by position and not
    // by index, so a wrong first vertex cannot hide by being wrong on both sides. Green tells the
    // colours apart: 0 in the red written above, 255 in the text's own colour.
    for (int32_t v = 0; v < 12; ++v)
    {
        const Vector3 p = (*vertices)[v];
        bool atBold = false;
        for (const Vector3& corner : {bold.bottomLeft, bold.topLeft, bold.topRight, bold.bottomRight})
            atBold = atBold || (p.x == corner.x && p.y == corner.y);
        EXPECT_EQ(atBold ? 0 : 255, (*uploaded)[v].g) << v;
    }
}
} // namespace
// The registration stands between two blocks of the unnamed namespace, at global scope; the class
// is still found there, since names of an unnamed namespace are visible in the scope around it.
ZEMBLA_REGISTER(BuildCountingText);

namespace
{
using text_kit::TextKitContainer;
using text_kit::TextKitContainerAnchor;

// Starts from an object with a rect transform and nothing else. Each test adds the text and the
// container itself, because the order matters: a container reads settings from a text that is
// already there when it wakes.
class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Object = m_World->NewObject("Label");
        // Given in advance so that the container finds its rect transform. On a plain transform it
        // would replace the transform on waking, which has a test of its own below.
        m_Object->AddComponent<OrvexEngine::RectTransform>();
    }
    void TearDown() override
    {
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
        m_World.reset();
    }
    // Adds a text that stays without a font, which is enough for tests of sizes and flags. It is
    // left in the rebuild queue, so callers take it out or give it a font before the final flush.
    TextKit3D* AddText()
    {
        LogCapture log;
        log.Expect("no font asset");
        log.Expect("left without a font");
        return m_World->AddScript<TextKit3D>(m_Object);
    }
    TextKitContainer* AddContainer() { return m_World->AddScript<TextKitContainer>(m_Object); }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    OrvexEngine::GameObject* m_Object = nullptr;
};

TEST_F(ContainerTest, PivotsAndAnchorPositionsFollowEachOther)
{
    TextKitContainer* container = AddContainer();
    // Pivots run from the lower left corner, so (0, 1) is the top left. A pivot that is none of
    // the named positions, such as (0.3, 0.7) below, reads back as custom.
    container->set_pivot(OrvexEngine::Vector2(0.0f, 1.0f));
    EXPECT_EQ(TextKitContainerAnchor::TopLeft, container->get_anchorPosition());
    container->set_pivot(OrvexEngine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(TextKitContainerAnchor::Middle, container->get_anchorPosition());
    container->set_pivot(OrvexEngine::Vector2(0.3f, 0.7f));
    EXPECT_EQ(TextKitContainerAnchor::Custom, container->get_anchorPosition());
    container->set_anchorPosition(TextKitContainerAnchor::BottomRight);
    EXPECT_FLOAT_EQ(1.0f, container->get_pivot().x);
    // Choosing the custom position by name does not keep the pivot in use: the bottom right's x of
    // 1 falls to 0. Code that wants a particular custom pivot has to set the pivot itself.
    container->set_anchorPosition(TextKitContainerAnchor::Custom);
    EXPECT_EQ(0.0f, container->get_pivot().x);
    EXPECT_EQ(0.0f, container->get_pivot().y);
}

TEST_F(ContainerTest, ANewLabelKeepsTwentyByFiveCentredAndLogsNothing)
{
    TextKit3D* text = AddText();
    TextKitContainer* container = AddContainer();
    EXPECT_EQ(0.0f, text->m_legacyLineLength);
    EXPECT_FLOAT_EQ(20.0f, container->get_width());
    EXPECT_FLOAT_EQ(5.0f, container->get_height());
    EXPECT_TRUE(container->get_defaultWidthInUse());
    EXPECT_TRUE(container->get_defaultHeightInUse());
    // The corners run bottom left, top left, top right, bottom right. With the pivot in the
    // middle, a 20 x 5 container reaches 10 to each side and 2.5 up and down.
    Array<Vector3>& corners = *container->get_corners();
    EXPECT_FLOAT_EQ(-10.0f, corners[0].x);
    EXPECT_FLOAT_EQ(-2.5f, corners[0].y);
    EXPECT_FLOAT_EQ(-10.0f, corners[1].x);
    EXPECT_FLOAT_EQ(2.5f, corners[1].y);
    EXPECT_FLOAT_EQ(10.0f, corners[2].x);
    EXPECT_FLOAT_EQ(2.5f, corners[2].y);
    EXPECT_FLOAT_EQ(10.0f, corners[3].x);
    EXPECT_FLOAT_EQ(-2.5f, corners[3].y);
    // The flush in the teardown would otherwise come upon this text.
    TextKitRebuildQueue::Unregister(Ref<TextKitBase>(text)); // no font: no build
}

TEST_F(ContainerTest, AnOlderLineLengthBecomesTheWidthWithAWarning)
{
    TextKit3D* text = AddText();
    // The old length and anchor must be on the text before the container is added, as they are
    // taken over while it wakes. Only the width is replaced, so the height keeps its default flag.
    text->m_legacyLineLength = 50.0f;
    text->m_legacyLineSetting = static_cast<int32_t>(TextKitContainerAnchor::TopLeft);
    LogCapture log;
    log.Expect("older line length", 1);
    TextKitContainer* container = AddContainer();
    EXPECT_FLOAT_EQ(50.0f, container->get_width());
    EXPECT_FALSE(container->get_defaultWidthInUse());
    EXPECT_TRUE(container->get_defaultHeightInUse());
    EXPECT_EQ(TextKitContainerAnchor::TopLeft, container->get_anchorPosition());
    TextKitRebuildQueue::Unregister(Ref<TextKitBase>(text));
}

TEST_F(ContainerTest, TheRectTransformsSizeIsTakenUnlessItIsTheDefaultHundred)
{
    TextKitContainer* container = AddContainer();
    Ref<OrvexEngine::RectTransform> rect = container->get_rectTransform();
    // A size of 100 x 100 counts as a rect transform nobody has sized, so the container keeps its
    // own 20 x 5. The callback is called by hand to make sure it has run before the checks; 30 x
    // 10 is then taken over and clears both default flags.
    rect->set_sizeDelta(OrvexEngine::Vector2(100.0f, 100.0f));
    container->OnRectTransformDimensionsChange();
    EXPECT_FLOAT_EQ(20.0f, container->get_width());
    EXPECT_TRUE(container->get_defaultWidthInUse());
    rect->set_sizeDelta(OrvexEngine::Vector2(30.0f, 10.0f));
    container->OnRectTransformDimensionsChange();
    EXPECT_FLOAT_EQ(30.0f, container->get_width());
    EXPECT_FLOAT_EQ(10.0f, container->get_height());
    EXPECT_FALSE(container->get_defaultWidthInUse());
    EXPECT_FALSE(container->get_defaultHeightInUse());
}

TEST_F(ContainerTest, SettingTheWidthToItsValueStillClearsItsDefaultFlag)
{
    TextKitContainer* container = AddContainer();
    // Cleared first, so that the flag found set at the end can only come from the width's setter.
    // Setting a value marks it as chosen by the user even when the number is the same.
    container->set_hasChanged(false);
    container->set_width(container->get_width());
    EXPECT_FALSE(container->get_defaultWidthInUse());
    EXPECT_TRUE(container->get_defaultHeightInUse());
    EXPECT_TRUE(container->get_hasChanged());
}

TEST_F(ContainerTest, AfterItsTextIsDestroyedAResizeReachesTheNextTextOnly)
{
    TextKit3D* first = AddText();
    TextKitContainer* container = AddContainer();
    TextKitRebuildQueue::Unregister(Ref<TextKitBase>(first));
    OrvexEngine::Object::DestroyImmediate(first);
    // Set while the object has no text at all. The container has to keep the margins and pass them
    // to the next text, where the third one is checked below.
    container->set_margins(OrvexEngine::Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    TextKit3D* second = AddText();
    // Waking raises this flag as well, so it is cleared to make the resize the only thing that can
    // set it again.
    second->m_needsRebuild = false;
    container->set_width(40.0f);
    EXPECT_TRUE(second->m_needsRebuild) << "the container found the live text";
    EXPECT_FLOAT_EQ(3.0f, second->m_areaMargins.z);
    // With the pivot in the middle, a width of 40 runs from -20 to 20, and moved by 10 it runs
    // from -10 to 30.
    m_Object->get_transform()->set_position(Vector3(10.0f, 0.0f, 0.0f));
    Array<Vector3>& world = *container->GetWorldCorners();
    EXPECT_FLOAT_EQ(-10.0f, world[0].x) << "from the live transform";
    EXPECT_FLOAT_EQ(30.0f, world[2].x);
    TextKitRebuildQueue::Unregister(Ref<TextKitBase>(second));
}

// On an object with a plain transform the container's rect transform takes
// that transform's place when the container wakes: a resize reaches the rect
// transform, and the world corners follow the live transform.
TEST_F(ContainerTest, AfterItsRectTransformReplacesThePlainTransformAResizeReachesIt)
{
    OrvexEngine::GameObject* plain = m_World->NewObject("Plain");
    // The reference keeps the managed object reachable after the engine's transform is gone, so
    // that it can still be asked whether it is alive. A plain null comparison would not show this.
    Ref<OrvexEngine::Transform> replaced(plain->get_transform());
    TextKitContainer* container = m_World->AddScript<TextKitContainer>(plain);
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(replaced.Get())) << "the plain transform is gone";
    Ref<OrvexEngine::RectTransform> rect(plain->GetComponent<OrvexEngine::RectTransform>());
    ASSERT_TRUE(OrvexEngine::Object::op_Implicit(rect.Get()));
    EXPECT_EQ(rect.Get(), container->get_rectTransform().Get());

    container->set_width(40.0f);
    // The top left anchor becomes the pivot (0, 1), so the container extends right and down from
    // its position: at x = 10 and width 40 from 10 to 50, and at height 5 from 0 down to -5.
    container->set_anchorPosition(TextKitContainerAnchor::TopLeft);
    EXPECT_FLOAT_EQ(40.0f, rect->get_sizeDelta().x);
    EXPECT_FLOAT_EQ(5.0f, rect->get_sizeDelta().y);
    EXPECT_FLOAT_EQ(0.0f, rect->get_pivot().x);
    EXPECT_FLOAT_EQ(1.0f, rect->get_pivot().y);
    plain->get_transform()->set_position(Vector3(10.0f, 0.0f, 0.0f));
    Array<Vector3>& world = *container->GetWorldCorners();
    EXPECT_FLOAT_EQ(10.0f, world[0].x) << "from the live transform";
    EXPECT_FLOAT_EQ(50.0f, world[2].x);
    EXPECT_FLOAT_EQ(-5.0f, world[0].y);
}

TEST_F(ContainerTest, AUserSetContainerKeepsItsSizeWhenTheTextFitsIt)
{
    TextKit3D* text = AddText();
    TextKitContainer* container = AddContainer();
    std::vector<int32_t> codes = grid::GridAlphanumerics();
    codes.push_back(' ');
    Ref<text_kit::TextKitFontAsset> font = grid::MakeGridFont(grid::GridFontOptions(codes));
    text->m_typeface = font;
    // The first waking found no font, so the text is woken again now that it has one.
    text->Awake();
    text->m_orthographicScale = true;
    text->m_textSize = 10.0f;
    container->set_width(30.0f); // the user's width; the height stays default
    text->set_text(String::FromUtf8("abcdefgh"));
    text->set_autoFitContainer(true);
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    // Fitting changes only what is still at its default: the width set by the user stays at 30,
    // while the height goes from 5 to the 10 the text asks for. The text's own area then follows
    // the container's width.
    EXPECT_FLOAT_EQ(30.0f, container->get_width());
    EXPECT_FLOAT_EQ(10.0f, container->get_height()) << "the preferred height of one line";
    EXPECT_FLOAT_EQ(30.0f, text->m_areaWidth);
    grid::DestroyGridFont(font);
}
} // namespace

namespace
{
// The calculation is static and needs no world. For margins of 4 and 2 on a width of 20, the
// softness is the smaller margin, 2, being below the 5 asked for; the centre moves by (4 - 2) / 2
// = 1, and the half width is 2 + (20 - 6) / 2 = 9. Negative margins count as 0, which leaves the
// plain half width of 10.
TEST(TextKit3DMaskArea, MarginsLimitTheSoftnessAndNegativeOnesGiveNone)
{
    struct Case
    {
        OrvexEngine::Vector4 margins;
        float softnessX;
        float centreX;
        float halfWidth;
    };
    // A 20 × 10 area at pivot (0.5, 0.5) with softness 5 and 5.
    const Case cases[] = {
        {OrvexEngine::Vector4(2, 0, 2, 0), 2.0f, 0.0f, 2.0f + 8.0f},
        {OrvexEngine::Vector4(4, 0, 2, 0), 2.0f, 1.0f, 2.0f + 7.0f},
        {OrvexEngine::Vector4(-3, 0, -3, 0), 0.0f, 0.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        const TextKit3D::MaskArea area =
            TextKit3D::ComputeMaskArea(c.margins, 20.0f, 10.0f, OrvexEngine::Vector2(0.5f, 0.5f), 5.0f, 5.0f);
        EXPECT_FLOAT_EQ(c.softnessX, area.softnessX);
        EXPECT_FLOAT_EQ(0.0f, area.softnessY) << "no top or bottom margin";
        EXPECT_FLOAT_EQ(c.centreX, area.clipRect.x);
        EXPECT_FLOAT_EQ(c.halfWidth, area.clipRect.z);
        // Half the height of 10; without top and bottom margins nothing is added or taken away.
        EXPECT_FLOAT_EQ(5.0f, area.clipRect.w);
    }
}
} // namespace

namespace
{
TEST_F(Text3DTest, AFontWithoutTheLowLineWarnsUnlessTheSettingsSilenceIt)
{
    Ref<OrvexEngine::ScriptableObject> created =
        OrvexEngine::ScriptableObject::CreateInstanceFromType(Ref<zembla::Object>(
            reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<text_kit::TextKitSettings>())));
    Ref<text_kit::TextKitSettings> settings = Ref<text_kit::TextKitSettings>::FromObject(created.AsObject());
    ASSERT_NE(nullptr, settings);
    m_Text->m_settings = settings;
    {
        LogCapture log;
        log.Expect("no underline glyph", 1);
        // The grid font holds letters, digits and the space but no low line, so resolving it
        // leaves the underline glyph null. The two calls further down end the same way, without
        // the message.
        m_Text->ResolveFontAsset();
    }
    EXPECT_EQ(nullptr, m_Text->m_underlineGlyph);
    settings->m_silenceWarnings = true;
    m_Text->ResolveFontAsset();
    // The text lets go of the settings before they are destroyed, so it is not left holding a dead
    // object for the calls that follow.
    m_Text->m_settings = nullptr;
    m_Text->ResolveFontAsset(); // without settings: no warning either
    OrvexEngine::Object::DestroyImmediate(settings.Get());
}

TEST_F(Text3DTest, ResolvingTheFontCachesItUnderItsNameHash)
{
    // Without settings the missing low line is not reported, which keeps this test to the cache
    // alone.
    m_Text->m_settings = nullptr;
    m_Text->ResolveFontAsset();
    Ref<text_kit::TextKitFontAsset> cached;
    EXPECT_TRUE(m_Text->m_typefaceCache->TryGetValue(m_Font->fontNameHash, &cached));
    EXPECT_EQ(m_Font.Get(), cached.Get());
}
} // namespace

namespace
{
TEST_F(Text3DTest, AnInactiveObjectAnswersPreferredSizePassesWithoutMeasuring)
{
    m_Text->set_text(String::FromUtf8("abc"));
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    m_Text->builds = 0;
    // Marks the cached size as stale, so that an active text would have to measure. The zero count
    // after the two calls thus comes from the inactive object and not from a cached answer.
    m_Text->m_sizeDirty = true;
    m_Object->SetActive(false);
    m_Text->MeasurePreferredWidth();
    m_Text->MeasurePreferredHeight();
    EXPECT_EQ(0, m_Text->builds);
    m_Object->SetActive(true);
    // One measuring pass is a build that does not upload, hence the count of 1. It fills in the
    // preferred height along with the width, and the output mode must be back at 0 afterwards, or
    // the next real build would not reach the mesh.
    m_Text->MeasurePreferredWidth();
    EXPECT_EQ(1, m_Text->builds);
    EXPECT_EQ(0, m_Text->m_outputMode) << "back to uploading";
    EXPECT_FLOAT_EQ(10.0f, m_Text->m_cachedPreferredHeight) << "one line of 8 over -2";
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
}
} // namespace

namespace
{
TEST_F(Text3DTest, AwakeTakesAStoredByteColourUnderAWhiteColour)
{
    // A white colour next to a differing byte colour is taken as data stored in the older form.
    // The bytes win, and green falls from 1 to 0; any other colour is kept as it is.
    m_Text->m_textColor = OrvexEngine::Color(1, 1, 1, 1);
    m_Text->m_textColorBytes = Color32(255, 0, 0, 255);
    {
        LogCapture log;
        log.Expect("taken from the stored byte colour", 1);
        m_Text->Awake();
    }
    EXPECT_EQ(0.0f, m_Text->m_textColor.g);
    m_Text->Awake(); // no longer white: nothing to take
}

TEST_F(Text3DTest, AnAnimatedPropertyQueuesARebuild)
{
    m_Text->set_text(String::FromUtf8("ab"));
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    m_Text->builds = 0;
    // An animation writes fields without going through the setters, so this callback is what
    // queues the rebuild. It is called by hand here, after the count and the queue have been
    // cleared.
    m_Text->OnDidApplyAnimationProperties();
    EXPECT_EQ(1, Queued());
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    EXPECT_EQ(1, m_Text->builds);
    EXPECT_FALSE(m_Text->m_maskRectDirty);
}
} // namespace

namespace
{
// A 3D text on an object with a mesh renderer, its materials of the kit's
// test shaders.
class Text3DRendererTest : public text_kit_test::KitMaterialTest
{
protected:
    // The base fixture comes first because it prepares the shaders the materials are made from.
    // The renderer and filter are added ahead of the text, so that it takes these over when it
    // wakes.
    void SetUp() override
    {
        KitMaterialTest::SetUp();
        m_World = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* object = m_World->NewObject("Label");
        m_Renderer = object->AddComponent<OrvexEngine::MeshRenderer>();
        object->AddComponent<OrvexEngine::MeshFilter>();
        std::vector<int32_t> codes = grid::GridAlphanumerics();
        codes.push_back(' ');
        m_Font = grid::MakeGridFont(grid::GridFontOptions(codes));
        {
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            m_Text = m_World->AddScript<TextKit3D>(object);
        }
        m_Text->m_typeface = m_Font;
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
    }
    void TearDown() override
    {
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
        // The world goes before the font and the base fixture's teardown, so no text or renderer
        // is left using a font or material that has been destroyed.
        m_World.reset();
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        KitMaterialTest::TearDown();
    }
    int32_t Queued() { return TextKitRebuildQueue::get_sharedInstance()->graphicQueue->get_Count(); }
    // A second text of the font, "Masked", on an object of its own with a mesh
    // renderer, in a container of 20 x 5.
    TextKit3D* NewContainedText(OrvexEngine::MeshRenderer*& renderer, text_kit::TextKitContainer*& container)
    {
        OrvexEngine::GameObject* object = m_World->NewObject("Masked");
        // Added before the container, which then has no transform to replace and leaves the
        // renderer's object as it was set up.
        object->AddComponent<OrvexEngine::RectTransform>();
        renderer = object->AddComponent<OrvexEngine::MeshRenderer>();
        object->AddComponent<OrvexEngine::MeshFilter>();
        TextKit3D* text = nullptr;
        {
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            text = m_World->AddScript<TextKit3D>(object);
        }
        text->m_typeface = m_Font;
        text->ReloadFontAsset();
        container = m_World->AddScript<text_kit::TextKitContainer>(object);
        // Setting both sizes clears their default flags, so the container counts as sized by the
        // user and stays at 20 x 5.
        container->set_width(20.0f);
        container->set_height(5.0f);
        return text;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    OrvexEngine::MeshRenderer* m_Renderer = nullptr;
    TextKit3D* m_Text = nullptr;
    Ref<text_kit::TextKitFontAsset> m_Font;
};

TEST_F(Text3DRendererTest, AwakeKeepsTheRendererAndFilterAndTheStoredFieldsFollowTheDeclaredOrder)
{
    EXPECT_EQ(m_Renderer, m_Text->m_meshRenderer.Get());
    EXPECT_EQ(m_Renderer, m_Text->get_meshRenderer().Get());
    EXPECT_EQ(m_Text->GetComponent<OrvexEngine::MeshFilter>(), m_Text->m_textMeshFilter.Get());
    // Collects the fields of this class that are neither static nor excluded from serialization,
    // in the order they are declared. The lists are compared whole, so adding, dropping, renaming
    // or moving a stored field fails here.
    std::vector<std::string> stored;
    for (const zembla::Field* field : zembla::ClassOf<TextKit3D>()->fields)
        if ((field->flags & (zembla::kFieldAttrStatic | zembla::kFieldAttrNotSerialized)) == 0)
            stored.push_back(field->name);
    EXPECT_EQ(stored, (std::vector<std::string>{"m_texCoordOffset", "m_texCoordLineOffset", "m_rightToLeft",
                                                "m_maskMode", "m_legacyLineLength", "m_legacyLineSetting",
                                                "m_autoFitContainer"}));
}

TEST_F(Text3DRendererTest, SortingValuesGoToTheRenderer)
{
    // The default layer's id is 0, the one layer the test project has.
    m_Text->set_sortingLayerID(0);
    m_Text->set_sortingOrder(-3);
    EXPECT_EQ(-3, m_Renderer->get_sortingOrder());
    EXPECT_EQ(-3, m_Text->get_sortingOrder());
    EXPECT_EQ(m_Renderer->get_sortingLayerID(), m_Text->get_sortingLayerID());
    // Changed behind the text's back: its getter has to report the renderer's present value and
    // not the -3 it passed on earlier.
    m_Renderer->set_sortingOrder(5);
    EXPECT_EQ(5, m_Text->get_sortingOrder());
}

TEST_F(Text3DRendererTest, ANewMaterialBecomesTheSharedOneAndRebuildsTheSameOneDoesNothing)
{
    Ref<Material> material = NewMaterial("TextKit Test/Full");
    m_Text->set_material(material);
    EXPECT_EQ(material.Get(), m_Renderer->get_sharedMaterial().Get());
    EXPECT_EQ(material.Get(), m_Text->get_material().Get());
    EXPECT_TRUE(m_Text->get_needsRebuild());
    EXPECT_EQ(1, Queued());
    // Empties the queue, so that a count of 0 after setting the same material again shows that
    // nothing was added.
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    m_Text->set_material(material);
    EXPECT_EQ(0, Queued()) << "the same material again";
}

TEST_F(Text3DRendererTest, RefreshPaddingReadsTheSharedMaterialsAndRaisesARebuild)
{
    // A material without a spread pads by the extra padding alone (4 when on).
    m_Renderer->set_sharedMaterial(NewMaterial("TextKit Test/Bare"));
    m_Text->m_addExtraPadding = true;
    TextKitRebuildQueue::FlushBeforeRender(nullptr);
    // Cleared by hand, so that only the padding's refresh can have raised it when it is checked.
    m_Text->m_needsRebuild = false;
    m_Text->RefreshPadding();
    EXPECT_FLOAT_EQ(4.0f, m_Text->m_materialPadding);
    EXPECT_TRUE(m_Text->get_needsRebuild());
    m_Text->m_addExtraPadding = false;
    m_Text->RefreshPadding();
    EXPECT_FLOAT_EQ(0.0f, m_Text->m_materialPadding);
}

TEST_F(Text3DRendererTest, ReloadingTheFontPutsItsMaterialOnTheRenderer)
{
    m_Font->m_material = NewMaterial("TextKit Test/Full");
    m_Renderer->set_sharedMaterial(NewMaterial("TextKit Test/Bare"));
    m_Text->ReloadFontAsset();
    EXPECT_EQ(m_Font->m_material.Get(), m_Renderer->get_sharedMaterial().Get())
        << "a material that does not draw the font's atlas is replaced";
}

// Tells whether the keyword is switched on in the material. A material may answer with no array at
// all, which counts as having no keywords.
bool HasKeyword(Ref<Material> material, const char* keyword)
{
    Ref<Array<Ref<String>>> words = material->get_shaderKeywords();
    for (int32_t i = 0; words != nullptr && i < words->Length(); ++i)
        if ((*words)[i]->ToUtf8() == keyword)
            return true;
    return false;
}

// Two texts on one font, one overflowing its container in masking mode: the
// cut is made on that text's own drawn material only.
TEST_F(Text3DRendererTest, AMaskedTextCutsItsOwnDrawnCopyAndLeavesTheFontsMaterialAlone)
{
    Ref<Material> fontMaterial = NewMaterial("TextKit Test/Full");
    // These are upper limits for the masked copy. Sideways the smaller margin of 2 wins over 5,
    // and with no top or bottom margin the vertical softness becomes 0. The font's material must
    // still hold its 5 at the end.
    Set(fontMaterial, "_MaskSoftnessX", 5.0f);
    Set(fontMaterial, "_MaskSoftnessY", 5.0f);
    m_Font->m_material = fontMaterial;
    m_Text->ReloadFontAsset();

    OrvexEngine::MeshRenderer* renderer = nullptr;
    text_kit::TextKitContainer* container = nullptr;
    TextKit3D* masked = NewContainedText(renderer, container);
    container->set_margins(OrvexEngine::Vector4(4.0f, 0.0f, 2.0f, 0.0f));
    masked->m_orthographicScale = true;
    masked->m_textSize = 10.0f;
    // With wrapping off, ten letters at size 10 stay on one line and run past the width of 20,
    // which the masking mode set next needs before it cuts anything.
    masked->m_wrapWords = false;
    masked->m_overflow = 2;
    masked->set_text(String::FromUtf8("abcdefghij"));
    m_Text->m_orthographicScale = true;
    m_Text->m_textSize = 10.0f;
    m_Text->set_text(String::FromUtf8("ab"));
    TextKitRebuildQueue::FlushBeforeRender(nullptr);

    ASSERT_TRUE(masked->m_isMaskingActive);
    Ref<Material> drawn = renderer->get_sharedMaterial();
    ASSERT_NE(fontMaterial.Get(), drawn.Get()) << "the masked text draws its own copy";
    EXPECT_TRUE(HasKeyword(drawn, "TEXTKIT_MASK_SOFT"));
    // Centre (4 - 2) / 2 = 1, softness min(2, 5) = 2, half width 2 + (20 - 6) / 2.
    const OrvexEngine::Vector4 rect = drawn->GetVector(text_kit_test::Text("_ClipRect"));
    EXPECT_FLOAT_EQ(1.0f, rect.x);
    EXPECT_FLOAT_EQ(0.0f, rect.y);
    EXPECT_FLOAT_EQ(9.0f, rect.z);
    EXPECT_FLOAT_EQ(2.5f, rect.w);
    EXPECT_FLOAT_EQ(2.0f, drawn->GetFloat(text_kit_test::Text("_MaskSoftnessX")));
    EXPECT_FLOAT_EQ(0.0f, drawn->GetFloat(text_kit_test::Text("_MaskSoftnessY")));

    EXPECT_EQ(fontMaterial.Get(), m_Renderer->get_sharedMaterial().Get())
        << "the other text keeps the font's";
    EXPECT_FALSE(HasKeyword(fontMaterial, "TEXTKIT_MASK_SOFT"));
    EXPECT_FLOAT_EQ(0.0f, fontMaterial->GetVector(text_kit_test::Text("_ClipRect")).z);
    EXPECT_FLOAT_EQ(5.0f, fontMaterial->GetFloat(text_kit_test::Text("_MaskSoftnessX")));
}

// Masking stopped, the font's material put back and masking started again
// takes a fresh copy each time: the earlier copy goes then, and the last one
// with the text.
TEST_F(Text3DRendererTest, EachMaskingCopyGoesWhenReplacedAndTheLastWithTheText)
{
    Ref<Material> fontMaterial = NewMaterial("TextKit Test/Full");
    m_Font->m_material = fontMaterial;
    OrvexEngine::MeshRenderer* renderer = nullptr;
    text_kit::TextKitContainer* container = nullptr;
    TextKit3D* masked = NewContainedText(renderer, container);
    OrvexEngine::GameObject* object = masked->get_gameObject();
    masked->m_orthographicScale = true;
    masked->m_textSize = 10.0f;
    masked->m_wrapWords = false;

    // Holding references keeps each copy's managed object at hand, so that its engine side can be
    // tested for being alive after the text has replaced it.
    std::vector<Ref<Material>> copies;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        masked->m_overflow = 2;
        masked->set_text(String::FromUtf8("abcdefghij"));
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
        ASSERT_TRUE(masked->m_isMaskingActive);
        copies.push_back(renderer->get_sharedMaterial());
        ASSERT_NE(fontMaterial.Get(), copies.back().Get());
        // Checks the copies of the earlier rounds only; the newest is the one being drawn.
        for (size_t i = 0; i + 1 < copies.size(); ++i)
            EXPECT_FALSE(OrvexEngine::Object::op_Implicit(copies[i].Get())) << "copy " << i;
        masked->m_overflow = 0;
        // One letter more than before, so the text really changes and a rebuild is queued; the
        // next round changes it back to ten letters for the same reason.
        masked->set_text(String::FromUtf8("abcdefghijk"));
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
        ASSERT_FALSE(masked->m_isMaskingActive);
        // Puts the shared material back, so that the next round has to make a new copy and cannot
        // go on with the one it has.
        masked->set_material(fontMaterial);
        TextKitRebuildQueue::FlushBeforeRender(nullptr);
    }
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(fontMaterial.Get()));
    OrvexEngine::Object::DestroyImmediate(object);
    for (size_t i = 0; i < copies.size(); ++i)
        EXPECT_FALSE(OrvexEngine::Object::op_Implicit(copies[i].Get())) << "copy " << i;
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(fontMaterial.Get())) << "the font's own material stays";
}

TEST_F(Text3DRendererTest, TheObsoleteLineLengthOnlyLogsWhenSet)
{
    m_Text->m_legacyLineLength = 72.0f;
    LogCapture log;
    log.Expect("controlled by the size of the text container");
    // The setter leaves the stored value alone and only logs, so the getter still returns the 72
    // written into the field above.
    m_Text->set_legacyLineLength(10.0f);
    EXPECT_FLOAT_EQ(72.0f, m_Text->get_legacyLineLength());
}
} // namespace
