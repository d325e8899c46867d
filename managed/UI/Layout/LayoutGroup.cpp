/*
 * Arranges a rect's children in a row or a column. For each axis, ComputeAxis first condenses the
 * children's sizes into the group's minimum, preferred and flexible totals, and ArrangeAxis later
 * compares those totals with the rect's real size to place each child. The horizontal input step
 * must run before everything else, because it collects the child list that both axes use. An axis
 * must also be computed before it is arranged, or stale totals are used. Property changes and
 * hierarchy events only queue a rebuild through LayoutRebuilder.
 */
#include "managed/UI/Layout/LayoutGroup.h"

#include "Runtime/Foundation/Utilities/CachedDynamicCast.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/GameObjectActivity.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/UI/Layout/KeptComponentSearch.h"
#include "managed/UI/Layout/LayoutRebuilder.h"
#include "managed/UI/Layout/LayoutUtility.h"
#include "managed/UI/UIObjectPool.h"

#include <algorithm>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// NaN fails both comparisons and comes back unchanged.
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// Asks every ignorer, enabled or not: a child is left out only when all of
// them ignore layout.
bool TakesPart(RectTransform* child)
{
    // get_ignoreLayout is a virtual call that may itself lead to another search, so the loop walks
    // a copy and not the kept list.
    ComponentSnapshot ignorers;
    KeptComponentSearch<ILayoutIgnorer>::Fill(child, ignorers);
    const int32_t count = ignorers.Count();
    // An ordinary child has no ignorer at all. Without this test it would fall through the loop to
    // the final false and be left out.
    if (count == 0)
        return true;
    for (int32_t i = 0; i < count; ++i)
    {
        // One ignorer that answers false is enough: with answers true and false the child takes
        // part, with true and true it does not. A component that fails the cast has no vote.
        auto* ignorer = CachedDynamicCast<ILayoutIgnorer>(ignorers.At(i));
        if (ignorer != nullptr && !ignorer->get_ignoreLayout())
            return true;
    }
    return false;
}
} // namespace

void LayoutGroup::Ctor()
{
    // Padding that is already there is kept. The field must not stay null, since PaddingSum and
    // GetStartOffset use it without a test.
    if (m_Padding.IsNull())
        m_Padding = zembla::New<RectOffset>();
    m_RectChildren = zembla::New<ManagedList<RectTransform>>();
}

// Cached, and searched for again when the kept reference fails the engine's object test.
Ref<RectTransform> LayoutGroup::get_rectTransform()
{
    if (!OrvexEngine::Object::op_Implicit(m_Rect.Get()))
        m_Rect = Ref<RectTransform>(GetComponent<RectTransform>());
    return m_Rect;
}

float LayoutGroup::PaddingSum(int32_t axis)
{
    return static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
}

// Read from the rect on each call and not kept, so ArrangeAxis works with the size the rect has at
// that moment, including one just set by a parent group.
float LayoutGroup::RectSize(int32_t axis)
{
    const Rect rect = get_rectTransform()->get_rect();
    return axis == 0 ? rect.width : rect.height;
}

// The list keeps the order of the transform's children, and that order is the order of the row or
// column. Derived groups call this first and then compute their horizontal totals from the list;
// the vertical steps reuse it without collecting again.
void LayoutGroup::CalculateHorizontalInput()
{
    m_RectChildren->Clear();
    RectTransform* rect = get_rectTransform().Get();
    const int32_t children = rect->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        // Children without a rect transform and inactive ones are dropped before the costlier
        // search for ignorers.
        auto* child = LayoutUtility::AsRectTransform(rect->GetChild(i));
        if (child == nullptr || !IsGameObjectActiveInHierarchy(child))
            continue;
        if (TakesPart(child))
            m_RectChildren->Add(Ref<RectTransform>(child));
    }
    // Done once per rebuild, ahead of the arranging, where PlaceChild records children for both
    // axes. A child that no longer takes part thereby loses its record.
    m_Tracker.Clear();
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    m_Tracker.Clear();
    // Marks directly and not through SetDirty, which would do nothing if the group already counts
    // as inactive.
    LayoutRebuilder::MarkForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    // A nested group gets its size from the group above it through PlaceChild. Marking on such a
    // change could queue a further rebuild for work the running one is doing, so only a root group
    // reacts.
    if (get_isRootGroup())
        SetDirty();
}

