// The base sprite through the regular sprite on a script world: setters that
// compare first and run the narrowest refresh, selection by index and name,
// mirroring, the 3D and 2D colliders, and the regular sprite's mesh paths.

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "Testing/LogCapture.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"

namespace
{
using OrvexEngine::BoxCollider;
using OrvexEngine::BoxCollider2D;
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::GameObject;
using OrvexEngine::Mesh;
using OrvexEngine::MeshFilter;
using OrvexEngine::MeshRenderer;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::ArrayRef;
using sprite_kit::zorpBaseSprite;
using sprite_kit::zorpColliderKind;
using sprite_kit::zorpPhysicsKind;
using sprite_kit::zorpSprite;
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit::zorpSpriteEntry;
using sprite_kit_test::ArrayOf;
using sprite_kit_test::NativeOf;
using sprite_kit_test::QuadSprite;
using sprite_kit_test::TriangleSprite;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// An absolute tolerance. For large values it amounts to an exact comparison: floats near 100000
// lie about 0.008 apart.
constexpr float kTol = 1e-5f;

// Counts the SpriteUpdated events it receives.
class UpdateProbe final : public zembla::Object
{
    // Makes the probe known to the script runtime. Together with the description and the
    // registration below, this lets a delegate be bound to OnUpdated by name.
    ZEMBLA_CLASS(UpdateProbe, zembla::Object)
public:
    void OnUpdated(Ref<zorpBaseSprite> sprite)
    {
        // An event that arrives without its sprite is not counted, so the totals also show that
        // the sender was passed along.
        if (sprite != nullptr)
            ++received;
    }
    int32_t received = 0;
};

void ZemblaDescribe(zembla::ClassBuilder<UpdateProbe>& c)
{
    c.Name("SpriteKitTests", "UpdateProbe").Image("AppScripts");
    // The text must stay the same as the one given to FindMethod in the event test, which looks
    // the method up by this name.
    c.Method<&UpdateProbe::OnUpdated>("OnUpdated", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(UpdateProbe);

void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
    EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

// Compares the bytes exactly, with no tolerance, so the tests also fix how a colour component is
// rounded.
bool SameColor(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Written into a mesh so that a later refresh shows whether it touched that part.
const Color32 kMarkerColor{1, 2, 3, 4};

// Adds a shared three-entry atlas and the marker trick: a test writes known colours into a mesh,
// triggers a setter, and sees from the colours whether they were uploaded again.
class SpriteTest : public sprite_kit_test::SpriteKindTest
{
protected:
    // Made on first use and then shared by the whole test. Index 0 is a quad on the left half of
    // the texture, 1 a quad on the right half, and 2 a triangle with three vertices. Many checks
    // below rely on this order.
    zorpSpriteCollectionData* Atlas()
    {
        if (m_Atlas == nullptr)
            m_Atlas = NewCollection({QuadSprite("a"), QuadSprite("b", 0.5f), TriangleSprite("tri")});
        return m_Atlas;
    }
    Ref<zorpSprite> NewSprite(int32_t index = 0, const char* name = "Sprite")
    {
        return zorpSprite::AddSprite<zorpSprite>(m_World->NewObject(name), Atlas(), index);
    }
    static void MarkColors(Mesh* mesh)
    {
        // The marker has one colour per vertex, so it follows the mesh's current vertex count,
        // four for a quad and three for the triangle.
        const int32_t count = mesh->get_vertices()->Length();
        ArrayRef<Color32> marker = Array<Color32>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*marker)[i] = kMarkerColor;
        mesh->set_colors32(marker);
    }
    static bool ColorsMarked(Mesh* mesh)
    {
        ArrayRef<Color32> colors = mesh->get_colors32();
        // Looking at the first vertex is enough, because MarkColors writes the same colour to
        // every one. A mesh without colours counts as not marked.
        return colors->Length() > 0 && SameColor((*colors)[0], kMarkerColor);
    }

    // Belongs to the world, not to the fixture class, so it must not be used after TearDown.
    zorpSpriteCollectionData* m_Atlas = nullptr;
};

// Covers both starting points: an object with neither component, and one that already has both. A
// sprite must end up with exactly one of each.
TEST_F(SpriteTest, AddingASpriteAddsOneMeshFilterAndOneMeshRenderer)
{
    GameObject* plain = m_World->NewObject("Plain");
    plain->AddComponent<zorpSprite>();
    EXPECT_EQ(plain->GetComponents<MeshFilter>()->Length(), 1);
    EXPECT_EQ(plain->GetComponents<MeshRenderer>()->Length(), 1);

    GameObject* prepared = m_World->NewObject("Prepared");
    prepared->AddComponent<MeshFilter>();
    prepared->AddComponent<MeshRenderer>();
    prepared->AddComponent<zorpSprite>();
    EXPECT_EQ(prepared->GetComponents<MeshFilter>()->Length(), 1)
        << "a present requirement is not added again";
    EXPECT_EQ(prepared->GetComponents<MeshRenderer>()->Length(), 1);
}

TEST_F(SpriteTest, TheMeshIsTheEntrysGeometryScaledAndTintedWithKitHideFlags)
{
    Ref<zorpSprite> sprite = NewSprite();
    sprite->set_SpriteScale(Vector3(2, 3, 1));
    sprite->set_TintColor(Color(1.0f, 0.5f, 0.0f, 1.0f));
    Mesh* mesh = sprite->spriteMesh.Get();
    EXPECT_EQ(static_cast<int32_t>(mesh->get_hideFlags()), 52);
    EXPECT_EQ(sprite->GetComponent<MeshFilter>()->get_sharedMesh().Get(), mesh);
    // Vertex 3 is the far corner at (0.32, 0.32), so scales of 2 and 3 give 0.64 and 0.96. The
    // scale is worked into the vertices, not put on the transform.
    ExpectNear((*mesh->get_vertices())[3], Vector3(0.64f, 0.96f, 0), "scaled corner");
    const Color32 tint = (*mesh->get_colors32())[2];
    // Components are cut off, not rounded: 0.5 times 255 is 127.5 and becomes 127.
    EXPECT_TRUE(SameColor(tint, Color32{255, 127, 0, 255}));
    // Two triangles. QuadSprite sets no triangle list, so the sprite supplies these six indices
    // itself.
    EXPECT_EQ(mesh->get_triangles()->Length(), 6);
}

// A new sprite's tint is opaque white, so setting white again must return before the upload.
TEST_F(SpriteTest, SettingTheCurrentTintRebuildsNothing)
{
    Ref<zorpSprite> sprite = NewSprite();
    Mesh* mesh = sprite->spriteMesh.Get();
    MarkColors(mesh);
    sprite->set_TintColor(Color(1, 1, 1, 1));
    EXPECT_TRUE(ColorsMarked(mesh)) << "the same colour uploads nothing";
    sprite->set_TintColor(Color(0, 0, 1, 1));
    // The control for the check above: a tint that does change replaces the marker, so the marker
    // would have revealed an upload.
    EXPECT_FALSE(ColorsMarked(mesh));
    EXPECT_TRUE(SameColor((*mesh->get_colors32())[0], Color32{0, 0, 255, 255}));
}

TEST_F(SpriteTest, ATintChangeColoursTheEntrysVerticesAsItsCollectionPremultiplies)
{
    // A translucent tint, as stored and as premultiplied by its alpha.
    struct Case
    {
        const char* what;
        bool premultiplied;
        Color32 expected;
    };
    // Worked for the tint (1, 0.5, 0.25, 0.5): straight, the products with 255 are 255, 127.5,
    // 63.75 and 127.5, cut to whole bytes. Premultiplied, the colour is halved first to (0.5,
    // 0.25, 0.125), which gives 127, 63 and 31, while alpha stays at 127.
    const Case cases[] = {
        {"straight alpha", false, Color32{255, 127, 63, 127}},
        {"premultiplied", true, Color32{127, 63, 31, 127}},
    };
    for (const Case& c : cases)
    {
        // Set on the shared atlas before the sprite is made and tinted. The sprite from the
        // previous case uses the same collection but is not looked at again.
        Atlas()->colorsPremultiplied = c.premultiplied;
        Ref<zorpSprite> sprite = NewSprite(0, c.what);
        sprite->set_TintColor(Color(1.0f, 0.5f, 0.25f, 0.5f));
        ArrayRef<Color32> colors = sprite->spriteMesh->get_colors32();
        ASSERT_EQ(colors->Length(), 4) << c.what;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_TRUE(SameColor((*colors)[i], c.expected)) << c.what << ", vertex " << i;
    }
}

TEST_F(SpriteTest, ATintChangeFillsAsManyColoursAsTheCurrentEntryHasVertices)
{
    Ref<zorpSprite> sprite = NewSprite(0);
    // Fills all four colours of the quad with red, so that any entry the next tint skips can be
    // recognised.
    sprite->set_TintColor(Color(1, 0, 0, 1));
    // The collection swapped under the built quad, without a rebuild: the
    // current entry is now a triangle.
    sprite->set_SpriteCollection(NewCollection({TriangleSprite("tri")}));
    sprite->set_TintColor(Color(0, 0, 1, 1));
    // The buffer keeps the size of the built quad. Three colours are written for the triangle's
    // vertices, which fits, and the fourth stays as it was.
    ASSERT_EQ(sprite->colorBuffer->Length(), 4);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(SameColor((*sprite->colorBuffer)[i], Color32{0, 0, 255, 255})) << "vertex " << i;
    EXPECT_TRUE(SameColor((*sprite->colorBuffer)[3], Color32{255, 0, 0, 255}))
        << "the quad's fourth colour is past the triangle's vertices";
    // The mesh still has the quad's four vertices and receives the whole buffer, the old fourth
    // colour included.
    EXPECT_TRUE(SameColor((*sprite->spriteMesh->get_colors32())[3], Color32{255, 0, 0, 255}));
}

// A sprite added as a bare component has no collection yet, so there is no entry to tell how many
// colours a tint needs.
TEST_F(SpriteTest, ATintOnANeverBuiltSpriteIsOnlyStoredAndUsedByTheNextRebuild)
{
    GameObject* object = m_World->NewObject("Unbuilt");
    Ref<zorpSprite> sprite(object->AddComponent<zorpSprite>());
    sprite->set_TintColor(Color(1, 0, 0, 1));
    // The setter must not allocate the buffer here. The mesh object already exists at this point
    // but has no vertices.
    EXPECT_TRUE(sprite->colorBuffer.IsNull());
    EXPECT_EQ(sprite->spriteMesh->get_vertices()->Length(), 0);
    sprite->SelectSprite(Atlas(), 0);
    sprite->Rebuild();
    // The red was set before any entry was chosen, so finding it here shows that the rebuild reads
    // the stored tint.
    EXPECT_TRUE(SameColor((*sprite->spriteMesh->get_colors32())[0], Color32{255, 0, 0, 255}));
}

TEST_F(SpriteTest, AnIndexAboveTheLastSelectsTheLastAndTheCurrentIndexDoesNothing)
{
    Ref<zorpSprite> sprite = NewSprite(1);
    // The atlas has three entries, so 99 is brought down to 2, the triangle, and the mesh follows
    // with three vertices.
    sprite->set_SpriteIndex(99);
    EXPECT_EQ(sprite->get_SpriteIndex(), 2);
    EXPECT_EQ(sprite->spriteMesh->get_vertices()->Length(), 3);

    // A stale mesh stays stale when the index does not change.
    Mesh* mesh = sprite->spriteMesh.Get();
    MarkColors(mesh);
    sprite->set_SpriteIndex(2);
    EXPECT_TRUE(ColorsMarked(mesh));
    // Below the range the index goes to the first entry, so the setter limits at both ends.
    sprite->set_SpriteIndex(-5);
    EXPECT_EQ(sprite->get_SpriteIndex(), 0);
}

// Plants foreign colours and triangles in the mesh, then changes the index. What survives shows
// whether the sprite took the short path, which rewrites positions and UVs, or the full refill.
TEST_F(SpriteTest, AnEqualVertexCountRewritesVerticesOnlyAndAnyOtherChangeRefills)
{
    Ref<zorpSprite> sprite = NewSprite(0);
    Mesh* mesh = sprite->spriteMesh.Get();
    MarkColors(mesh);
    // One triangle in place of the quad's two, so a refill would show as a length of 6 and the
    // short path as 3.
    mesh->set_triangles(ArrayOf<int32_t>({0, 1, 2}));

    sprite->set_SpriteIndex(1); // quad to quad
    EXPECT_TRUE(ColorsMarked(mesh)) << "colours kept";
    EXPECT_EQ(mesh->get_triangles()->Length(), 3) << "triangles kept";
    // Entry 1 begins at u = 0.5 and entry 0 at 0. UVs therefore have to be part of the short path,
    // or the sprite would keep showing the first image.
    EXPECT_NEAR((*mesh->get_uv())[0].x, 0.5f, kTol) << "UVs rewritten";

    // From four vertices to three. The old colours and triangles no longer fit, so everything has
    // to be filled again.
    sprite->set_SpriteIndex(2); // a different count
    EXPECT_FALSE(ColorsMarked(mesh));
    EXPECT_EQ(mesh->get_vertices()->Length(), 3);
    EXPECT_EQ(mesh->get_triangles()->Length(), 3);

    // The same count but another nonQuadGeometry value refills too.
    Ref<zorpSpriteEntry> oddQuad = QuadSprite("odd");
    // Still four vertices, so the count alone would choose the short path. The differing flag is
    // what forces the refill, because the triangle lists may differ.
    oddQuad->nonQuadGeometry = 1;
    zorpSpriteCollectionData* mixed = NewCollection({QuadSprite("q"), oddQuad});
    Ref<zorpSprite> other = zorpSprite::AddSprite<zorpSprite>(m_World->NewObject("Mixed"), mixed, 0);
    MarkColors(other->spriteMesh.Get());
    other->set_SpriteIndex(1);
    EXPECT_FALSE(ColorsMarked(other->spriteMesh.Get()));
}

// Selects by name in the current collection and in another one, and checks that a failed lookup
// leaves both the index and the collection as they were.
TEST_F(SpriteTest, SelectionByNameAndCollection)
{
    Ref<zorpSprite> sprite = NewSprite(0);
    EXPECT_TRUE(sprite->SelectSprite(String::FromUtf8("tri")));
    EXPECT_EQ(sprite->get_SpriteIndex(), 2);
    {
        // Limited to this block so that it covers the two failed lookups only, each of which logs
        // the name once.
        LogCapture log;
        log.Expect("missing", 2);
        EXPECT_FALSE(sprite->SelectSprite(String::FromUtf8("missing")));
        zorpSpriteCollectionData* second = NewCollection({QuadSprite("x")});
        // The collection must not be switched before the name is found, or the sprite would be
        // left with index 2 in a collection of one entry.
        EXPECT_FALSE(sprite->SelectSprite(second, String::FromUtf8("missing")));
    }
    EXPECT_EQ(sprite->get_SpriteIndex(), 2) << "an unknown name changes nothing";
    EXPECT_TRUE(sprite->UsesCollection(Atlas()));

    zorpSpriteCollectionData* second = NewCollection({QuadSprite("x"), QuadSprite("y")});
    EXPECT_TRUE(sprite->SelectSprite(second, String::FromUtf8("y")));
    EXPECT_TRUE(sprite->UsesCollection(second));
    EXPECT_EQ(sprite->get_SpriteIndex(), 1);
    // The resolved collection has to follow the chosen one, since it is held separately.
    EXPECT_EQ(sprite->resolvedCollection.Get(), second);
    // An unknown name gives 0, the same as the first entry, so this result cannot tell a miss from
    // a hit. SelectSprite reports that through its return value.
    EXPECT_EQ(sprite->IndexOfSprite(String::FromUtf8("nothing")), 0);
}

// The name has to be looked up before the component is created. Otherwise a failed call would
// leave a sprite without an entry on the object.
TEST_F(SpriteTest, AddSpriteByAnUnknownNameLogsAndAddsNothing)
{
    GameObject* object = m_World->NewObject("Named");
    LogCapture log;
    log.Expect("\"ghost\"", 1);
    EXPECT_TRUE(zorpSprite::AddSprite<zorpSprite>(object, Atlas(), String::FromUtf8("ghost")).IsNull());
    EXPECT_EQ(object->GetComponent<zorpSprite>(), nullptr);
    // The same object is still usable after the failure, and this successful call must not add to
    // the one expected log line.
    EXPECT_EQ(zorpSprite::AddSprite<zorpSprite>(object, Atlas(), String::FromUtf8("b"))->get_SpriteIndex(),
              1);
}

// Mirroring has no state of its own here: a negative scale component is the flag, and the setters
// change only the sign.
TEST_F(SpriteTest, MirrorFlagsWorkOnTheScaleSign)
{
    Ref<zorpSprite> sprite = NewSprite();
    sprite->set_SpriteScale(Vector3(-2, 3, 1));
    EXPECT_TRUE(sprite->get_MirrorX());
    // Already mirrored, so the value stays at -2. A setter that simply negated it would turn it
    // back to 2.
    sprite->set_MirrorX(true);
    ExpectNear(sprite->get_SpriteScale(), Vector3(-2, 3, 1), "kept");
    sprite->set_MirrorX(false);
    ExpectNear(sprite->get_SpriteScale(), Vector3(2, 3, 1), "unmirrored");
    sprite->set_MirrorY(true);
    ExpectNear(sprite->get_SpriteScale(), Vector3(2, -3, 1), "mirrored in y");
}

// Uses the same entry values for both physics kinds, because the two treat a mirrored axis
// differently.
TEST_F(SpriteTest, BoxColliderDataFollowsTheScaleIn3DAndIn2D)
{
    for (zorpPhysicsKind physics : {zorpPhysicsKind::Physics3D, zorpPhysicsKind::Physics2D})
    {
        Ref<zorpSpriteEntry> boxed = QuadSprite("boxed");
        boxed->physicsKind = physics;
        boxed->colliderKind = zorpColliderKind::BoxShape;
        // Centre and half extents. With the scale (2, -1, 1) the centre becomes (1, 0, 0) and the
        // full size is twice the scaled extents, (4, -4, 1).
        boxed->colliderVertices = ArrayOf<Vector3>({Vector3(0.5f, 0, 0), Vector3(1, 2, 0.5f)});
        Ref<zorpSprite> sprite =
            zorpSprite::AddSprite<zorpSprite>(m_World->NewObject("Boxed"), NewCollection({boxed}), 0);
        sprite->set_SpriteScale(Vector3(2, -1, 1));
        if (physics == zorpPhysicsKind::Physics3D)
        {
            BoxCollider* box = sprite->GetComponent<BoxCollider>();
            ASSERT_NE(box, nullptr);
            ExpectNear(box->get_center(), Vector3(1, 0, 0), "3D centre");
            ExpectNear(box->get_size(), Vector3(4, -4, 1), "3D size keeps the sign");
        }
        else
        {
            BoxCollider2D* box = sprite->GetComponent<BoxCollider2D>();
            ASSERT_NE(box, nullptr);
            // Reads the engine's own collider object. The leading :: picks that global class and
            // not the script class of the same name.
            auto& native = *static_cast<::BoxCollider2D*>(NativeOf(box));
            EXPECT_NEAR(native.GetOffset().x, 1.0f, kTol);
            EXPECT_NEAR(native.GetOffset().y, 0.0f, kTol);
            EXPECT_NEAR(native.GetSize().x, 4.0f, kTol);
            EXPECT_NEAR(native.GetSize().y, 4.0f, kTol) << "2D size is positive";
            // Only the collider of the entry's physics kind may be present, so the 2D case must
            // not leave a 3D box beside it.
            EXPECT_EQ(sprite->GetComponent<BoxCollider>(), nullptr);
        }
    }
}

// The entry asks for a mesh collider while the object already carries a box. The sprite keeps the
// existing box and moves it out of the way, so that the wrong shape does not collide.
TEST_F(SpriteTest, TheOtherColliderKindPresentLogsAndStillSyncs)
{
    Ref<zorpSpriteEntry> meshShaped = QuadSprite("mesh shaped");
    meshShaped->colliderKind = zorpColliderKind::MeshShape;
    meshShaped->colliderVertices = ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)});
    meshShaped->colliderTrianglesFront = ArrayOf<int32_t>({0, 1, 2});
    meshShaped->colliderTrianglesBack = ArrayOf<int32_t>({0, 2, 1});
    zorpSpriteCollectionData* atlas = NewCollection({meshShaped});
    GameObject* object = m_World->NewObject("Boxed already");
    // Has to be added before the sprite, since AddSprite looks for existing colliders while
    // setting up its own.
    BoxCollider* box = object->AddComponent<BoxCollider>();

