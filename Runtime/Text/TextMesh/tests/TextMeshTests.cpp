// The TextMesh component: its fields and serialized form, the comparing
// setters, the mesh it lays out and hands to its renderer, the font material.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Text/TextMesh/TextMesh.h"
#include "Runtime/Text/tests/FontTestSupport.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

using TextRenderingPrivate::TextMesh;

namespace
{
// Keeps track of what a test makes, so that TearDown can destroy it while the font system still
// runs.
class TextMeshTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // The generator cache is shared by the whole program, so it is emptied before and after
        // each test.
        ClearTextMeshGeneratorCache();
    }
    void TearDown() override
    {
        // Game objects go first, and their text meshes destroy their own meshes with them. Loose
        // objects follow, then the cached layouts, and the base fixture is torn down last.
        for (GameObject* object : m_GameObjects)
            DestroyGameObjectHierarchy(*object);
        m_GameObjects.clear();
        for (Object* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        m_Objects.clear();
        ClearTextMeshGeneratorCache();
        FontTest::TearDown();
    }
    // Makes a text mesh without a game object. Setters still build its mesh, but no renderer is
    // found to receive it.
    TextMesh& MakeLoose()
    {
        Object* object = ProduceObject(TextMesh::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        EXPECT_NE(nullptr, object);
        m_Objects.push_back(object);
        return *static_cast<TextMesh*>(object);
    }
    // A game object with a mesh renderer of one empty material slot and a
    // text mesh on the test font.
    TextMesh& MakeOnObject(Font& font, const char* text)
    {
        GameObject& object = CreateGameObject("Label", "Transform", "MeshRenderer", "TextMesh", nullptr);
        m_GameObjects.push_back(&object);
        // The slot is added but left empty, which is the state in which SetupMeshRenderer fills in
        // the font's material.
        Renderer(object).SetMaterialCount(1);
        TextMesh& textMesh = *static_cast<TextMesh*>(object.FindComponentByExactClassID(TextMesh::kClassID));
        // The font is set while the text is still empty, so the text is laid out with the test
        // font from the start.
        textMesh.SetFont(&font);
        textMesh.SetText(text);
        return textMesh;
    }
    static MeshRenderer& Renderer(GameObject& object)
    {
        return *static_cast<MeshRenderer*>(object.FindComponentByExactClassID(MeshRenderer::kClassID));
    }
    // The material is destroyed in TearDown, after the game objects whose renderers may refer to
    // it.
    Material& MakeMaterial()
    {
        Object* object = ProduceObject(Material::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        m_Objects.push_back(object);
        return *static_cast<Material*>(object);
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

std::vector<Vector3f> Positions(const Mesh& mesh)
{
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    // An empty vector may have a null data pointer, so an empty mesh is not read at all.
    if (!positions.empty())
        mesh.GetVertices(positions.data());
    return positions;
}
} // namespace

// The fields are moved away from their defaults first, so the checks after Reset cannot pass on
// values that were never changed.
TEST_F(TextMeshTest, NewAndResetValues)
{
    TextMesh& textMesh = MakeLoose();
    EXPECT_TRUE(textMesh.GetText().empty());
    EXPECT_EQ(0, textMesh.GetFontSize());
    EXPECT_EQ(0xFFFFFFFFu, textMesh.GetColor().GetUInt32());
    textMesh.CharacterSize() = 3.0f;
    textMesh.Alignment() = 2;
    textMesh.OffsetZ() = 1.0f;
    textMesh.SetAnchor(4);
    textMesh.Reset();
    EXPECT_FLOAT_EQ(1.0f, textMesh.CharacterSize());
    EXPECT_EQ(0, textMesh.Alignment());
    EXPECT_FLOAT_EQ(0.0f, textMesh.OffsetZ());
    EXPECT_EQ(0, textMesh.GetAnchor());
}

// The values set here differ from a new component's, so a field lost on the way shows up as its
// default. The same checks run on the native and on the byte-swapped stream.
TEST_F(TextMeshTest, NativeAndSwappedStreamsKeepEveryField)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    TextMesh& source = MakeLoose();
    source.SetText("Hello sky");
    source.SetFont(&font);
    source.SetFontSize(24);
    source.SetAnchor(7);
    source.SetColor(ColorRGBA32(10, 20, 30, 40));
    source.CharacterSize() = 0.25f;
    source.Alignment() = 1;
    source.OffsetZ() = -2.0f;
    const auto expect = [&](TextMesh& read)
    {
        EXPECT_STREQ("Hello sky", read.GetText().c_str());
        EXPECT_EQ(&font, read.GetFont());
        EXPECT_EQ(24, read.GetFontSize());
        EXPECT_EQ(7, read.GetAnchor());
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40).GetUInt32(), read.GetColor().GetUInt32());
        EXPECT_FLOAT_EQ(0.25f, read.CharacterSize());
        EXPECT_EQ(1, read.Alignment());
        EXPECT_FLOAT_EQ(-2.0f, read.OffsetZ());
    };
    const std::vector<uint8_t> bytes = WriteObjectTransfer(source);
    TextMesh& native = MakeLoose();
    // The count read must equal the count written; a field missing on either side would make them
    // differ.
    EXPECT_EQ(bytes.size(), ReadObjectTransfer(native, bytes));
    expect(native);

    TypeTree tree;
    // Swapping needs the size of every field, which the type tree supplies; the raw bytes alone do
    // not tell a string from a float.
    GenerateTypeTree(source, tree, 0);
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    TextMesh& other = MakeLoose();
    EXPECT_EQ(bytes.size(), ReadObjectTransferSwapped(other, swapped));
    expect(other);
}

