#pragma once

// zorpClippedSprite: the part of a quad entry between two corners given as
// fractions of its untrimmed rectangle, cut in positions and texture
// coordinates alike (a progress bar, a partly revealed picture). Entries that
// are not a single quad show nothing. Main thread only.

#include "managed/OrvexEngine/Math/Geometry.h"
#include "scripts/SpriteKit/BaseSprite.h"

namespace sprite_kit
{
class zorpClippedSprite : public zorpBaseSprite
{
    ZEMBLA_CLASS(zorpClippedSprite, zorpBaseSprite)
public:
    void Ctor();

    void RefreshMaterial() override { AssignEntryMaterial(); }
    void RefreshColors() override;
    void RefreshVertices() override;
    void RefreshGeometry() override { RefreshVertices(); }
    int32_t VertexCount() override { return 4; }
    void Rebuild() override;
    void AdjustBounds(Vector3 minDelta, Vector3 maxDelta) override;
    void SyncCollider() override;
    void SetUpCollider() override { SyncCollider(); }

    Vector2 get_ClipMin() const { return clipMin; }
    void set_ClipMin(Vector2 value);
    Vector2 get_ClipMax() const { return clipMax; }
    void set_ClipMax(Vector2 value);
    OrvexEngine::Rect get_ClipRect();
    void set_ClipRect(OrvexEngine::Rect value);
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
    Vector2 clipMin;
    Vector2 clipMax;
    OrvexEngine::Rect clipRectCache;
    bool fitBoxCollider;
    Vector3 colliderCenter;
    Vector3 colliderHalfSize;

private:
    void LayOutVertices();
    void FillTint();
};
} // namespace sprite_kit