    LogCapture log;
    log.Expect("Boxed already", 1);
    Ref<zorpSprite> sprite = zorpSprite::AddSprite<zorpSprite>(object, atlas, 0);
    EXPECT_EQ(sprite->GetComponent<OrvexEngine::MeshCollider>(), nullptr) << "no second collider kind";
    ExpectNear(box->get_center(), Vector3(0, 0, -100000), "the box is parked");
    ExpectNear(box->get_size(), Vector3(0, 0, 0), "without volume");
}

// Mirroring one axis turns the winding of every triangle around, so the sprite must switch to the
// list with the opposite order to keep the faces pointing the same way.
TEST_F(SpriteTest, AMeshColliderTakesTheScaledVerticesAndTheBackTrianglesWhenMirrored)
{
    Ref<zorpSpriteEntry> meshShaped = QuadSprite("mesh shaped");
    meshShaped->colliderKind = zorpColliderKind::MeshShape;
    meshShaped->colliderVertices = ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)});
    meshShaped->colliderTrianglesFront = ArrayOf<int32_t>({0, 1, 2});
    meshShaped->colliderTrianglesBack = ArrayOf<int32_t>({0, 2, 1});
    Ref<zorpSprite> sprite =
        zorpSprite::AddSprite<zorpSprite>(m_World->NewObject("Meshed"), NewCollection({meshShaped}), 0);
    sprite->set_SpriteScale(Vector3(-2, 1, 1));
    // Run after the scale change, so that the collider mesh read below is built with the negative
    // x.
    sprite->SetUpCollider();
    OrvexEngine::MeshCollider* collider = sprite->GetComponent<OrvexEngine::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->get_sharedMesh().Get(), sprite->colliderMesh.Get());
    ExpectNear((*sprite->colliderMesh->get_vertices())[1], Vector3(-2, 0, 0), "scaled vertex");
    // The lists differ from position 1 on: the front list has 1 there and the back list has 2.
    EXPECT_EQ((*sprite->colliderMesh->get_triangles())[1], 2) << "back-facing list";
}

