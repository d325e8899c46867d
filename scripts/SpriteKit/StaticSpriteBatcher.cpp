/*
 * Merges many sprite, tiled, sliced, clipped and text items into one mesh with a sub-mesh per run
 * of equal material, and gives the whole batch one shared set of colliders. Build drives it: old
 * data is upgraded, indices are checked, items are sorted, the render mesh is written, then
 * colliders are set up. The order matters, because sorting puts the drawn items in front, which
 * DrawnCount relies on, and the render pass leaves in each drawn shaped item the box that the
 * collider pass reads. Both passes first count, then allocate exact arrays, then fill them with
 * running offsets.
 */
#include "scripts/SpriteKit/StaticSpriteBatcher.h"

#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/SpriteKit/GeometryBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TextMesh.h"

namespace sprite_kit
{
using OrvexEngine::Color32;
using OrvexEngine::Material;
using OrvexEngine::Matrix4x4;
using OrvexEngine::Quaternion;
using zembla::Array;
using zembla::List;
using zembla::Ref;
using zembla::String;

namespace
{
// The order of the matrix pass: parent index ascending, so that the items at
// the top of each chain come first (equal keys in no particular order).
bool CompareByParent(const zorpBatchItem& a, const zorpBatchItem& b)
{
    return a.parentIndex < b.parentIndex;
}

// Compared for equality in SortItems, so a material with queue 2001 already falls in the later
// group.
constexpr int32_t kOpaqueQueue = 2000;
constexpr int32_t kBoxVertices = 8;
// Twelve triangles of three indices. The collider passes count with these two sizes and step their
// offsets by them, so both have to match what AppendBoxCollider writes.
constexpr int32_t kBoxIndices = 36;

// The kinds whose collider box is worked out by the geometry builder during the render pass, not
// stored in a sprite entry.
bool IsShaped(zorpBatchItemKind kind)
{
    return kind == zorpBatchItemKind::TiledItem || kind == zorpBatchItemKind::SlicedItem ||
           kind == zorpBatchItemKind::ClippedItem;
}

// The collider box of an item (centre, half size) at unit scale: a box
// sprite's own, else what the shape builder left in the item.
void ItemBox(zorpBatchItem& item, zorpSpriteEntry* entry, Vector3& center, Vector3& halfSize)
{
    // A box sprite's collider vertices hold the centre at 0 and the half size at 1, not a point
    // list. The entry can't be null here, since WantsBox turns down a sprite item without one.
    if (item.itemKind == zorpBatchItemKind::SpriteItem)
    {
        center = (*entry->colliderVertices)[0];
        halfSize = (*entry->colliderVertices)[1];
        return;
    }
    // Filled by BuildRenderMesh, so reading it before that pass gives the box of an earlier build
    // or none.
    center = item.boundsCenter;
    halfSize = item.boundsExtents;
}

// Shaped items ask for a box through their own flag, while a plain sprite follows the collider
// kind of its entry. SetUpColliders and both collider builders use this same test, which keeps
// counted and written shapes in step.
bool WantsBox(zorpBatchItem& item, zorpSpriteEntry* entry)
{
    if (IsShaped(item.itemKind))
        return item.HasFlag(static_cast<int32_t>(zorpBatchItemFlags::BoxCollider));
    return item.itemKind == zorpBatchItemKind::SpriteItem && entry != nullptr &&
           entry->colliderKind == zorpColliderKind::BoxShape;
}

// Tested after WantsBox in each pass. Text and shaped items never qualify, so a caller may use the
// entry without a null check once this returns true.
bool WantsMesh(zorpBatchItem& item, zorpSpriteEntry* entry)
{
    return item.itemKind == zorpBatchItemKind::SpriteItem && entry != nullptr &&
           entry->colliderKind == zorpColliderKind::MeshShape;
}

Vector3 Scaled(Vector3 v, Vector3 s)
{
    return Vector3(v.x * s.x, v.y * s.y, v.z * s.z);
}

// Depth is dropped after the full transform, so a tilted item gives its projection on the XY
// plane.
Vector2 Flat(const Matrix4x4& m, Vector3 p)
{
    const Vector3 moved = m.MultiplyPoint3x4(p);
    return Vector2(moved.x, moved.y);
}

// The normals and tangents of a tiled, sliced or clipped item's vertices (in
// the item's own space), blended from its four-corner entry's over the
// rectangle its separate sprite blends them over.
void FillShapedNormals(ArrayRef<Vector3> positions, ArrayRef<Vector3> normals, ArrayRef<Vector4> tangents,
                       int32_t offset, int32_t count, const zorpBatchItem& item,
                       const Ref<zorpSpriteEntry>& entry)
{
    // Has to run before PlaceItemVertices: the blend compares positions with a rectangle in the
    // item's own space, and after placement they no longer lie in it.
    if ((normals == nullptr && tangents == nullptr) || count <= 0 || entry == nullptr)
        return;
    // The shared stream holds the vertices of the whole batch, so this item's slice is copied out
    // to give the blend an array that starts at 0.
    ArrayRef<Vector3> local = Array<Vector3>::New(count);
    for (int32_t v = 0; v < count; ++v)
        (*local)[v] = (*positions)[offset + v];
    // For sliced and clipped items the first and last vertices serve as opposite corners of the
    // rectangle, which depends on the order in which the builders write them.
    Vector3 minimum = (*local)[0];
    Vector3 maximum = (*local)[count - 1];
    // A tiled item takes its rectangle from the entry's first and fourth positions, scaled by the
    // tiled size in texels and the units per texel. With p3.x = 0.5, shapeC.x = 200 and texel.x =
    // 0.01 the right edge lies at 1.0.
    if (item.itemKind == zorpBatchItemKind::TiledItem)
    {
        if (entry->meshPositions == nullptr || entry->meshPositions->Length() < 4)
            return;
        const Vector3 p0 = (*entry->meshPositions)[0];
        const Vector3 p3 = (*entry->meshPositions)[3];
        const Vector2 texel = entry->unitsPerTexel;
        minimum = Vector3(p0.x * item.shapeC.x * texel.x, p0.y * item.shapeC.y * texel.y, 0.0f);
        maximum = Vector3(p3.x * item.shapeC.x * texel.x, p3.y * item.shapeC.y * texel.y, 0.0f);
    }
    // A stream the batch doesn't carry stays null here as well, and the copy back below skips it.
    ArrayRef<Vector3> itemNormals = normals != nullptr ? Array<Vector3>::New(count) : nullptr;
    ArrayRef<Vector4> itemTangents = tangents != nullptr ? Array<Vector4>::New(count) : nullptr;
    zorpGeometryBuilder::InterpolateQuadNormals(local, entry->meshNormals, entry->meshTangents, itemNormals,
                                                itemTangents, minimum, maximum);
    for (int32_t v = 0; v < count; ++v)
    {
        if (itemNormals != nullptr)
            (*normals)[offset + v] = (*itemNormals)[v];
        if (itemTangents != nullptr)
            (*tangents)[offset + v] = (*itemTangents)[v];
    }
}

// The item's vertices placed by its matrix (flattened when asked), its
// normals and tangents turned by its rotation.
void PlaceItemVertices(const zorpBatchItem& item, const Matrix4x4& m, bool flatten,
                       ArrayRef<Vector3> positions, ArrayRef<Vector3> normals, ArrayRef<Vector4> tangents,
                       int32_t vertexOffset, int32_t vertexCount)
{
    // The base scale is applied before the matrix, because the builders were called with unit
    // scale. Applying it there as well would scale the item twice.
    for (int32_t v = vertexOffset; v < vertexOffset + vertexCount; ++v)
    {
        Vector3 p = m.MultiplyPoint3x4(Scaled((*positions)[v], item.baseScale));
        // Flattening follows the transform, so the depth that comes from a tilt is removed along
        // with the item's own z.
        if (flatten)
            p.z = 0.0f;
        (*positions)[v] = p;
    }
    if (normals != nullptr)
        for (int32_t v = vertexOffset; v < vertexOffset + vertexCount; ++v)
            (*normals)[v] = item.rotation * (*normals)[v];
    if (tangents != nullptr)
        for (int32_t v = vertexOffset; v < vertexOffset + vertexCount; ++v)
        {
            // Only x, y and z are a direction. The w part holds the handedness of the tangent and
            // is carried over unturned.
            const Vector4 t = (*tangents)[v];
            const Vector3 turned = item.rotation * Vector3(t.x, t.y, t.z);
            (*tangents)[v] = Vector4(turned.x, turned.y, turned.z, t.w);
        }
}

// The combined mesh's streams and one sub-mesh per run of equal material;
// returns the runs' materials.
Ref<OrvexEngine::MaterialArray>
UploadCombinedMesh(OrvexEngine::Mesh& mesh, ArrayRef<Vector3> positions, ArrayRef<Vector2> uvs,
                   ArrayRef<Vector2> uv2s, ArrayRef<Color32> colors, ArrayRef<Vector3> normals,
                   ArrayRef<Vector4> tangents, ArrayRef<int32_t> indices, int32_t totalIndices,
                   const Ref<List<Ref<Material>>>& runMaterials, const Ref<List<int32_t>>& runStarts)
{
    // Vertices go in before the other streams, which are sized to match them. The optional streams
    // are null when no item needs them and are then left unset.
    mesh.set_vertices(positions);
    mesh.set_uv(uvs);
    if (uv2s != nullptr)
        mesh.set_uv2(uv2s);
    mesh.set_colors32(colors);
    if (normals != nullptr)
        mesh.set_normals(normals);
    if (tangents != nullptr)
        mesh.set_tangents(tangents);
    const int32_t runs = runMaterials->get_Count();
    // Set before the loop, so that sub-mesh r exists when SetTriangles addresses it.
    mesh.set_subMeshCount(runs);
    Ref<OrvexEngine::MaterialArray> shared = Array<Ref<Material>>::New(runs);
    for (int32_t r = 0; r < runs; ++r)
    {
        const int32_t start = runStarts->get_Item(r);
        // A run ends where the next one starts, and the last ends at the total. With starts 0 and
        // 12 and 30 indices in all, the runs cover 0 to 11 and 12 to 29.
        const int32_t end = r + 1 < runs ? runStarts->get_Item(r + 1) : totalIndices;
        ArrayRef<int32_t> run = indices;
        // A single run covers the whole array, so it's passed as it is and the copy is saved.
        if (runs > 1)
        {
            run = Array<int32_t>::New(end - start);
            for (int32_t k = start; k < end; ++k)
                (*run)[k - start] = (*indices)[k];
        }
        // Sub-mesh r is drawn with material r, so triangles and materials have to be stored under
        // the same number.
        mesh.SetTriangles(run, r);
        (*shared)[r] = runMaterials->get_Item(r);
    }
    mesh.RecalculateBounds();
    return shared;
}
} // namespace

// ---- zorpBatchItem ----

void zorpBatchItem::Ctor()
{
    itemKind = zorpBatchItemKind::SpriteItem;
    itemName = String::Empty();
    // For both indices -1 means none: no parent and no text parameters.
    parentIndex = -1;
    textIndex = -1;
    rotation = Quaternion::get_identity();
    scale = Vector3(1.0f, 1.0f, 1.0f);
    color = OrvexEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    baseScale = Vector3(1.0f, 1.0f, 1.0f);
    // x is the centre depth of the collider box and y its half depth, so the default box reaches
    // from z = -1 to z = 1.
    colliderDepth = Vector2(0.0f, 1.0f);
    itemText = String::Empty();
    worldMatrix = Matrix4x4::get_identity();
}

// Null is a normal result for an item without a collection or sprite, and callers test for it. The
// entry is looked up through the collection's effective data, not through the collection itself.
Ref<zorpSpriteEntry> zorpBatchItem::GetEntry()
{
    if (collection == nullptr || spriteIndex == -1)
        return nullptr;
    return (*collection->Effective()->entries)[spriteIndex];
}

// ---- zorpStaticSpriteBatcher ----

void zorpStaticSpriteBatcher::Ctor()
{
    // Colliders are generated unless the flag is cleared.
    batchFlags = static_cast<int32_t>(zorpBatchFlags::GenerateColliders);
    batchScale = Vector3(1.0f, 1.0f, 1.0f);
}

// The batcher creates both meshes itself and so has to release them. The live test covers a batch
// that was never built or that has no collider mesh.
void zorpStaticSpriteBatcher::OnDestroy()
{
    if (IsLive(combinedMesh.Get()))
        OrvexEngine::Object::Destroy(combinedMesh.Get());
    if (IsLive(colliderMesh.Get()))
        OrvexEngine::Object::Destroy(colliderMesh.Get());
}

// Sets or clears all bits of the mask together and rebuilds only on a real change. With flags 1,
// setting mask 2 gives 3 and builds, and setting it again does nothing.
void zorpStaticSpriteBatcher::SetFlag(int32_t mask, bool value)
{
    const int32_t changed = value ? (batchFlags | mask) : (batchFlags & ~mask);
    if (changed == batchFlags)
        return;
    batchFlags = changed;
    Build();
}

// Brings stored items up to the current format and returns whether it ran. Version 1 data goes
// through both item steps, version 2 only through the second. The version is stamped at the end,
// so a later call returns at once.
bool zorpStaticSpriteBatcher::UpgradeData()
{
    if (dataVersion == batchFormatVersion)
        return false;
    // A zero scale would collapse the whole batch to a point, so it's read as unset.
    if (batchScale == Vector3(0.0f, 0.0f, 0.0f))
        batchScale = Vector3(1.0f, 1.0f, 1.0f);
    const int32_t count = LengthOf(batchItems);
    // Parent links count only from version 2 on. They're cleared before UpdateMatrices runs below,
    // as it would otherwise follow them.
    if (dataVersion < 2)
        for (int32_t i = 0; i < count; ++i)
            (*batchItems)[i]->parentIndex = -1;
    if (dataVersion <= 2)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            zorpBatchItem& item = *(*batchItems)[i];
            // At these versions the kind is derived from the sprite index: -1 becomes an empty
            // item, which keeps its place so that parent indices still fit, and anything else a
            // plain sprite.
            if (item.spriteIndex == -1)
            {
                item.itemKind = zorpBatchItemKind::Empty;
                continue;
            }
            item.itemKind = zorpBatchItemKind::SpriteItem;
            if (item.collection == nullptr)
                item.collection = legacyCollection;
        }
        // Runs once the parents are settled. For newer data the stored world matrices are used as
        // they are.
        UpdateMatrices();
        // Let go only after the loop has handed it to the sprite items that had no collection of
        // their own.
        legacyCollection = nullptr;
    }
    dataVersion = batchFormatVersion;
    return true;
}

