#include "scripts/SpriteKit/Sprite.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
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

std::string Utf8(Ref<String> text)
{
    return text == nullptr ? std::string() : text->ToUtf8();
}
} // namespace

void zorpSprite::LogMissingSprite(Ref<String> name, Ref<zorpSpriteCollectionData> collection)
{
    OrvexEngine::Debug::LogError(String::FromUtf8(kMissingSpriteStart + Utf8(name) + kMissingSpriteMiddle +
                                                  Utf8(collection->collectionName) + kMissingSpriteEnd));
}

void zorpSprite::CreateMesh()
{
    spriteMesh = zembla::New<OrvexEngine::Mesh>();
    spriteMesh->set_hideFlags(kRuntimeHideFlags);
}

void zorpSprite::Awake()
{
    BaseStartUp();
    CreateMesh();
    Filter()->set_mesh(spriteMesh);
    if (spriteCollection != nullptr && IsLive(spriteCollection.Get()) &&
        (spriteIndex < 0 || spriteIndex >= spriteCollection->get_SpriteCount()))
        spriteIndex = 0;
    Rebuild();
}

void zorpSprite::OnDestroy()
{
    if (spriteMesh != nullptr)
        OrvexEngine::Object::Destroy(spriteMesh.Get());
    if (colliderMesh != nullptr)
        OrvexEngine::Object::Destroy(colliderMesh.Get());
}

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
    Ref<zorpSpriteEntry> entry = (*resolvedCollection->entries)[spriteIndex];
    AllocateBuffers(*entry);
    FillScaledGeometry(vertexBuffer, normalBuffer, tangentBuffer);
    FillVertexColors(colorBuffer);
    if (spriteMesh == nullptr)
    {
        CreateMesh();
        Filter()->set_mesh(spriteMesh);
    }
    spriteMesh->Clear();
    spriteMesh->set_vertices(vertexBuffer);
    spriteMesh->set_normals(normalBuffer);
    spriteMesh->set_tangents(tangentBuffer);
    spriteMesh->set_colors32(colorBuffer);
    spriteMesh->set_uv(entry->meshUVs);
    spriteMesh->set_triangles(entry->meshTriangles);
    spriteMesh->set_bounds(DepthBiasedBounds(GetBounds(), sortingOrderValue));
    RefreshMaterial();
    SetUpCollider();
}

void zorpSprite::RefreshGeometryBody()
{
    if (spriteMesh == nullptr)
        return;
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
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

void zorpSprite::RefreshVerticesBody()
{
    if (spriteMesh == nullptr || vertexBuffer == nullptr || vertexBuffer->Length() == 0)
        return;
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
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

void zorpSprite::RefreshColorsBody()
{
    if (spriteMesh == nullptr || colorBuffer == nullptr || colorBuffer->Length() == 0)
        return;
    FillVertexColors(colorBuffer);
    spriteMesh->set_colors32(colorBuffer);
}

void zorpSprite::RefreshMaterial()
{
    Ref<zorpSpriteEntry> entry = get_CurrentDefinition();
    Ref<OrvexEngine::Renderer> renderer = get_RendererComponent();
    if (entry == nullptr || !IsLive(renderer.Get()))
        return;
    if (OrvexEngine::Object::op_Inequality(renderer->get_sharedMaterial().Get(), entry->liveMaterial.Get()))
        renderer->set_material(entry->liveMaterial);
}

int32_t zorpSprite::VertexCount()
{
    return vertexBuffer == nullptr ? 0 : vertexBuffer->Length();
}

void zorpSprite::ForceRebuild()
{
    zorpBaseSprite::ForceRebuild();
    Filter()->set_mesh(spriteMesh);
}

void zorpSprite::AdjustBounds(Vector3 minDelta, Vector3 maxDelta)
{
    using OrvexEngine::Mathf;
    zorpSpriteEntry& entry = *get_CurrentDefinition();
    const Vector3 magnitude(std::fabs(spriteScale.x), std::fabs(spriteScale.y), std::fabs(spriteScale.z));
    const Vector3 boxCenter = (*entry.fullBox)[0];
    const Vector3 boxSize = (*entry.fullBox)[1];
    const Vector3 center = Vector3::Scale(boxCenter, spriteScale);
    const Vector3 size = Vector3::Scale(boxSize, magnitude);
    const Vector3 oldMin = center - size * 0.5f;
    const Vector3 newSize = size + maxDelta - minDelta;
    float kx = newSize.x / boxSize.x;
    float ky = newSize.y / boxSize.y;
    if (kx * boxSize.x < 0.1f * entry.unitsPerTexel.x && kx < magnitude.x)
    {
        kx = magnitude.x;
        minDelta.x = 0.0f;
    }
    if (ky * boxSize.y < 0.1f * entry.unitsPerTexel.y && ky < magnitude.y)
    {
        ky = magnitude.y;
        minDelta.y = 0.0f;
    }
    const float rx = Mathf::Approximately(magnitude.x, 0.0f) ? 0.0f : kx / magnitude.x;
    const float ry = Mathf::Approximately(magnitude.y, 0.0f) ? 0.0f : ky / magnitude.y;
    const Vector3 offset = (minDelta + oldMin) - Vector3(oldMin.x * rx, oldMin.y * ry, 0.0f);
    OrvexEngine::Transform* transform = get_transform();
    transform->set_position(transform->TransformPoint(Vector3(offset.x, offset.y, 0.0f)));
    set_SpriteScale(Vector3(rx * spriteScale.x, ry * spriteScale.y, spriteScale.z));
}

namespace
{
zembla::Object* RequiresMeshFilterAndRenderer()
{
    return zembla::New<OrvexEngine::RequiresComponentsAttribute>(
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::MeshFilter>()),
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::MeshRenderer>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpSprite>& c)
{
    using S = zorpSprite;
    constexpr uint32_t kCache = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpSprite").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresMeshFilterAndRenderer);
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