// Guards the serialized layout: the order here is the order of the calls in Transfer, with
// m_GameObject first because the base class transfers before the own fields.
TEST_F(TextMeshTest, TypeTreeListsTheFieldsInOrder)
{
    TextMesh& textMesh = MakeLoose();
    TypeTree tree;
    GenerateTypeTree(textMesh, tree, 0);
    std::vector<std::string> names;
    std::vector<std::string> types;
    const TypeTreeCursor root = tree.Root();
    // Visits only the direct children of the root, so the inner nodes of a string or reference are
    // not listed.
    for (TypeTreeCursor child = root.FirstChild(); child.IsValid(); child = child.NextSibling())
    {
        names.push_back(child.Name());
        types.push_back(child.Type());
    }
    const std::vector<std::string> expected = {
        "m_GameObject", "m_Text",      "m_OffsetZ", "m_CharacterSize", "m_LineSpacing",
        "m_Anchor",     "m_Alignment", "m_TabSize", "m_FontSize",      "m_FontStyle",
        "m_RichText",   "m_Font",      "m_Color"};
    EXPECT_EQ(expected, names);
    EXPECT_STREQ("TextMesh", root.Type());
    // Stops the test before the fixed indices below could run past the end of a shorter list.
    ASSERT_EQ(expected.size(), types.size());
    // Index 5 is m_Anchor, 11 is m_Font and 12 is m_Color in the list above.
    EXPECT_EQ("SInt16", types[5]);
    EXPECT_EQ("PPtr<Font>", types[11]);
    EXPECT_EQ("ColorRGBA", types[12]);
}