// Gives each item its local matrix first, then multiplies the parents in from the top of each
// chain down. This needs each parent to stand at a lower index than its children: if item 1 hangs
// on 0 and item 3 on 1, the keys 0 and 1 put item 1 before item 3.
void zorpStaticSpriteBatcher::UpdateMatrices()
{
    const int32_t count = LengthOf(batchItems);
    bool anyParent = false;
    for (int32_t i = 0; i < count; ++i)
    {
        zorpBatchItem& item = *(*batchItems)[i];
        item.worldMatrix = Matrix4x4::TRS(item.position, item.rotation, item.scale);
        anyParent = anyParent || item.parentIndex != -1;
    }
    // Without parents the local matrices are already the world matrices, and the sort can be
    // skipped.
    if (!anyParent)
        return;
    // A separate list is sorted because parentIndex refers to positions in batchItems, which must
    // not move here.
    Ref<List<Ref<zorpBatchItem>>> ordered = zembla::New<List<Ref<zorpBatchItem>>>(count);
    for (int32_t i = 0; i < count; ++i)
        ordered->Add((*batchItems)[i]);
    // Insertion sort: each item moves towards the front past the items with a larger parent index.
    for (int32_t i = 1; i < count; ++i)
    {
        Ref<zorpBatchItem> moving = ordered->get_Item(i);
        int32_t k = i;
        for (; k > 0 && CompareByParent(*moving, *ordered->get_Item(k - 1)); --k)
            ordered->set_Item(k, ordered->get_Item(k - 1));
        ordered->set_Item(k, moving);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        zorpBatchItem& item = *ordered->get_Item(i);
        // The parent goes on the left, so the child's transform applies first. The parent's matrix
        // has to be complete by now, or the grandparents would be missing from the product.
        if (item.parentIndex != -1)
            item.worldMatrix = (*batchItems)[item.parentIndex]->worldMatrix * item.worldMatrix;
    }
}

