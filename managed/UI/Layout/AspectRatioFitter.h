#pragma once

// Keeps its own rect transform at a width-to-height ratio: one side follows
// the other, or the rect is stretched over its parent and sized to fit inside
// it or to cover it. It applies its size at once when its settings or its rect
// change, not in the layout passes. While the ratio is 0 or below, the modes
// that divide by it leave the rect transform as it is.
//
// Main thread only.

#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Layout/LayoutInterfaces.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
enum class AspectFitMode : int32_t
{
    None = 0,
    WidthDrivesHeight = 1,
    HeightDrivesWidth = 2,
    FitInsideParent = 3,
    CoverParent = 4,
};
ZEMBLA_ENUM(AspectFitMode);

class AspectRatioFitter : public UIBehaviour, public ILayoutSelfController
{
    ZEMBLA_CLASS(AspectRatioFitter, UIBehaviour)
public:
    void Ctor() { m_AspectRatio = 1.0f; }

    AspectFitMode get_fitMode() { return m_AspectMode; }
    void set_fitMode(AspectFitMode value);
    float get_aspectRatio() { return m_AspectRatio; }
    void set_aspectRatio(float value);
    zembla::Ref<RectTransform> get_rectTransform();

    // The size is applied directly, not in the layout passes.
    void ApplyHorizontalLayout() override {}
    void ApplyVerticalLayout() override {}

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { ApplyAspect(); }
    void SetDirty();
    void ApplyAspect();

    // The parent's rect size, (0, 0) without a parent rect transform.
    Vector2 ParentSize();
    // The size delta that gives the rect that size on the axis for its anchors.
    float SizeDeltaFor(float size, int32_t axis);

    AspectFitMode m_AspectMode;
    float m_AspectRatio;
    zembla::Ref<RectTransform> m_Rect;
    DrivenTransformTracker m_Tracker;
};
} // namespace OrvexEngine
