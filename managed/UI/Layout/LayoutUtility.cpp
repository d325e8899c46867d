/*
 * Reduces the sizes reported by the components of one rect transform to single numbers, and
 * registers the layout interfaces with the class system. Each query walks the counted elements
 * through ForEachCountedElement and feeds priority and value pairs to a PropertyResolution, which
 * holds the running winner. GetLayoutProperty resolves one property and can name the element that
 * supplied it; the width and height getters build on it, and the per-axis getters choose between
 * those. GetAxisSizes resolves three properties in one walk and has to agree with the separate
 * getters.
 */
#include "managed/UI/Layout/LayoutUtility.h"

#include "Runtime/Foundation/Utilities/CachedDynamicCast.h"
#include "managed/UI/Layout/KeptComponentSearch.h"
#include "managed/UI/UIObjectPool.h"

#include <limits>

namespace OrvexEngine
{
using zembla::Ref;

namespace
{
// One property's resolution as GetLayoutProperty makes it, fed one element at a time.
struct PropertyResolution
{
    explicit PropertyResolution(float defaultValue = 0.0f) : result(defaultValue) {}

    // A higher priority wins outright, an equal one only with a larger value;
    // a negative value is no report. True when the element now holds the result.
    bool Offer(int32_t priority, float value)
    {
        // A negative value is turned away before its priority is recorded, so it cannot block
        // lower priorities: -1 at priority 1 and 40 at priority 0 give 40.
        if (priority < bestPriority || value < 0.0f)
            return false;
        // The new value replaces the old one even when smaller: 100 at priority 0 followed by 30
        // at priority 1 gives 30, and a later 50 at priority 1 raises that to 50.
        if (priority > bestPriority)
        {
            result = value;
            bestPriority = priority;
            return true;
        }
        // The comparison is strict, so of two elements with equal priority and value the first one
        // visited stays the source.
        if (value > result)
        {
            result = value;
            return true;
        }
        return false;
    }

    float result;
    // Starts at the lowest integer so that a first report of any higher priority replaces the
    // default, even with a smaller value: with a default of 5, a report of 3 at priority 0 gives
    // 3.
    int32_t bestPriority = std::numeric_limits<int32_t>::min();
};

// Calls visit(component, element) for every counted layout element of the
// rect, in the engine's component order.
template <class Visit> void ForEachCountedElement(RectTransform* rect, Visit visit)
{
    ComponentSnapshot components;
    KeptComponentSearch<ILayoutElement>::Fill(rect, components);
    const int32_t count = components.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Component* component = components.At(i);
        // Tested just before each visit, so a behaviour that an earlier visit switched off is
        // skipped.
        if (!LayoutUtility::IsCounted(component))
            continue;
        if (auto* element = CachedDynamicCast<ILayoutElement>(component))
            visit(component, element);
    }
}
} // namespace

float LayoutUtility::GetLayoutProperty(RectTransform* rect, Selector selector, float defaultValue,
                                       Ref<ILayoutElement>* source)
{
    // Cleared before anything else, so the caller gets a null source whenever no element supplied
    // the result, including for a null rect.
    if (source != nullptr)
        *source = Ref<ILayoutElement>();
    // This exit gives 0 even when the caller passed another default; the default applies only to a
    // live rect without a usable report.
    if (!OrvexEngine::Object::op_Implicit(rect))
        return 0.0f;
    PropertyResolution resolution(defaultValue);
    ForEachCountedElement(rect,
                          [&](Component* component, ILayoutElement* element)
                          {
                              // The priority is read first: an element below the best is not asked for its
                              // value.
                              const int32_t priority = element->get_layoutPriority();
                              // Equal priorities go on, since a larger value can still win among
                              // them.
                              if (priority < resolution.bestPriority)
                                  return;
                              // Offer has to stand first in the condition: it updates the result
                              // even when the caller wants no source, and the source changes only
                              // when the result does.
                              if (resolution.Offer(priority, selector(element)) && source != nullptr)
                                  *source = Ref<ILayoutElement>::FromObject(component);
                          });
    return resolution.result;
}

