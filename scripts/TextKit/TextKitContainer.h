#pragma once

// TextKitContainer ("Layout/Text Container"): the layout rectangle of a 3D
// text, a size with a pivot from nine anchor positions and four margins,
// kept in step with the object's RectTransform. Every change recomputes the
// corners and hands the margins to the text, which rebuilds. A width or
// height marked default follows the text's preferred size.
//
// Main thread only.

#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/UIBehaviour.h"

#include <cstdint>

namespace text_kit
{
class TextKit3D;

enum class TextKitContainerAnchor : int32_t
{
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Middle = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
    Custom = 9,
};
ZEMBLA_ENUM(TextKitContainerAnchor);

class TextKitContainer : public OrvexEngine::UIBehaviour
{
    ZEMBLA_CLASS(TextKitContainer, OrvexEngine::UIBehaviour)
public:
    using Vector2 = OrvexEngine::Vector2;
    using Vector3 = OrvexEngine::Vector3;
    using Vector4 = OrvexEngine::Vector4;

    // A rect-transform size of exactly this is never copied into the container.
    static inline const Vector2 k_defaultSize{100.0f, 100.0f};
    // The pivot of an anchor position; Custom gives (0, 0).
    static Vector2 PivotOf(TextKitContainerAnchor anchor);
    // The first of the nine anchor positions whose pivot equals this one, or Custom.
    static TextKitContainerAnchor AnchorOf(Vector2 pivot);

    void Ctor();
    void Awake() override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

    bool get_hasChanged() { return m_hasChanged; }
    void set_hasChanged(bool value) { m_hasChanged = value; }
    Vector2 get_pivot() { return m_pivot; }
    void set_pivot(Vector2 value);
    TextKitContainerAnchor get_anchorPosition() { return m_anchorPosition; }
    void set_anchorPosition(TextKitContainerAnchor value);
    OrvexEngine::Rect get_rect() { return m_rect; }
    void set_rect(OrvexEngine::Rect value);
    Vector2 get_size() { return Vector2(m_rect.width, m_rect.height); }
    void set_size(Vector2 value);
    float get_width() { return m_rect.width; }
    // No equality test: the same width still clears its default flag.
    void set_width(float value);
    float get_height() { return m_rect.height; }
    void set_height(float value);
    bool get_defaultWidthInUse() { return m_defaultWidthInUse; }
    bool get_defaultHeightInUse() { return m_defaultHeightInUse; }
    bool get_fitsContent() { return m_fitsContent; }
    void set_fitsContent(bool value) { m_fitsContent = value; }
    Vector4 get_margins() { return m_margins; }
    void set_margins(Vector4 value);
    zembla::Ref<zembla::Array<Vector3>> get_corners() { return m_corners; }
    zembla::Ref<zembla::Array<Vector3>> get_worldCorners() { return m_worldCorners; }
    zembla::Ref<zembla::Array<Vector3>> GetWorldCorners();
    Vector3 get_normal() { return m_normal; }
    zembla::Ref<OrvexEngine::RectTransform> get_rectTransform();

    // Corners relative to the pivot (bottom-left, top-left, top-right,
    // bottom-right); the rect transform takes the pivot.
    void RecomputeCorners();
    void RecomputeWorldCorners();
    // Corners, world corners, the rect transform's size and the text's margins.
    void NotifyTextOfChange();

    bool m_hasChanged;
    Vector2 m_pivot;
    TextKitContainerAnchor m_anchorPosition;
    OrvexEngine::Rect m_rect;
    bool m_defaultWidthInUse;
    bool m_defaultHeightInUse;
    bool m_fitsContent;
    zembla::Ref<zembla::Array<Vector3>> m_corners;
    zembla::Ref<zembla::Array<Vector3>> m_worldCorners;
    Vector3 m_normal;
    Vector4 m_margins;
    // Engine-object references, looked up again once their object is gone
    // (the text destroyed, a rect transform replacing the transform).
    zembla::Ref<OrvexEngine::RectTransform> m_cachedRectTransform;
    zembla::Ref<OrvexEngine::Transform> m_cachedTransform;
    zembla::Ref<TextKit3D> m_textComponent;

private:
    void Changed();
    OrvexEngine::Transform* LiveTransform();
    TextKit3D* LiveText();
};
} // namespace text_kit
