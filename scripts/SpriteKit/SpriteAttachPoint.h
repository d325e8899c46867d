#pragma once

// zorpSpriteAttachPoint: one child transform per attach point name of the
// sprite on its game object, placed, scaled and turned with the sprite's
// scale whenever the sprite changes, so that objects parented to them follow
// the sprite's frames. Transforms the current sprite has no point for can be
// deactivated; the list only grows and is reused by name. Main thread only.

#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/SpriteKit/BaseSprite.h"

namespace sprite_kit
{
class zorpSpriteAttachPoint : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpSpriteAttachPoint, OrvexEngine::MonoBehaviour)
public:
    static constexpr int32_t kInitialMarkCount = 32;

    void Ctor();

    // Places the transforms for the sprite's current entry, creating the
    // missing ones (null reference error without a sprite).
    void UpdateAttachPoints(zembla::Ref<zorpBaseSprite> sprite);
    // Sets the transform to the point at the target sprite's scale.
    void PlacePoint(zembla::Ref<zorpAttachPointEntry> entry, zembla::Ref<OrvexEngine::Transform> transform);

    // ---- engine entry points ----
    void Start();
    void OnEnable();
    void OnDisable();

    zembla::Ref<zorpBaseSprite> targetSprite;
    zembla::Ref<zembla::List<zembla::Ref<OrvexEngine::Transform>>> pointTransforms;
    static ArrayRef<bool> pointUsed;
    bool disableUnusedPoints;
    zembla::Ref<zorpSpriteUpdatedHandler> updateHandler;

private:
    static void Place(zorpAttachPointEntry& entry, OrvexEngine::Transform& transform, Vector3 scale);
    // The game object's sprite when none is set.
    void FindTargetSprite();
};
} // namespace sprite_kit