// SortItems uses parentIndex and ItemFont uses textIndex as array positions without a test of
// their own. A parent of -1 is valid, while a text item must have real text parameters.
void zorpStaticSpriteBatcher::CheckItems()
{
    const int32_t count = LengthOf(batchItems);
    for (int32_t i = 0; i < count; ++i)
    {
        zorpBatchItem& item = *(*batchItems)[i];
        if (item.parentIndex < -1 || item.parentIndex >= count)
            zembla::RaiseIndexOutOfRangeException();
        if (item.itemKind == zorpBatchItemKind::TextItem &&
            (item.textIndex < 0 || item.textIndex >= LengthOf(textItems)))
            zembla::RaiseIndexOutOfRangeException();
    }
}

// May be called again at any time to rebuild the batch. The render mesh is kept and refilled,
// while the collider mesh is thrown away and made anew when needed.
void zorpStaticSpriteBatcher::Build()
{
    UpgradeData();
    // Outside data is checked before the build changes anything.
    CheckItems();
    // The first build also completes the object: a mesh filter is found or added and pointed at
    // the new mesh. A renderer of any kind is accepted, and a mesh renderer is added only if
    // there's none.
    if (!IsLive(combinedMesh.Get()))
    {
        combinedMesh = NewKitMesh();
        Ref<OrvexEngine::MeshFilter> filter = GetComponent<OrvexEngine::MeshFilter>();
        if (!IsLive(filter.Get()))
            filter = get_gameObject()->AddComponent<OrvexEngine::MeshFilter>();
        filter->set_mesh(combinedMesh);
        if (!IsLive(GetComponent<OrvexEngine::Renderer>()))
            get_gameObject()->AddComponent<OrvexEngine::MeshRenderer>();
    }
    else
    {
        // Clearing in place keeps the mesh filter's reference valid.
        combinedMesh->Clear();
    }
    // Destroyed at once and set to null, so a build that ends up without a mesh collider keeps no
    // old collider mesh.
    if (IsLive(colliderMesh.Get()))
        OrvexEngine::Object::DestroyImmediate(colliderMesh.Get());
    colliderMesh = nullptr;
    if (LengthOf(batchItems) == 0)
        return;
    // Sorting comes first because the next two steps loop up to DrawnCount. Colliders come last
    // because the boxes of shaped items are worked out during the render pass.
    SortItems();
    BuildRenderMesh();
    SetUpColliders();
}

