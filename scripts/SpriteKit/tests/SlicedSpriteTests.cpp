// The sliced sprite on a script world: the nine-cell grid's layout through
// size, insets and anchor, the hollow centre, non-quad entries, the fitted
// box collider and the setters that refresh nothing for their current value.

#include "Testing/LogCapture.h"
#include "scripts/SpriteKit/SlicedSprite.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"

namespace
{
using OrvexEngine::BoxCollider;
using OrvexEngine::Mesh;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::AnchorPoint;
using sprite_kit::ArrayRef;
using sprite_kit::zorpSlicedSprite;
using sprite_kit::zorpSpriteCollectionData;
using sprite_kit_test::QuadSprite;
using sprite_kit_test::TriangleSprite;
using zembla::Array;
using zembla::Ref;

constexpr float kTol = 1e-5f;

class SlicedSpriteTest : public sprite_kit_test::SpriteKindTest
{
protected:
    // Entry 0 is a quad and entry 1 a triangle; the sprite starts on the quad. A test passes its
    // own object when something, such as a collider, must be there before the sprite is added.
    Ref<zorpSlicedSprite> NewSliced(OrvexEngine::GameObject* object = nullptr)
    {
        zorpSpriteCollectionData* atlas = NewCollection({QuadSprite("panel"), TriangleSprite("tri")});
        if (object == nullptr)
            object = m_World->NewObject("Panel");
        return sprite_kit::zorpSprite::AddSprite<zorpSlicedSprite>(object, atlas, 0);
    }
};

TEST_F(SlicedSpriteTest, SizeAndInsetsLayOutTheGridInTexelsOfTheEntry)
{
    OrvexEngine::GameObject* object = m_World->NewObject("Framed");
    BoxCollider* box = object->AddComponent<BoxCollider>();
    Ref<zorpSlicedSprite> sprite = NewSliced(object);
    sprite->SetInsets(0.25f, 0.25f, 0.25f, 0.25f);
    sprite->set_SizeInTexels(Vector2(100, 50));
    sprite->set_FitBoxCollider(true);

    ArrayRef<Vector3> vertices = sprite->spriteMesh->get_vertices();
    ASSERT_EQ(vertices->Length(), 16);
    // Insets are fractions of the entry, not of the sprite's size. The entry is 32 texels wide, so
    // 0.25 gives 8 texels or 0.08 units, and the far lines lie at 1.0 - 0.08 = 0.92 and 0.5 - 0.08
    // = 0.42. The border keeps its thickness while the middle stretches.
    const float columns[] = {0.0f, 0.08f, 0.92f, 1.0f};
    const float rows[] = {0.0f, 0.08f, 0.42f, 0.5f};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
        {
            // Vertices run row by row from the bottom, four to a row.
            EXPECT_NEAR((*vertices)[4 * r + c].x, columns[c], kTol) << r << "," << c;
            EXPECT_NEAR((*vertices)[4 * r + c].y, rows[r], kTol) << r << "," << c;
        }
    // Nine cells of two triangles each: 9 * 6 = 54.
    EXPECT_EQ(sprite->spriteMesh->get_triangles()->Length(), 54);
    EXPECT_EQ(static_cast<int32_t>(sprite->spriteMesh->get_hideFlags()), 52);
    EXPECT_NEAR(box->get_size().x, 1.0f, kTol) << "the box fits the rectangle";
    EXPECT_NEAR(box->get_size().y, 0.5f, kTol);
    EXPECT_NEAR(box->get_center().x, 0.5f, kTol);
    EXPECT_NEAR(box->get_center().y, 0.25f, kTol);
}

TEST_F(SlicedSpriteTest, ACentreAnchorOffsetsByWholeTexels)
{
    Ref<zorpSlicedSprite> sprite = NewSliced();
    // An odd size is needed here, since half of an even one is already whole: 51 / 2 = 25.5 is cut
    // to 25.
    sprite->set_SizeInTexels(Vector2(51, 51));
    sprite->set_Anchor(AnchorPoint::Center);
    const Vector3 corner = (*sprite->spriteMesh->get_vertices())[0];
    EXPECT_NEAR(corner.x, -0.25f, kTol) << "-25 texels, not -25.5";
    EXPECT_NEAR(corner.y, -0.25f, kTol);
}

TEST_F(SlicedSpriteTest, AHollowCentreLeavesFortyEightIndices)
{
    Ref<zorpSlicedSprite> sprite = NewSliced();
    sprite->set_HollowCenter(true);
    // Only the middle cell's two triangles go, 54 - 6 = 48; filling it again must bring them back.
    EXPECT_EQ(sprite->spriteMesh->get_triangles()->Length(), 48);
    sprite->set_HollowCenter(false);
    EXPECT_EQ(sprite->spriteMesh->get_triangles()->Length(), 54);
}

TEST_F(SlicedSpriteTest, ANonQuadEntryIsInvisible)
{
    Ref<zorpSlicedSprite> sprite = NewSliced();
    // The grid can only be cut from a quad. For the triangle entry the vertices collapse to the
    // origin, and a full rebuild also points each index at vertex 0, so no triangle has an area.
    sprite->set_SpriteIndex(1);
    Mesh* mesh = sprite->spriteMesh.Get();
    for (const Vector3& v : *mesh->get_vertices())
        EXPECT_TRUE(v == Vector3(0, 0, 0)) << "a vertex refresh already hides it";
    sprite->Rebuild();
    for (const Vector3& v : *mesh->get_vertices())
        EXPECT_TRUE(v == Vector3(0, 0, 0));
    ArrayRef<int32_t> indices = mesh->GetIndices(0);
    for (int32_t index : *indices)
        EXPECT_EQ(index, 0);
}

TEST_F(SlicedSpriteTest, TheCurrentInsetsRefreshNothingAndAMirroredScaleGivesANegativeHalfSize)
{
    Ref<zorpSlicedSprite> sprite = NewSliced();
    Mesh* mesh = sprite->spriteMesh.Get();
    ArrayRef<Vector3> marker = Array<Vector3>::New(16);
    // Positions that no layout would give: a refresh would overwrite them, so finding them
    // unchanged proves that the setters returned early. The values passed below are the ones a new
    // sprite already has.
    for (Vector3& v : *marker)
        v = Vector3(9, 9, 9);
    mesh->set_vertices(marker);
    sprite->SetInsets(0.2f, 0.2f, 0.2f, 0.2f);
    sprite->set_SizeInTexels(Vector2(50, 50));
    EXPECT_TRUE((*mesh->get_vertices())[5] == Vector3(9, 9, 9)) << "nothing refreshed";

    sprite->set_SpriteScale(Vector3(-1, 1, 1));
    EXPECT_LT(sprite->colliderHalfSize.x, 0.0f);
    // Half of 50 texels is 0.25 units, and the mirrored x scale keeps its sign in the result.
    EXPECT_NEAR(sprite->colliderHalfSize.x, -0.25f, kTol);
}

TEST_F(SlicedSpriteTest, ALegacySpriteTakesItsSizeFromTheScaleAndItsAnchorFromTheEntry)
{
    Ref<zorpSlicedSprite> sprite = NewSliced();
    sprite->legacyLayout = true;
    sprite->spriteScale = Vector3(2, 1, 1);
    // The rebuild turns the old scale into a size, 2 * 32 = 64 by 1 * 32 = 32 texels, then resets
    // the scale to 1. Without that reset the enlargement would count twice.
    sprite->Rebuild();
    EXPECT_FALSE(sprite->legacyLayout);
    EXPECT_EQ(sprite->anchorPoint, AnchorPoint::BottomLeft) << "the box's centre is at half its size";
    EXPECT_NEAR(sprite->sizeInTexels.x, 64.0f, 1e-3f);
    EXPECT_NEAR(sprite->sizeInTexels.y, 32.0f, 1e-3f);
    EXPECT_TRUE(sprite->spriteScale == Vector3(1, 1, 1));

    (*sprite->resolvedCollection->entries)[0]->fullBox =
        sprite_kit_test::ArrayOf<Vector3>({Vector3(0.05f, 0.0f, 0.0f), Vector3(0.32f, 0.32f, 0.0f)});
    // The first rebuild cleared the flag, so it is set again to make the conversion run a second
    // time.
    sprite->legacyLayout = true;
    LogCapture log;
    log.Expect("Panel", 1);
    sprite->Rebuild();
    // The box's centre is now 0.05 across with a width of 0.32, which is neither 0 nor half the
    // width, so no anchor matches. The conversion then settles for the centre and logs a message
    // that names the object.
    EXPECT_EQ(sprite->anchorPoint, AnchorPoint::Center);
}
} // namespace
