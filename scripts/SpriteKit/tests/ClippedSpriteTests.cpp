// The clipped sprite on a script world: the visible part cut in positions and
// UVs, the trimmed margin, mirrored clips, the fitted collider and the clip
// setters that rebuild nothing for their current value.

#include "scripts/SpriteKit/ClippedSprite.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"

namespace
{
using OrvexEngine::Color32;
using OrvexEngine::Mesh;
using OrvexEngine::Rect;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::ArrayRef;
using sprite_kit::zorpClippedSprite;
using sprite_kit::zorpSpriteEntry;
using sprite_kit_test::ArrayOf;
using zembla::Array;
using zembla::Ref;

constexpr float kTol = 1e-5f;

// A unit quad at the origin over the whole texture.
Ref<zorpSpriteEntry> UnitQuad()
{
    Ref<zorpSpriteEntry> entry = sprite_kit_test::QuadSprite("bar");
    // Both boxes hold the centre first and the size second: the centre (0.5, 0.5) with size (1, 1)
    // covers 0 to 1.
    entry->fullBox = ArrayOf<Vector3>({Vector3(0.5f, 0.5f, 0), Vector3(1, 1, 0)});
    entry->trimmedBox = ArrayOf<Vector3>({Vector3(0.5f, 0.5f, 0), Vector3(1, 1, 0)});
    // The corners run bottom left, bottom right, top left, top right; the tests index the vertices
    // and UVs in this order.
    entry->meshPositions =
        ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)});
    entry->meshUVs = ArrayOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    return entry;
}

class ClippedSpriteTest : public sprite_kit_test::SpriteKindTest
{
protected:
    Ref<zorpClippedSprite> NewClipped(Ref<zorpSpriteEntry> entry)
    {
        // Makes a collection for this sprite alone with the entry at index 0, so the changed boxes
        // of one test sprite do not reach another.
        return sprite_kit::zorpSprite::AddSprite<zorpClippedSprite>(m_World->NewObject("Bar"),
                                                                    NewCollection({entry}), 0);
    }
};

TEST_F(ClippedSpriteTest, TheClipCutsPositionsAndUVsAndSizesTheCollider)
{
    Ref<zorpClippedSprite> sprite = NewClipped(UnitQuad());
    sprite->set_SpriteScale(Vector3(2, 2, 1));
    // The rectangle is in fractions of the sprite: x from 0.25 to 0.75. The scale of 2 turns this
    // into positions 0.5 to 1.5, while the UVs stay at 0.25 to 0.75.
    sprite->set_ClipRect(Rect(0.25f, 0.0f, 0.5f, 1.0f));
    Mesh* mesh = sprite->spriteMesh.Get();
    const Vector3 positions[] = {Vector3(0.5f, 0, 0), Vector3(1.5f, 0, 0), Vector3(0.5f, 2, 0),
                                 Vector3(1.5f, 2, 0)};
    const Vector2 uvs[] = {Vector2(0.25f, 0), Vector2(0.75f, 0), Vector2(0.25f, 1), Vector2(0.75f, 1)};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR((*mesh->get_vertices())[i].x, positions[i].x, kTol) << i;
        EXPECT_NEAR((*mesh->get_vertices())[i].y, positions[i].y, kTol) << i;
        EXPECT_NEAR((*mesh->get_uv())[i].x, uvs[i].x, kTol) << i;
        EXPECT_NEAR((*mesh->get_uv())[i].y, uvs[i].y, kTol) << i;
    }
    // The collider follows the visible part: x from 0.5 to 1.5 gives centre 1 and half size 0.5, y
    // from 0 to 2 gives centre 1 and half size 1.
    EXPECT_NEAR(sprite->colliderCenter.x, 1.0f, kTol);
    EXPECT_NEAR(sprite->colliderCenter.y, 1.0f, kTol);
    EXPECT_NEAR(sprite->colliderHalfSize.x, 0.5f, kTol);
    EXPECT_NEAR(sprite->colliderHalfSize.y, 1.0f, kTol);
    // Clipping moves the four corners and leaves the two triangles as they are.
    EXPECT_EQ(mesh->get_triangles()->Length(), 6);
    const Rect rect = sprite->get_ClipRect();
    EXPECT_NEAR(rect.width, 0.5f, kTol);
}

TEST_F(ClippedSpriteTest, AClipInsideTheTrimmedMarginCollapsesAndAReversedClipMirrors)
{
    // Trimming removed the left half: the quad covers x 0.5 to 1.
    Ref<zorpSpriteEntry> trimmed = UnitQuad();
    // The full box stays 1 wide while the trimmed one is centred on 0.75 with width 0.5. Clip
    // fractions are measured on the full box.
    trimmed->trimmedBox = ArrayOf<Vector3>({Vector3(0.75f, 0.5f, 0), Vector3(0.5f, 1, 0)});
    trimmed->meshPositions =
        ArrayOf<Vector3>({Vector3(0.5f, 0, 0), Vector3(1, 0, 0), Vector3(0.5f, 1, 0), Vector3(1, 1, 0)});
    Ref<zorpClippedSprite> sprite = NewClipped(trimmed);
    // A right limit of 0.4 lies left of the first remaining pixel column at 0.5. Both sides are
    // held at 0.5, so the quad has no width instead of turning inside out.
    sprite->set_ClipMax(Vector2(0.4f, 1.0f));
    ArrayRef<Vector3> collapsed = sprite->spriteMesh->get_vertices();
    EXPECT_NEAR((*collapsed)[0].x, 0.5f, kTol);
    EXPECT_NEAR((*collapsed)[1].x, 0.5f, kTol) << "zero width at the trimmed edge";

    Ref<zorpClippedSprite> mirrored = NewClipped(UnitQuad());
    // For a moment the clip runs from 0.75 to the untouched right limit; the next call moves that
    // limit to the left of it. Left and right are then used as given, without sorting.
    mirrored->set_ClipMin(Vector2(0.75f, 0.0f));
    mirrored->set_ClipMax(Vector2(0.25f, 1.0f));
    ArrayRef<Vector3> swapped = mirrored->spriteMesh->get_vertices();
    EXPECT_NEAR((*swapped)[0].x, 0.75f, kTol) << "corners swapped, no error";
    EXPECT_NEAR((*swapped)[1].x, 0.25f, kTol);
}

TEST_F(ClippedSpriteTest, TheCurrentClipRectRebuildsNothing)
{
    Ref<zorpClippedSprite> sprite = NewClipped(UnitQuad());
    Mesh* mesh = sprite->spriteMesh.Get();
    // Marks the four vertices with a colour the sprite would not write itself, so a rebuild would
    // show by overwriting it.
    ArrayRef<Color32> marker = Array<Color32>::New(4);
    for (Color32& c : *marker)
        c = Color32{1, 2, 3, 4};
    mesh->set_colors32(marker);
    // A new sprite is unclipped, so this is the rectangle it already has.
    sprite->set_ClipRect(Rect(0, 0, 1, 1));
    EXPECT_EQ((*mesh->get_colors32())[0].r, 1) << "nothing rebuilt";
    // Changing the tint does rewrite the colours, which shows that the marker would have been lost
    // if the setter above had rebuilt them.
    sprite->set_TintColor(OrvexEngine::Color(0, 1, 0, 1));
    EXPECT_EQ((*mesh->get_colors32())[0].g, 255);
}
} // namespace
