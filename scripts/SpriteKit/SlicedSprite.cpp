/*
 * Lays one sprite entry out as a four by four grid of vertices and keeps the mesh, its buffers and
 * an optional box collider in step with the properties. Rebuild makes all the buffers and uploads
 * them; the Refresh methods rewrite only their part and fall back to Rebuild when their buffer is
 * still empty. Setters return early on an unchanged value and otherwise redo the least that the
 * change needs. LayOutVertices works on the same box fields that SyncCollider passes on, so the
 * collider is synced after the layout. A sprite in the older layout is converted at the start of
 * Rebuild, before anything reads its size, anchor or scale.
 */
#include "scripts/SpriteKit/SlicedSprite.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteKit/GeometryBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"

#include <cmath>

namespace sprite_kit
{
using OrvexEngine::Color32;
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr int32_t kGridVertices = 16;
// Nine cells of two triangles, three indices each: 9 x 6 = 54. Without the centre cell, 8 x 6 =
// 48.
constexpr int32_t kGridIndices = 54;
constexpr int32_t kHollowGridIndices = 48;
constexpr const char* kLegacyAnchorStart = "The sliced sprite on ";
constexpr const char* kLegacyAnchorEnd =
    " is not centred on one of its nine anchor points; it is converted with its centre as the anchor";

// True only for an entry of exactly four positions that is not flagged as other geometry; the
// nine-cell layout has no meaning for anything else.
bool HasQuadGeometry(const zorpSpriteEntry& entry)
{
    return LengthOf(entry.meshPositions) == 4 && entry.nonQuadGeometry == 0;
}
} // namespace

void zorpSlicedSprite::Ctor()
{
    zorpBaseSprite::Ctor();
    sizeInTexels = Vector2(50.0f, 50.0f);
    anchorPoint = AnchorPoint::BottomLeft;
    insetTop = insetBottom = insetLeft = insetRight = 0.2f;
}

// Prepares the mesh and colliders first, then builds only if a collection was resolved, because
// Rebuild reads the entry and the collection's colour flag without a null test.
void zorpSlicedSprite::Awake()
{
    BaseStartUp();
    spriteMesh = NewSpriteMesh();
    Filter()->set_mesh(spriteMesh);
    // A collider reference that is already set is kept; the object is searched only when there is
    // none.
    if (boxColliderRef == nullptr)
        boxColliderRef = GetComponent<OrvexEngine::BoxCollider>();
    if (boxCollider2DRef == nullptr)
        boxCollider2DRef = GetComponent<OrvexEngine::BoxCollider2D>();
    // A saved index can lie outside the collection, for instance 12 in a collection of 10 sprites.
    // It falls back to the first sprite before Rebuild looks the entry up.
    if (IsLive(spriteCollection.Get()) &&
        (spriteIndex < 0 || spriteIndex >= spriteCollection->get_SpriteCount()))
        spriteIndex = 0;
    if (resolvedCollection != nullptr)
        Rebuild();
}

// The mesh was made by this component, so it is destroyed along with it.
void zorpSlicedSprite::OnDestroy()
{
    if (spriteMesh != nullptr)
        OrvexEngine::Object::Destroy(spriteMesh.Get());
}

// ---- properties ----

void zorpSlicedSprite::set_SizeInTexels(Vector2 value)
{
    if (value == sizeInTexels)
        return;
    sizeInTexels = value;
    RefreshVertices();
    SyncCollider();
}

void zorpSlicedSprite::set_Anchor(AnchorPoint value)
{
    if (value == anchorPoint)
        return;
    anchorPoint = value;
    RefreshVertices();
    SyncCollider();
}

// Only the triangle list depends on this flag; the 16 vertices stay in place. Before there is a
// mesh the value is just stored, and the next Rebuild picks it up through WriteIndices.
void zorpSlicedSprite::set_HollowCenter(bool value)
{
    if (value == hollowCenter)
        return;
    hollowCenter = value;
    if (spriteMesh != nullptr)
    {
        WriteIndices();
        spriteMesh->set_triangles(indexBuffer);
    }
}

// Takes left, bottom, right, top, which is not the order of the fields. Insets move the inner grid
// lines without changing which vertices form a triangle, so a vertex refresh is enough.
void zorpSlicedSprite::SetInsets(float left, float bottom, float right, float top)
{
    if (left == insetLeft && bottom == insetBottom && right == insetRight && top == insetTop)
        return;
    insetLeft = left;
    insetBottom = bottom;
    insetRight = right;
    insetTop = top;
    RefreshVertices();
}

void zorpSlicedSprite::set_FitBoxCollider(bool value)
{
    if (value == fitBoxCollider)
        return;
    fitBoxCollider = value;
    SyncCollider();
}

