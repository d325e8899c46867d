/*
 * Shows a collection entry's own geometry through a mesh that this component owns. Rebuild sets up
 * everything, including material and collider. RefreshGeometry replaces the mesh contents,
 * RefreshVertices keeps the colours and triangles, and RefreshColors uploads the tint alone. The
 * three refreshes do nothing until a mesh exists, so Rebuild has to come first; Awake calls it,
 * and so does AddSprite once it has selected the sprite. The vertex and colour buffers are kept
 * between calls and reused while their size fits.
 */
#include "scripts/SpriteKit/Sprite.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"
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
constexpr const char* kMissingSpriteStart = "Cannot add sprite \"";
constexpr const char* kMissingSpriteMiddle = "\": the sprite collection \"";
constexpr const char* kMissingSpriteEnd = "\" has no sprite of that name";

// Null becomes an empty string, so an error message can still be put together for a missing name.
std::string Utf8(Ref<String> text)
{
    return text == nullptr ? std::string() : text->ToUtf8();
}
} // namespace

// Reads the collection's name, so the collection itself must not be null; the sprite name may be.
void zorpSprite::LogMissingSprite(Ref<String> name, Ref<zorpSpriteCollectionData> collection)
{
    OrvexEngine::Debug::LogError(String::FromUtf8(kMissingSpriteStart + Utf8(name) + kMissingSpriteMiddle +
                                                  Utf8(collection->collectionName) + kMissingSpriteEnd));
}

void zorpSprite::Awake()
{
    StartUpWithOwnMesh(spriteMesh);
    Rebuild();
}

// Unlike the entry's shared arrays, both meshes are destroyed with the sprite; either may be null
// if it was never made.
void zorpSprite::OnDestroy()
{
    if (spriteMesh != nullptr)
        OrvexEngine::Object::Destroy(spriteMesh.Get());
    if (colliderMesh != nullptr)
        OrvexEngine::Object::Destroy(colliderMesh.Get());
}

// One vertex and one colour per position, while normals and tangents follow the entry's own arrays
// and may be empty. An entry with 4 positions and no normals gets 4, 4 and 0. The contents still
// have to be filled by the caller.
void zorpSprite::AllocateBuffers(zorpSpriteEntry& entry)
{
    const int32_t count = entry.meshPositions->Length();
    vertexBuffer = Array<Vector3>::New(count);
    colorBuffer = Array<Color32>::New(count);
    normalBuffer = Array<Vector3>::New(LengthOf(entry.meshNormals));
    tangentBuffer = Array<Vector4>::New(LengthOf(entry.meshTangents));
}

void zorpSprite::RebuildBody()
{
    // A sprite without a collection (added by code, not yet given one) has
    // nothing to show until it is.
    if (resolvedCollection == nullptr)
        return;
    // The index is used as it is, so it must already be valid for the collection; AddSprite's -1
    // has to be replaced by SelectSprite before this runs.
    Ref<zorpSpriteEntry> entry = (*resolvedCollection->entries)[spriteIndex];
    AllocateBuffers(*entry);
    FillScaledGeometry(vertexBuffer, normalBuffer, tangentBuffer);
    FillVertexColors(colorBuffer);
    // The filter is given the mesh only when it is created here; later rebuilds change the same
    // mesh in place.
    if (spriteMesh == nullptr)
    {
        spriteMesh = NewSpriteMesh();
        Filter()->set_mesh(spriteMesh);
    }
    // Drops the old triangles before the vertex count changes. Going from 8 vertices to 4, they
    // could otherwise still refer to vertex 7.
    spriteMesh->Clear();
    spriteMesh->set_vertices(vertexBuffer);
    spriteMesh->set_normals(normalBuffer);
    spriteMesh->set_tangents(tangentBuffer);
    spriteMesh->set_colors32(colorBuffer);
    spriteMesh->set_uv(entry->meshUVs);
    spriteMesh->set_triangles(entry->meshTriangles);
    // The bounds come from the sprite and its sorting order, so a changed order needs them set
    // again.
    spriteMesh->set_bounds(DepthBiasedBounds(GetBounds(), sortingOrderValue));
    RefreshMaterial();
    SetUpCollider();
}

