#pragma once

// Turns the reports of every layout element on one rect transform into one
// value per property: among the elements that are counted (a behaviour only
// while active and enabled) and report a non-negative value, the highest
// priority wins, and among equal priorities the largest value. With no such
// report the default stands; a null rect transform gives 0.
//
// Main thread only.

#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Layout/LayoutInterfaces.h"

namespace OrvexEngine
{
class LayoutUtility final : public zembla::Object
{
    ZEMBLA_CLASS(LayoutUtility, zembla::Object)
public:
    // Reads one property of an element.
    using Selector = float (*)(ILayoutElement* element);

    static float GetLayoutProperty(RectTransform* rect, Selector selector, float defaultValue,
                                   zembla::Ref<ILayoutElement>* source);
    static float GetLayoutProperty(RectTransform* rect, Selector selector, float defaultValue)
    {
        return GetLayoutProperty(rect, selector, defaultValue, nullptr);
    }

    static float GetMinWidth(zembla::Ref<RectTransform> rect);
    static float GetPreferredWidth(zembla::Ref<RectTransform> rect);
    static float GetFlexibleWidth(zembla::Ref<RectTransform> rect);
    static float GetMinHeight(zembla::Ref<RectTransform> rect);
    static float GetPreferredHeight(zembla::Ref<RectTransform> rect);
    static float GetFlexibleHeight(zembla::Ref<RectTransform> rect);
    // Axis 0 is horizontal, any other value vertical.
    static float GetMinSize(zembla::Ref<RectTransform> rect, int32_t axis);
    static float GetPreferredSize(zembla::Ref<RectTransform> rect, int32_t axis);
    static float GetFlexibleSize(zembla::Ref<RectTransform> rect, int32_t axis);

    // The three sizes of one axis, each as GetMinSize, GetPreferredSize and
    // GetFlexibleSize give it, from one pass over the rect's elements.
    struct AxisSizes
    {
        float min;
        float preferred;
        float flexible;
    };
    static AxisSizes GetAxisSizes(RectTransform* rect, int32_t axis);

    // A behaviour counts only while active and enabled; other components always.
    static bool IsCounted(Component* component);
    // The transform as a rect transform; null when it is null or not one.
    static RectTransform* AsRectTransform(Transform* transform);

    // The selectors of the read properties.
    static float MinWidthOf(ILayoutElement* element) { return element->get_minWidth(); }
    static float PreferredWidthOf(ILayoutElement* element) { return element->get_preferredWidth(); }
    static float FlexibleWidthOf(ILayoutElement* element) { return element->get_flexibleWidth(); }
    static float MinHeightOf(ILayoutElement* element) { return element->get_minHeight(); }
    static float PreferredHeightOf(ILayoutElement* element) { return element->get_preferredHeight(); }
    static float FlexibleHeightOf(ILayoutElement* element) { return element->get_flexibleHeight(); }
};
} // namespace OrvexEngine