// The text index must be in range, which CheckItems has made sure of during a build. Null means
// the item has no live font and therefore no material.
Ref<zorpFontData> zorpStaticSpriteBatcher::ItemFont(zorpBatchItem& item)
{
    Ref<zorpFontData> font = (*textItems)[item.textIndex]->font;
    return IsLive(font.Get()) ? font->get_FontEffective() : nullptr;
}

// A null result marks an item that draws nothing: it's empty, or its font, sprite or material is
// absent.
Ref<Material> zorpStaticSpriteBatcher::ItemMaterial(zorpBatchItem& item)
{
    if (item.itemKind == zorpBatchItemKind::Empty)
        return nullptr;
    if (item.itemKind == zorpBatchItemKind::TextItem)
    {
        Ref<zorpFontData> font = ItemFont(item);
        return font == nullptr ? nullptr : font->liveMaterial;
    }
    Ref<zorpSpriteEntry> entry = item.GetEntry();
    return entry == nullptr ? nullptr : entry->liveMaterial;
}

// Splits the items into three groups and keeps their order within each, so that overlapping items
// still draw in the given sequence. For an empty, a transparent and an opaque item the groups are
// 2, 1, 0 and the new order is opaque, transparent, empty. Parent links to old index 0 then become
// 2.
void zorpStaticSpriteBatcher::SortItems()
{
    const int32_t count = batchItems->Length();
    // Group of each item: 0 opaque (or without material), 1 other drawn, 2 empty.
    ArrayRef<int32_t> group = Array<int32_t>::New(count);
    // Neighbours mostly share a material: its queue is asked for once per run.
    Ref<Material> lastMaterial;
    int32_t lastGroup = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        zorpBatchItem& item = *(*batchItems)[i];
        if (!item.IsDrawn())
        {
            (*group)[i] = 2;
            continue;
        }
        Ref<Material> material = ItemMaterial(item);
        // Grouped with the opaque items so that it still stands before the empty ones, as
        // DrawnCount stops at the first item that isn't drawn.
        if (material == nullptr)
        {
            (*group)[i] = 0;
            continue;
        }
        // The material can't be null here and lastMaterial starts as null, so the first one found
        // is sure to set lastGroup.
        if (material != lastMaterial)
        {
            lastMaterial = material;
            lastGroup = material->get_renderQueue() == kOpaqueQueue ? 0 : 1;
        }
        (*group)[i] = lastGroup;
    }
    ArrayRef<Ref<zorpBatchItem>> sorted = Array<Ref<zorpBatchItem>>::New(count);
    ArrayRef<int32_t> newIndex = Array<int32_t>::New(count);
    int32_t next = 0;
    // One sweep per group, each in the old order, which is what keeps the sort stable.
    for (int32_t g = 0; g < 3; ++g)
        for (int32_t i = 0; i < count; ++i)
            if ((*group)[i] == g)
            {
                (*newIndex)[i] = next;
                (*sorted)[next++] = (*batchItems)[i];
            }
    // Starts only when newIndex is complete, since a parent may have landed before or after its
    // child. Each item appears once in the sorted array, so no link is translated twice.
    for (int32_t i = 0; i < count; ++i)
    {
        zorpBatchItem& item = *(*sorted)[i];
        if (item.parentIndex != -1)
            item.parentIndex = (*newIndex)[item.parentIndex];
    }
    batchItems = sorted;
}

// Finds the first item that isn't drawn, which equals the number of drawn items only after
// SortItems has moved the empty ones to the back.
int32_t zorpStaticSpriteBatcher::DrawnCount()
{
    const int32_t count = LengthOf(batchItems);
    for (int32_t i = 0; i < count; ++i)
        if (!(*batchItems)[i]->IsDrawn())
            return i;
    return count;
}

// The render pass sizes its arrays and steps its offsets by these numbers, so they have to agree
// with what the matching write calls produce. Both stay zero when the font or entry is missing.
void zorpStaticSpriteBatcher::ItemCounts(zorpBatchItem& item, const Ref<zorpSpriteEntry>& entry,
                                         int32_t& vertexCount, int32_t& indexCount)
{
    vertexCount = 0;
    indexCount = 0;
    if (item.itemKind == zorpBatchItemKind::TextItem)
    {
        Ref<zorpFontData> font = ItemFont(item);
        if (font == nullptr)
            return;
        // Prepared from the same parameters, font and text as in the fill pass, so the sizes given
        // here fit the geometry written later.
        Ref<zorpTextContext> context =
            zorpTextGeometry::PrepareContext((*textItems)[item.textIndex], font, item.itemText);
        zorpTextGeometry::BufferSizes(context.Get(), vertexCount, indexCount);
        return;
    }
    if (entry == nullptr)
        return;
    switch (item.itemKind)
    {
    case zorpBatchItemKind::SpriteItem:
        zorpGeometryBuilder::SpriteCounts(entry, vertexCount, indexCount);
        break;
    case zorpBatchItemKind::TiledItem:
        zorpGeometryBuilder::TiledCounts(entry, item.shapeC.x, item.shapeC.y, vertexCount, indexCount);
        break;
    case zorpBatchItemKind::SlicedItem:
        // The border-only flag is given here and again to WriteSlicedTriangles. If the two calls
        // differed, the index count would no longer fit.
        zorpGeometryBuilder::SlicedCounts(entry,
                                          item.HasFlag(static_cast<int32_t>(zorpBatchItemFlags::BorderOnly)),
                                          vertexCount, indexCount);
        break;
    case zorpBatchItemKind::ClippedItem:
        zorpGeometryBuilder::ClippedCounts(entry, vertexCount, indexCount);
        break;
    default:
        break;
    }
}

