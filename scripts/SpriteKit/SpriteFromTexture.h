#pragma once

// zorpSpriteFromTexture: shows a whole texture as one sprite on its own game
// object. It builds and owns a one-sprite collection on a hidden object of
// its own (not saved), rebuilt when asked and destroyed with the component.
// Main thread only.

#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/SpriteSizing.h"

namespace sprite_kit
{
class zorpSpriteFromTexture : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpSpriteFromTexture, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    // Destroys the collection built before and, for a texture, builds one of
    // the whole texture with the anchor's point at the origin and shows it.
    // A null texture only destroys the old collection.
    void Create(zembla::Ref<zorpSpriteSizing> spriteSizing, zembla::Ref<OrvexEngine::Texture> texture,
                AnchorPoint anchorPoint);
    void Create();
    void ForceBuild();
    bool HasGeneratedData() { return generatedData != nullptr; }
    // The sprite showing the texture: the cached one, else any sprite on the
    // object, else a plain sprite added (with a message).
    zembla::Ref<zorpBaseSprite> get_SpriteComponent();
    static Vector2 AnchorOffset(AnchorPoint anchorPoint, int32_t width, int32_t height);

    void OnDestroy();

    zembla::Ref<OrvexEngine::Texture> sourceTexture;
    zembla::Ref<zorpSpriteSizing> sizing;
    AnchorPoint anchor;
    zembla::Ref<zorpSpriteCollectionData> generatedData;
    zembla::Ref<zorpBaseSprite> spriteComponent;

private:
    void DestroyGeneratedData();
};
} // namespace sprite_kit
