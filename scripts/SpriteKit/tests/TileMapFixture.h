#pragma once

// The tile-map tests' world: a collection of 0.32-unit quad sprites over one
// or more materials, a map asset with tiles of the same size, and maps of the
// sizes a test asks for.

#include "scripts/SpriteKit/TileMap/TileMap.h"
#include "scripts/SpriteKit/tests/FontFixture.h"

#include <string>
#include <vector>

namespace sprite_kit_test
{
class TileMapTest : public FontTest
{
protected:
    static constexpr float kTile = 0.32f;

    // A collection of `sprites` quads, sprite i on material (i % materials).
    sprite_kit::zorpSpriteCollectionData* NewTileCollection(int32_t sprites = 4, int32_t materials = 1)
    {
        std::vector<zembla::Ref<sprite_kit::zorpSpriteEntry>> entries;
        sprite_kit::ArrayRef<zembla::Ref<OrvexEngine::Material>> array =
            zembla::Array<zembla::Ref<OrvexEngine::Material>>::New(materials);
        for (int32_t m = 0; m < materials; ++m)
            (*array)[m] = NewMaterial(("tiles " + std::to_string(m)).c_str());
        for (int32_t i = 0; i < sprites; ++i)
        {
            zembla::Ref<sprite_kit::zorpSpriteEntry> entry =
                QuadSprite(("tile " + std::to_string(i)).c_str());
            entry->atlasMaterial = (*array)[i % materials];
            entry->materialSlot = i % materials;
            entries.push_back(entry);
        }
        sprite_kit::zorpSpriteCollectionData* collection = NewCollection(entries);
        collection->materials = array;
        return collection;
    }
    zembla::Ref<sprite_kit::TileMapAsset> NewAsset(std::vector<float> depthSteps = {})
    {
        zembla::Ref<sprite_kit::TileMapAsset> asset = m_Table->Made<sprite_kit::TileMapAsset>();
        asset->tileSize = Vector3(kTile, kTile, 0.0f);
        for (size_t i = 0; i < depthSteps.size(); ++i)
        {
            zembla::Ref<sprite_kit::LayerSettings> settings = zembla::New<sprite_kit::LayerSettings>();
            settings->layerName = zembla::String::FromUtf8(("layer " + std::to_string(i)).c_str());
            settings->layerKey = 100 + static_cast<int32_t>(i);
            settings->depthStep = depthSteps[i];
            asset->layerSettings->Add(settings);
        }
        return asset;
    }
    // A map on its own object, its layers laid out (no build yet).
    sprite_kit::TileMap* NewMap(int32_t width, int32_t height, int32_t chunkWidth, int32_t chunkHeight,
                                zembla::Ref<sprite_kit::TileMapAsset> asset = nullptr,
                                sprite_kit::zorpSpriteCollectionData* collection = nullptr)
    {
        sprite_kit::TileMap* map = m_World->AddScript<sprite_kit::TileMap>(m_World->NewObject("Map"));
        map->width = width;
        map->height = height;
        map->chunkWidth = chunkWidth;
        map->chunkHeight = chunkHeight;
        map->mapAsset = asset == nullptr ? NewAsset() : asset;
        map->spriteCollection = collection;
        sprite_kit::TileMap::SyncLayers(map);
        return map;
    }
    static sprite_kit::TileLayer& Layer(sprite_kit::TileMap* map, int32_t index)
    {
        return *(*map->layers)[index];
    }
};
} // namespace sprite_kit_test