void zorpSlicedSprite::SyncCollider()
{
    SyncFittedBox(fitBoxCollider, colliderCenter, colliderHalfSize);
}

// ---- building ----

void zorpSlicedSprite::WriteIndices()
{
    // Allocated anew each time because the length changes with hollowCenter.
    indexBuffer = Array<int32_t>::New(hollowCenter ? kHollowGridIndices : kGridIndices);
    zorpGeometryBuilder::WriteSlicedTriangles(indexBuffer, 0, 0, get_CurrentDefinition(), hollowCenter);
}

// Needs a resolved collection, whose flag says whether the tint is to be written premultiplied by
// alpha.
void zorpSlicedSprite::FillTint()
{
    zorpGeometryBuilder::FillColors(colorBuffer, 0, kGridVertices, resolvedCollection->colorsPremultiplied,
                                    tintColor);
}

// Fills the existing buffers in place, so they must already hold 16 elements. Shared by Rebuild
// and RefreshVertices, which do the upload themselves.
void zorpSlicedSprite::LayOutVertices()
{
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    float centerZ = 0.0f;
    float halfDepth = 0.5f;
    ColliderDepth(centerZ, halfDepth);
    zorpGeometryBuilder::BuildSlicedGrid(
        vertexBuffer, uvBuffer, 0, colliderCenter, colliderHalfSize, entry, anchorPoint, spriteScale,
        sizeInTexels, Vector2(insetLeft, insetBottom), Vector2(insetRight, insetTop), centerZ, halfDepth);
    // These buffers are empty when the entry has no normals or tangents. Vertices 0 and 15 are
    // opposite corners of the grid, and the entry's values are interpolated between them.
    if (LengthOf(normalBuffer) > 0 || LengthOf(tangentBuffer) > 0)
        zorpGeometryBuilder::InterpolateQuadNormals(vertexBuffer, entry->meshNormals, entry->meshTangents,
                                                    normalBuffer, tangentBuffer, (*vertexBuffer)[0],
                                                    (*vertexBuffer)[kGridVertices - 1]);
    // Collapsing every vertex to the origin leaves triangles without area, so nothing is drawn,
    // while the array lengths still fit the index list. It comes last because the interpolation
    // above needs the real corners.
    if (!HasQuadGeometry(*entry))
        for (Vector3& position : *vertexBuffer)
            position = Vector3(0.0f, 0.0f, 0.0f);
}

void zorpSlicedSprite::Rebuild()
{
    // Has to come first: it rewrites the anchor, size and scale that the layout below reads.
    if (legacyLayout)
        UpgradeLegacyLayout();
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    uvBuffer = Array<Vector2>::New(kGridVertices);
    vertexBuffer = Array<Vector3>::New(kGridVertices);
    colorBuffer = Array<Color32>::New(kGridVertices);
    // Zero length marks an entry without normals or tangents; LayOutVertices relies on that to
    // skip the interpolation.
    normalBuffer = Array<Vector3>::New(LengthOf(entry->meshNormals) > 0 ? kGridVertices : 0);
    tangentBuffer = Array<Vector4>::New(LengthOf(entry->meshTangents) > 0 ? kGridVertices : 0);
    WriteIndices();
    LayOutVertices();
    FillTint();
    if (spriteMesh == nullptr)
        spriteMesh = NewSpriteMesh();
    else
        spriteMesh->Clear();
    spriteMesh->set_vertices(vertexBuffer);
    spriteMesh->set_colors32(colorBuffer);
    spriteMesh->set_uv(uvBuffer);
    spriteMesh->set_normals(normalBuffer);
    spriteMesh->set_tangents(tangentBuffer);
    spriteMesh->set_triangles(indexBuffer);
    // Must follow the vertex upload, since the bounds depend on the positions.
    RecalculateBiasedBounds(spriteMesh.Get());
    Filter()->set_mesh(spriteMesh);
    SyncCollider();
    RefreshMaterial();
}

void zorpSlicedSprite::RefreshVertices()
{
    // Nothing has been built yet, so there are no buffers to refill; Rebuild does the whole job,
    // collider included.
    if (LengthOf(vertexBuffer) == 0)
    {
        Rebuild();
        return;
    }
    LayOutVertices();
    spriteMesh->set_vertices(vertexBuffer);
    spriteMesh->set_uv(uvBuffer);
    spriteMesh->set_normals(normalBuffer);
    spriteMesh->set_tangents(tangentBuffer);
    RecalculateBiasedBounds(spriteMesh.Get());
    SyncCollider();
}

void zorpSlicedSprite::RefreshColors()
{
    if (LengthOf(colorBuffer) == 0)
    {
        Rebuild();
        return;
    }
    FillTint();
    spriteMesh->set_colors32(colorBuffer);
}

