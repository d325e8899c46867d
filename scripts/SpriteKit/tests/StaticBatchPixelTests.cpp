// A static batch drawn by an orthographic camera on the software rasteriser
// shows the same pixels as the separate sprites it stands for.

#include "scripts/SpriteKit/tests/KitPixelFixture.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/SpriteKit/StaticSpriteBatcher.h"

#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Quaternion;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit_test::ArrayOf;
using zembla::Ref;
using zembla::String;

using StaticBatchPixelTest = sprite_kit_test::KitPixelTest;

// The scene is rendered twice into the same target with the same camera, first from three sprite
// objects and then from one batch, and the two pixel copies are compared.
TEST_F(StaticBatchPixelTest, ABatchDrawsTheSamePixelsAsTheSpritesItReplaces)
{
    if (m_Owner.Device() == nullptr || !m_Owner.ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    RenderTexture& target = Target();
    ::Camera& camera = OrthographicCamera(target, Vector3(2.0f, 2.0f, -10.0f), 2.0f);

    sprite_kit::zorpSpriteCollectionData* collection = UnitSquareAtlas();
    Ref<sprite_kit::zorpSpriteCollectionData> atlas(collection);

    struct Placed
    {
        Vector3 position;
        float turnDegrees;
        Vector3 scale;
        Color color;
    };
    // One placement is plain, one turned and one stretched, and each has its own colour, so a
    // probe also tells which sprite covers it.
    const Placed placed[] = {
        {Vector3(0.5f, 0.5f, 0), 0.0f, Vector3(1, 1, 1), Color(1, 0, 0, 1)},
        {Vector3(2.5f, 1.0f, 0), 45.0f, Vector3(1, 1, 1), Color(0, 1, 0, 1)},
        {Vector3(1.0f, 2.5f, 0), 0.0f, Vector3(2, 1, 1), Color(1, 1, 0, 1)},
    };

    std::vector<OrvexEngine::GameObject*> sprites;
    for (const Placed& p : placed)
    {
        OrvexEngine::GameObject* object = m_World->NewObject("Sprite");
        object->get_transform()->set_position(p.position);
        object->get_transform()->set_rotation(Quaternion::Euler(0.0f, 0.0f, p.turnDegrees));
        object->get_transform()->set_localScale(p.scale);
        Ref<sprite_kit::zorpSprite> sprite =
            sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpSprite>(object, atlas, 0);
        sprite->set_TintColor(p.color);
        sprites.push_back(object);
    }
    Render(camera, target);
    const std::vector<uint8_t> separate = Pixels(target);
    // The sprites must be gone before the second render, or they would hide a batch that draws
    // nothing. DestroyImmediate removes them at once instead of at the end of the frame.
    for (OrvexEngine::GameObject* object : sprites)
        OrvexEngine::Object::DestroyImmediate(object);

    sprite_kit::zorpStaticSpriteBatcher* batcher =
        m_World->AddScript<sprite_kit::zorpStaticSpriteBatcher>(m_World->NewObject("Batch"));
    batcher->batchItems = zembla::Array<Ref<sprite_kit::zorpBatchItem>>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<sprite_kit::zorpBatchItem> item = zembla::New<sprite_kit::zorpBatchItem>();
        item->collection = atlas;
        item->position = placed[i].position;
        item->rotation = Quaternion::Euler(0.0f, 0.0f, placed[i].turnDegrees);
        item->scale = placed[i].scale;
        item->color = placed[i].color;
        (*batcher->batchItems)[i] = item;
    }
    batcher->dataVersion = sprite_kit::zorpStaticSpriteBatcher::batchFormatVersion;
    // The items' matrices come from the position, rotation and scale set above, so they are
    // computed after the loop and before Build.
    batcher->UpdateMatrices();
    batcher->Build();
    Render(camera, target);
    const std::vector<uint8_t> batched = Pixels(target);

    // Two empty frames would also match, so this first proves that the reference frame holds the
    // red sprite.
    EXPECT_EQ(At(separate, 16, 16), (std::vector<uint8_t>{255, 0, 0})) << "the sprites are drawn";
    int32_t differing = 0;
    for (int32_t y = 2; y < sprite_kit_test::kFrameSize; y += 4)
        for (int32_t x = 2; x < sprite_kit_test::kFrameSize; x += 4)
            if (At(separate, x, y) != At(batched, x, y))
                ++differing;
    EXPECT_EQ(differing, 0) << "probes that differ between the sprites and the batch";
    // Turning a unit square by 45 degrees about its corner at (2.5, 1) puts its centre 0.707
    // higher, at about (2.5, 1.7), where this probe looks.
    EXPECT_EQ(At(batched, 40, 27), (std::vector<uint8_t>{0, 255, 0})) << "the turned sprite";
    // Unstretched, the square from x = 1 would end at x = 2; only the scale of 2 carries it to
    // this probe.
    EXPECT_EQ(At(batched, 40, 48), (std::vector<uint8_t>{255, 255, 0})) << "the stretched sprite";
}
} // namespace
