#pragma once

// Layout groups: components on a rect transform that size and place its
// child rect transforms and report their own minimum, preferred and flexible
// sizes to their parent. LayoutGroup is the base; the linear groups put their
// children in a row (horizontal) or a column (vertical), in child order.
//
// The child list is refilled in place by every horizontal calculation pass
// and read by the later passes of the same rebuild; between rebuilds the
// totals keep their last values. Axis 0 is horizontal, 1 vertical.
//
// Main thread only.

#include "managed/OrvexEngine/RectOffset.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/UI/Layout/LayoutInterfaces.h"
#include "managed/UI/Layout/LayoutUtility.h"
#include "managed/UI/PropertyChangeHelpers.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
namespace layout_attributes
{
// The attribute of the layout components: a rect transform is required.
zembla::Object* RequiresRectTransform();
} // namespace layout_attributes

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup
{
    ZEMBLA_CLASS(LayoutGroup, UIBehaviour)
public:
    // The padding (all insets 0) and the child list.
    void Ctor();

    zembla::Ref<RectOffset> get_padding() { return m_Padding; }
    void set_padding(zembla::Ref<RectOffset> value) { SetLayoutPropertyIfChanged(m_Padding, value); }
    TextAnchor get_childAlignment() { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value) { SetLayoutPropertyIfChanged(m_ChildAlignment, value); }
    // The object's own rect transform, looked up again when gone.
    zembla::Ref<RectTransform> get_rectTransform();
    zembla::Ref<ManagedList<RectTransform>> get_rectChildren() { return m_RectChildren; }

    // Refills the child list: active rect-transform children, without those
    // whose every ignorer ignores layout.
    void CalculateHorizontalInput() override;
    float get_minWidth() override { return m_TotalMinSize.x; }
    float get_preferredWidth() override { return m_TotalPreferredSize.x; }
    float get_flexibleWidth() override { return m_TotalFlexibleSize.x; }
    float get_minHeight() override { return m_TotalMinSize.y; }
    float get_preferredHeight() override { return m_TotalPreferredSize.y; }
    float get_flexibleHeight() override { return m_TotalFlexibleSize.y; }
    int32_t get_layoutPriority() override { return 0; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    void OnRectTransformDimensionsChange() override;
    virtual void OnTransformChildrenChanged() { SetDirty(); }

    float GetTotalMinSize(int32_t axis) { return axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y; }
    float GetTotalPreferredSize(int32_t axis)
    {
        return axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y;
    }
    float GetTotalFlexibleSize(int32_t axis)
    {
        return axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y;
    }
    // Where a block of the given size (padding excluded) starts along the
    // axis for the child alignment: at the padding, centred in the surplus,
    // or after all of it.
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    void SetLayoutInput(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    // Places the child from the left edge (axis 0) or the top edge (axis 1);
    // a null child is skipped.
    void PlaceChild(zembla::Ref<RectTransform> child, int32_t axis, float position, float size);
    // No parent, or a parent without any layout group component.
    bool get_isRootGroup();
    // Queues a rebuild of the layout tree while active.
    void SetDirty();

    // Stores the value and marks the group dirty only on a real change.
    template <class T> void SetLayoutPropertyIfChanged(T& currentValue, T newValue)
    {
        if (SetValueIfChanged(currentValue, newValue))
            SetDirty();
    }
    template <class T> void SetLayoutPropertyIfChanged(zembla::Ref<T>& currentValue, zembla::Ref<T> newValue)
    {
        if (SetReferenceIfChanged(currentValue, newValue))
            SetDirty();
    }

    // The padding sum of the axis as a float.
    float PaddingSum(int32_t axis);
    // The size of the group's rect along the axis.
    float RectSize(int32_t axis);

    zembla::Ref<RectOffset> m_Padding;
    TextAnchor m_ChildAlignment;
    zembla::Ref<RectTransform> m_Rect;
    DrivenTransformTracker m_Tracker;
    Vector2 m_TotalMinSize;
    Vector2 m_TotalPreferredSize;
    Vector2 m_TotalFlexibleSize;
    zembla::Ref<ManagedList<RectTransform>> m_RectChildren;
};

// The shared base of the row and the column: a spacing between neighbours,
// and per axis a flag that counts every child's flexible size as at least 1.
class LinearLayoutGroup : public LayoutGroup
{
    ZEMBLA_CLASS(LinearLayoutGroup, LayoutGroup)
public:
    // Both force-expand flags on, then the base's construction.
    void Ctor();

    float get_spacing() { return m_Spacing; }
    void set_spacing(float value) { SetLayoutPropertyIfChanged(m_Spacing, value); }
    bool get_childForceExpandWidth() { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetLayoutPropertyIfChanged(m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value)
    {
        SetLayoutPropertyIfChanged(m_ChildForceExpandHeight, value);
    }

    // The group's totals on the axis from its children's sizes.
    void ComputeAxis(int32_t axis, bool isVertical);
    // Sizes and places the children on the axis.
    void ArrangeAxis(int32_t axis, bool isVertical);

    float m_Spacing;
    bool m_ChildForceExpandWidth;
    bool m_ChildForceExpandHeight;

private:
    using ChildSizes = LayoutUtility::AxisSizes;
    ChildSizes SizesOf(RectTransform* child, int32_t axis);
};

// Children in a row, left to right in child order.
class HorizontalLayoutGroup : public LinearLayoutGroup
{
    ZEMBLA_CLASS(HorizontalLayoutGroup, LinearLayoutGroup)
public:
    void Ctor() { LinearLayoutGroup::Ctor(); }
    void CalculateHorizontalInput() override;
    void CalculateVerticalInput() override { ComputeAxis(1, false); }
    void ApplyHorizontalLayout() override { ArrangeAxis(0, false); }
    void ApplyVerticalLayout() override { ArrangeAxis(1, false); }
};

// Children in a column, top to bottom in child order.
class VerticalLayoutGroup : public LinearLayoutGroup
{
    ZEMBLA_CLASS(VerticalLayoutGroup, LinearLayoutGroup)
public:
    void Ctor() { LinearLayoutGroup::Ctor(); }
    void CalculateHorizontalInput() override;
    void CalculateVerticalInput() override { ComputeAxis(1, true); }
    void ApplyHorizontalLayout() override { ArrangeAxis(0, true); }
    void ApplyVerticalLayout() override { ArrangeAxis(1, true); }
};
} // namespace OrvexEngine