// A managed class derives from another exactly when its C++ class does, so
// the kept C++ casts answer the class tests.
bool LayoutUtility::IsCounted(Component* component)
{
    auto* behaviour = CachedDynamicCast<Behaviour>(component);
    return behaviour == nullptr || behaviour->get_isActiveAndEnabled();
}

RectTransform* LayoutUtility::AsRectTransform(Transform* transform)
{
    return CachedDynamicCast<RectTransform>(transform);
}

LayoutUtility::AxisSizes LayoutUtility::GetAxisSizes(RectTransform* rect, int32_t axis)
{
    if (!OrvexEngine::Object::op_Implicit(rect))
        return AxisSizes{0.0f, 0.0f, 0.0f};
    // Each property is resolved on its own because different elements may win them. If one element
    // at priority 1 reports minimum 20 and preferred -1, and another at priority 0 reports 50 and
    // 80, the minimum is 20 and the preferred size 80.
    PropertyResolution minimum;
    PropertyResolution preferred;
    PropertyResolution flexible;
    ForEachCountedElement(rect,
                          [&](Component*, ILayoutElement* element)
                          {
                              // Read once per element and used for all three offers. Unlike in
                              // GetLayoutProperty, an outranked element is still asked for its
                              // values, and Offer then drops them.
                              const int32_t priority = element->get_layoutPriority();
                              if (axis == 0)
                              {
                                  minimum.Offer(priority, element->get_minWidth());
                                  preferred.Offer(priority, element->get_preferredWidth());
                                  flexible.Offer(priority, element->get_flexibleWidth());
                              }
                              else
                              {
                                  minimum.Offer(priority, element->get_minHeight());
                                  preferred.Offer(priority, element->get_preferredHeight());
                                  flexible.Offer(priority, element->get_flexibleHeight());
                              }
                          });
    // The preferred size is never below the minimum: minimum 50 and preferred 30 give 50. The
    // flexible size is passed on unchanged.
    return AxisSizes{minimum.result, minimum.result > preferred.result ? minimum.result : preferred.result,
                     flexible.result};
}

float LayoutUtility::GetMinWidth(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect.Get(), &MinWidthOf, 0.0f);
}

float LayoutUtility::GetPreferredWidth(Ref<RectTransform> rect)
{
    const float minimum = GetLayoutProperty(rect.Get(), &MinWidthOf, 0.0f);
    const float preferred = GetLayoutProperty(rect.Get(), &PreferredWidthOf, 0.0f);
    // The same floor as in GetAxisSizes, applied after both properties are resolved, so the two
    // places must change together. A minimum of 120 from one element lifts a preferred width of
    // 100 from another to 120.
    return minimum > preferred ? minimum : preferred;
}

float LayoutUtility::GetFlexibleWidth(Ref<RectTransform> rect)
{
    // With no usable report the default of 0 stands, so the rect reports no flexible width.
    return GetLayoutProperty(rect.Get(), &FlexibleWidthOf, 0.0f);
}

float LayoutUtility::GetMinHeight(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect.Get(), &MinHeightOf, 0.0f);
}

float LayoutUtility::GetPreferredHeight(Ref<RectTransform> rect)
{
    const float minimum = GetLayoutProperty(rect.Get(), &MinHeightOf, 0.0f);
    const float preferred = GetLayoutProperty(rect.Get(), &PreferredHeightOf, 0.0f);
    // Floored by the minimum height, as the width is in GetPreferredWidth.
    return minimum > preferred ? minimum : preferred;
}

float LayoutUtility::GetFlexibleHeight(Ref<RectTransform> rect)
{
    return GetLayoutProperty(rect.Get(), &FlexibleHeightOf, 0.0f);
}

float LayoutUtility::GetMinSize(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}

float LayoutUtility::GetPreferredSize(Ref<RectTransform> rect, int32_t axis)
{
    // Goes through the preferred getters, not the bare selectors, so the minimum floor holds here
    // too.
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}

