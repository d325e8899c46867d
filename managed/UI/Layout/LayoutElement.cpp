/*
 * Holds a layout component's stored sizes and fits a rect to its content, without laying anything
 * out when a value changes. Changes instead queue a rebuild through LayoutRebuilder. During the
 * layout passes the fitter asks LayoutUtility for the sizes that its own object's layout elements
 * report and writes one axis per call. The horizontal pass has to come first, because it also
 * empties the record of driven properties that both passes add to. The describe functions at the
 * end register the types, their fields and their methods with the runtime.
 */
#include "managed/UI/Layout/LayoutElement.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Layout/LayoutGroup.h"
#include "managed/UI/Layout/LayoutRebuilder.h"
#include "managed/UI/Layout/LayoutUtility.h"

namespace OrvexEngine
{
using zembla::Ref;

void LayoutElement::Ctor()
{
    // Zero cannot stand for "unset" here: 0 is a valid size that overrides the object's other
    // layout elements, so the defaults have to be negative.
    m_MinWidth = -1.0f;
    m_MinHeight = -1.0f;
    m_PreferredWidth = -1.0f;
    m_PreferredHeight = -1.0f;
    m_FlexibleWidth = -1.0f;
    m_FlexibleHeight = -1.0f;
}

void LayoutElement::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutElement::OnDisable()
{
    SetDirty();
    UIBehaviour::OnDisable();
}

// The property setters, the enable and disable hooks, animation and both parent-change hooks end
// here. Being called before and after a parent change, it marks the tree the object leaves as well
// as the one it joins. A value set while inactive is still stored; OnEnable marks the tree later.
void LayoutElement::SetDirty()
{
    if (!IsActive())
        return;
    // A transform that is not a rect transform marks nothing.
    if (auto* rect = LayoutUtility::AsRectTransform(get_transform()))
        LayoutRebuilder::MarkForRebuild(Ref<RectTransform>(rect));
}

// Looks the rect up on first use and again whenever the kept reference fails the engine's own
// object test, which is used here in place of a plain null check. The result can still fail that
// test, so FitAxis repeats it.
Ref<RectTransform> ContentSizeFitter::get_rectTransform()
{
    if (!OrvexEngine::Object::op_Implicit(m_Rect.Get()))
        m_Rect = Ref<RectTransform>(GetComponent<RectTransform>());
    return m_Rect;
}

// Assigning the mode already in force queues nothing. While the fitter is inactive the new mode is
// stored and takes effect through the rebuild that OnEnable queues.
void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    if (SetValueIfChanged(m_HorizontalFit, value))
        SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetValueIfChanged(m_VerticalFit, value))
        SetDirty();
}

void ContentSizeFitter::ApplyHorizontalLayout()
{
    // Cleared in this pass only. ApplyVerticalLayout adds to the same tracker, and clearing there
    // would drop what the horizontal fit has just recorded. It is also cleared when both axes are
    // unconstrained, so a rect that is no longer fitted does not stay recorded as driven.
    m_Tracker.Clear();
    FitAxis(0);
}

void ContentSizeFitter::FitAxis(int32_t axis)
{
    // Axis 0 is horizontal; 1 is vertical.
    const FitMode mode = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    // Leaves before the tracker is touched, so an unconstrained axis neither records nor resizes
    // anything.
    if (mode == FitMode::Unconstrained)
        return;
    Ref<RectTransform> rect = get_rectTransform();
    if (!OrvexEngine::Object::op_Implicit(rect.Get()))
        return;
    m_Tracker.Add(Ref<OrvexEngine::Object>(this), rect, kDrivenTransformPropertiesAll);
    // With a minimum of 40 and a preferred size of 120, MinSize gives 40 and PreferredSize gives
    // 120. A stored number outside the enum also takes the preferred branch and gives 120.
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                : LayoutUtility::GetPreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(axis == 0 ? kRectAxisHorizontal : kRectAxisVertical, size);
}

void ContentSizeFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void ContentSizeFitter::OnDisable()
{
    // Without this the rect would stay recorded as driven by a fitter that no longer sizes it.
    m_Tracker.Clear();
    // Whatever its active state: the tree is laid out again without it.
    LayoutRebuilder::MarkForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

// Unlike OnDisable, this marks nothing while the component is inactive.
void ContentSizeFitter::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkForRebuild(get_rectTransform());
}