TEST_F(SpriteTest, ForceRebuildPutsTheSpriteMeshBackOnTheFilter)
{
    Ref<zorpSprite> sprite = NewSprite();
    MeshFilter* filter = sprite->GetComponent<MeshFilter>();
    Ref<Mesh> stranger = zembla::New<Mesh>();
    filter->set_mesh(stranger);
    // Written to the field directly, so the setter's limit does not apply. There a number that is
    // too high selects the last entry, while the rebuild repairs one to 0.
    sprite->spriteIndex = 7; // out of range: repaired to 0
    sprite->ForceRebuild();
    EXPECT_EQ(filter->get_sharedMesh().Get(), sprite->spriteMesh.Get());
    EXPECT_EQ(sprite->get_SpriteIndex(), 0);
    // Made outside the world and no longer on the filter, so the test has to destroy it.
    OrvexEngine::Object::DestroyImmediate(stranger.Get());
}

// The arguments are the changes to the lower and upper corners. The quad's corner is at its
// origin, so its left edge lies at the transform's x and is easy to follow.
TEST_F(SpriteTest, AdjustBoundsWithZeroDeltasChangesNothingAndGrowsByTheDeltas)
{
    Ref<zorpSprite> sprite = NewSprite();
    sprite->set_SpriteScale(Vector3(2, 2, 1));
    sprite->get_transform()->set_position(Vector3(1, 1, 0));
    sprite->AdjustBounds(Vector3(0, 0, 0), Vector3(0, 0, 0));
    ExpectNear(sprite->get_SpriteScale(), Vector3(2, 2, 1), "scale");
    ExpectNear(sprite->get_transform()->get_position(), Vector3(1, 1, 0), "position");

    // Growing the right edge by one quad width doubles the x scale in place.
    sprite->AdjustBounds(Vector3(0, 0, 0), Vector3(0.64f, 0, 0));
    // At scale 2 the quad is 0.64 wide. Moving the right edge by 0.64 makes it 1.28, twice as
    // wide, so x goes from 2 to 4 and y is left alone.
    ExpectNear(sprite->get_SpriteScale(), Vector3(4, 2, 1), "grown");
    ExpectNear(sprite->get_transform()->get_position(), Vector3(1, 1, 0), "the left edge stays");
}

