/*
 * Cuts a four-corner sprite entry down to a clip window and keeps a private mesh that shows the
 * result. Rebuild allocates the buffers, fills them through zorpGeometryBuilder and uploads them
 * with the triangles; RefreshVertices and RefreshColors refill the same buffers and fall back to
 * Rebuild while those are still empty. LayOutVertices also works out the collider centre and half
 * size, so SyncCollider has to run after it to see current values.
 */
#include "scripts/SpriteKit/ClippedSprite.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/SpriteKit/GeometryBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"

namespace sprite_kit
{
using OrvexEngine::Color32;
using OrvexEngine::Rect;
using zembla::Array;
using zembla::Ref;

namespace
{
constexpr int32_t kQuadVertices = 4;
constexpr int32_t kQuadIndices = 6;

bool HasQuadGeometry(const zorpSpriteEntry& entry)
{
    // Four positions alone are not enough, because an entry marked as non-quad geometry can have
    // four as well.
    return LengthOf(entry.meshPositions) == 4 && entry.nonQuadGeometry == 0;
}
} // namespace

void zorpClippedSprite::Ctor()
{
    zorpBaseSprite::Ctor();
    // With clipMin at zero, a far corner of (1, 1) shows the whole picture.
    clipMax = Vector2(1.0f, 1.0f);
}

void zorpClippedSprite::Awake()
{
    StartUpWithOwnMesh(spriteMesh);
    // Rebuild reads the current entry straight away, so it has to wait until a collection is
    // resolved.
    if (resolvedCollection != nullptr)
        Rebuild();
}

void zorpClippedSprite::OnDestroy()
{
    // The mesh was made by Rebuild for this component alone; a component that was never built has
    // none.
    if (spriteMesh != nullptr)
        OrvexEngine::Object::Destroy(spriteMesh.Get());
}

// ---- properties ----

void zorpClippedSprite::set_ClipMin(Vector2 value)
{
    // An equal corner leaves early, which spares a full rebuild when a script assigns the same
    // value every frame.
    if (value == clipMin)
        return;
    clipMin = value;
    Rebuild();
    SyncCollider();
}

void zorpClippedSprite::set_ClipMax(Vector2 value)
{
    if (value == clipMax)
        return;
    clipMax = value;
    Rebuild();
    SyncCollider();
}

Rect zorpClippedSprite::get_ClipRect()
{
    // Turns two corners into origin and size: clipMin (0.25, 0) and clipMax (1, 0.5) give x 0.25,
    // y 0, width 0.75 and height 0.5.
    clipRectCache = Rect(clipMin.x, clipMin.y, clipMax.x - clipMin.x, clipMax.y - clipMin.y);
    return clipRectCache;
}

void zorpClippedSprite::set_ClipRect(Rect value)
{
    set_ClipMin(Vector2(value.x, value.y));
    set_ClipMax(Vector2(value.x + value.width, value.y + value.height));
}

void zorpClippedSprite::set_FitBoxCollider(bool value)
{
    if (value == fitBoxCollider)
        return;
    fitBoxCollider = value;
    SyncCollider();
}

void zorpClippedSprite::SyncCollider()
{
    SyncFittedBox(fitBoxCollider, colliderCenter, colliderHalfSize);
}

void zorpClippedSprite::AdjustBounds(Vector3 minDelta, Vector3 maxDelta)
{
    AdjustUntrimmedBounds(minDelta, maxDelta);
}

// ---- building ----

void zorpClippedSprite::LayOutVertices()
{
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    float centerZ = 0.0f;
    float halfDepth = 0.5f;
    ColliderDepth(centerZ, halfDepth);
    zorpGeometryBuilder::BuildClippedQuad(vertexBuffer, uvBuffer, 0, colliderCenter, colliderHalfSize, entry,
                                          spriteScale, clipMin, clipMax, centerZ, halfDepth);
    // Rebuild gives these buffers length 0 when the entry has no normals or tangents, and then
    // nothing is interpolated. Corners 0 and 3 of the cut quad serve as the limits, so each vertex
    // takes the value of its own corner.
    if (LengthOf(normalBuffer) > 0 || LengthOf(tangentBuffer) > 0)
        zorpGeometryBuilder::InterpolateQuadNormals(vertexBuffer, entry->meshNormals, entry->meshTangents,
                                                    normalBuffer, tangentBuffer, (*vertexBuffer)[0],
                                                    (*vertexBuffer)[kQuadVertices - 1]);
    // Collapses a non-quad entry to a single point so that it draws nothing. This comes last
    // because the interpolation above divides by the distance between the corners.
    if (!HasQuadGeometry(*entry))
        for (Vector3& position : *vertexBuffer)
            position = Vector3(0.0f, 0.0f, 0.0f);
}

void zorpClippedSprite::FillTint()
{
    if (LengthOf(get_CurrentDefinition()->meshPositions) == kQuadVertices)
        zorpGeometryBuilder::FillColors(colorBuffer, 0, kQuadVertices,
                                        resolvedCollection->colorsPremultiplied, tintColor);
}

void zorpClippedSprite::Rebuild()
{
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    uvBuffer = Array<Vector2>::New(kQuadVertices);
    vertexBuffer = Array<Vector3>::New(kQuadVertices);
    colorBuffer = Array<Color32>::New(kQuadVertices);
    normalBuffer = Array<Vector3>::New(LengthOf(entry->meshNormals) > 0 ? kQuadVertices : 0);
    tangentBuffer = Array<Vector4>::New(LengthOf(entry->meshTangents) > 0 ? kQuadVertices : 0);
    LayOutVertices();
    FillTint();
    // Emptying and reusing the mesh keeps one mesh per component, the one that OnDestroy destroys.
    if (spriteMesh == nullptr)
        spriteMesh = NewSpriteMesh();
    else
        spriteMesh->Clear();
    spriteMesh->set_vertices(vertexBuffer);
    spriteMesh->set_colors32(colorBuffer);
    spriteMesh->set_uv(uvBuffer);
    spriteMesh->set_normals(normalBuffer);
    spriteMesh->set_tangents(tangentBuffer);
    ArrayRef<int32_t> indices = Array<int32_t>::New(kQuadIndices);
    zorpGeometryBuilder::WriteClippedQuadTriangles(indices, 0, 0, entry);
    spriteMesh->set_triangles(indices);
    RecalculateBiasedBounds(spriteMesh.Get());
    Filter()->set_mesh(spriteMesh);
    SyncCollider();
    RefreshMaterial();
}

void zorpClippedSprite::RefreshVertices()
{
    // Empty vertices mean that Rebuild has not run yet. Past this check spriteMesh exists, since
    // Rebuild sets up both.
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
}

void zorpClippedSprite::RefreshColors()
{
    if (LengthOf(colorBuffer) == 0)
    {
        Rebuild();
        return;
    }
    FillTint();
    spriteMesh->set_colors32(colorBuffer);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpClippedSprite>& c)
{
    using S = zorpClippedSprite;
    constexpr uint32_t kSerialized = zembla::kFieldAttrPublic;
    // Fields with these flags are not stored with the component, because Rebuild makes the mesh
    // and its buffers anew.
    constexpr uint32_t kCache = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpClippedSprite").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresSpriteMeshComponents);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    ZEMBLA_FIELD(c, S, spriteMesh, kCache);
    ZEMBLA_FIELD(c, S, uvBuffer, kCache);
    ZEMBLA_FIELD(c, S, vertexBuffer, kCache);
    ZEMBLA_FIELD(c, S, colorBuffer, kCache);
    ZEMBLA_FIELD(c, S, normalBuffer, kCache);
    ZEMBLA_FIELD(c, S, tangentBuffer, kCache);
    ZEMBLA_FIELD(c, S, clipMin, kSerialized);
    ZEMBLA_FIELD(c, S, clipMax, kSerialized);
    ZEMBLA_FIELD(c, S, clipRectCache, kCache);
    ZEMBLA_FIELD(c, S, fitBoxCollider, kSerialized);
    ZEMBLA_FIELD(c, S, colliderCenter, kSerialized);
    ZEMBLA_FIELD(c, S, colliderHalfSize, kSerialized);
    c.Method<&S::Awake>("Awake", kMessage);
    c.Method<&S::OnDestroy>("OnDestroy", kMessage);
}
ZEMBLA_REGISTER(zorpClippedSprite);
} // namespace sprite_kit