// Returns the distance from the left or top edge at which content of the given size starts. The
// size is passed without padding, because the padding is added here.
float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float requiredSpace = requiredSpaceWithoutPadding + PaddingSum(axis);
    const float surplus = RectSize(axis) - requiredSpace;
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    // The alignment value is read as a cell in a grid of three columns and three rows: value 7 is
    // column 1 and row 2, giving shares 0.5 and 1. With width 200, paddings 10 and 20 and content
    // of 100, the surplus is 70 and the start is 10 + 70 * 0.5 = 45. If the content is too large
    // the surplus is negative: at width 100 it is -30 and the start is -5, so centred content
    // overflows on both sides.
    const float share = static_cast<float>(axis == 0 ? alignment % 3 : alignment / 3) * 0.5f;
    const float start = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    return start + surplus * share;
}

// Writes only the given axis's half of each total, x for horizontal and y for vertical, so the
// width totals survive the vertical computation.
void LayoutGroup::SetLayoutInput(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    (axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y) = totalMin;
    (axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y) = totalPreferred;
    (axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y) = totalFlexible;
}

void LayoutGroup::PlaceChild(Ref<RectTransform> child, int32_t axis, float position, float size)
{
    // The child list was collected earlier in the rebuild, so a child may have gone since then; it
    // is passed over.
    if (!OrvexEngine::Object::op_Implicit(child.Get()))
        return;
    // The anchors, anchored position and size delta of both axes.
    m_Tracker.Add(Ref<OrvexEngine::Object>(this), child, kDrivenTransformPropertiesAll);
    // The position counts inward from the left or top edge, so vertical positions grow downwards.
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? kRectEdgeLeft : kRectEdgeTop, position, size);
}

// Looks at the direct parent only. A group further up, with a plain object in between, does not
// stop this one from being a root, and the component found is not tested for being enabled.
bool LayoutGroup::get_isRootGroup()
{
    Transform* parent = get_transform()->get_parent();
    if (parent == nullptr)
        return true;
    return parent->GetComponent(TypeOf<ILayoutGroup>()) == nullptr;
}

void LayoutGroup::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkForRebuild(get_rectTransform());
}

void LinearLayoutGroup::Ctor()
{
    // With these defaults, children without a flexible size of their own share spare room equally;
    // see SizesOf.
    m_ChildForceExpandWidth = true;
    m_ChildForceExpandHeight = true;
    LayoutGroup::Ctor();
}

// Both ComputeAxis and ArrangeAxis read sizes through here. They have to agree, or the shares
// handed out would not add up to the totals.
LinearLayoutGroup::ChildSizes LinearLayoutGroup::SizesOf(RectTransform* child, int32_t axis)
{
    ChildSizes sizes = LayoutUtility::GetAxisSizes(child, axis);
    // Force expand raises a flexible size to at least 1 and never lowers it: 0 and 0.3 become 1,
    // while 2.5 stays.
    if ((axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight) && sizes.flexible < 1.0f)
        sizes.flexible = 1.0f;
    return sizes;
}