// Puts the batch scale in front of the world matrix, so it scales positions as well as sizes: with
// a scale of 2 in x, an item at x = 3 lands at x = 6.
Matrix4x4 zorpStaticSpriteBatcher::ItemMatrix(zorpBatchItem& item, bool flattenTranslation)
{
    Matrix4x4 m = item.worldMatrix;
    if (batchScale.x != 1.0f || batchScale.y != 1.0f || batchScale.z != 1.0f)
    {
        Matrix4x4 scaling = Matrix4x4::get_identity();
        scaling.e00 = batchScale.x;
        scaling.e11 = batchScale.y;
        scaling.e22 = batchScale.z;
        m = scaling * item.worldMatrix;
    }
    // Clears only the z translation and leaves rotation and scale alone, so a collider box keeps
    // its thickness while all boxes share one depth origin.
    if (flattenTranslation)
        m.e23 = 0.0f;
    return m;
}

// Works in three steps: find which optional streams are needed, count vertices and indices per
// item, then write each item at its offset and move it into place. Requires sorted items and a
// live combined mesh, both of which Build provides.
void zorpStaticSpriteBatcher::BuildRenderMesh()
{
    const int32_t count = batchItems->Length();
    const int32_t drawn = DrawnCount();
    const bool flatten = HasFlag(static_cast<int32_t>(zorpBatchFlags::FlattenDepth));

    // One item with normals, tangents or a gradient font is enough to allocate that stream for the
    // whole batch, since a mesh stream covers all of its vertices.
    bool needNormals = false;
    bool needTangents = false;
    bool needUv2s = false;
    for (int32_t i = 0; i < count; ++i)
    {
        zorpBatchItem& item = *(*batchItems)[i];
        if (item.itemKind == zorpBatchItemKind::TextItem)
        {
            Ref<zorpFontData> font = ItemFont(item);
            needUv2s = needUv2s || (font != nullptr && font->hasGradientTexture);
            continue;
        }
        Ref<zorpSpriteEntry> entry = item.GetEntry();
        if (entry == nullptr)
            continue;
        needNormals = needNormals || LengthOf(entry->meshNormals) > 0;
        needTangents = needTangents || LengthOf(entry->meshTangents) > 0;
    }

    // Items without a material draw nothing and open no run.
    ArrayRef<Ref<Material>> materials = Array<Ref<Material>>::New(drawn);
    // Entry, premultiplied flag and counts are kept per item, so the fill pass works from the same
    // values that the totals were summed from. Text items leave their entry null.
    ArrayRef<Ref<zorpSpriteEntry>> entries = Array<Ref<zorpSpriteEntry>>::New(drawn);
    ArrayRef<bool> premultiplied = Array<bool>::New(drawn);
    ArrayRef<int32_t> vertexCounts = Array<int32_t>::New(drawn);
    ArrayRef<int32_t> indexCounts = Array<int32_t>::New(drawn);
    int32_t totalVertices = 0;
    int32_t totalIndices = 0;
    for (int32_t i = 0; i < drawn; ++i)
    {
        zorpBatchItem& item = *(*batchItems)[i];
        if (item.itemKind == zorpBatchItemKind::TextItem)
        {
            (*materials)[i] = ItemMaterial(item);
        }
        else if (item.collection != nullptr && item.spriteIndex != -1)
        {
            Ref<zorpSpriteCollectionData> data = item.collection->Effective();
            (*entries)[i] = (*data->entries)[item.spriteIndex];
            (*materials)[i] = (*entries)[i]->liveMaterial;
            (*premultiplied)[i] = data->colorsPremultiplied;
        }
        // The counts stay zero, and the fill loop skips the item by the same test, so the offsets
        // still agree with the totals.
        if ((*materials)[i] == nullptr)
            continue;
        ItemCounts(item, (*entries)[i], (*vertexCounts)[i], (*indexCounts)[i]);
        totalVertices += (*vertexCounts)[i];
        totalIndices += (*indexCounts)[i];
    }

    ArrayRef<Vector3> positions = Array<Vector3>::New(totalVertices);
    ArrayRef<Vector2> uvs = Array<Vector2>::New(totalVertices);
    ArrayRef<Color32> colors = Array<Color32>::New(totalVertices);
    ArrayRef<Vector3> normals = needNormals ? Array<Vector3>::New(totalVertices) : nullptr;
    ArrayRef<Vector4> tangents = needTangents ? Array<Vector4>::New(totalVertices) : nullptr;
    ArrayRef<Vector2> uv2s = needUv2s ? Array<Vector2>::New(totalVertices) : nullptr;
    ArrayRef<int32_t> indices = Array<int32_t>::New(totalIndices);
    // Runs of equal material: where each starts in `indices`.
    Ref<List<Ref<Material>>> runMaterials = zembla::New<List<Ref<Material>>>();
    Ref<List<int32_t>> runStarts = zembla::New<List<int32_t>>();

    int32_t vertexOffset = 0;
    int32_t indexOffset = 0;
    const Vector3 unit(1.0f, 1.0f, 1.0f);
    for (int32_t i = 0; i < drawn; ++i)
    {
        zorpBatchItem& item = *(*batchItems)[i];
        Ref<Material> material = (*materials)[i];
        if (material == nullptr)
            continue;
        // Only the last run is compared, so materials A, B, A give three runs and the draw order
        // is kept. An item without a material between two items of equal material doesn't split
        // their run.
        if (runMaterials->get_Count() == 0 ||
            runMaterials->get_Item(runMaterials->get_Count() - 1) != material)
        {
            runMaterials->Add(material);
            runStarts->Add(indexOffset);
        }
        const int32_t vertexCount = (*vertexCounts)[i];
        // Reset for each item, so that sprites and text, which don't compute a box here, store a
        // zero one.
        Vector3 boxCenter(0.0f, 0.0f, 0.0f);
        Vector3 boxExtents(0.0f, 0.0f, 0.0f);
        const float centerZ = item.colliderDepth.x;
        const float halfDepth = item.colliderDepth.y;
        Ref<zorpSpriteEntry> entry = (*entries)[i];
        // Each builder writes in the item's own space at unit scale; base scale and matrix follow
        // for all kinds together in PlaceItemVertices.
        switch (item.itemKind)
        {
        case zorpBatchItemKind::SpriteItem:
            zorpGeometryBuilder::WriteSpriteGeometry(positions, uvs, normals, tangents, vertexOffset, entry,
                                                     unit);
            zorpGeometryBuilder::WriteSpriteTriangles(indices, indexOffset, vertexOffset, entry);
            break;
        case zorpBatchItemKind::TiledItem:
            zorpGeometryBuilder::BuildTiledGeometry(positions, uvs, vertexOffset, boxCenter, boxExtents,
                                                    entry, static_cast<AnchorPoint>(item.itemAnchor), unit,
                                                    item.shapeC.x, item.shapeC.y, centerZ, halfDepth);
            zorpGeometryBuilder::WriteTiledTriangles(indices, indexOffset, vertexOffset, entry, item.shapeC.x,
                                                     item.shapeC.y);
            break;
        case zorpBatchItemKind::SlicedItem:
        {
            const bool hollow = item.HasFlag(static_cast<int32_t>(zorpBatchItemFlags::BorderOnly));
            zorpGeometryBuilder::BuildSlicedGrid(positions, uvs, vertexOffset, boxCenter, boxExtents, entry,
                                                 static_cast<AnchorPoint>(item.itemAnchor), unit, item.shapeA,
                                                 item.shapeB, item.shapeC, centerZ, halfDepth);
            zorpGeometryBuilder::WriteSlicedTriangles(indices, indexOffset, vertexOffset, entry, hollow);
            break;
        }
        case zorpBatchItemKind::ClippedItem:
            zorpGeometryBuilder::BuildClippedQuad(positions, uvs, vertexOffset, boxCenter, boxExtents, entry,
                                                  unit, item.shapeA, item.shapeB, centerZ, halfDepth);
            zorpGeometryBuilder::WriteClippedQuadTriangles(indices, indexOffset, vertexOffset, entry);
            break;
        case zorpBatchItemKind::TextItem:
        {
            // The font isn't null at this point: without one the item has no material and was
            // skipped above.
            Ref<zorpTextParams> params = (*textItems)[item.textIndex];
            Ref<zorpFontData> font = ItemFont(item);
            Ref<zorpTextContext> context = zorpTextGeometry::PrepareContext(params, font, item.itemText);
            zorpTextGeometry::BuildGeometry(positions, uvs, uv2s, colors, vertexOffset, context.Get());
            zorpTextGeometry::BuildIndices(indices, indexOffset, vertexOffset, context.Get());
            // The tint works in place on the colours BuildGeometry has just written, using them as
            // both source and target. Fonts with packed channels keep those colours as they are.
            if (!font->channelPacked)
                zorpTextMesh::TintInto(colors, colors, vertexOffset, vertexCount, *params,
                                       font->alphaPremultiplied);
            break;
        }
        default:
            break;
        }
        // Done while the vertices are still in the item's own space, before they're placed below.
        if (item.itemKind == zorpBatchItemKind::TiledItem || item.itemKind == zorpBatchItemKind::SlicedItem ||
            item.itemKind == zorpBatchItemKind::ClippedItem)
            FillShapedNormals(positions, normals, tangents, vertexOffset, vertexCount, item, entry);
        // Left for ItemBox, which hands it to the collider pass. The box is at unit scale, so the
        // collider code applies the base scale itself.
        item.boundsCenter = boxCenter;
        item.boundsExtents = boxExtents;
        // Text already has its colours, and filling here would overwrite them.
        if (item.itemKind != zorpBatchItemKind::TextItem)
            zorpGeometryBuilder::FillColors(colors, vertexOffset, vertexCount, (*premultiplied)[i],
                                            item.color);

        // The matrix keeps its depth here because flattening is done per vertex, after the
        // transform.
        const Matrix4x4 m = ItemMatrix(item, false);
        PlaceItemVertices(item, m, flatten, positions, normals, tangents, vertexOffset, vertexCount);
        // Indices refer to the shared vertex array: after a first item with 4 vertices and 6
        // indices, the next one starts at vertex 4 and index 6.
        vertexOffset += vertexCount;
        indexOffset += (*indexCounts)[i];
    }

    Ref<OrvexEngine::MaterialArray> shared =
        UploadCombinedMesh(*combinedMesh, positions, uvs, uv2s, colors, normals, tangents, indices,
                           totalIndices, runMaterials, runStarts);
    Ref<OrvexEngine::Renderer> renderer = GetComponent<OrvexEngine::Renderer>();
    if (IsLive(renderer.Get()))
        renderer->set_sharedMaterials(shared);
}

