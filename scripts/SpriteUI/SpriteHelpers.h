#pragma once

// The generic helpers of the sprite kit, written once for any sprite,
// component or asset type: adding a sprite component that shows one sprite
// of a collection (rebuilt even when it already showed it), adding any
// component, and loading kit resources by key or by name through the kit's
// settings asset and its holder assets. They keep no state. Main thread only.

#include "scripts/SpriteKit/KitSystem.h"
#include "scripts/SpriteKit/Sprite.h"

namespace sprite_ui
{
// T derives from the kit's base sprite.
template <class T>
zembla::Ref<T> AddSpriteComponent(OrvexEngine::GameObject* gameObject,
                                  zembla::Ref<sprite_kit::zorpSpriteCollectionData> collection,
                                  int32_t spriteIndex)
{
    return sprite_kit::zorpSprite::AddSprite<T>(gameObject, collection, spriteIndex);
}

// Null, with one error naming the sprite and the collection, when the
// collection has no sprite of that name; nothing is added then.
template <class T>
zembla::Ref<T> AddSpriteComponentByName(OrvexEngine::GameObject* gameObject,
                                        zembla::Ref<sprite_kit::zorpSpriteCollectionData> collection,
                                        zembla::Ref<zembla::String> spriteName)
{
    return sprite_kit::zorpSprite::AddSprite<T>(gameObject, collection, spriteName);
}

// A new game object showing the one sprite made from the texture's region
// with its anchor (the kit's run-time collection builder); null, and no
// object, when no collection is made.
template <class T>
zembla::Ref<OrvexEngine::GameObject> CreateSpriteObject(zembla::Ref<OrvexEngine::Texture> texture,
                                                        zembla::Ref<sprite_kit::zorpSpriteSizing> sizing,
                                                        OrvexEngine::Rect region, OrvexEngine::Vector2 anchor)
{
    return sprite_kit::zorpSprite::SpawnFromTexture<T>(texture, sizing, region, anchor);
}

template <class T> zembla::Ref<T> AddComponentTo(OrvexEngine::GameObject* gameObject)
{
    return zembla::Ref<T>(gameObject->AddComponent<T>());
}

// The asset of the holder with that resource name, when it is a T.
template <class T> zembla::Ref<T> LoadNamedResource(zembla::Ref<zembla::String> resourceName)
{
    return sprite_kit::zorpKitSystem::LoadResource<T>(resourceName);
}

// On the given settings asset: the resource of the first entry with that key
// (ordinal), when it is a T; empty slots are skipped.
template <class T>
zembla::Ref<T> FindResourceEntry(sprite_kit::zorpKitSystem& settings, zembla::Ref<zembla::String> key)
{
    return settings.ResourceByKey<T>(key);
}

// Through the settings asset the kit finds or makes.
template <class T> zembla::Ref<T> LoadResourceByKey(zembla::Ref<zembla::String> key)
{
    return sprite_kit::zorpKitSystem::LoadByKey<T>(key);
}
template <class T> zembla::Ref<T> LoadResourceByName(zembla::Ref<zembla::String> resourceName)
{
    return LoadNamedResource<T>(resourceName);
}
} // namespace sprite_ui