// For a switch to an entry whose vertex count or triangles differ. Material and collider are left
// alone; Rebuild covers those.
void zorpSprite::RefreshGeometryBody()
{
    if (spriteMesh == nullptr)
        return;
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    // Buffers are reused when the position count is the same, which avoids allocating on each
    // switch between similar entries.
    if (vertexBuffer == nullptr || vertexBuffer->Length() != entry->meshPositions->Length())
        AllocateBuffers(*entry);
    FillScaledGeometry(vertexBuffer, normalBuffer, tangentBuffer);
    FillVertexColors(colorBuffer);
    spriteMesh->Clear();
    spriteMesh->set_vertices(vertexBuffer);
    spriteMesh->set_normals(normalBuffer);
    spriteMesh->set_tangents(tangentBuffer);
    spriteMesh->set_colors32(colorBuffer);
    spriteMesh->set_uv(entry->meshUVs);
    spriteMesh->set_bounds(DepthBiasedBounds(GetBounds(), sortingOrderValue));
    spriteMesh->set_triangles(entry->meshTriangles);
}

// For changes that keep the vertex count and triangles, such as a new scale. The mesh is not
// cleared, so its colours and triangles stay valid only under that condition.
void zorpSprite::RefreshVerticesBody()
{
    if (spriteMesh == nullptr || vertexBuffer == nullptr || vertexBuffer->Length() == 0)
        return;
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    // Entries with equal vertex counts can still differ in having normals or tangents, so these
    // two are sized on their own.
    if (LengthOf(normalBuffer) != LengthOf(entry->meshNormals))
        normalBuffer = Array<Vector3>::New(LengthOf(entry->meshNormals));
    if (LengthOf(tangentBuffer) != LengthOf(entry->meshTangents))
        tangentBuffer = Array<Vector4>::New(LengthOf(entry->meshTangents));
    FillScaledGeometry(vertexBuffer, normalBuffer, tangentBuffer);
    spriteMesh->set_vertices(vertexBuffer);
    spriteMesh->set_normals(normalBuffer);
    spriteMesh->set_tangents(tangentBuffer);
    spriteMesh->set_uv(entry->meshUVs);
    spriteMesh->set_bounds(DepthBiasedBounds(GetBounds(), sortingOrderValue));
}

// Defined beside its body so that the override's slot runs the body itself:
// a tint change reaches it once per sprite.
void zorpSprite::RefreshColors()
{
    RefreshColorsBody();
}

// Before the first build there is nothing to recolour; Rebuild fills the colours from the current
// tint anyway.
void zorpSprite::RefreshColorsBody()
{
    if (spriteMesh == nullptr || colorBuffer == nullptr || colorBuffer->Length() == 0)
        return;
    FillVertexColors(colorBuffer);
    spriteMesh->set_colors32(colorBuffer);
}

void zorpSprite::RefreshMaterial()
{
    AssignEntryMaterial();
}

// Counts the vertices last allocated, so it is 0 until the first build.
int32_t zorpSprite::VertexCount()
{
    return vertexBuffer == nullptr ? 0 : vertexBuffer->Length();
}

void zorpSprite::ForceRebuild()
{
    zorpBaseSprite::ForceRebuild();
    // Attaches the mesh again, because RebuildBody does so only when it has just created one.
    Filter()->set_mesh(spriteMesh);
}

void zorpSprite::AdjustBounds(Vector3 minDelta, Vector3 maxDelta)
{
    AdjustUntrimmedBounds(minDelta, maxDelta);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpSprite>& c)
{
    using S = zorpSprite;
    // Mesh and buffers are left out of the saved data; Awake rebuilds them from the selected
    // entry.
    constexpr uint32_t kCache = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpSprite").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresSpriteMeshComponents);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    ZEMBLA_FIELD(c, S, spriteMesh, kCache);
    ZEMBLA_FIELD(c, S, vertexBuffer, kCache);
    ZEMBLA_FIELD(c, S, normalBuffer, kCache);
    ZEMBLA_FIELD(c, S, tangentBuffer, kCache);
    ZEMBLA_FIELD(c, S, colorBuffer, kCache);
    c.Method<&S::Awake>("Awake", kMessage);
    c.Method<&S::OnDestroy>("OnDestroy", kMessage);
}
ZEMBLA_REGISTER(zorpSprite);
} // namespace sprite_kit
