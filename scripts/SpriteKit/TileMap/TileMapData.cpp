/*
 * Supplies the data side of a tile map: the order in which chunks are visited, the flipping and
 * turning of vertices within a tile, and the asset with its layer, property and prefab records.
 * Layer settings are read through the asset's getters, which put a default layer into an empty
 * list first, so a build has at least one layer to work on. The end of the code describes and
 * registers the record types with the runtime.
 */
#include "scripts/SpriteKit/TileMap/TileMapData.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteKit/TileMap/TileMap.h"

namespace sprite_kit
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kDefaultLayerName = "Layer 0";
constexpr const char* kBadSortOrder = "Tile map sort order out of range, visiting in increasing x and y: ";
} // namespace

// Each loop ends one step past its last index and is meant to be run with a != test. For 4 columns
// the increasing loop visits 0 to 3 and ends at 4, the decreasing one visits 3 to 0 and ends at
// -1. With 0 columns start equals end in both directions, so nothing is visited.
void GetLoopOrder(TileSortOrder order, int32_t columns, int32_t rows, TileLoop& x, TileLoop& y)
{
    const TileLoop increasingX{0, columns, 1};
    const TileLoop decreasingX{columns - 1, -1, -1};
    const TileLoop increasingY{0, rows, 1};
    const TileLoop decreasingY{rows - 1, -1, -1};
    switch (order)
    {
    case TileSortOrder::IncreasingXIncreasingY:
        x = increasingX;
        y = increasingY;
        return;
    case TileSortOrder::IncreasingXDecreasingY:
        x = increasingX;
        y = decreasingY;
        return;
    case TileSortOrder::DecreasingXIncreasingY:
        x = decreasingX;
        y = increasingY;
        return;
    case TileSortOrder::DecreasingXDecreasingY:
        x = decreasingX;
        y = decreasingY;
        return;
    }
    // Every case above returns, so only a value outside the enum gets here. Both loops are still
    // set, and the caller can go on.
    OrvexEngine::Debug::LogError(
        String::FromUtf8(kBadSortOrder + std::to_string(static_cast<int32_t>(order))).AsObject());
    x = increasingX;
    y = increasingY;
}

// The quarter turn comes first and the flips act on the turned point; the order matters. Around
// (0.5, 0.5), point (1, 1) turns to (1, 0) and an x flip then gives (0, 0), while flipping before
// turning would give (1, 1).
Vector2 FlipRotateVertex2D(Vector2 c, int32_t flags, Vector2 p)
{
    float dx = p.x - c.x;
    float dy = p.y - c.y;
    if ((flags & kTileRotate90) != 0)
    {
        // The old dx is saved because the next line overwrites it. The turn maps (dx, dy) to (dy,
        // -dx), which is clockwise with y pointing up.
        const float turned = dx;
        dx = dy;
        dy = -turned;
    }
    if ((flags & kTileFlipX) != 0)
        dx = -dx;
    if ((flags & kTileFlipY) != 0)
        dy = -dy;
    return Vector2(c.x + dx, c.y + dy);
}

Vector3 FlipRotateVertex(Vector2 c, int32_t flags, Vector3 p)
{
    const Vector2 placed = FlipRotateVertex2D(c, flags, Vector2(p.x, p.y));
    return Vector3(placed.x, placed.y, p.z);
}

namespace
{
// The origin plus half the tile size: an origin of (-0.5, -0.5) with tiles of 1 x 1 gives (0, 0).
// Without an asset the point (0, 0) is used, so vertices turn about the origin.
Vector2 TileCentreOf(TileMap* map)
{
    Ref<TileMapAsset> asset = map->mapAsset;
    if (asset == nullptr)
        return Vector2(0.0f, 0.0f);
    return Vector2(asset->tileOrigin.x + asset->tileSize.x * 0.5f,
                   asset->tileOrigin.y + asset->tileSize.y * 0.5f);
}
} // namespace

Vector3 FlipRotateVertex(TileMap* map, int32_t flags, Vector3 p)
{
    return FlipRotateVertex(TileCentreOf(map), flags, p);
}

Vector2 FlipRotateVertex2D(TileMap* map, int32_t flags, Vector2 p)
{
    return FlipRotateVertex2D(TileCentreOf(map), flags, p);
}

// ---- records ----

void LayerSettings::Ctor()
{
    tintEnabled = true;
    collidersEnabled = true;
    depthStep = 0.1f;
    sortingLayerName = String::Empty();
}

void TileProperties::Ctor()
{
    propertyText = String::Empty();
}

void IntArrayRecord::Ctor()
{
    values = Array<int32_t>::New(0);
}

void TileMapAsset::Ctor()
{
    // The arrays start empty and get their length later: Build fits the prefabs to the sprite
    // count, and ResizeTileProperties fits the properties. The layer list gets its first entry
    // from get_LayerCount.
    tilePrefabs = Array<Ref<OrvexEngine::GameObject>>::New(0);
    tileProperties = Array<Ref<TileProperties>>::New(0);
    layerSettings = zembla::New<SettingsList>();
}

void TileMapAsset::InitDefaultLayers()
{
    Ref<LayerSettings> settings = zembla::New<LayerSettings>();
    settings->layerName = String::FromUtf8(kDefaultLayerName);
    settings->layerKey = kDefaultLayerKey;
    // Overrides the 0.1 from the constructor, so the single layer lies at depth 0 with absolute
    // layer depth as well.
    settings->depthStep = 0.0f;
    layerSettings = zembla::New<SettingsList>();
    layerSettings->Add(settings);
}