// Removes the component only; the collider mesh is released by Build or OnDestroy.
void zorpStaticSpriteBatcher::DestroyMeshCollider()
{
    Ref<OrvexEngine::MeshCollider> collider = GetComponent<OrvexEngine::MeshCollider>();
    if (IsLive(collider.Get()))
        OrvexEngine::Object::DestroyImmediate(collider.Get());
}

// Keeps the first colliders up to the given number and destroys the rest, so 0 removes them all.
// They go at once, so that a GetComponents call right afterwards no longer finds them.
void zorpStaticSpriteBatcher::DestroyEdgeColliders(int32_t keep)
{
    Ref<Array<Ref<OrvexEngine::EdgeCollider2D>>> edges(GetComponents<OrvexEngine::EdgeCollider2D>());
    for (int32_t i = keep; i < LengthOf(edges); ++i)
        OrvexEngine::Object::DestroyImmediate((*edges)[i].Get());
}

// Chooses one collider form for the whole batch: a single mesh collider, a set of edge colliders,
// or none. It counts first and passes the totals to the builders, which size their arrays by them.
void zorpStaticSpriteBatcher::SetUpColliders()
{
    Ref<OrvexEngine::MeshCollider> meshCollider = GetComponent<OrvexEngine::MeshCollider>();
    if (IsLive(meshCollider.Get()))
    {
        Ref<OrvexEngine::Collider> first = GetComponent<OrvexEngine::Collider>();
        if (first.Get() != static_cast<OrvexEngine::Collider*>(meshCollider.Get()))
            return; // another collider kind is the object's own
    }
    if (!HasFlag(static_cast<int32_t>(zorpBatchFlags::GenerateColliders)))
    {
        DestroyMeshCollider();
        DestroyEdgeColliders(0);
        return;
    }
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t shapeCount = 0;
    // A single entry with 2D physics switches the whole batch to edge colliders, even if all other
    // items are 3D.
    bool use3D = true;
    const int32_t drawn = DrawnCount();
    for (int32_t i = 0; i < drawn; ++i)
    {
        zorpBatchItem& item = *(*batchItems)[i];
        Ref<zorpSpriteEntry> entry = item.itemKind == zorpBatchItemKind::TextItem ? nullptr : item.GetEntry();
        if (entry != nullptr && entry->physicsKind == zorpPhysicsKind::Physics2D)
            use3D = false;
        if (WantsBox(item, entry.Get()))
        {
            // Both forms are counted together, as the choice is known only after the loop. Two
            // boxes give 16 vertices and 72 indices for 3D, or 2 edge shapes for 2D.
            vertexCount += kBoxVertices;
            indexCount += kBoxIndices;
            shapeCount += 1;
        }
        else if (WantsMesh(item, entry.Get()))
        {
            vertexCount += LengthOf(entry->colliderVertices);
            indexCount += LengthOf(entry->colliderTrianglesFront);
            // In 2D each path needs an edge collider of its own, whether open or closed.
            shapeCount += LengthOf(entry->edgePaths) + LengthOf(entry->outlinePaths);
        }
    }
    // The form not chosen is removed first, so the object doesn't hold both. When the chosen form
    // has nothing to build, both are removed.
    if (use3D && indexCount > 0)
    {
        DestroyEdgeColliders(0);
        BuildMeshCollider(vertexCount, indexCount);
    }
    else if (!use3D && shapeCount > 0)
    {
        DestroyMeshCollider();
        BuildEdgeColliders(shapeCount);
    }
    else
    {
        DestroyMeshCollider();
        DestroyEdgeColliders(0);
    }
}

