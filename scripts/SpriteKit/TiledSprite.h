#pragma once

// zorpTiledSprite: a rectangle of a size in texels filled with copies of one
// quad entry side by side; the last column and row are cut so the rectangle
// is covered exactly. An optional box collider is fitted to the rectangle.
// Main thread only.

#include "scripts/SpriteKit/BaseSprite.h"

namespace sprite_kit
{
class zorpTiledSprite : public zorpBaseSprite
{
    ZEMBLA_CLASS(zorpTiledSprite, zorpBaseSprite)
public:
    void Ctor();

    void RefreshMaterial() override { AssignEntryMaterial(); }
    void RefreshColors() override;
    void RefreshVertices() override { Rebuild(); }
    void RefreshGeometry() override { Rebuild(); }
    // As the sliced sprite answers; both refresh paths rebuild anyway.
    int32_t VertexCount() override { return 16; }
    void Rebuild() override;
    void AdjustBounds(Vector3 minDelta, Vector3 maxDelta) override;
    void SyncCollider() override { SyncFittedBox(fitBoxCollider, colliderCenter, colliderHalfSize); }
    void SetUpCollider() override { SyncCollider(); }

    Vector2 get_SizeInTexels() const { return sizeInTexels; }
    void set_SizeInTexels(Vector2 value);
    AnchorPoint get_Anchor() const { return anchorPoint; }
    void set_Anchor(AnchorPoint value);
    bool get_FitBoxCollider() const { return fitBoxCollider; }
    void set_FitBoxCollider(bool value);

    // ---- engine entry points ----
    void Awake();
    void OnDestroy();

    zembla::Ref<OrvexEngine::Mesh> spriteMesh;
    ArrayRef<Vector2> uvBuffer;
    ArrayRef<Vector3> vertexBuffer;
    ArrayRef<OrvexEngine::Color32> colorBuffer;
    ArrayRef<Vector3> normalBuffer;
    ArrayRef<Vector4> tangentBuffer;
    ArrayRef<int32_t> indexBuffer;
    Vector2 sizeInTexels;
    AnchorPoint anchorPoint;
    bool fitBoxCollider;
    Vector3 colliderCenter;
    Vector3 colliderHalfSize;

private:
    void FillTint();
};
} // namespace sprite_kit
