// A built 4 x 4 tile map drawn by an orthographic camera on the software
// rasteriser: the chunk meshes show their tiles where the map puts them, in
// the layer's tint, and the empty cells show the background.

#include "scripts/SpriteKit/tests/KitPixelFixture.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/SpriteKit/TileMap/TileMap.h"

#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit_test::ArrayOf;
using zembla::Ref;
using zembla::String;

using TileMapPixelTest = sprite_kit_test::KitPixelTest;

TEST_F(TileMapPixelTest, ABuiltMapShowsItsTilesWhereTheMapPutsThem)
{
    if (m_Owner.Device() == nullptr || !m_Owner.ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    RenderTexture& target = Target();
    ::Camera& camera = OrthographicCamera(target, Vector3(2.0f, 2.0f, -10.0f), 2.0f);

    // One sprite of one unit on the vertex-colour material.
    sprite_kit::zorpSpriteCollectionData* collection = UnitSquareAtlas();

    Ref<sprite_kit::TileMapAsset> asset =
        Ref<sprite_kit::TileMapAsset>::FromObject(OrvexEngine::ScriptableObject::CreateInstanceFromType(
                                                      Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(
                                                          OrvexEngine::TypeOf<sprite_kit::TileMapAsset>())))
                                                      .AsObject());
    asset->tileSize = Vector3(1, 1, 0);
    sprite_kit::TileMap* map = m_World->AddScript<sprite_kit::TileMap>(m_World->NewObject("Map"));
    map->width = 4;
    map->height = 4;
    map->chunkWidth = 2;
    map->chunkHeight = 2;
    map->mapAsset = asset;
    map->spriteCollection = collection;
    map->ForceBuild();
    // A checkerboard: tiles where x + y is even.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            if ((x + y) % 2 == 0)
                map->SetTile(x, y, 0, 0);
    map->vertexColors->Clear(Color(1, 0, 0, 1));
    map->SetColor(4, 4, Color(1, 0, 0, 1)); // the grid gets chunks; the others keep the clear colour
    map->Build();

    Render(camera, target);
    const std::vector<uint8_t> pixels = Pixels(target);
    const std::vector<uint8_t> red = {255, 0, 0};
    const std::vector<uint8_t> background = {0, 0, 128};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(pixels, x * 16 + 8, y * 16 + 8), (x + y) % 2 == 0 ? red : background)
                << x << ", " << y;
    OrvexEngine::Object::DestroyImmediate(asset.Get());
}
} // namespace
