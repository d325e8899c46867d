/*
 * Keeps a rectangle at a fixed width to height ratio, either by deriving one side from the other
 * or by fitting it inside or around its parent. Changed settings and enabling lead through
 * SetDirty to ApplyAspect, which resizes at once rather than waiting for a layout pass. The
 * tracker records which transform properties are driven; ApplyAspect clears it before choosing a
 * mode, and OnDisable clears it for good. ParentSize and SizeDeltaFor turn a wanted size into the
 * sizeDelta that yields it under the current anchors.
 */
#include "managed/UI/Layout/AspectRatioFitter.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Layout/LayoutGroup.h"
#include "managed/UI/Layout/LayoutRebuilder.h"
#include "managed/UI/Layout/LayoutUtility.h"
#include "managed/UI/PropertyChangeHelpers.h"

namespace OrvexEngine
{
using zembla::Ref;

// On an inactive object the new mode is only stored; OnEnable applies it later.
void AspectRatioFitter::set_fitMode(AspectFitMode value)
{
    if (SetValueIfChanged(m_AspectMode, value))
        SetDirty();
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetValueIfChanged(m_AspectRatio, value))
        SetDirty();
}

Ref<RectTransform> AspectRatioFitter::get_rectTransform()
{
    // Looked up on first use and again if the cached transform has been destroyed.
    if (!OrvexEngine::Object::op_Implicit(m_Rect.Get()))
        m_Rect = Ref<RectTransform>(GetComponent<RectTransform>());
    return m_Rect;
}

void AspectRatioFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void AspectRatioFitter::OnDisable()
{
    // Ends the hold on the driven properties before the rebuild is requested, and the base class
    // is told last.
    m_Tracker.Clear();
    // Other controllers size it again; the last size set stays until then.
    LayoutRebuilder::MarkForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void AspectRatioFitter::SetDirty()
{
    if (IsActive())
        ApplyAspect();
}

// Without a parent that is a live RectTransform the size is zero, so SizeDeltaFor returns the
// wanted size unchanged.
Vector2 AspectRatioFitter::ParentSize()
{
    auto* parent = LayoutUtility::AsRectTransform(get_rectTransform()->get_parent());
    if (!OrvexEngine::Object::op_Implicit(parent))
        return Vector2(0.0f, 0.0f);
    const Rect rect = parent->get_rect();
    return Vector2(rect.width, rect.height);
}

// A rectangle's size is its sizeDelta plus the part of the parent its anchors span, and this
// solves for sizeDelta. For a wanted width of 100 in a parent 200 wide, anchors at 0 and 1 give
// 100 - 200 * 1 = -100, while anchors both at 0.5 give 100.
float AspectRatioFitter::SizeDeltaFor(float size, int32_t axis)
{
    RectTransform* rect = get_rectTransform().Get();
    const Vector2 parent = ParentSize();
    const Vector2 anchorMin = rect->get_anchorMin();
    const Vector2 anchorMax = rect->get_anchorMax();
    return axis == 0 ? size - parent.x * (anchorMax.x - anchorMin.x)
                     : size - parent.y * (anchorMax.y - anchorMin.y);
}

void AspectRatioFitter::ApplyAspect()
{
    if (!IsActive())
        return;
    Ref<RectTransform> rect = get_rectTransform();
    if (!OrvexEngine::Object::op_Implicit(rect.Get()))
        return;
    // Done before the mode is looked at, so a switch to a mode that drives nothing, or an early
    // return on the ratio, leaves no property marked as driven.
    m_Tracker.Clear();
    const Ref<OrvexEngine::Object> self(this);
    switch (m_AspectMode)
    {
    case AspectFitMode::WidthDrivesHeight:
        // The ratio is a divisor below, so zero and negative values leave the rectangle as it is.
        if (m_AspectRatio <= 0.0f)
            return;
        m_Tracker.Add(self, rect, kDrivenTransformPropertiesAll);
        // A width of 200 at a ratio of 2 gives a height of 100. The width itself is only read, so
        // it may come from anchors or another controller.
        rect->SetSizeWithCurrentAnchors(kRectAxisVertical, rect->get_rect().width / m_AspectRatio);
        break;
    case AspectFitMode::HeightDrivesWidth:
        m_Tracker.Add(self, rect, kDrivenTransformPropertiesAll);
        // The reverse case multiplies: a height of 100 at a ratio of 2 gives a width of 200.
        rect->SetSizeWithCurrentAnchors(kRectAxisHorizontal, rect->get_rect().height * m_AspectRatio);
        break;
    case AspectFitMode::FitInsideParent:
    case AspectFitMode::CoverParent:
    {
        if (m_AspectRatio <= 0.0f)
            return;
        m_Tracker.Add(self, rect, kDrivenTransformPropertiesAll);
        // The anchors must be stretched before SizeDeltaFor is called, because it reads them back
        // from the transform.
        rect->set_anchorMin(Vector2(0.0f, 0.0f));
        rect->set_anchorMax(Vector2(1.0f, 1.0f));
        rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        const Vector2 parent = ParentSize();
        // One axis keeps a delta of 0 and so matches the parent; the other is computed. In a 200
        // by 100 parent at ratio 1, 100 * 1 < 200 holds: fitting sets x to 100 - 200 = -100, a 100
        // by 100 rectangle, and covering sets y to 200 - 100 = 100, a 200 by 200 one.
        Vector2 sizeDelta(0.0f, 0.0f);
        // Fit inside: the parent's wider side is cut; cover: its narrower side is exceeded.
        if ((parent.y * m_AspectRatio < parent.x) != (m_AspectMode == AspectFitMode::FitInsideParent))
            sizeDelta.y = SizeDeltaFor(parent.x / m_AspectRatio, 1);
        else
            sizeDelta.x = SizeDeltaFor(parent.y * m_AspectRatio, 0);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    // No side is driven, and the rectangle keeps its last size.
    default:
        break;
    }
}

void ZemblaDescribe(zembla::ClassBuilder<AspectFitMode>& c)
{
    // The enumeration needs a type description of its own, being the type of the serialized
    // m_AspectMode field.
    c.Name("OrvexEngine.UI", "AspectFitMode").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(AspectFitMode);

void ZemblaDescribe(zembla::ClassBuilder<AspectRatioFitter>& c)
{
    using F = AspectRatioFitter;
    c.Name("OrvexEngine.UI", "AspectRatioFitter").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILayoutSelfController>();
    c.Implements<ILayoutController>();
    c.Attribute<ComponentMenuAttribute>("Layout/Aspect Ratio Fitter");
    // get_rectTransform finds its transform on the same object, which this requirement provides
    // for.
    c.Attribute<RequiresComponentsAttribute>(&layout_attributes::RequiresRectTransform);
    ZEMBLA_FIELD(c, F, m_AspectMode, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, F, m_AspectRatio, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // The cached transform and the tracker are runtime state, found or filled again after loading,
    // so only the mode and the ratio are saved.
    ZEMBLA_FIELD(c, F, m_Rect, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, F, m_Tracker, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&F::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&F::get_fitMode>("get_fitMode", kAccessor);
    c.Method<&F::set_fitMode>("set_fitMode", kAccessor);
    c.Method<&F::get_aspectRatio>("get_aspectRatio", kAccessor);
    c.Method<&F::set_aspectRatio>("set_aspectRatio", kAccessor);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&F::ApplyHorizontalLayout>("ApplyHorizontalLayout", kVirtual);
    c.Method<&F::ApplyVerticalLayout>("ApplyVerticalLayout", kVirtual);
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&F::OnEnable>("OnEnable", kOverride);
    c.Method<&F::OnDisable>("OnDisable", kOverride);
    c.Method<&F::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kOverride);
    c.Method<&F::SetDirty>("SetDirty", zembla::kMethodAttrFamily);
}
ZEMBLA_REGISTER(AspectRatioFitter);
} // namespace OrvexEngine
