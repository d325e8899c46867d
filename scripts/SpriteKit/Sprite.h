#pragma once

// zorpSprite: the plain sprite. Its mesh is the selected entry's own geometry
// scaled by the sprite scale and coloured with the tint; the mesh takes the
// entry's UVs and triangles as they are. Adding it adds a MeshFilter and a
// MeshRenderer. Main thread only.

#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/SpriteKit/SpriteSizing.h"

namespace sprite_kit
{
class zorpSprite : public zorpBaseSprite
{
    ZEMBLA_CLASS(zorpSprite, zorpBaseSprite)
public:
    void RefreshMaterial() override;
    void RefreshColors() override;
    void RefreshVertices() override { RefreshVerticesBody(); }
    void RefreshGeometry() override { RefreshGeometryBody(); }
    int32_t VertexCount() override;
    void Rebuild() override { RebuildBody(); }
    void AdjustBounds(Vector3 minDelta, Vector3 maxDelta) override;
    void ForceRebuild() override;

    // Adds the sprite kind to the object showing that entry.
    template <class S>
    static zembla::Ref<S> AddSprite(OrvexEngine::GameObject* gameObject,
                                    zembla::Ref<zorpSpriteCollectionData> collection, int32_t index)
    {
        zembla::Ref<S> sprite(gameObject->AddComponent<S>());
        sprite->spriteIndex = -1;
        sprite->SelectSprite(collection, index);
        sprite->Rebuild();
        return sprite;
    }
    // Null, with an error naming the sprite and the collection, for a name the
    // collection does not have; nothing is added then.
    template <class S>
    static zembla::Ref<S> AddSprite(OrvexEngine::GameObject* gameObject,
                                    zembla::Ref<zorpSpriteCollectionData> collection,
                                    zembla::Ref<zembla::String> name)
    {
        const int32_t index = collection->IndexOfSpriteName(name, -1);
        if (index == -1)
        {
            LogMissingSprite(name, collection);
            return nullptr;
        }
        return AddSprite<S>(gameObject, collection, index);
    }
    static void LogMissingSprite(zembla::Ref<zembla::String> name,
                                 zembla::Ref<zorpSpriteCollectionData> collection);
    // A new game object showing the one-sprite collection the run-time
    // builder makes from the texture's region with the sizing and anchor;
    // null, and no object, when it makes none.
    template <class S>
    static zembla::Ref<OrvexEngine::GameObject> SpawnFromTexture(zembla::Ref<OrvexEngine::Texture> texture,
                                                                 zembla::Ref<zorpSpriteSizing> sizing,
                                                                 OrvexEngine::Rect region, Vector2 anchor)
    {
        zembla::Ref<zorpSpriteCollectionData> collection =
            zorpSpriteCollectionData::CreateFromTexture(texture, sizing, region, anchor);
        if (collection == nullptr)
            return nullptr;
        zembla::Ref<OrvexEngine::GameObject> gameObject(OrvexEngine::GameObject::New());
        AddSprite<S>(gameObject.Get(), collection, 0);
        return gameObject;
    }

    // ---- engine entry points ----
    void Awake();
    void OnDestroy();

    zembla::Ref<OrvexEngine::Mesh> spriteMesh;
    ArrayRef<Vector3> vertexBuffer;
    ArrayRef<Vector3> normalBuffer;
    ArrayRef<Vector4> tangentBuffer;
    ArrayRef<OrvexEngine::Color32> colorBuffer;

private:
    void RebuildBody();
    void RefreshGeometryBody();
    void RefreshVerticesBody();
    void RefreshColorsBody();
    // Buffers sized for the current entry.
    void AllocateBuffers(zorpSpriteEntry& entry);
};
} // namespace sprite_kit