float LayoutUtility::GetFlexibleSize(Ref<RectTransform> rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

void ZemblaDescribe(zembla::ClassBuilder<ILayoutElement>& c)
{
    using E = ILayoutElement;
    c.Name("OrvexEngine.UI", "ILayoutElement").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    // The methods are pure virtual in C++, so they are described as abstract; the property getters
    // also carry the special-name flag.
    constexpr uint32_t kAbstract =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrAbstract;
    constexpr uint32_t kGetter = kAbstract | zembla::kMethodAttrSpecialName;
    c.Method<&E::CalculateHorizontalInput>("CalculateHorizontalInput", kAbstract);
    c.Method<&E::CalculateVerticalInput>("CalculateVerticalInput", kAbstract);
    c.Method<&E::get_minWidth>("get_minWidth", kGetter);
    c.Method<&E::get_preferredWidth>("get_preferredWidth", kGetter);
    c.Method<&E::get_flexibleWidth>("get_flexibleWidth", kGetter);
    c.Method<&E::get_minHeight>("get_minHeight", kGetter);
    c.Method<&E::get_preferredHeight>("get_preferredHeight", kGetter);
    c.Method<&E::get_flexibleHeight>("get_flexibleHeight", kGetter);
    c.Method<&E::get_layoutPriority>("get_layoutPriority", kGetter);
}
ZEMBLA_REGISTER(ILayoutElement);

void ZemblaDescribe(zembla::ClassBuilder<ILayoutController>& c)
{
    using C = ILayoutController;
    c.Name("OrvexEngine.UI", "ILayoutController").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kAbstract =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrAbstract;
    c.Method<&C::ApplyHorizontalLayout>("ApplyHorizontalLayout", kAbstract);
    c.Method<&C::ApplyVerticalLayout>("ApplyVerticalLayout", kAbstract);
}
ZEMBLA_REGISTER(ILayoutController);

void ZemblaDescribe(zembla::ClassBuilder<ILayoutGroup>& c)
{
    c.Name("OrvexEngine.UI", "ILayoutGroup").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    // The group interface adds no methods of its own and takes both apply methods from the
    // controller. This link has to mirror the C++ inheritance, because the class tests made with
    // C++ casts assume that the two agree.
    c.Implements<ILayoutController>();
}
ZEMBLA_REGISTER(ILayoutGroup);

void ZemblaDescribe(zembla::ClassBuilder<ILayoutSelfController>& c)
{
    c.Name("OrvexEngine.UI", "ILayoutSelfController").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    // Also without methods of its own: the type serves as a mark, which ControlTree tests to
    // decide which controllers run in its first pass.
    c.Implements<ILayoutController>();
}
ZEMBLA_REGISTER(ILayoutSelfController);

void ZemblaDescribe(zembla::ClassBuilder<ILayoutIgnorer>& c)
{
    c.Name("OrvexEngine.UI", "ILayoutIgnorer").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Method<&ILayoutIgnorer::get_ignoreLayout>(
        "get_ignoreLayout", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual |
                                zembla::kMethodAttrAbstract | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(ILayoutIgnorer);

void ZemblaDescribe(zembla::ClassBuilder<LayoutUtility>& c)
{
    using U = LayoutUtility;
    // Abstract together with sealed is how managed metadata marks a static class, which fits a
    // class whose functions are all static.
    c.Name("OrvexEngine.UI", "LayoutUtility")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    // Only the getters that take a Ref are described; GetLayoutProperty, GetAxisSizes, IsCounted
    // and AsRectTransform, which work on raw pointers, are not in this list.
    c.Method<&U::GetMinWidth>("GetMinWidth", kStatic);
    c.Method<&U::GetPreferredWidth>("GetPreferredWidth", kStatic);
    c.Method<&U::GetFlexibleWidth>("GetFlexibleWidth", kStatic);
    c.Method<&U::GetMinHeight>("GetMinHeight", kStatic);
    c.Method<&U::GetPreferredHeight>("GetPreferredHeight", kStatic);
    c.Method<&U::GetFlexibleHeight>("GetFlexibleHeight", kStatic);
    c.Method<&U::GetMinSize>("GetMinSize", kStatic);
    c.Method<&U::GetPreferredSize>("GetPreferredSize", kStatic);
    c.Method<&U::GetFlexibleSize>("GetFlexibleSize", kStatic);
}
ZEMBLA_REGISTER(LayoutUtility);
} // namespace OrvexEngine
