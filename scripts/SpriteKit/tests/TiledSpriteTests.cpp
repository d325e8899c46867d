// The tiled sprite on a script world: tiles cut at the rectangle's edge, the
// size setter that rebuilds nothing for its current value, the fitted box
// collider and the start-up repair of the index.

#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/TiledSprite.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"

#include <algorithm>
#include <cmath>

namespace
{
using OrvexEngine::BoxCollider;
using OrvexEngine::Color32;
using OrvexEngine::Mesh;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::ArrayRef;
using sprite_kit::zorpTiledSprite;
using sprite_kit_test::QuadSprite;
using zembla::Array;
using zembla::Ref;

constexpr float kTol = 1e-5f;

class TiledSpriteTest : public sprite_kit_test::SpriteKindTest
{
protected:
    // Passing an object lets a test put other components on it before the sprite is added. Without
    // one, a new object is made.
    Ref<zorpTiledSprite> NewTiled(OrvexEngine::GameObject* object = nullptr)
    {
        if (object == nullptr)
            object = m_World->NewObject("Floor");
        return sprite_kit::zorpSprite::AddSprite<zorpTiledSprite>(object, NewCollection({QuadSprite("tile")}),
                                                                  0);
    }
};

TEST_F(TiledSpriteTest, TheDefaultSizeCoversTwoByTwoTilesCutAtTheEdge)
{
    Ref<zorpTiledSprite> sprite = NewTiled();
    Mesh* mesh = sprite->spriteMesh.Get();
    ArrayRef<Vector3> vertices = mesh->get_vertices();
    // The default size is 50 by 50 texels and a tile is 32, so each axis takes one full tile and
    // one cut to 18 texels. Four tiles with 4 vertices and 6 indices each give 16 and 24.
    ASSERT_EQ(vertices->Length(), 16);
    EXPECT_EQ(mesh->get_triangles()->Length(), 24);
    float maxX = 0.0f;
    float maxU = 0.0f;
    for (int32_t i = 0; i < vertices->Length(); ++i)
    {
        maxX = std::max(maxX, (*vertices)[i].x);
        maxU = std::max(maxU, (*mesh->get_uv())[i].x);
    }
    EXPECT_NEAR(maxX, 0.5f, kTol) << "50 texels";
    EXPECT_NEAR(maxU, 0.5f, kTol) << "full tiles reach the entry's right UV";
    // The cut column's tile spans 18 of 32 texels of its texture.
    float cutU = 1.0f;
    for (int32_t i = 0; i < vertices->Length(); ++i)
        if (std::fabs((*vertices)[i].x - 0.5f) < kTol)
            cutU = std::min(cutU, (*mesh->get_uv())[i].x);
    EXPECT_NEAR(cutU, 0.5f * 18.0f / 32.0f, kTol);
    EXPECT_EQ(static_cast<int32_t>(mesh->get_hideFlags()), 52);
}

TEST_F(TiledSpriteTest, TheCurrentSizeRebuildsNothing)
{
    Ref<zorpTiledSprite> sprite = NewTiled();
    Mesh* mesh = sprite->spriteMesh.Get();
    // The marker colours act as a trace: a rebuild would write the sprite's own vertex colours
    // over them, so finding them intact shows that the setter returned early.
    ArrayRef<Color32> marker = Array<Color32>::New(16);
    for (Color32& c : *marker)
        c = Color32{1, 2, 3, 4};
    mesh->set_colors32(marker);
    sprite->set_SizeInTexels(Vector2(50, 50));
    EXPECT_EQ((*mesh->get_colors32())[0].r, 1);
    // 100 texels need 4 tiles across, the last one cut to 4 texels, and 20 texels need a single
    // cut row.
    sprite->set_SizeInTexels(Vector2(100, 20));
    EXPECT_EQ(mesh->get_vertices()->Length(), 16) << "4 x 1 tiles";
}

TEST_F(TiledSpriteTest, TheFittedBoxTakesTheRectangleAndKeepsItsDepth)
{
    OrvexEngine::GameObject* object = m_World->NewObject("Fenced");
    BoxCollider* box = object->AddComponent<BoxCollider>();
    box->set_center(Vector3(0, 0, 0.3f));
    box->set_size(Vector3(1, 1, 2));
    Ref<zorpTiledSprite> sprite = NewTiled(object);
    sprite->boxColliderRef = box;
    sprite->Rebuild();
    // Turning the option on has to fit the box at once, as no rebuild follows. The rectangle of 50
    // texels is 0.5 units wide and starts at the origin, so its centre is at 0.25. The z values
    // set above must survive, because a flat rectangle has no depth to offer.
    sprite->set_FitBoxCollider(true);
    EXPECT_NEAR(box->get_size().x, 0.5f, kTol);
    EXPECT_NEAR(box->get_size().y, 0.5f, kTol);
    EXPECT_NEAR(box->get_size().z, 2.0f, kTol);
    EXPECT_NEAR(box->get_center().x, 0.25f, kTol);
    EXPECT_NEAR(box->get_center().y, 0.25f, kTol);
    EXPECT_NEAR(box->get_center().z, 0.3f, kTol);
}

TEST_F(TiledSpriteTest, ANegativeIndexIsRepairedAtStartUp)
{
    Ref<zorpTiledSprite> sprite = NewTiled();
    // This reference keeps the first mesh reachable after start-up, so that the test can destroy
    // it at the end.
    Ref<Mesh> first = sprite->spriteMesh;
    // The field is written directly, going past the index setter, to leave the sprite in a state
    // that only stored data could bring about.
    sprite->spriteIndex = -3;
    sprite->Awake(); // as a loaded scene starts it
    EXPECT_EQ(sprite->get_SpriteIndex(), 0);
    EXPECT_EQ(sprite->spriteMesh->get_vertices()->Length(), 16);
    OrvexEngine::Object::DestroyImmediate(first.Get());
}
} // namespace
