#pragma once

// The sprite graphic: draws its sprite (or, without one, the plain quad)
// stretched, nine-sliced, tiled or partly filled along a straight or radial
// direction. It answers the layout system with the sprite's size, can size
// its rect to the sprite and can let raycasts through the sprite's
// transparent texels. A swap sprite, while set, is drawn instead of the
// assigned one.
//
// Main thread only: the scratch arrays are shared by every image, so mesh
// building is not re-entrant.

#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/Sprite.h"
#include "managed/UI/Graphics/MaskableGraphic.h"
#include "managed/UI/Graphics/RaycastLocationFilter.h"
#include "managed/UI/Layout/LayoutInterfaces.h"

namespace OrvexEngine
{
class Image : public MaskableGraphic,
              public ISerializationCallbackReceiver,
              public ILayoutElement,
              public IRaycastLocationFilter
{
    ZEMBLA_CLASS(Image, MaskableGraphic)
public:
    enum ImageType : int32_t
    {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    };
    enum FillMethod : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        RadialQuarter = 2,
        RadialHalf = 3,
        RadialFull = 4,
    };

    // The defaults; images build through the vertex helper.
    void Ctor();

    zembla::Ref<Sprite> get_sprite() { return m_Sprite; }
    void set_sprite(zembla::Ref<Sprite> value);
    // The shown sprite: the swap sprite while it is alive, else the assigned one.
    zembla::Ref<Sprite> get_swapSprite() { return ShownSprite(); }
    void set_swapSprite(zembla::Ref<Sprite> value);
    int32_t get_type() { return m_Type; }
    void set_type(int32_t value);
    bool get_keepAspect() { return m_KeepAspect; }
    void set_keepAspect(bool value);
    bool get_drawCenter() { return m_DrawCenter; }
    void set_drawCenter(bool value);
    int32_t get_fillMethod() { return m_FillMethod; }
    // A new method starts filling from its first origin.
    void set_fillMethod(int32_t value);
    float get_fillFraction() { return m_FillFraction; }
    // Clamped to 0..1.
    void set_fillFraction(float value);
    bool get_clockwise() { return m_Clockwise; }
    void set_clockwise(bool value);
    int32_t get_fillStart() { return m_FillStart; }
    void set_fillStart(int32_t value);
    float get_alphaHitThreshold() { return m_AlphaHitThreshold; }
    void set_alphaHitThreshold(float value) { m_AlphaHitThreshold = value; }
    bool get_hasSpriteBorder();
    // The assigned sprite's pixels per unit (100 without one) over the
    // canvas's reference pixels per unit (100 without a canvas).
    float get_pixelsPerUnit();

    zembla::Ref<Texture> get_drawTexture() override;
    void OnPopulateMesh(zembla::Ref<VertexHelper> vh) override;
    using MaskableGraphic::OnPopulateMesh;
    // The rect sized to the shown sprite in canvas units.
    void ResizeToNative() override;

    // ---- serialization callbacks ----
    void OnBeforeSerialize() override {}
    // Repairs a fill origin out of range for its method and the fill fraction.
    void OnAfterDeserialize() override;

    // ---- layout element ----
    void CalculateHorizontalInput() override {}
    void CalculateVerticalInput() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    // ---- raycast location filter ----
    // True where the shown sprite's alpha reaches the threshold; an
    // unreadable sprite texture is logged and accepts.
    bool AcceptsRaycastAt(Vector2 screenPoint, zembla::Ref<Camera> eventCamera) override;

    // ---- fields, in order ----
    zembla::Ref<Sprite> m_Sprite;
    zembla::Ref<Sprite> m_SwapSprite;
    int32_t m_Type;
    bool m_KeepAspect;
    bool m_DrawCenter;
    int32_t m_FillMethod;
    float m_FillFraction;
    bool m_Clockwise;
    int32_t m_FillStart;
    float m_AlphaHitThreshold;

    // Shared by every image, made once.
    static zembla::Ref<zembla::Array<Vector2>> s_EdgePositions;
    static zembla::Ref<zembla::Array<Vector2>> s_EdgeUVs;
    static zembla::Ref<zembla::Array<Vector3>> s_QuadPositions;
    static zembla::Ref<zembla::Array<Vector3>> s_QuadUVs;

private:
    zembla::Ref<Sprite> ShownSprite();
    static void MakeScratchArrays();
    // (xMin, yMin, xMax, yMax) of the shown sprite's opaque part in the rect.
    Vector4 GetDrawArea(bool keepAspect);
    void BuildSimpleMesh(VertexHelper* vh, bool keepAspect);
    void BuildSlicedMesh(VertexHelper* vh);
    void BuildTiledMesh(VertexHelper* vh);
    void BuildFilledMesh(VertexHelper* vh, bool keepAspect);
    void AddCornerQuad(VertexHelper* vh, Color32 color);
    // The rect-local point as a pixel point of the mapped sprite's rect.
    Vector2 MapToSprite(Vector2 local, const Rect& r, Sprite* mapped);
};
} // namespace OrvexEngine