void ZemblaDescribe(zembla::ClassBuilder<LayoutElement>& c)
{
    using E = LayoutElement;
    c.Name("OrvexEngine.UI", "LayoutElement").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILayoutElement>();
    c.Implements<ILayoutIgnorer>();
    // The attribute is built by a factory function shared with ContentSizeFitter and LayoutGroup,
    // so the three state the same requirement.
    c.Attribute<RequiresComponentsAttribute>(&layout_attributes::RequiresRectTransform);
    // The fields are private in the metadata although public in C++; SerializeField is what
    // includes them in the saved data all the same.
    ZEMBLA_FIELD(c, E, m_IgnoreLayout, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_MinWidth, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_MinHeight, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_PreferredWidth, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_PreferredHeight, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_FlexibleWidth, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, E, m_FlexibleHeight, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    c.Method<&E::Ctor>(".ctor", zembla::kMethodAttrFamily);
    // Accessors differ from the other public virtual methods only by the special-name flag, which
    // marks them as property accessors.
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kAccessor = kVirtual | zembla::kMethodAttrSpecialName;
    c.Method<&E::get_ignoreLayout>("get_ignoreLayout", kAccessor);
    c.Method<&E::set_ignoreLayout>("set_ignoreLayout", kAccessor);
    c.Method<&E::get_minWidth>("get_minWidth", kAccessor);
    c.Method<&E::set_minWidth>("set_minWidth", kAccessor);
    c.Method<&E::get_minHeight>("get_minHeight", kAccessor);
    c.Method<&E::set_minHeight>("set_minHeight", kAccessor);
    c.Method<&E::get_preferredWidth>("get_preferredWidth", kAccessor);
    c.Method<&E::set_preferredWidth>("set_preferredWidth", kAccessor);
    c.Method<&E::get_preferredHeight>("get_preferredHeight", kAccessor);
    c.Method<&E::set_preferredHeight>("set_preferredHeight", kAccessor);
    c.Method<&E::get_flexibleWidth>("get_flexibleWidth", kAccessor);
    c.Method<&E::set_flexibleWidth>("set_flexibleWidth", kAccessor);
    c.Method<&E::get_flexibleHeight>("get_flexibleHeight", kAccessor);
    c.Method<&E::set_flexibleHeight>("set_flexibleHeight", kAccessor);
    c.Method<&E::get_layoutPriority>("get_layoutPriority", kAccessor);
    c.Method<&E::CalculateHorizontalInput>("CalculateHorizontalInput", kVirtual);
    c.Method<&E::CalculateVerticalInput>("CalculateVerticalInput", kVirtual);
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&E::OnEnable>("OnEnable", kOverride);
    c.Method<&E::OnDisable>("OnDisable", kOverride);
    c.Method<&E::OnTransformParentChanged>("OnTransformParentChanged", kOverride);
    c.Method<&E::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", kOverride);
    c.Method<&E::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kOverride);
    c.Method<&E::SetDirty>("SetDirty", zembla::kMethodAttrFamily);
}
ZEMBLA_REGISTER(LayoutElement);

void ZemblaDescribe(zembla::ClassBuilder<FitMode>& c)
{
    c.Name("OrvexEngine.UI", "FitMode").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(FitMode);

void ZemblaDescribe(zembla::ClassBuilder<ContentSizeFitter>& c)
{
    using F = ContentSizeFitter;
    c.Name("OrvexEngine.UI", "ContentSizeFitter").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILayoutSelfController>();
    // Listed explicitly, although the C++ class names only ILayoutSelfController as its interface.
    c.Implements<ILayoutController>();
    c.Attribute<RequiresComponentsAttribute>(&layout_attributes::RequiresRectTransform);
    ZEMBLA_FIELD(c, F, m_HorizontalFit, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_VerticalFit, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    // Run-time state, kept out of the saved data: get_rectTransform finds the rect again on
    // demand, and the layout passes refill the tracker.
    ZEMBLA_FIELD(c, F, m_Rect, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, F, m_Tracker, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&F::get_horizontalFit>("get_horizontalFit", kAccessor);
    c.Method<&F::set_horizontalFit>("set_horizontalFit", kAccessor);
    c.Method<&F::get_verticalFit>("get_verticalFit", kAccessor);
    c.Method<&F::set_verticalFit>("set_verticalFit", kAccessor);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&F::ApplyHorizontalLayout>("ApplyHorizontalLayout", kVirtual);
    c.Method<&F::ApplyVerticalLayout>("ApplyVerticalLayout", kVirtual);
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&F::OnEnable>("OnEnable", kOverride);
    c.Method<&F::OnDisable>("OnDisable", kOverride);
    c.Method<&F::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kOverride);
    c.Method<&F::SetDirty>("SetDirty", zembla::kMethodAttrFamily);
}
ZEMBLA_REGISTER(ContentSizeFitter);
} // namespace OrvexEngine
