#pragma once

// The tile map's shared records: the raw tile value (a sprite id in the low
// 24 bits and eight flag bits above it, -1 for an empty cell), the rule that
// places a flipped or rotated tile's vertices, the layout, sort order and
// build options, and the data asset several maps share (tile size and origin,
// per-layer settings, prefabs and properties per sprite id). Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Physics.h"
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"
#include "scripts/SpriteKit/SpriteEntry.h"

namespace sprite_kit
{
class TileMap;

// ---- the raw tile value ----
constexpr int32_t kEmptyTile = -1;
constexpr int32_t kTileIdMask = 0x00FFFFFF;
constexpr int32_t kTileFlagsMask = static_cast<int32_t>(0xFF000000u);
constexpr int32_t kTileFlipX = 0x01000000;
constexpr int32_t kTileFlipY = 0x02000000;
constexpr int32_t kTileRotate90 = 0x04000000;

// The sprite id of a raw value; -1 stays -1.
inline int32_t TileFromRaw(int32_t raw)
{
    return raw == kEmptyTile ? kEmptyTile : (raw & kTileIdMask);
}
// The eight flag bits of a raw value; none for an empty cell.
inline int32_t TileFlagsFromRaw(int32_t raw)
{
    return raw == kEmptyTile ? 0 : (raw & kTileFlagsMask);
}
inline bool HasRawTileFlag(int32_t raw, int32_t flag)
{
    return raw != kEmptyTile && (raw & flag) != 0;
}
// An empty cell stays empty.
inline void SetRawTileFlag(int32_t& raw, int32_t flag, bool on)
{
    if (raw == kEmptyTile)
        return;
    raw = on ? (raw | flag) : (raw & ~flag);
}
// Clears the flag bits when any of them is set, else sets them; an empty cell
// stays empty.
inline void ToggleRawTileFlag(int32_t& raw, int32_t flag)
{
    if (raw == kEmptyTile)
        return;
    raw = (raw & flag) != 0 ? (raw & ~flag) : (raw | flag);
}
// Exactly one of the two flips: the tile's faces and edges turn the other way.
inline bool IsMirroredTile(int32_t flags)
{
    return ((flags & kTileFlipX) != 0) != ((flags & kTileFlipY) != 0);
}

// ---- enumerations ----
enum class TileLayout : int32_t
{
    Rectangular = 0,
    Staggered = 1, // odd rows shift right by half a tile
};
ZEMBLA_ENUM(TileLayout);

enum class TileSortOrder : int32_t
{
    IncreasingXIncreasingY = 0,
    IncreasingXDecreasingY = 1,
    DecreasingXIncreasingY = 2,
    DecreasingXDecreasingY = 3,
};
ZEMBLA_ENUM(TileSortOrder);

enum class TileMapBuildOptions : int32_t
{
    OnlyChanged = 0,
    Reserved1 = 1,
    RebuildAll = 2,
    Reserved4 = 4,
};
ZEMBLA_ENUM(TileMapBuildOptions);

// Start, end (exclusive) and step of one axis of a visit.
struct TileLoop
{
    int32_t start;
    int32_t end;
    int32_t step;
};

// The visiting order of columns (inner) and rows (outer) for the sort order;
// another value logs an error and visits as order 0.
void GetLoopOrder(TileSortOrder order, int32_t columns, int32_t rows, TileLoop& x, TileLoop& y);

// The point as its tile's flags place it: turned a quarter clockwise about
// the tile centre when rotated, then mirrored per flip; z is kept.
Vector3 FlipRotateVertex(Vector2 tileCentre, int32_t flags, Vector3 p);
Vector2 FlipRotateVertex2D(Vector2 tileCentre, int32_t flags, Vector2 p);
// The same with the centre of the map asset's tile (a map without an asset
// uses a zero tile).
Vector3 FlipRotateVertex(TileMap* map, int32_t flags, Vector3 p);
Vector2 FlipRotateVertex2D(TileMap* map, int32_t flags, Vector2 p);

// ---- records ----
class LayerSettings : public zembla::Object
{
    ZEMBLA_CLASS(LayerSettings, zembla::Object)
public:
    void Ctor();

    zembla::Ref<zembla::String> layerName;
    int32_t layerKey;
    bool tintEnabled;
    bool collidersEnabled;
    float depthStep;
    int32_t objectLayer;
    zembla::Ref<zembla::String> sortingLayerName;
    int32_t sortingOrder;
    bool dataOnly;
    // Given to the layer's chunk colliders at every rebuild (null: the
    // default material).
    zembla::Ref<OrvexEngine::PhysicMaterial> colliderMaterial3D;
    zembla::Ref<OrvexEngine::PhysicsMaterial2D> colliderMaterial2D;
};

class TileProperties : public zembla::Object
{
    ZEMBLA_CLASS(TileProperties, zembla::Object)
public:
    void Ctor();

    zembla::Ref<zembla::String> propertyText;
    int32_t propertyValue1;
    int32_t propertyValue2;
    bool addPrefabOffset;
};

class PrefabInstanceRecord : public zembla::Object
{
    ZEMBLA_CLASS(PrefabInstanceRecord, zembla::Object)
public:
    int32_t x;
    int32_t y;
    int32_t layer;
    zembla::Ref<OrvexEngine::GameObject> instance;
};

class IntArrayRecord : public zembla::Object
{
    ZEMBLA_CLASS(IntArrayRecord, zembla::Object)
public:
    void Ctor();

    ArrayRef<int32_t> values;
};

class TileMapAsset : public OrvexEngine::ScriptableObject
{
    ZEMBLA_CLASS(TileMapAsset, OrvexEngine::ScriptableObject)
public:
    using SettingsList = zembla::List<zembla::Ref<LayerSettings>>;
    // The key of the single layer a new asset gets.
    static constexpr int32_t kDefaultLayerKey = 0x70D32B98;

    void Ctor();

    // The number of layer settings, after making the default layer when
    // there are none.
    int32_t get_LayerCount();
    // A fresh array of the layer settings in list order (same initialisation).
    ArrayRef<zembla::Ref<LayerSettings>> get_LayerSettingsArray();
    // One default layer in place of whatever the list held.
    void InitDefaultLayers();
    zembla::Ref<TileProperties> GetTilePropertiesForSprite(int32_t id);
    // Exactly `count` entries, the first ones kept, every empty slot filled.
    void ResizeTileProperties(int32_t count);
    void GetRowShift(float& x, float& y);

    Vector3 tileSize;
    Vector3 tileOrigin;
    TileLayout layout;
    TileSortOrder sortOrder;
    bool absoluteLayerDepth;
    bool applySortingLayers;
    ArrayRef<zembla::Ref<OrvexEngine::GameObject>> tilePrefabs;
    ArrayRef<zembla::Ref<TileProperties>> tileProperties;
    zembla::Ref<SettingsList> layerSettings;
};
} // namespace sprite_kit