// A setter given the value held leaves the mesh as it is (here emptied by
// hand after the first build); another value rebuilds it.
TEST_F(TextMeshTest, SettersRebuildOnlyOnAChange)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    Font& otherFont = MakeDynamicFont("OrvexTestSans-Bold.ttf", 16);
    TextMesh& textMesh = MakeOnObject(font, "ab");
    // The reference stays good through the test because a rebuild refills the same mesh as long as
    // it is alive.
    Mesh& mesh = *textMesh.GetMesh();
    const uint32_t built = mesh.GetVertexCount();
    // If the first build were empty, the later comparisons with zero and with this count could not
    // tell a rebuild from none.
    ASSERT_GT(built, 0u);
    // The lambdas capture nothing, as plain function pointers require. They cannot reach
    // otherFont, so the font case leaves its change null and the loop makes it instead.
    const struct
    {
        const char* name;
        void (*same)(TextMesh&, Font&);
        void (*changed)(TextMesh&, Font&);
    } cases[] = {
        {"text", [](TextMesh& t, Font&) { t.SetText("ab"); }, [](TextMesh& t, Font&) { t.SetText("ba"); }},
        {"font", [](TextMesh& t, Font& f) { t.SetFont(&f); }, nullptr},
        {"size", [](TextMesh& t, Font&) { t.SetFontSize(0); }, [](TextMesh& t, Font&) { t.SetFontSize(20); }},
        {"anchor", [](TextMesh& t, Font&) { t.SetAnchor(0); }, [](TextMesh& t, Font&) { t.SetAnchor(4); }},
        {"colour", [](TextMesh& t, Font&) { t.SetColor(ColorRGBA32(255, 255, 255, 255)); },
         [](TextMesh& t, Font&) { t.SetColor(ColorRGBA32(255, 0, 0, 255)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptying the mesh by hand makes a rebuild visible: zero vertices afterwards means the
        // setter returned early.
        mesh.Clear(false);
        c.same(textMesh, font);
        EXPECT_EQ(0u, mesh.GetVertexCount());
        if (c.changed != nullptr)
            c.changed(textMesh, font);
        else
            textMesh.SetFont(&otherFont);
        // Each change keeps two visible glyphs, for example "ab" to "ba", so the count must return
        // to that of the first build.
        EXPECT_EQ(built, mesh.GetVertexCount());
        // Back to the values the next case compares against.
        textMesh.SetText("ab");
        textMesh.SetFont(&font);
        textMesh.SetFontSize(0);
        textMesh.SetAnchor(0);
        textMesh.SetColor(ColorRGBA32(255, 255, 255, 255));
    }
}

TEST_F(TextMeshTest, TheRendererGetsTheMeshAndTheFontMaterialInAnEmptySlot)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    Material& fontMaterial = MakeMaterial();
    font.SetDefaultMaterial(PPtr<Material>(&fontMaterial));
    TextMesh& textMesh = MakeOnObject(font, "sky");
    GameObject& object = textMesh.GetGameObject();
    // The setters assign only the mesh; the font's material is put into the slot by this call.
    textMesh.SetupMeshRenderer();
    MeshRenderer& renderer = Renderer(object);
    EXPECT_EQ(textMesh.GetMesh()->GetInstanceID(), renderer.GetSharedMesh());
    EXPECT_EQ(fontMaterial.GetInstanceID(), renderer.GetMaterial(0).GetInstanceID());
    EXPECT_EQ(61, textMesh.GetMesh()->GetHideFlags());

    // A material of the renderer's own stays.
    Material& own = MakeMaterial();
    // The slot now holds a nonzero ID, so the next set-up must leave it alone.
    renderer.SetMaterial(own.GetInstanceID(), 0);
    textMesh.SetupMeshRenderer();
    EXPECT_EQ(own.GetInstanceID(), renderer.GetMaterial(0).GetInstanceID());

    // A text mesh brings its renderer along and hands it the mesh once added.
    GameObject& added = CreateGameObject("Added", "Transform", "TextMesh", nullptr);
    m_GameObjects.push_back(&added);
    TextMesh& addedText = *static_cast<TextMesh*>(added.FindComponentByExactClassID(TextMesh::kClassID));
    ASSERT_NE(nullptr, added.FindComponentByExactClassID(MeshRenderer::kClassID));
    // GetMesh would make a mesh if there were none, so the equality shows that the renderer had
    // already been given this one when the component was added.
    EXPECT_EQ(addedText.GetMesh()->GetInstanceID(), Renderer(added).GetSharedMesh());
}

// The layout grows downward from the upper-left anchor; the character size
// scales every dimension and the bounds follow the vertices.
TEST_F(TextMeshTest, CharacterSizeScalesTheMeshAndTheBoundsFollow)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    TextMesh& textMesh = MakeOnObject(font, "Ab\ncd");
    const std::vector<Vector3f> single = Positions(*textMesh.GetMesh());
    ASSERT_FALSE(single.empty());
    // The minimum starts at the origin, so it turns negative only if some vertex lies below it.
    // The maximum starts far below any vertex.
    float minY = 0.0f, maxY = -1e9f;
    for (const Vector3f& p : single)
    {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_LT(minY, 0.0f);
    EXPECT_LE(maxY, 1.0f) << "upper left: the text hangs below the origin";
    const AABB singleBounds = textMesh.GetMesh()->GetBounds();

    textMesh.CharacterSize() = 2.0f;
    // Writing through the field accessor rebuilds nothing, so the layout has to be applied by
    // hand.
    textMesh.ApplyToMesh();
    const std::vector<Vector3f> doubled = Positions(*textMesh.GetMesh());
    ASSERT_EQ(single.size(), doubled.size());
    for (size_t i = 0; i < single.size(); ++i)
    {
        // The anchor offset is scaled along with the glyphs, so positions double exactly: a vertex
        // at x = 3 must move to 6, with no constant left over.
        EXPECT_FLOAT_EQ(2.0f * single[i].x, doubled[i].x) << i;
        EXPECT_FLOAT_EQ(2.0f * single[i].y, doubled[i].y) << i;
    }
    const AABB doubledBounds = textMesh.GetMesh()->GetBounds();
    // Doubling about the origin doubles both the size of the box and the distance of its centre,
    // so both are compared.
    EXPECT_NEAR(2.0f * singleBounds.GetExtent().x, doubledBounds.GetExtent().x, 1e-4f);
    EXPECT_NEAR(2.0f * singleBounds.GetCenter().y, doubledBounds.GetCenter().y, 1e-4f);
}

TEST_F(TextMeshTest, DestroyingTheComponentDestroysItsMesh)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    TextMesh& textMesh = MakeOnObject(font, "x");
    // The ID is kept instead of the pointer, because it can still be looked up after the mesh is
    // gone.
    const int32_t meshID = textMesh.GetMesh()->GetInstanceID();
    ASSERT_NE(nullptr, DereferenceInstanceID(meshID));
    GameObject* object = &textMesh.GetGameObject();
    // Taken off the list so that TearDown does not destroy the object a second time.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), object));
    DestroyGameObjectHierarchy(*object);
    EXPECT_EQ(nullptr, DereferenceInstanceID(meshID));
}
