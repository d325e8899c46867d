#pragma once

// zorpSlicedSprite: one quad entry drawn as a nine-cell grid of any size in
// texels; the corners keep their size, the edges stretch one way and the
// centre both. Entries that are not a single quad show nothing. Sprites saved
// in the older layout (size in the scale, anchor implied by the entry) are
// converted on their first rebuild. Main thread only.

#include "scripts/SpriteKit/BaseSprite.h"

namespace sprite_kit
{
class zorpSlicedSprite : public zorpBaseSprite
{
    ZEMBLA_CLASS(zorpSlicedSprite, zorpBaseSprite)
public:
    void Ctor();

    void RefreshMaterial() override { AssignEntryMaterial(); }
    void RefreshColors() override;
    void RefreshVertices() override;
    void RefreshGeometry() override { RefreshVertices(); }
    int32_t VertexCount() override { return 16; }
    void Rebuild() override;
    void AdjustBounds(Vector3 minDelta, Vector3 maxDelta) override;
    void SyncCollider() override;
    void SetUpCollider() override { SyncCollider(); }

    Vector2 get_SizeInTexels() const { return sizeInTexels; }
    void set_SizeInTexels(Vector2 value);
    AnchorPoint get_Anchor() const { return anchorPoint; }
    void set_Anchor(AnchorPoint value);
    bool get_HollowCenter() const { return hollowCenter; }
    void set_HollowCenter(bool value);
    void SetInsets(float left, float bottom, float right, float top);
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
    bool hollowCenter;
    bool legacyLayout;
    float insetTop;
    float insetBottom;
    float insetLeft;
    float insetRight;
    bool fitBoxCollider;
    Vector3 colliderCenter;
    Vector3 colliderHalfSize;

private:
    void LayOutVertices();
    void UpgradeLegacyLayout();
    void FillTint();
    void WriteIndices();
};
} // namespace sprite_kit