// The totals must come from the same items and tests as the loop here, because the arrays are
// allocated to exactly those sizes.
void zorpStaticSpriteBatcher::BuildMeshCollider(int32_t vertexCount, int32_t indexCount)
{
    Ref<OrvexEngine::MeshCollider> collider = GetComponent<OrvexEngine::MeshCollider>();
    if (!IsLive(collider.Get()))
        collider = get_gameObject()->AddComponent<OrvexEngine::MeshCollider>();
    if (IsLive(colliderMesh.Get()))
        colliderMesh->Clear();
    else
        colliderMesh = NewKitMesh();
    ArrayRef<Vector3> vertices = Array<Vector3>::New(vertexCount);
    ArrayRef<int32_t> indices = Array<int32_t>::New(indexCount);
    const bool flatten = HasFlag(static_cast<int32_t>(zorpBatchFlags::FlattenDepth));
    int32_t vertexOffset = 0;
    int32_t indexOffset = 0;
    const int32_t drawn = DrawnCount();
    for (int32_t i = 0; i < drawn; ++i)
    {
        zorpBatchItem& item = *(*batchItems)[i];
        Ref<zorpSpriteEntry> entry = item.itemKind == zorpBatchItemKind::TextItem ? nullptr : item.GetEntry();
        // With flattening on, only the depth of each item's origin is removed. The render pass
        // flattens every vertex instead, which would leave a box without thickness.
        const Matrix4x4 m = ItemMatrix(item, flatten);
        if (WantsBox(item, entry.Get()))
        {
            Vector3 center, halfSize;
            ItemBox(item, entry.Get(), center, halfSize);
            // The vertex offset is passed twice: as the place to write and as the base that the
            // box's indices refer to.
            zorpGeometryBuilder::AppendBoxCollider(vertices, indices, vertexOffset, indexOffset, vertexOffset,
                                                   m, center, halfSize, item.baseScale);
            vertexOffset += kBoxVertices;
            indexOffset += kBoxIndices;
        }
        else if (WantsMesh(item, entry.Get()))
        {
            zorpGeometryBuilder::AppendMeshCollider(vertices, indices, vertexOffset, indexOffset,
                                                    vertexOffset, entry, m, item.baseScale);
            vertexOffset += LengthOf(entry->colliderVertices);
            indexOffset += LengthOf(entry->colliderTrianglesFront);
        }
    }
    colliderMesh->set_vertices(vertices);
    colliderMesh->set_triangles(indices);
    // Assigned after the mesh has been filled, so the collider receives finished geometry.
    collider->set_sharedMesh(colliderMesh);
}

