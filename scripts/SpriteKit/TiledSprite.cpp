/*
 * Draws a sprite entry repeated over a rectangle measured in texels, through a mesh the component
 * creates and destroys itself. Rebuild is the full path: it sizes the buffers, has the geometry
 * builder fill them, uploads them, then updates collider and material. Lighter changes take
 * shorter paths: the size and anchor setters refresh vertices and collider, and a colour change
 * uploads only colours once the buffers exist. The vertex, uv and colour buffers are kept between
 * rebuilds and must stay equal in length.
 */
#include "scripts/SpriteKit/TiledSprite.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/SpriteKit/GeometryBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"

namespace sprite_kit
{
using OrvexEngine::Color32;
using zembla::Array;
using zembla::Ref;

void zorpTiledSprite::Ctor()
{
    zorpBaseSprite::Ctor();
    sizeInTexels = Vector2(50.0f, 50.0f);
    anchorPoint = AnchorPoint::BottomLeft;
}

void zorpTiledSprite::Awake()
{
    BaseStartUp();
    spriteMesh = NewSpriteMesh();
    // The filter gets the mesh before the collection is tested, so a sprite without a collection
    // still has a mesh, though an empty one.
    Filter()->set_mesh(spriteMesh);
    if (!IsLive(spriteCollection.Get()))
        return;
    // A stored index may no longer fit the collection: 12 in a collection of 10 falls back to 0.
    if (spriteIndex < 0 || spriteIndex >= spriteCollection->get_SpriteCount())
        spriteIndex = 0;
    Rebuild();
    if (boxColliderRef == nullptr)
        boxColliderRef = GetComponent<OrvexEngine::BoxCollider>();
    if (boxCollider2DRef == nullptr)
        boxCollider2DRef = GetComponent<OrvexEngine::BoxCollider2D>();
}

void zorpTiledSprite::OnDestroy()
{
    // The mesh is an engine object of its own, not part of the component, so it has to be
    // destroyed explicitly.
    if (spriteMesh != nullptr)
        OrvexEngine::Object::Destroy(spriteMesh.Get());
}

void zorpTiledSprite::set_SizeInTexels(Vector2 value)
{
    if (value == sizeInTexels)
        return;
    sizeInTexels = value;
    // Vertices come before the collider, the same order Rebuild keeps.
    RefreshVertices();
    SyncCollider();
}

void zorpTiledSprite::set_Anchor(AnchorPoint value)
{
    if (value == anchorPoint)
        return;
    anchorPoint = value;
    RefreshVertices();
    SyncCollider();
}

void zorpTiledSprite::set_FitBoxCollider(bool value)
{
    if (value == fitBoxCollider)
        return;
    fitBoxCollider = value;
    SyncCollider();
}

void zorpTiledSprite::AdjustBounds(Vector3 minDelta, Vector3 maxDelta)
{
    // Going through the setter means that an unchanged size costs no refresh.
    set_SizeInTexels(AdjustTexelBounds(minDelta, maxDelta, sizeInTexels, anchorPoint));
}

void zorpTiledSprite::FillTint()
{
    // Writes the buffer only; the caller has to upload it to the mesh.
    zorpGeometryBuilder::FillColors(colorBuffer, 0, LengthOf(colorBuffer),
                                    resolvedCollection->colorsPremultiplied, tintColor);
}

void zorpTiledSprite::Rebuild()
{
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    const float w = sizeInTexels.x;
    const float h = sizeInTexels.y;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    zorpGeometryBuilder::TiledCounts(entry, w, h, vertexCount, indexCount);
    // The uv length stands for all three buffers, which are only allocated together here. The null
    // test matters for a count of 0, where length alone may not reveal a missing buffer.
    if (LengthOf(uvBuffer) != vertexCount || uvBuffer == nullptr)
    {
        uvBuffer = Array<Vector2>::New(vertexCount);
        vertexBuffer = Array<Vector3>::New(vertexCount);
        colorBuffer = Array<Color32>::New(vertexCount);
    }
    if (LengthOf(indexBuffer) != indexCount || indexBuffer == nullptr)
        indexBuffer = Array<int32_t>::New(indexCount);
    // An entry without normals or tangents gets an empty array, which also skips the interpolation
    // below.
    normalBuffer = Array<Vector3>::New(LengthOf(entry->meshNormals) > 0 ? vertexCount : 0);
    tangentBuffer = Array<Vector4>::New(LengthOf(entry->meshTangents) > 0 ? vertexCount : 0);
    float centerZ = 0.0f;
    float halfDepth = 0.5f;
    ColliderDepth(centerZ, halfDepth);
    zorpGeometryBuilder::BuildTiledGeometry(vertexBuffer, uvBuffer, 0, colliderCenter, colliderHalfSize,
                                            entry, anchorPoint, spriteScale, w, h, centerZ, halfDepth);
    zorpGeometryBuilder::WriteTiledTriangles(indexBuffer, 0, 0, entry, w, h);
    if (LengthOf(normalBuffer) > 0 || LengthOf(tangentBuffer) > 0)
    {
        // Positions 0 and 3 serve as opposite corners, so the entry needs at least four. They are
        // scaled to the whole tiled area: a p3.x of 1 with w = 50, 0.1 units per texel and scale 2
        // gives 50 * 0.1 * 2 = 10. The interpolation reads vertexBuffer, so the geometry must be
        // built by now.
        const Vector3 p0 = (*entry->meshPositions)[0];
        const Vector3 p3 = (*entry->meshPositions)[3];
        const Vector2 texel = entry->unitsPerTexel;
        const Vector3 minimum(p0.x * w * texel.x * spriteScale.x, p0.y * h * texel.y * spriteScale.y, 0.0f);
        const Vector3 maximum(p3.x * w * texel.x * spriteScale.x, p3.y * h * texel.y * spriteScale.y, 0.0f);
        zorpGeometryBuilder::InterpolateQuadNormals(vertexBuffer, entry->meshNormals, entry->meshTangents,
                                                    normalBuffer, tangentBuffer, minimum, maximum);
    }
    FillTint();
    if (spriteMesh == nullptr)
        spriteMesh = NewSpriteMesh();
    else
        spriteMesh->Clear();
    // Clearing the mesh first drops old triangles that could point past a shorter vertex array;
    // the new triangles go in last, when the vertices they index are present.
    spriteMesh->set_vertices(vertexBuffer);
    spriteMesh->set_colors32(colorBuffer);
    spriteMesh->set_uv(uvBuffer);
    spriteMesh->set_normals(normalBuffer);
    spriteMesh->set_tangents(tangentBuffer);
    spriteMesh->set_triangles(indexBuffer);
    RecalculateBiasedBounds(spriteMesh.Get());
    Filter()->set_mesh(spriteMesh);
    SyncCollider();
    RefreshMaterial();
}

void zorpTiledSprite::RefreshColors()
{
    // With no colour buffer yet there is nothing to tint; Rebuild makes one and fills it itself.
    if (LengthOf(colorBuffer) == 0)
    {
        Rebuild();
        return;
    }
    FillTint();
    spriteMesh->set_colors32(colorBuffer);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpTiledSprite>& c)
{
    using S = zorpTiledSprite;
    constexpr uint32_t kSerialized = zembla::kFieldAttrPublic;
    // The mesh and its buffers can be made again from the serialized fields and the sprite entry,
    // so they are not saved.
    constexpr uint32_t kCache = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpTiledSprite").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresSpriteMeshComponents);
    ZEMBLA_FIELD(c, S, spriteMesh, kCache);
    ZEMBLA_FIELD(c, S, uvBuffer, kCache);
    ZEMBLA_FIELD(c, S, vertexBuffer, kCache);
    ZEMBLA_FIELD(c, S, colorBuffer, kCache);
    ZEMBLA_FIELD(c, S, normalBuffer, kCache);
    ZEMBLA_FIELD(c, S, tangentBuffer, kCache);
    ZEMBLA_FIELD(c, S, indexBuffer, kCache);
    ZEMBLA_FIELD(c, S, sizeInTexels, kSerialized);
    ZEMBLA_FIELD(c, S, anchorPoint, kSerialized);
    ZEMBLA_FIELD(c, S, fitBoxCollider, kSerialized);
    ZEMBLA_FIELD(c, S, colliderCenter, kSerialized);
    ZEMBLA_FIELD(c, S, colliderHalfSize, kSerialized);
    c.Method<&S::Awake>("Awake", kMessage);
    c.Method<&S::OnDestroy>("OnDestroy", kMessage);
}
ZEMBLA_REGISTER(zorpTiledSprite);
} // namespace sprite_kit