// Asking for the count can change the asset: a missing or empty list is replaced by one with the
// default layer, so the answer is at least 1.
int32_t TileMapAsset::get_LayerCount()
{
    if (layerSettings == nullptr || layerSettings->get_Count() == 0)
        InitDefaultLayers();
    return layerSettings->get_Count();
}

ArrayRef<Ref<LayerSettings>> TileMapAsset::get_LayerSettingsArray()
{
    // Goes through get_LayerCount so that the list exists before it is copied.
    const int32_t count = get_LayerCount();
    ArrayRef<Ref<LayerSettings>> copy = Array<Ref<LayerSettings>>::New(count);
    // Copies the references only: replacing a slot of the result leaves the asset alone, but
    // changing a settings object changes the asset's own.
    layerSettings->CopyTo(copy, 0);
    return copy;
}

Ref<TileProperties> TileMapAsset::GetTilePropertiesForSprite(int32_t id)
{
    if (id < 0 || tileProperties == nullptr || id >= tileProperties->Length())
        return nullptr;
    return (*tileProperties)[id];
}

// Going from 3 to 5 keeps the first 3 records and makes 2 new ones; going from 5 to 3 drops the
// last 2. An array that already has the right length is left untouched, empty slots included.
void TileMapAsset::ResizeTileProperties(int32_t count)
{
    if (tileProperties != nullptr && tileProperties->Length() == count)
        return;
    ArrayRef<Ref<TileProperties>> resized = Array<Ref<TileProperties>>::New(count);
    const int32_t kept = tileProperties == nullptr ? 0 : std::min(count, tileProperties->Length());
    for (int32_t i = 0; i < kept; ++i)
        (*resized)[i] = (*tileProperties)[i];
    // Runs from 0 and not from the kept count, so null slots copied from the old array are filled
    // as well.
    for (int32_t i = 0; i < count; ++i)
        if ((*resized)[i] == nullptr)
            (*resized)[i] = zembla::New<TileProperties>();
    tileProperties = resized;
}

// Sets both outputs in every case: half a unit in x for the staggered layout, no shift for others.
void TileMapAsset::GetRowShift(float& x, float& y)
{
    x = layout == TileLayout::Staggered ? 0.5f : 0.0f;
    y = 0.0f;
}

// ---- metadata ----

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// Shared by the record classes; TileMapAsset and the enums are described with the public flag
// alone.
constexpr uint32_t kSerializable = zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable;
} // namespace

ZEMBLA_ENUM(TileLayout)
{
    c.Name("", "TileLayout").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(TileSortOrder)
{
    c.Name("", "TileSortOrder").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(TileMapBuildOptions)
{
    c.Name("", "TileMapBuildOptions").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<LayerSettings>& c)
{
    using S = LayerSettings;
    c.Name("", "LayerSettings").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, S, layerName, kPublic);
    ZEMBLA_FIELD(c, S, layerKey, kPublic);
    ZEMBLA_FIELD(c, S, tintEnabled, kPublic);
    ZEMBLA_FIELD(c, S, collidersEnabled, kPublic);
    ZEMBLA_FIELD(c, S, depthStep, kPublic);
    ZEMBLA_FIELD(c, S, objectLayer, kPublic);
    ZEMBLA_FIELD(c, S, sortingLayerName, kPublic);
    ZEMBLA_FIELD(c, S, sortingOrder, kPublic);
    ZEMBLA_FIELD(c, S, dataOnly, kPublic);
    ZEMBLA_FIELD(c, S, colliderMaterial3D, kPublic);
    ZEMBLA_FIELD(c, S, colliderMaterial2D, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TileProperties>& c)
{
    using P = TileProperties;
    c.Name("", "TileProperties").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, P, propertyText, kPublic);
    ZEMBLA_FIELD(c, P, propertyValue1, kPublic);
    ZEMBLA_FIELD(c, P, propertyValue2, kPublic);
    ZEMBLA_FIELD(c, P, addPrefabOffset, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<PrefabInstanceRecord>& c)
{
    using R = PrefabInstanceRecord;
    c.Name("", "PrefabInstanceRecord").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, R, x, kPublic);
    ZEMBLA_FIELD(c, R, y, kPublic);
    ZEMBLA_FIELD(c, R, layer, kPublic);
    ZEMBLA_FIELD(c, R, instance, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<IntArrayRecord>& c)
{
    c.Name("", "IntArrayRecord").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, IntArrayRecord, values, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TileMapAsset>& c)
{
    using A = TileMapAsset;
    c.Name("", "TileMapAsset").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, A, tileSize, kPublic);
    ZEMBLA_FIELD(c, A, tileOrigin, kPublic);
    ZEMBLA_FIELD(c, A, layout, kPublic);
    ZEMBLA_FIELD(c, A, sortOrder, kPublic);
    ZEMBLA_FIELD(c, A, absoluteLayerDepth, kPublic);
    ZEMBLA_FIELD(c, A, applySortingLayers, kPublic);
    ZEMBLA_FIELD(c, A, tilePrefabs, kPublic);
    ZEMBLA_FIELD(c, A, tileProperties, kPublic);
    ZEMBLA_FIELD(c, A, layerSettings, kPublic);
}

// A new record class needs both a description above and a line here.
ZEMBLA_REGISTER(LayerSettings);
ZEMBLA_REGISTER(TileProperties);
ZEMBLA_REGISTER(PrefabInstanceRecord);
ZEMBLA_REGISTER(IntArrayRecord);
ZEMBLA_REGISTER(TileMapAsset);
} // namespace sprite_kit