void LinearLayoutGroup::ComputeAxis(int32_t axis, bool isVertical)
{
    const float paddingSum = PaddingSum(axis);
    // Starting from the padding means that a group without children still reports its padding as
    // minimum and preferred size.
    float totalMin = paddingSum;
    float totalPreferred = paddingSum;
    float totalFlexible = 0.0f;
    // True when the axis runs across the line of children: the height of a row or the width of a
    // column. A row has isVertical false, so axis 0 gives false and axis 1 gives true.
    const bool acrossAxis = (axis == 1) != isVertical;
    const int32_t count = m_RectChildren->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const ChildSizes sizes = SizesOf(m_RectChildren->get_Item(i).Get(), axis);
        if (acrossAxis)
        {
            // Across the line the largest child decides. With a padding sum of 10 and minimums of
            // 30 and 50 the total is 60. Flexible sizes are weights, not lengths, so they take no
            // padding.
            totalMin = std::max(sizes.min + paddingSum, totalMin);
            totalPreferred = std::max(sizes.preferred + paddingSum, totalPreferred);
            totalFlexible = std::max(sizes.flexible, totalFlexible);
        }
        else
        {
            // Along the line sizes add up, each with a gap behind it. With a padding sum of 20,
            // spacing 5 and minimums 30, 40 and 50 this reaches 155, and removing the last gap
            // below leaves 150.
            totalMin += sizes.min + m_Spacing;
            totalPreferred += sizes.preferred + m_Spacing;
            totalFlexible += sizes.flexible;
        }
    }
    // No gap after the last child.
    if (!acrossAxis && count > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Children may prefer less than their minimum. Raising the total keeps the difference that
    // ArrangeAxis divides by from being negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInput(totalMin, totalPreferred, totalFlexible, axis);
}

// Uses the totals last stored by ComputeAxis for the same axis and the same child list.
void LinearLayoutGroup::ArrangeAxis(int32_t axis, bool isVertical)
{
    const float size = RectSize(axis);
    const bool acrossAxis = (axis == 1) != isVertical;
    const int32_t count = m_RectChildren->get_Count();
    if (acrossAxis)
    {
        const float innerSize = size - PaddingSum(axis);
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<RectTransform> child = m_RectChildren->get_Item(i);
            const ChildSizes sizes = SizesOf(child.Get(), axis);
            // A flexible child may grow up to the rect's size, others only to their preferred
            // size. With size 100 and a padding sum of 20, 80 is available: a child with minimum
            // 30 and preferred 50 gets 50, or 80 if it is flexible. One with minimum 90 gets 90
            // and overflows, because the minimum is tested first.
            const float upperBound = sizes.flexible > 0.0f ? size : sizes.preferred;
            float childSize = innerSize;
            if (innerSize < sizes.min)
                childSize = sizes.min;
            else if (innerSize > upperBound)
                childSize = upperBound;
            // Each child is aligned on its own here, whereas along the line the children are
            // aligned as one block.
            PlaceChild(child, axis, GetStartOffset(axis, childSize), childSize);
        }
        return;
    }

    float position = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    // The totals include the padding, as the rect's size does, so the two can be compared
    // directly. GetStartOffset adds padding itself, which is why it is subtracted from the total
    // passed to it.
    const float totalMin = GetTotalMinSize(axis);
    const float totalPreferred = GetTotalPreferredSize(axis);
    const float totalFlexible = GetTotalFlexibleSize(axis);
    // Nobody flexible and room to spare: the block is aligned as a whole.
    if (totalFlexible == 0.0f && totalPreferred < size)
        position = GetStartOffset(axis, totalPreferred - PaddingSum(axis));
    // Between the totals every child goes the same fraction from its minimum
    // to its preferred size; beyond the preferred total the spare space is
    // shared by flexible size.
    const float minMaxLerp =
        totalMin == totalPreferred ? 0.0f : Clamp01((size - totalMin) / (totalPreferred - totalMin));
    // Take minimums 50 and 100, preferred sizes 100 and 200, and no padding or spacing. At size
    // 225 the fraction is (225 - 150) / (300 - 150) = 0.5, and the children get 75 and 150. At
    // size 400 with flexible 1 each, the multiplier is 100 / 2 = 50, and they get 150 and 250.
    // Below 150 they keep their minimums and overflow.
    const float flexibleMultiplier =
        size > totalPreferred && totalFlexible > 0.0f ? (size - totalPreferred) / totalFlexible : 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<RectTransform> child = m_RectChildren->get_Item(i);
        // Asked for again and not kept from ComputeAxis, so the answers must not change in between
        // if the children are to fill the size exactly.
        const ChildSizes sizes = SizesOf(child.Get(), axis);
        const float childSize =
            sizes.min + (sizes.preferred - sizes.min) * minMaxLerp + sizes.flexible * flexibleMultiplier;
        PlaceChild(child, axis, position, childSize);
        // The gap added after the last child is never used, which matches the one ComputeAxis
        // takes off.
        position += childSize + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateHorizontalInput()
{
    // The base call has to come first: it refills the child list that ComputeAxis walks.
    LayoutGroup::CalculateHorizontalInput();
    ComputeAxis(0, false);
}