// The order is applied as depth: each step moves the centre of the bounds by -0.01 in z, so 3
// gives -0.03.
TEST_F(SpriteTest, SortingOrderBiasesTheMeshBoundsInDepth)
{
    Ref<zorpSprite> sprite = NewSprite();
    sprite->set_SortingOrder(3);
    EXPECT_EQ(sprite->get_SortingOrder(), 3);
    sprite->Rebuild();
    EXPECT_NEAR(sprite->spriteMesh->get_bounds().get_center().z, -0.03f, kTol);
    // The depth is replaced, not shifted: the centre's z of 3 becomes -0.03, and the size is
    // unchanged even in z.
    const OrvexEngine::Bounds biased =
        zorpBaseSprite::DepthBiasedBounds(OrvexEngine::Bounds(Vector3(1, 2, 3), Vector3(4, 5, 6)), 3);
    ExpectNear(biased.get_center(), Vector3(1, 2, -0.03f), "centre");
    ExpectNear(biased.get_size(), Vector3(4, 5, 6), "size");
}

// Switches between an entry with outlines and one without, and back, to show that colliders are
// made once per path and are afterwards only turned on and off.
TEST_F(SpriteTest, TwoDimensionalOutlinesAndEdgesGetOneColliderPerPathAndExtrasAreDisabled)
{
    auto path = [](std::initializer_list<Vector2> points)
    {
        Ref<sprite_kit::zorpColliderPath> p = zembla::New<sprite_kit::zorpColliderPath>();
        p->points = ArrayOf<Vector2>(points);
        return p;
    };
    Ref<zorpSpriteEntry> outlined = QuadSprite("outlined");
    outlined->physicsKind = zorpPhysicsKind::Physics2D;
    outlined->colliderKind = zorpColliderKind::MeshShape;
    outlined->outlinePaths =
        ArrayOf<Ref<sprite_kit::zorpColliderPath>>({path({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)}),
                                                    path({Vector2(2, 2), Vector2(3, 2), Vector2(2, 3)})});
    outlined->edgePaths = ArrayOf<Ref<sprite_kit::zorpColliderPath>>({path({Vector2(0, 0), Vector2(1, 1)})});
    Ref<zorpSpriteEntry> bare = QuadSprite("bare");
    bare->physicsKind = zorpPhysicsKind::Physics2D;
    bare->colliderKind = zorpColliderKind::NoCollider;
    Ref<zorpSprite> sprite =
        zorpSprite::AddSprite<zorpSprite>(m_World->NewObject("Outlined"), NewCollection({outlined, bare}), 0);
    // Applied after the colliders exist, so their points have to be written again with the new
    // scale.
    sprite->set_SpriteScale(Vector3(2, 1, 1));

    ASSERT_EQ(sprite->polygonColliders2D->get_Count(), 2);
    ASSERT_EQ(sprite->edgeColliders2D->get_Count(), 1);
    auto& second =
        *static_cast<::PolygonCollider2D*>(NativeOf(sprite->polygonColliders2D->get_Item(1).Get()));
    // Point 1 of the second path is (3, 2), and the x scale of 2 makes that 6. Reading the second
    // collider also shows that each path went to its own.
    EXPECT_NEAR(second.GetPolygon().GetPath(0)[1].x, 6.0f, kTol) << "points scaled";
    auto& edge = *static_cast<::EdgeCollider2D*>(NativeOf(sprite->edgeColliders2D->get_Item(0).Get()));
    EXPECT_NEAR(edge.GetPoints()[1].x, 2.0f, kTol);

    sprite->set_SpriteIndex(1);
    // The colliders stay in the lists while disabled, which is why index 0 can still be read for
    // an entry that has none.
    EXPECT_FALSE(sprite->polygonColliders2D->get_Item(0)->get_enabled()) << "no collider: all disabled";
    EXPECT_FALSE(sprite->edgeColliders2D->get_Item(0)->get_enabled());
    sprite->set_SpriteIndex(0);
    EXPECT_TRUE(sprite->polygonColliders2D->get_Item(1)->get_enabled()) << "enabled again for its path";
}