// Reuses the edge colliders already on the object. With 5 present and 3 needed, two are destroyed;
// with 1 present, two are added.
void zorpStaticSpriteBatcher::BuildEdgeColliders(int32_t shapeCount)
{
    DestroyEdgeColliders(shapeCount);
    // Asked for after the surplus is gone, so the list holds no destroyed colliders.
    Ref<Array<Ref<OrvexEngine::EdgeCollider2D>>> existing(GetComponents<OrvexEngine::EdgeCollider2D>());
    ArrayRef<Ref<OrvexEngine::EdgeCollider2D>> edges =
        Array<Ref<OrvexEngine::EdgeCollider2D>>::New(shapeCount);
    for (int32_t i = 0; i < shapeCount; ++i)
        (*edges)[i] = i < LengthOf(existing)
                          ? (*existing)[i]
                          : Ref<OrvexEngine::EdgeCollider2D>(
                                get_gameObject()->AddComponent<OrvexEngine::EdgeCollider2D>());
    // Steps once per shape, in the order SetUpColliders counted them, and so ends at shapeCount.
    int32_t next = 0;
    const int32_t drawn = DrawnCount();
    for (int32_t i = 0; i < drawn; ++i)
    {
        zorpBatchItem& item = *(*batchItems)[i];
        Ref<zorpSpriteEntry> entry = item.itemKind == zorpBatchItemKind::TextItem ? nullptr : item.GetEntry();
        // Flattening isn't needed, since Flat drops the depth of each point.
        const Matrix4x4 m = ItemMatrix(item, false);
        if (WantsBox(item, entry.Get()))
        {
            Vector3 c, e;
            ItemBox(item, entry.Get(), c, e);
            c = Scaled(c, item.baseScale);
            e = Scaled(e, item.baseScale);
            // Four corners and the first one again to close the outline. For centre (0, 0) and
            // half size (1, 0.5) the points before the matrix are (-1, -0.5), (1, -0.5), (1, 0.5),
            // (-1, 0.5) and (-1, -0.5).
            ArrayRef<Vector2> points = Array<Vector2>::New(5);
            (*points)[0] = Flat(m, Vector3(c.x - e.x, c.y - e.y, c.z));
            (*points)[1] = Flat(m, Vector3(c.x + e.x, c.y - e.y, c.z));
            (*points)[2] = Flat(m, Vector3(c.x + e.x, c.y + e.y, c.z));
            (*points)[3] = Flat(m, Vector3(c.x - e.x, c.y + e.y, c.z));
            (*points)[4] = (*points)[0];
            (*edges)[next++]->set_points(points);
        }
        else if (WantsMesh(item, entry.Get()))
        {
            // The first round writes the edge paths as open lines, the second the outline paths as
            // closed ones.
            for (int32_t closed = 0; closed < 2; ++closed)
            {
                ArrayRef<Ref<zorpColliderPath>> paths = closed == 0 ? entry->edgePaths : entry->outlinePaths;
                for (int32_t p = 0; p < LengthOf(paths); ++p)
                {
                    ArrayRef<Vector2> source = (*paths)[p]->points;
                    const int32_t n = LengthOf(source);
                    // A closed path gets one extra point for its return to the start, so 4 points
                    // become 5. An empty path stays empty, as it has no first point to repeat.
                    ArrayRef<Vector2> points = Array<Vector2>::New(closed == 1 && n > 0 ? n + 1 : n);
                    for (int32_t k = 0; k < n; ++k)
                    {
                        const Vector2 s = (*source)[k];
                        (*points)[k] = Flat(m, Vector3(s.x * item.baseScale.x, s.y * item.baseScale.y, 0.0f));
                    }
                    // Copies the point already transformed, so both ends meet exactly.
                    if (closed == 1 && n > 0)
                        (*points)[n] = (*points)[0];
                    (*edges)[next++]->set_points(points);
                }
            }
        }
    }
}

// ---- descriptions ----

ZEMBLA_ENUM(zorpBatchItemKind)
{
    c.Name("", "zorpBatchItemKind").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(zorpBatchFlags)
{
    c.Name("", "zorpBatchFlags").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(zorpBatchItemFlags)
{
    c.Name("", "zorpBatchItemFlags").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

// Describes the item type to the runtime, marked serializable because items are stored as part of
// the batcher's batchItems. The computed worldMatrix and box are listed beside the authored
// fields.
void ZemblaDescribe(zembla::ClassBuilder<zorpBatchItem>& c)
{
    using T = zorpBatchItem;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.Name("", "zorpBatchItem")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, T, itemKind, kPublic);
    ZEMBLA_FIELD(c, T, itemName, kPublic);
    ZEMBLA_FIELD(c, T, parentIndex, kPublic);
    ZEMBLA_FIELD(c, T, spriteIndex, kPublic);
    ZEMBLA_FIELD(c, T, textIndex, kPublic);
    ZEMBLA_FIELD(c, T, collection, kPublic);
    ZEMBLA_FIELD(c, T, rotation, kPublic);
    ZEMBLA_FIELD(c, T, position, kPublic);
    ZEMBLA_FIELD(c, T, scale, kPublic);
    ZEMBLA_FIELD(c, T, color, kPublic);
    ZEMBLA_FIELD(c, T, baseScale, kPublic);
    ZEMBLA_FIELD(c, T, authoringInt, kPublic);
    ZEMBLA_FIELD(c, T, shapeA, kPublic);
    ZEMBLA_FIELD(c, T, shapeB, kPublic);
    ZEMBLA_FIELD(c, T, shapeC, kPublic);
    ZEMBLA_FIELD(c, T, colliderDepth, kPublic);
    ZEMBLA_FIELD(c, T, itemText, kPublic);
    ZEMBLA_FIELD(c, T, itemFlags, kPublic);
    ZEMBLA_FIELD(c, T, itemAnchor, kPublic);
    ZEMBLA_FIELD(c, T, worldMatrix, kPublic);
    ZEMBLA_FIELD(c, T, boundsCenter, kPublic);
    ZEMBLA_FIELD(c, T, boundsExtents, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpStaticSpriteBatcher>& c)
{
    using T = zorpStaticSpriteBatcher;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    // Flags for the two methods described by name below.
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpStaticSpriteBatcher").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // Ties the batcher to the components its mesh needs, although Build also adds a filter and
    // renderer where they're absent.
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresSpriteMeshComponents);
    ZEMBLA_FIELD(c, T, dataVersion, kPublic);
    ZEMBLA_FIELD(c, T, batchItems, kPublic);
    ZEMBLA_FIELD(c, T, textItems, kPublic);
    // Still described so that older data can be read; UpgradeData moves it into the items and then
    // clears it.
    ZEMBLA_FIELD(c, T, legacyCollection, kPublic);
    ZEMBLA_FIELD(c, T, batchFlags, kPublic);
    ZEMBLA_FIELD(c, T, combinedMesh, kPublic);
    ZEMBLA_FIELD(c, T, colliderMesh, kPublic);
    ZEMBLA_FIELD(c, T, batchScale, kPublic);
    c.Method<&T::Awake>("Awake", kMessage);
    c.Method<&T::OnDestroy>("OnDestroy", kMessage);
}

ZEMBLA_REGISTER(zorpBatchItem);
ZEMBLA_REGISTER(zorpStaticSpriteBatcher);
} // namespace sprite_kit