void VerticalLayoutGroup::CalculateHorizontalInput()
{
    LayoutGroup::CalculateHorizontalInput();
    // In a column the width runs across the line. Children 30 and 50 wide need 50 here, but 80 in
    // a row, before padding and spacing.
    ComputeAxis(0, true);
}

// Makes a new attribute object on each call; the layout component descriptions pass this function
// itself, not its result.
zembla::Object* layout_attributes::RequiresRectTransform()
{
    return zembla::New<RequiresComponentsAttribute>(Ref<zembla::SystemType>(TypeOf<RectTransform>()))
        .AsObject();
}

void ZemblaDescribe(zembla::ClassBuilder<LayoutGroup>& c)
{
    using G = LayoutGroup;
    c.Name("OrvexEngine.UI", "LayoutGroup")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    // As a layout element, a nested group reports its totals to the group above like any other
    // child. ILayoutGroup is what get_isRootGroup searches for on the parent.
    c.Implements<ILayoutElement>();
    c.Implements<ILayoutGroup>();
    c.Implements<ILayoutController>();
    c.Attribute<RequiresComponentsAttribute>(&layout_attributes::RequiresRectTransform);
    ZEMBLA_FIELD(c, G, m_Padding, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_ChildAlignment, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    // This field and the five after it are worked out again at run time and kept out of the saved
    // data; only the padding and the alignment are stored.
    ZEMBLA_FIELD(c, G, m_Rect, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_Tracker, zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_TotalMinSize, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_TotalPreferredSize, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_TotalFlexibleSize, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    ZEMBLA_FIELD(c, G, m_RectChildren, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&G::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&G::get_padding>("get_padding", kAccessor);
    c.Method<&G::set_padding>("set_padding", kAccessor);
    c.Method<&G::get_childAlignment>("get_childAlignment", kAccessor);
    c.Method<&G::set_childAlignment>("set_childAlignment", kAccessor);
    c.Method<&G::get_rectTransform>("get_rectTransform",
                                    zembla::kMethodAttrFamily | zembla::kMethodAttrSpecialName);
    c.Method<&G::get_rectChildren>("get_rectChildren",
                                   zembla::kMethodAttrFamily | zembla::kMethodAttrSpecialName);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kGetter = kVirtual | zembla::kMethodAttrSpecialName;
    // The vertical input and the two apply methods are not described here; the concrete groups add
    // them in DescribeLinearGroup.
    c.Method<&G::CalculateHorizontalInput>("CalculateHorizontalInput", kVirtual);
    c.Method<&G::get_minWidth>("get_minWidth", kGetter);
    c.Method<&G::get_preferredWidth>("get_preferredWidth", kGetter);
    c.Method<&G::get_flexibleWidth>("get_flexibleWidth", kGetter);
    c.Method<&G::get_minHeight>("get_minHeight", kGetter);
    c.Method<&G::get_preferredHeight>("get_preferredHeight", kGetter);
    c.Method<&G::get_flexibleHeight>("get_flexibleHeight", kGetter);
    c.Method<&G::get_layoutPriority>("get_layoutPriority", kGetter);
    constexpr uint32_t kOverride = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&G::OnEnable>("OnEnable", kOverride);
    c.Method<&G::OnDisable>("OnDisable", kOverride);
    c.Method<&G::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kOverride);
    c.Method<&G::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kOverride);
    c.Method<&G::OnTransformChildrenChanged>("OnTransformChildrenChanged", kOverride);
    constexpr uint32_t kFamily = zembla::kMethodAttrFamily;
    c.Method<&G::GetTotalMinSize>("GetTotalMinSize", kFamily);
    c.Method<&G::GetTotalPreferredSize>("GetTotalPreferredSize", kFamily);
    c.Method<&G::GetTotalFlexibleSize>("GetTotalFlexibleSize", kFamily);
    c.Method<&G::GetStartOffset>("GetStartOffset", kFamily);
    c.Method<&G::SetLayoutInput>("SetLayoutInput", kFamily);
    c.Method<&G::PlaceChild>("PlaceChild", kFamily);
    c.Method<&G::get_isRootGroup>("get_isRootGroup",
                                  zembla::kMethodAttrPrivate | zembla::kMethodAttrSpecialName);
    c.Method<&G::SetDirty>("SetDirty", kFamily);
}
ZEMBLA_REGISTER(LayoutGroup);

void ZemblaDescribe(zembla::ClassBuilder<LinearLayoutGroup>& c)
{
    using G = LinearLayoutGroup;
    c.Name("OrvexEngine.UI", "LinearLayoutGroup")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    // These three settings are saved with the object, and they are the only fields this level adds
    // to the description.
    ZEMBLA_FIELD(c, G, m_Spacing, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_ChildForceExpandWidth, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, G, m_ChildForceExpandHeight, zembla::kFieldAttrFamily).Attribute<SerializeField>();
    c.Method<&G::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&G::get_spacing>("get_spacing", kAccessor);
    c.Method<&G::set_spacing>("set_spacing", kAccessor);
    c.Method<&G::get_childForceExpandWidth>("get_childForceExpandWidth", kAccessor);
    c.Method<&G::set_childForceExpandWidth>("set_childForceExpandWidth", kAccessor);
    c.Method<&G::get_childForceExpandHeight>("get_childForceExpandHeight", kAccessor);
    c.Method<&G::set_childForceExpandHeight>("set_childForceExpandHeight", kAccessor);
    c.Method<&G::ComputeAxis>("ComputeAxis", zembla::kMethodAttrFamily);
    c.Method<&G::ArrangeAxis>("ArrangeAxis", zembla::kMethodAttrFamily);
}
ZEMBLA_REGISTER(LinearLayoutGroup);

// Shared by the row and the column group, which differ only in name and overrides. Taking the
// method pointers through the template parameter registers each class's own versions.
template <class G> void DescribeLinearGroup(zembla::ClassBuilder<G>& c, const char* name)
{
    c.Name("OrvexEngine.UI", name).Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.template Method<&G::Ctor>(".ctor", zembla::kMethodAttrFamily);
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.template Method<&G::CalculateHorizontalInput>("CalculateHorizontalInput", kVirtual);
    c.template Method<&G::CalculateVerticalInput>("CalculateVerticalInput", kVirtual);
    c.template Method<&G::ApplyHorizontalLayout>("ApplyHorizontalLayout", kVirtual);
    c.template Method<&G::ApplyVerticalLayout>("ApplyVerticalLayout", kVirtual);
}

void ZemblaDescribe(zembla::ClassBuilder<HorizontalLayoutGroup>& c)
{
    DescribeLinearGroup(c, "HorizontalLayoutGroup");
}
ZEMBLA_REGISTER(HorizontalLayoutGroup);

void ZemblaDescribe(zembla::ClassBuilder<VerticalLayoutGroup>& c)
{
    DescribeLinearGroup(c, "VerticalLayoutGroup");
}
ZEMBLA_REGISTER(VerticalLayoutGroup);
} // namespace OrvexEngine
