#pragma once

// Two small layout components. LayoutElement states its object's own
// minimum, preferred and flexible sizes at priority 1, overriding the other
// layout elements there wherever it sets a size (0 or more), and can drop its
// object out of the parent group's layout. ContentSizeFitter sizes its own
// rect transform, per axis, to the minimum or preferred size that the layout
// elements of its object report; it runs in the layout passes before the
// object's other controllers.
//
// Main thread only.

#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Layout/LayoutInterfaces.h"
#include "managed/UI/PropertyChangeHelpers.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer
{
    ZEMBLA_CLASS(LayoutElement, UIBehaviour)
public:
    // Every size unset (-1).
    void Ctor();

    bool get_ignoreLayout() override { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value) { SetProperty(m_IgnoreLayout, value); }
    float get_minWidth() override { return m_MinWidth; }
    void set_minWidth(float value) { SetProperty(m_MinWidth, value); }
    float get_minHeight() override { return m_MinHeight; }
    void set_minHeight(float value) { SetProperty(m_MinHeight, value); }
    float get_preferredWidth() override { return m_PreferredWidth; }
    void set_preferredWidth(float value) { SetProperty(m_PreferredWidth, value); }
    float get_preferredHeight() override { return m_PreferredHeight; }
    void set_preferredHeight(float value) { SetProperty(m_PreferredHeight, value); }
    float get_flexibleWidth() override { return m_FlexibleWidth; }
    void set_flexibleWidth(float value) { SetProperty(m_FlexibleWidth, value); }
    float get_flexibleHeight() override { return m_FlexibleHeight; }
    void set_flexibleHeight(float value) { SetProperty(m_FlexibleHeight, value); }
    int32_t get_layoutPriority() override { return 1; }
    // The sizes are stored, not computed.
    void CalculateHorizontalInput() override {}
    void CalculateVerticalInput() override {}

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override { SetDirty(); }
    void OnBeforeTransformParentChanged() override { SetDirty(); }
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    // While active, queues a rebuild of the layout tree above its rect transform.
    void SetDirty();

    bool m_IgnoreLayout;
    float m_MinWidth;
    float m_MinHeight;
    float m_PreferredWidth;
    float m_PreferredHeight;
    float m_FlexibleWidth;
    float m_FlexibleHeight;

private:
    template <class T> void SetProperty(T& field, T value)
    {
        if (SetValueIfChanged(field, value))
            SetDirty();
    }
};

enum class FitMode : int32_t
{
    Unconstrained = 0, // the axis is left alone
    MinSize = 1,
    PreferredSize = 2, // and any other value
};
ZEMBLA_ENUM(FitMode);

class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController
{
    ZEMBLA_CLASS(ContentSizeFitter, UIBehaviour)
public:
    FitMode get_horizontalFit() { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode get_verticalFit() { return m_VerticalFit; }
    void set_verticalFit(FitMode value);
    zembla::Ref<RectTransform> get_rectTransform();

    void ApplyHorizontalLayout() override;
    void ApplyVerticalLayout() override { FitAxis(1); }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    void SetDirty();

    FitMode m_HorizontalFit;
    FitMode m_VerticalFit;
    zembla::Ref<RectTransform> m_Rect;
    DrivenTransformTracker m_Tracker;

private:
    void FitAxis(int32_t axis);
};
} // namespace OrvexEngine
