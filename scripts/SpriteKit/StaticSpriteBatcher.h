#pragma once

// zorpStaticSpriteBatcher: many still sprites and texts drawn as one mesh on
// the batcher's own object. The scene stores a flat list of batch items, each
// what a sprite or text object would have drawn, placed relative to the
// batcher or to a parent item. A build orders the items by material (the
// opaque queue first), writes each item's geometry with the builders the
// single sprite kinds and text meshes use, moved into the batcher's space,
// into one mesh with one sub-mesh per run of equal material, and builds one
// set of colliders for all items: a welded 3D mesh collider or 2D edge
// colliders. Items are not watched; changing the flags rebuilds.
//
// The items are data from outside: a parent or text index out of range
// raises the index error and a missing item the null-reference error, before
// the build changes anything. Main thread only.

#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Mesh.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/TextGeometry.h"

namespace sprite_kit
{
enum class zorpBatchItemKind : int32_t
{
    Empty = 0,
    SpriteItem = 1,
    TiledItem = 2,
    SlicedItem = 3,
    ClippedItem = 4,
    TextItem = 5,
};
ZEMBLA_ENUM(zorpBatchItemKind);

enum class zorpBatchFlags : int32_t
{
    NoBatchFlags = 0,
    GenerateColliders = 1,
    FlattenDepth = 2,
    AllBatchFlags = 3,
};
ZEMBLA_ENUM(zorpBatchFlags);

enum class zorpBatchItemFlags : int32_t
{
    NoItemFlags = 0,
    BoxCollider = 1,
    BorderOnly = 2,
    AllItemFlags = 3,
};
ZEMBLA_ENUM(zorpBatchItemFlags);

class zorpBatchItem : public zembla::Object
{
    ZEMBLA_CLASS(zorpBatchItem, zembla::Object)
public:
    using Matrix4x4 = OrvexEngine::Matrix4x4;
    using Quaternion = OrvexEngine::Quaternion;

    void Ctor();

    bool IsDrawn() { return itemKind != zorpBatchItemKind::Empty; }
    bool HasFlag(int32_t mask) { return (itemFlags & mask) != 0; }
    void SetFlag(int32_t mask, bool value) { itemFlags = value ? (itemFlags | mask) : (itemFlags & ~mask); }
    // The sprite's entry in the collection's effective data; null without a
    // collection or with sprite id -1.
    zembla::Ref<zorpSpriteEntry> GetEntry();

    // The shape values under the name of each kind that uses them.
    Vector2 get_ClipBottomLeft() { return shapeA; }
    void set_ClipBottomLeft(Vector2 value) { shapeA = value; }
    Vector2 get_SlicedSize() { return shapeA; }
    void set_SlicedSize(Vector2 value) { shapeA = value; }
    Vector2 get_ClipTopRight() { return shapeB; }
    void set_ClipTopRight(Vector2 value) { shapeB = value; }
    Vector2 get_BorderBottomLeft() { return shapeB; }
    void set_BorderBottomLeft(Vector2 value) { shapeB = value; }
    Vector2 get_BorderTopRight() { return shapeC; }
    void set_BorderTopRight(Vector2 value) { shapeC = value; }
    Vector2 get_TiledSize() { return shapeC; }
    void set_TiledSize(Vector2 value) { shapeC = value; }
    float get_BoxCenterZ() { return colliderDepth.x; }
    void set_BoxCenterZ(float value) { colliderDepth.x = value; }
    float get_BoxHalfDepth() { return colliderDepth.y; }
    void set_BoxHalfDepth(float value) { colliderDepth.y = value; }
    zembla::Ref<zembla::String> get_Text() { return itemText; }
    void set_Text(zembla::Ref<zembla::String> value) { itemText = value; }
    Vector3 get_BoundsCenter() { return boundsCenter; }
    void set_BoundsCenter(Vector3 value) { boundsCenter = value; }
    Vector3 get_BoundsExtents() { return boundsExtents; }
    void set_BoundsExtents(Vector3 value) { boundsExtents = value; }

    zorpBatchItemKind itemKind;
    zembla::Ref<zembla::String> itemName;
    int32_t parentIndex;
    int32_t spriteIndex;
    int32_t textIndex;
    zembla::Ref<zorpSpriteCollectionData> collection;
    Quaternion rotation;
    Vector3 position;
    Vector3 scale;
    OrvexEngine::Color color;
    Vector3 baseScale;
    int32_t authoringInt;
    Vector2 shapeA;
    Vector2 shapeB;
    Vector2 shapeC;
    Vector2 colliderDepth;
    zembla::Ref<zembla::String> itemText;
    int32_t itemFlags;
    int32_t itemAnchor;
    Matrix4x4 worldMatrix;
    Vector3 boundsCenter;
    Vector3 boundsExtents;
};

class zorpStaticSpriteBatcher : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpStaticSpriteBatcher, OrvexEngine::MonoBehaviour)
public:
    using Matrix4x4 = OrvexEngine::Matrix4x4;
    static constexpr int32_t batchFormatVersion = 3;

    void Ctor();

    void Awake() { Build(); }
    void OnDestroy();
    void ForceBuild() { Build(); }
    void Build();

    bool HasFlag(int32_t mask) { return (batchFlags & mask) != 0; }
    // Stores a changed bit and rebuilds.
    void SetFlag(int32_t mask, bool value);
    bool UsesLegacyCollection(zembla::Ref<zorpSpriteCollectionData> data) { return data == legacyCollection; }

    // Brings data of an older format up to date; whether anything changed.
    bool UpgradeData();
    // Every item's world matrix from its own transform and its parents'.
    void UpdateMatrices();

    int32_t dataVersion;
    ArrayRef<zembla::Ref<zorpBatchItem>> batchItems;
    ArrayRef<zembla::Ref<zorpTextParams>> textItems;
    zembla::Ref<zorpSpriteCollectionData> legacyCollection;
    int32_t batchFlags;
    zembla::Ref<OrvexEngine::Mesh> combinedMesh;
    zembla::Ref<OrvexEngine::Mesh> colliderMesh;
    Vector3 batchScale;

private:
    void CheckItems();
    void SortItems();
    zembla::Ref<OrvexEngine::Material> ItemMaterial(zorpBatchItem& item);
    zembla::Ref<zorpFontData> ItemFont(zorpBatchItem& item);
    void ItemCounts(zorpBatchItem& item, const zembla::Ref<zorpSpriteEntry>& entry, int32_t& vertexCount,
                    int32_t& indexCount);
    Matrix4x4 ItemMatrix(zorpBatchItem& item, bool flattenTranslation);
    void BuildRenderMesh();
    void SetUpColliders();
    void BuildMeshCollider(int32_t vertexCount, int32_t indexCount);
    void BuildEdgeColliders(int32_t shapeCount);
    void DestroyMeshCollider();
    void DestroyEdgeColliders(int32_t keep);
    int32_t DrawnCount();
};
} // namespace sprite_kit