// Derives the anchor from where the entry's box lies relative to its origin. A box 64 wide and 32
// high centred at (32, -16) has fractions 0.5 and -0.5, so the origin is its top left corner.
void zorpSlicedSprite::UpgradeLegacyLayout()
{
    zorpSpriteEntry& entry = *get_CurrentDefinition();
    const Vector3 center = (*entry.fullBox)[0];
    const Vector3 size = (*entry.fullBox)[1];
    // Equal within one percent of the extent. A zero extent divides by zero and never passes, so
    // such a box takes the unmatched path below.
    auto near = [](float a, float b, float extent) { return std::fabs(std::fabs(a - b) / extent) < 0.01f; };
    struct Rule
    {
        float x; // the centre's x as a fraction of the size
        float y;
        AnchorPoint anchor;
    };
    static constexpr Rule kRules[] = {
        {0.0f, -0.5f, AnchorPoint::TopCenter},   {0.0f, 0.0f, AnchorPoint::Center},
        {0.0f, 0.5f, AnchorPoint::BottomCenter}, {-0.5f, -0.5f, AnchorPoint::TopRight},
        {-0.5f, 0.0f, AnchorPoint::CenterRight}, {-0.5f, 0.5f, AnchorPoint::BottomRight},
        {0.5f, -0.5f, AnchorPoint::TopLeft},     {0.5f, 0.0f, AnchorPoint::CenterLeft},
        {0.5f, 0.5f, AnchorPoint::BottomLeft},
    };
    bool matched = false;
    for (const Rule& rule : kRules)
        if (near(center.x, rule.x * size.x, size.x) && near(center.y, rule.y * size.y, size.y))
        {
            anchorPoint = rule.anchor;
            matched = true;
            break;
        }
    if (!matched)
    {
        OrvexEngine::Debug::LogError(String::FromUtf8(kLegacyAnchorStart + ObjectName() + kLegacyAnchorEnd),
                                     Ref<OrvexEngine::Object>(this));
        anchorPoint = AnchorPoint::Center;
    }
    // World size over units per texel, times the old scale: 2 units at 0.05 per texel and scale 3
    // give 120 texels. The scale is reset only afterwards, as its effect now lives in the size.
    sizeInTexels = Vector2(size.x / entry.unitsPerTexel.x * spriteScale.x,
                           size.y / entry.unitsPerTexel.y * spriteScale.y);
    spriteScale = Vector3(1.0f, 1.0f, 1.0f);
    // Cleared so that later rebuilds do not convert the new values again.
    legacyLayout = false;
}

void zorpSlicedSprite::AdjustBounds(Vector3 minDelta, Vector3 maxDelta)
{
    set_SizeInTexels(AdjustTexelBounds(minDelta, maxDelta, sizeInTexels, anchorPoint));
}

void ZemblaDescribe(zembla::ClassBuilder<zorpSlicedSprite>& c)
{
    using S = zorpSlicedSprite;
    constexpr uint32_t kSerialized = zembla::kFieldAttrPublic;
    // The mesh and buffers are not saved, as Awake and Rebuild make them again. The layout
    // properties are, including legacyLayout, so a saved conversion is not repeated.
    constexpr uint32_t kCache = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpSlicedSprite").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresSpriteMeshComponents);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    ZEMBLA_FIELD(c, S, spriteMesh, kCache);
    ZEMBLA_FIELD(c, S, uvBuffer, kCache);
    ZEMBLA_FIELD(c, S, vertexBuffer, kCache);
    ZEMBLA_FIELD(c, S, colorBuffer, kCache);
    ZEMBLA_FIELD(c, S, normalBuffer, kCache);
    ZEMBLA_FIELD(c, S, tangentBuffer, kCache);
    ZEMBLA_FIELD(c, S, indexBuffer, kCache);
    ZEMBLA_FIELD(c, S, sizeInTexels, kSerialized);
    ZEMBLA_FIELD(c, S, anchorPoint, kSerialized);
    ZEMBLA_FIELD(c, S, hollowCenter, kSerialized);
    ZEMBLA_FIELD(c, S, legacyLayout, kSerialized);
    ZEMBLA_FIELD(c, S, insetTop, kSerialized);
    ZEMBLA_FIELD(c, S, insetBottom, kSerialized);
    ZEMBLA_FIELD(c, S, insetLeft, kSerialized);
    ZEMBLA_FIELD(c, S, insetRight, kSerialized);
    ZEMBLA_FIELD(c, S, fitBoxCollider, kSerialized);
    ZEMBLA_FIELD(c, S, colliderCenter, kSerialized);
    ZEMBLA_FIELD(c, S, colliderHalfSize, kSerialized);
    c.Method<&S::Awake>("Awake", kMessage);
    c.Method<&S::OnDestroy>("OnDestroy", kMessage);
}
ZEMBLA_REGISTER(zorpSlicedSprite);
} // namespace sprite_kit