// With no camera there is nothing to derive a pixel factor from, so the sprite logs it and goes on
// with 1.
TEST_F(SpriteTest, FitToPixelsWithoutACameraLogsAndUsesAFactorOfOne)
{
    Ref<zorpSprite> sprite = NewSprite();
    sprite->set_SpriteScale(Vector3(-3, 2, 1));
    LogCapture log;
    log.Expect("No camera", 1);
    sprite->FitToPixels();
    // Each axis takes the magnitude of the factor and its own old sign: -3 becomes -1 and 2
    // becomes 1.
    ExpectNear(sprite->get_SpriteScale(), Vector3(-1, 1, 1), "factor 1 with the signs kept");
}

// Connects a probe and counts the events. Three of the four calls made while it is connected raise
// one each, so the expected total is exact and would also reveal a doubled event.
TEST_F(SpriteTest, SpriteUpdatedIsRaisedAfterSelectionScaleAndForceRebuild)
{
    Ref<zorpSprite> sprite = NewSprite();
    Ref<UpdateProbe> probe = zembla::New<UpdateProbe>();
    // Looks the method up by the name and the single parameter with which the probe was
    // registered.
    zembla::Method* method = zembla::FindMethod(zembla::ClassOf<UpdateProbe>(), "OnUpdated", 1, 1);
    Ref<sprite_kit::zorpSpriteUpdatedHandler> handler =
        zembla::NewDelegate<sprite_kit::zorpSpriteUpdatedHandler>(probe, method);
    sprite->add_SpriteUpdated(handler);
    sprite->set_SpriteIndex(1);
    sprite->set_SpriteScale(Vector3(2, 2, 2));
    sprite->ForceRebuild();
    sprite->set_TintColor(Color(0, 0, 0, 1)); // raises nothing
    EXPECT_EQ(probe->received, 3);
    sprite->remove_SpriteUpdated(handler);
    // A real change from 1 to 0, which would raise the event if the handler were still connected.
    sprite->set_SpriteIndex(0);
    EXPECT_EQ(probe->received, 3);
}
} // namespace
