/*
 * Lays out a tree of GUI items one axis at a time: stacks measure widths from their children
 * upwards, hand x positions and widths back down, then do the same for heights. The order matters,
 * because wrapped text computes its height from the width it was placed at, and a scroll stack
 * counts the height of a horizontal bar only once horizontal placement has asked for one. Styles
 * and params supply the starting limits, where a maximum of 0 stands for not set. NextItem then
 * returns a stack's children one by one in list order. The last part describes the types to the
 * runtime.
 */
#include "managed/OrvexEngine/GUILayoutItems.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/EngineApiString.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/Math/Mathf.h"

#include <string>

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;

// Number of spaces put before each line of ToString output. It is shared by all items, so nested
// stacks can raise it while they print their children.
int32_t GUILayoutItem::indent = 0;

namespace
{
Ref<zembla::Object> BoxedFloat(float value)
{
    return Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult<float>(value));
}
Ref<zembla::Object> BoxedInt(int32_t value)
{
    return Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult<int32_t>(value));
}

// Compares identity, not contents: a separate style with the same settings as the none style still
// counts as a real style. The stacks use this to choose between applying padding and passing
// margins outwards.
bool IsNoneStyle(const Ref<GUIStyle>& style)
{
    return style.Get() == GUIStyle::get_none().Get();
}
} // namespace

// ---- GUILayoutParam --------------------------------------------------------

Ref<GUILayoutParam> GUILayoutParam::FromFloat(int32_t kind, float value)
{
    return zembla::New<GUILayoutParam>(kind, BoxedFloat(value));
}

// For the kinds that are read back with GetInt: stretch width, stretch height and spacing. Width
// and height limits are read as floats and belong in FromFloat.
Ref<GUILayoutParam> GUILayoutParam::FromInt(int32_t kind, int32_t value)
{
    return zembla::New<GUILayoutParam>(kind, BoxedInt(value));
}

// Reads the box directly as a float, so the param must have been built by FromFloat. The kind
// decides which getter ApplyParams calls; nothing here converts an int box.
float GUILayoutParam::GetFloat()
{
    return *zembla::SelfFrom<float>(value.AsObject());
}

int32_t GUILayoutParam::GetInt()
{
    return *zembla::SelfFrom<int32_t>(value.AsObject());
}

// ---- GUILayoutItem ---------------------------------------------------------

void GUILayoutItem::Ctor(float minW, float maxW, float minH, float maxH, Ref<GUIStyle> itemStyle)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    // Only this overload replaces a null style. ApplyStyle dereferences the style, so the overload
    // with params needs a real one.
    if (itemStyle.IsNull())
        itemStyle = GUIStyle::get_none();
    ApplyStyle(itemStyle);
}

void GUILayoutItem::Ctor(float minW, float maxW, float minH, float maxH, Ref<GUIStyle> itemStyle,
                         Ref<GUILayoutParamArray> params)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    ApplyStyle(itemStyle);
    // Params come after the style so that they win: a fixed width param, for example, clears the
    // stretchWidth that the style may just have set.
    ApplyParams(params);
}

Ref<RectOffset> GUILayoutItem::GetMargin()
{
    return style->get_margin();
}

void GUILayoutItem::PlaceHorizontally(float x, float width)
{
    rect.x = x;
    rect.width = width;
}

void GUILayoutItem::PlaceVertically(float y, float height)
{
    rect.y = y;
    rect.height = height;
}

// Takes over the style and derives the stretch factors from it. A style with a non-zero fixed size
// never stretches on that axis, whatever its stretch setting says. The minimum and maximum sizes
// are left alone.
void GUILayoutItem::ApplyStyle(Ref<GUIStyle> newStyle)
{
    style = newStyle;
    stretchWidth = newStyle->get_fixedWidth() == 0.0f && newStyle->get_stretchWidth() ? 1 : 0;
    stretchHeight = newStyle->get_fixedHeight() == 0.0f && newStyle->get_stretchHeight() ? 1 : 0;
}

void GUILayoutItem::ApplyParams(Ref<GUILayoutParamArray> params)
{
    if (params.IsNull())
        return;
    // Params are applied in array order, and each limit pushes the opposite one when they cross,
    // so order can change the result. From 0/0, a minimum of 100 followed by a maximum of 80 ends
    // at 80/80, while the reverse order ends at 100/100.
    for (int32_t i = 0; i < params->Length(); ++i)
    {
        GUILayoutParam* param = params->Data()[i].operator->();
        switch (param->kind)
        {
        case GUILayoutParam::kFixedWidth:
            minWidth = maxWidth = param->GetFloat();
            stretchWidth = 0;
            break;
        case GUILayoutParam::kFixedHeight:
            minHeight = maxHeight = param->GetFloat();
            stretchHeight = 0;
            break;
        case GUILayoutParam::kMinWidth:
            minWidth = param->GetFloat();
            // A maximum that is still 0 is also raised here, so a lone minimum of 50 gives 50/50
            // and the maximum no longer counts as unset.
            if (minWidth > maxWidth)
                maxWidth = minWidth;
            break;
        case GUILayoutParam::kMaxWidth:
            maxWidth = param->GetFloat();
            if (maxWidth < minWidth)
                minWidth = maxWidth;
            // An explicit maximum turns stretching off, but a stretch param later in the array can
            // turn it on again.
            stretchWidth = 0;
            break;
        case GUILayoutParam::kMinHeight:
            minHeight = param->GetFloat();
            if (minHeight > maxHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutParam::kMaxHeight:
            maxHeight = param->GetFloat();
            if (maxHeight < minHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case GUILayoutParam::kStretchWidth:
            stretchWidth = param->GetInt();
            break;
        case GUILayoutParam::kStretchHeight:
            stretchHeight = param->GetInt();
            break;
        // Kinds that mean nothing to a single item, such as kSpacing, pass through here and are
        // picked up by GUILayoutStack::ApplyParams.
        default:
            break;
        }
    }
    // A maximum of 0 is left as it is, because measuring later reads it as not set and fills it in
    // from the content.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

// A gap is recognised by its style being the very object that GUILayoutUtility hands out. Stacks
// ignore the margins of gaps when they space children, but still count their size along the stack
// and their stretch factors.
bool GUILayoutItem::IsGap()
{
    return style.Get() == GUILayoutUtility::get_gapStyle().Get();
}

Ref<String> GUILayoutItem::ToString()
{
    // The array positions must match the numbered placeholders in the format string below. A plus
    // sign after a size range marks an axis on which the item stretches.
    auto values = zembla::Array<Ref<zembla::Object>>::New(12);
    Ref<zembla::Object>* v = values->Data();
    v[0] = Ref<zembla::Object>(style.IsNull() ? String::FromUtf8("NULL") : style->get_name().Get());
    v[1] = Ref<zembla::Object>(String::FromUtf8(zembla::ClassFullName(GetManagedClass()).c_str()));
    v[2] = BoxedFloat(rect.x);
    v[3] = BoxedFloat(rect.get_xMax());
    v[4] = BoxedFloat(rect.y);
    v[5] = BoxedFloat(rect.get_yMax());
    v[6] = BoxedFloat(minWidth);
    v[7] = BoxedFloat(maxWidth);
    v[8] = Ref<zembla::Object>(String::FromUtf8(stretchWidth != 0 ? "+" : ""));
    v[9] = BoxedFloat(minHeight);
    v[10] = BoxedFloat(maxHeight);
    v[11] = Ref<zembla::Object>(String::FromUtf8(stretchHeight != 0 ? "+" : ""));
    Ref<String> line =
        EngineApiString::Format("{0}-{1}: x:{2}-{3}, y:{4}-{5}   w:{6}-{7}{8}, h:{9}-{10}{11}", values);
    // A negative indent is treated as 0, since converting it to size_t would ask for an enormous
    // string.
    return Ref<String>(String::FromUtf8(
        (std::string(static_cast<size_t>(indent > 0 ? indent : 0), ' ') + line->ToUtf8()).c_str()));
}

// ---- GUILayoutStack --------------------------------------------------------

void GUILayoutStack::Ctor()
{
    // The own margin first: the base constructor's ApplyStyle copies into it.
    // Its four sides live in this stack, which the offset keeps alive.
    // Nothing to free when it goes, so the collector need not track it for
    // finalization (which would also keep the whole item tree until then).
    ownMargin =
        zembla::New<RectOffset>(static_cast<zembla::Object*>(this), static_cast<void*>(&ownMarginRecord));
    zembla::SuppressFinalize(ownMargin.Get());
    GUILayoutItem::Ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
    items = zembla::New<GUILayoutItemList>();
    resetOrigin = false;
    spacing = 0.0f;
    isWindow = false;
    windowID = -1;
    cursor = 0;
    // Starting values only: the measuring methods overwrite the stretch counts and child sizes
    // once there is at least one child.
    stretchCountX = stretchCountY = 100;
    heightParamGiven = widthParamGiven = false;
    childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100.0f;
}

// Returns the child at the cursor and moves on, so callers must ask for items in the order in
// which the list holds them. Asking for more than the list holds raises an argument exception that
// names the index, the count and the current event type.
Ref<GUILayoutItem> GUILayoutStack::NextItem()
{
    if (cursor >= items->get_Count())
    {
        Ref<Event> current = Event::get_current();
        const std::string message = "Getting control " + std::to_string(cursor) +
                                    "'s position in a group with only " + std::to_string(items->get_Count()) +
                                    " controls when doing " + EventTypeName(current->get_rawType());
        zembla::RaiseArgumentException(message.c_str());
    }
    return items->get_Item(cursor++);
}

// Copies the four margin values instead of keeping the style's own RectOffset. Measuring may later
// overwrite ownMargin with the children's margins, and writing through a shared object would
// change the style for its other users.
void GUILayoutStack::ApplyStyle(Ref<GUIStyle> newStyle)
{
    GUILayoutItem::ApplyStyle(newStyle);
    Ref<RectOffset> margin = newStyle->get_margin();
    ownMargin->set_left(margin->get_left());
    ownMargin->set_right(margin->get_right());
    ownMargin->set_top(margin->get_top());
    ownMargin->set_bottom(margin->get_bottom());
}

// Lets the base class set the sizes and stretch factors, then goes through the array again for
// what only a stack needs: whether a width or height was given at all, and the spacing, which
// arrives as an int.
void GUILayoutStack::ApplyParams(Ref<GUILayoutParamArray> params)
{
    if (params.IsNull())
        return;
    GUILayoutItem::ApplyParams(params);
    for (int32_t i = 0; i < params->Length(); ++i)
    {
        GUILayoutParam* param = params->Data()[i].operator->();
        switch (param->kind)
        {
        case GUILayoutParam::kFixedWidth:
        case GUILayoutParam::kMinWidth:
        case GUILayoutParam::kMaxWidth:
            widthParamGiven = true;
            break;
        case GUILayoutParam::kFixedHeight:
        case GUILayoutParam::kMinHeight:
        case GUILayoutParam::kMaxHeight:
            heightParamGiven = true;
            break;
        case GUILayoutParam::kSpacing:
            spacing = static_cast<float>(param->GetInt());
            break;
        default:
            break;
        }
    }
}

// Children share the same horizontal extent, so the width comes from the widest child with its
// margins, less the smallest left and right margins. Example: a child 100 wide with margins 4/4
// needs 108, one 80 wide with margins 10/2 needs 92. The smallest margins are 4 and 2, so the
// children need 108 - 6 = 102. Under the none style those 4 and 2 become the stack's own margin.
void GUILayoutStack::MeasureWidth()
{
    Ref<RectOffset> padding = style->get_padding();
    const int32_t count = items->get_Count();
    if (count == 0)
    {
        // With no children, padding alone decides the width and replaces any limits set before.
        // The child sizes and stretch count keep their previous values.
        minWidth = maxWidth = static_cast<float>(padding->get_horizontal());
        return;
    }
    childMinWidth = childMaxWidth = 0.0f;
    stretchCountX = 0;
    int32_t leftMin = 0;
    int32_t rightMin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutItem* child = items->get_Item(i).operator->();
        // Must run before the child's limits and margin are read, because a nested stack works out
        // both while measuring.
        child->MeasureWidth();
        Ref<RectOffset> margin = child->GetMargin();
        if (!child->IsGap())
        {
            const int32_t left = margin->get_left();
            const int32_t right = margin->get_right();
            // The first child that is not a gap seeds the minimum. Starting from 0 would keep the
            // result at 0 whenever all margins are positive.
            leftMin = first ? left : Mathf::Min(leftMin, left);
            rightMin = first ? right : Mathf::Min(rightMin, right);
            first = false;
            childMinWidth = Mathf::Max(child->minWidth + static_cast<float>(left + right), childMinWidth);
            childMaxWidth = Mathf::Max(child->maxWidth + static_cast<float>(left + right), childMaxWidth);
        }
        // Gaps are counted here as well, though they add nothing to the width.
        stretchCountX += child->stretchWidth;
    }
    childMinWidth -= static_cast<float>(leftMin + rightMin);
    childMaxWidth -= static_cast<float>(leftMin + rightMin);

    int32_t padLeft = 0;
    int32_t padRight = 0;
    if (!IsNoneStyle(style) || heightParamGiven)
    {
        // Padding and child margins overlap instead of adding up: padding 6 against a smallest
        // margin of 4 gives 6, not 10.
        padLeft = Mathf::Max(padding->get_left(), leftMin);
        padRight = Mathf::Max(padding->get_right(), rightMin);
    }
    else
    {
        // A plain group draws no padding of its own, so the shared part of the children's margins
        // moves outwards, where the parent can merge it with neighbouring margins.
        ownMargin->set_left(leftMin);
        ownMargin->set_right(rightMin);
    }
    const float pads = static_cast<float>(padLeft + padRight);
    minWidth = Mathf::Max(minWidth, childMinWidth + pads);
    // An unset maximum is taken from the children, and their stretch factors are passed up. A
    // maximum that is already set stops the stack from stretching instead.
    if (maxWidth == 0.0f)
    {
        stretchWidth += stretchCountX + (style->get_stretchWidth() ? 1 : 0);
        maxWidth = childMaxWidth + pads;
    }
    else
    {
        stretchWidth = 0;
    }
    maxWidth = Mathf::Max(maxWidth, minWidth);
    const float fixedWidth = style->get_fixedWidth();
    // A fixed width in the style overrides everything worked out above, even when the children
    // need more room.
    if (fixedWidth != 0.0f)
    {
        minWidth = maxWidth = fixedWidth;
        stretchWidth = 0;
    }
}

// Children are stacked along this axis, so heights add up. Between neighbours only the larger of
// the two facing margins counts. Example with spacing 5: heights 20 and 30 and top/bottom margins
// 4/4 and 6/2 give 20 + 5, then 6 + 30 + 5, which is 66, and 61 once the trailing spacing is
// removed. The outer margins, 4 and 2, are handled after the loop.
void GUILayoutStack::MeasureHeight()
{
    Ref<RectOffset> padding = style->get_padding();
    const int32_t count = items->get_Count();
    if (count == 0)
    {
        minHeight = maxHeight = static_cast<float>(padding->get_vertical());
        return;
    }
    childMinHeight = childMaxHeight = 0.0f;
    stretchCountY = 0;
    int32_t lastMargin = 0;
    int32_t topMin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutItem* child = items->get_Item(i).operator->();
        child->MeasureHeight();
        Ref<RectOffset> margin = child->GetMargin();
        if (i == 0)
            topMin = margin->get_top();
        // A gap adds its bare size and leaves lastMargin untouched, so the items on either side of
        // it still merge their margins as if they were neighbours.
        if (child->IsGap())
        {
            childMinHeight += child->minHeight;
            childMaxHeight += child->maxHeight;
        }
        else
        {
            const int32_t gap = first ? 0 : Mathf::Max(lastMargin, margin->get_top());
            first = false;
            childMinHeight += static_cast<float>(gap) + child->minHeight + spacing;
            childMaxHeight += static_cast<float>(gap) + child->maxHeight + spacing;
            lastMargin = margin->get_bottom();
        }
        // Counting gaps here is what lets a stretching gap take up spare height in
        // PlaceVertically.
        stretchCountY += child->stretchHeight;
    }
    // Each child that is not a gap added one spacing after itself; this takes off the one after
    // the last.
    childMinHeight -= spacing;
    childMaxHeight -= spacing;
    const int32_t bottomMin = lastMargin;

    int32_t padTop = 0;
    int32_t padBottom = 0;
    if (!IsNoneStyle(style) || widthParamGiven)
    {
        padTop = Mathf::Max(padding->get_top(), topMin);
        padBottom = Mathf::Max(padding->get_bottom(), bottomMin);
    }
    else
    {
        ownMargin->set_top(topMin);
        ownMargin->set_bottom(bottomMin);
    }
    const float pads = static_cast<float>(padTop + padBottom);
    minHeight = Mathf::Max(minHeight, childMinHeight + pads);
    if (maxHeight == 0.0f)
    {
        stretchHeight += stretchCountY + (style->get_stretchHeight() ? 1 : 0);
        maxHeight = childMaxHeight + pads;
    }
    else
    {
        stretchHeight = 0;
    }
    maxHeight = Mathf::Max(maxHeight, minHeight);
    const float fixedHeight = style->get_fixedHeight();
    if (fixedHeight != 0.0f)
    {
        minHeight = maxHeight = fixedHeight;
        stretchHeight = 0;
    }
}

// Gives every child the full inner width. With a real style, each side is inset by the larger of
// padding and child margin. Example: x 10, width 200, padding 6/6 and child margins 4/10 put the
// child at 16 with width 200 - 10 - 6 = 184.
void GUILayoutStack::PlaceHorizontally(float x, float width)
{
    GUILayoutItem::PlaceHorizontally(x, width);
    Ref<RectOffset> padding = style->get_padding();
    // When set, children are placed relative to the stack's own corner instead of the parent's
    // coordinates. The stack's rect still keeps x.
    const float origin = resetOrigin ? 0.0f : x;
    const int32_t count = items->get_Count();
    const bool styled = !IsNoneStyle(style);
    float x0 = origin;
    float w0 = width;
    int32_t padLeft = 0;
    int32_t padRight = 0;
    if (styled)
    {
        padLeft = padding->get_left();
        padRight = padding->get_right();
    }
    else
    {
        Ref<RectOffset> own = GetMargin();
        // Widens the area by the margin that measuring moved outwards, so that adding each child's
        // full margin below does not count it twice. With own margins 4/2 and width 102 the area
        // is 108, and a child with margins 4/4 gets x = origin and width 100.
        x0 = origin - static_cast<float>(own->get_left());
        w0 = width + static_cast<float>(own->get_left() + own->get_right());
    }
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutItem* child = items->get_Item(i).operator->();
        Ref<RectOffset> margin = child->GetMargin();
        float childX;
        float childWidth;
        if (styled)
        {
            const int32_t left = Mathf::Max(margin->get_left(), padLeft);
            childX = origin + static_cast<float>(left);
            childWidth = width - static_cast<float>(Mathf::Max(margin->get_right(), padRight)) -
                         static_cast<float>(left);
        }
        else
        {
            childX = x0 + static_cast<float>(margin->get_left());
            childWidth = w0 - static_cast<float>(margin->get_left() + margin->get_right());
        }
        // Children that do not stretch stay within their measured limits, so they may end up
        // narrower or wider than the space offered.
        if (child->stretchWidth == 0)
            childWidth = Mathf::Clamp(childWidth, child->minWidth, child->maxWidth);
        child->PlaceHorizontally(childX, childWidth);
    }
}

// Divides the height among the children in two steps: all of them first move from minimum towards
// maximum by the same fraction t, then any height beyond the maximum total goes to the stretching
// ones. Example without spacing: totals of 50 and 100 with 80 available give t = 0.6, so a child
// with limits 10 and 30 gets 22.
void GUILayoutStack::PlaceVertically(float y, float height)
{
    GUILayoutItem::PlaceVertically(y, height);
    const int32_t count = items->get_Count();
    if (count == 0)
        return;
    float origin = resetOrigin ? 0.0f : y;
    if (!IsNoneStyle(style))
    {
        Ref<RectOffset> padding = style->get_padding();
        const int32_t upper = Mathf::Max(padding->get_top(), items->get_Item(0)->GetMargin()->get_top());
        const int32_t lower =
            Mathf::Max(padding->get_bottom(), items->get_Item(count - 1)->GetMargin()->get_bottom());
        origin += static_cast<float>(upper);
        height -= static_cast<float>(upper + lower);
    }
    const float available = height - spacing * static_cast<float>(count - 1);
    float t = 0.0f;
    // With equal totals there is nothing to interpolate and the division would be by zero, so t
    // stays 0.
    if (childMinHeight != childMaxHeight)
        t = Mathf::Clamp((available - childMinHeight) / (childMaxHeight - childMinHeight), 0.0f, 1.0f);
    float extra = 0.0f;
    // The surplus is split by stretch factor: 130 available, a maximum total of 100 and a stretch
    // count of 3 give 10 per unit, so a child with factor 2 grows by 20. The test for at least 1
    // also prevents a division by zero.
    if (available > childMaxHeight && stretchCountY >= 1)
        extra = (available - childMaxHeight) / static_cast<float>(stretchCountY);

    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutItem* child = items->get_Item(i).operator->();
        const float childHeight = Mathf::Lerp(child->minHeight, child->maxHeight, t) +
                                  extra * static_cast<float>(child->stretchHeight);
        if (!child->IsGap())
        {
            Ref<RectOffset> margin = child->GetMargin();
            if (!first)
                origin += static_cast<float>(Mathf::Max(lastMargin, margin->get_top()));
            first = false;
            lastMargin = margin->get_bottom();
        }
        // Only the values handed to the child are rounded to whole numbers. origin keeps its
        // fraction, so rounding errors do not build up: three children of 10.4 without margins or
        // spacing start at 0, 10 and 21.
        child->PlaceVertically(Mathf::Round(origin), Mathf::Round(childHeight));
        origin += childHeight + spacing;
    }
}

Ref<String> GUILayoutStack::ToString()
{
    std::string text = GUILayoutItem::ToString()->ToUtf8();
    text += " childMinHeight:" + EngineApiString::Format("{0}",
                                                         [&]
                                                         {
                                                             auto values =
                                                                 zembla::Array<Ref<zembla::Object>>::New(1);
                                                             values->Data()[0] = BoxedFloat(childMinHeight);
                                                             return values;
                                                         }())
                                     ->ToUtf8();
    text += " {\n";
    // Children print four spaces deeper, and nested stacks add four more. The value is lowered
    // again before the closing brace, so the brace lines up with this stack's own first line.
    indent += 4;
    for (int32_t i = 0; i < items->get_Count(); ++i)
        text += items->get_Item(i)->ToString()->ToUtf8() + "\n";
    indent -= 4;
    text += std::string(static_cast<size_t>(indent > 0 ? indent : 0), ' ') + "}";
    return Ref<String>(String::FromUtf8(text.c_str()));
}

// ---- GUIScrollStack --------------------------------------------------------

void GUIScrollStack::Ctor()
{
    // The base constructor comes first, then the scroll state. The two bar styles are not set
    // here; they must be assigned before placement meets overflowing content or a needed bar,
    // because their sizes are read then.
    GUILayoutStack::Ctor();
    fullMinWidth = fullMaxWidth = fullMinHeight = fullMaxHeight = 0.0f;
    clientWidth = clientHeight = 0.0f;
    allowHorizontalScroll = allowVerticalScroll = true;
    needsHorizontalBar = needsVerticalBar = false;
}

void GUIScrollStack::MeasureWidth()
{
    const float givenMin = minWidth;
    const float givenMax = maxWidth;
    // Clearing the limits makes the base class measure the content's natural size, with the given
    // limits set aside for afterwards. If scrolling is not allowed on this axis, they stay in
    // force during measuring.
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0.0f;
    GUILayoutStack::MeasureWidth();
    // The content's size, as opposed to minWidth and maxWidth, which become the limits of the
    // visible area below.
    fullMinWidth = minWidth;
    fullMaxWidth = maxWidth;
    if (!allowHorizontalScroll)
        return;
    // A scrolling area can be smaller than its content, so its minimum is capped. An explicit
    // minimum then replaces the capped value, whether larger or smaller.
    if (minWidth > kScrollingMinimum)
        minWidth = kScrollingMinimum;
    if (givenMin != 0.0f)
        minWidth = givenMin;
    if (givenMax != 0.0f)
    {
        maxWidth = givenMax;
        stretchWidth = 0;
    }
}

// Sets the rect to the visible area but lays the children out in the width the content needs.
// Example: width 200 without a vertical bar and a content minimum of 300 turn on the horizontal
// bar, place the children across 300, and leave rect.width at 200 with clientWidth at 300.
void GUIScrollStack::PlaceHorizontally(float x, float width)
{
    float client = width;
    if (needsVerticalBar)
        client -= verticalBarStyle->get_fixedWidth() +
                  static_cast<float>(verticalBarStyle->get_margin()->get_left());
    if (allowHorizontalScroll && client < fullMinWidth)
    {
        needsHorizontalBar = true;
        minWidth = fullMinWidth;
        maxWidth = fullMaxWidth;
        GUILayoutStack::PlaceHorizontally(x, fullMinWidth);
        // The base call has just stored the content width in rect.width, so the visible width has
        // to be put back.
        rect.width = width;
        clientWidth = fullMinWidth;
        return;
    }
    needsHorizontalBar = false;
    if (allowHorizontalScroll)
    {
        minWidth = fullMinWidth;
        maxWidth = fullMaxWidth;
    }
    GUILayoutStack::PlaceHorizontally(x, client);
    rect.width = width;
    clientWidth = client;
}

void GUIScrollStack::MeasureHeight()
{
    const float givenMin = minHeight;
    const float givenMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0.0f;
    GUILayoutStack::MeasureHeight();
    fullMinHeight = minHeight;
    fullMaxHeight = maxHeight;
    // Read after horizontal placement has decided on the bar. Its height is added to the limits
    // but not to fullMinHeight, which stays the content's height alone.
    if (needsHorizontalBar)
    {
        const float bar = horizontalBarStyle->get_fixedHeight() +
                          static_cast<float>(horizontalBarStyle->get_margin()->get_top());
        minHeight += bar;
        maxHeight += bar;
    }
    if (!allowVerticalScroll)
        return;
    if (minHeight > kScrollingMinimum)
        minHeight = kScrollingMinimum;
    if (givenMin != 0.0f)
        minHeight = givenMin;
    if (givenMax != 0.0f)
    {
        maxHeight = givenMax;
        stretchHeight = 0;
    }
}

// Vertical counterpart of PlaceHorizontally: content taller than the visible area is placed at its
// full minimum height. This method reads needsVerticalBar but does not set it; overflow shows as
// clientHeight being larger than the space available.
void GUIScrollStack::PlaceVertically(float y, float height)
{
    float client = height;
    if (needsHorizontalBar)
        client -= horizontalBarStyle->get_fixedHeight() +
                  static_cast<float>(horizontalBarStyle->get_margin()->get_top());
    if (allowVerticalScroll && client < fullMinHeight)
    {
        // No bar was expected, so the children were laid out over the whole width. A vertical bar
        // takes some of it, and wrapped text may grow taller when narrower, so widths are placed
        // and heights measured again, which also refreshes fullMinHeight. With width 300, a bar 15
        // wide and a left margin of 1, the children are placed again in 284.
        if (!needsHorizontalBar && !needsVerticalBar)
        {
            clientWidth = rect.width - verticalBarStyle->get_fixedWidth() -
                          static_cast<float>(verticalBarStyle->get_margin()->get_left());
            // Never going below the content's minimum keeps the second horizontal placement from
            // asking for a horizontal bar.
            if (clientWidth < fullMinWidth)
                clientWidth = fullMinWidth;
            const float width = rect.width;
            PlaceHorizontally(rect.x, clientWidth);
            MeasureHeight();
            // PlaceHorizontally stored the reduced width in the rect; the visible area itself has
            // not shrunk.
            rect.width = width;
        }
        const float previousMin = minHeight;
        const float previousMax = maxHeight;
        minHeight = fullMinHeight;
        maxHeight = fullMaxHeight;
        GUILayoutStack::PlaceVertically(y, fullMinHeight);
        minHeight = previousMin;
        maxHeight = previousMax;
        rect.height = height;
        clientHeight = fullMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = fullMinHeight;
        maxHeight = fullMaxHeight;
    }
    GUILayoutStack::PlaceVertically(y, client);
    rect.height = height;
    clientHeight = client;
}

// ---- GUIWrappedTextItem ----------------------------------------------------

void GUIWrappedTextItem::Ctor(Ref<GUIStyle> itemStyle, Ref<GUIContent> itemContent,
                              Ref<GUILayoutParamArray> params)
{
    GUILayoutItem::Ctor(0.0f, 0.0f, 0.0f, 0.0f, itemStyle);
    // Keeps a copy because the caller may pass one of GUIContent's shared temporaries, which the
    // next Temp call overwrites before this item is measured.
    content = zembla::New<GUIContent>(itemContent.operator->());
    ApplyParams(params);
    // Remembers which heights came from the params, with 0 for none. MeasureHeight overwrites
    // minHeight and maxHeight, so without these a measured height would look like a given one on
    // the next pass.
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

void GUIWrappedTextItem::MeasureWidth()
{
    // Results are stored in the same fields that are tested here, so once both are non-zero the
    // text is not measured again.
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float measuredMin = 0.0f;
    float measuredMax = 0.0f;
    style->CalcMinMaxWidth(content, &measuredMin, &measuredMax);
    if (minWidth == 0.0f)
        minWidth = measuredMin;
    if (maxWidth == 0.0f)
        maxWidth = measuredMax;
}

// Needs rect.width from PlaceHorizontally. The height is worked out again on each call unless both
// limits were given, because a scroll stack may place the item at a narrower width and measure a
// second time.
void GUIWrappedTextItem::MeasureHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
        return;
    const float height = style->CalcHeight(content, rect.width);
    minHeight = forcedMinHeight != 0.0f ? forcedMinHeight : height;
    maxHeight = forcedMaxHeight != 0.0f ? forcedMaxHeight : height;
}

// ---- metadata --------------------------------------------------------------

void ZemblaDescribe(zembla::ClassBuilder<GUILayoutParam>& c)
{
    c.Name("OrvexEngine", "GUILayoutParam")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, GUILayoutParam, kind, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutParam, value, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(GUILayoutParam);

void ZemblaDescribe(zembla::ClassBuilder<GUILayoutItem>& c)
{
    c.Name("OrvexEngine", "GUILayoutItem").Image("OrvexEngine").Flags(zembla::kTypeAttrNotPublic);
    ZEMBLA_FIELD(c, GUILayoutItem, minWidth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutItem, maxWidth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutItem, minHeight, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutItem, maxHeight, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutItem, rect, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutItem, stretchWidth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutItem, stretchHeight, zembla::kFieldAttrPublic);
    // Described as private, unlike the item's other fields. The sizes, stretch factors and rect
    // are all public.
    ZEMBLA_FIELD(c, GUILayoutItem, style, zembla::kFieldAttrPrivate);
    c.StaticField("indent", &GUILayoutItem::indent, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(GUILayoutItem);

void ZemblaDescribe(zembla::ClassBuilder<GUILayoutStack>& c)
{
    using S = GUILayoutStack;
    c.Name("OrvexEngine", "GUILayoutStack").Image("OrvexEngine").Flags(zembla::kTypeAttrNotPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, items, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, resetOrigin, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, spacing, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, isWindow, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, windowID, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, cursor, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, stretchCountX, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, stretchCountY, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, heightParamGiven, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, widthParamGiven, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, childMinWidth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, childMaxWidth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, childMinHeight, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, childMaxHeight, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUILayoutStack, ownMargin, zembla::kFieldAttrPublic);
    // The cast fixes the constructor signature to the one without arguments. The special name
    // flags are the standard marking for a .ctor in .NET metadata.
    c.Method<static_cast<void (S::*)()>(&S::Ctor)>(".ctor", zembla::kMethodAttrPublic |
                                                                zembla::kMethodAttrSpecialName |
                                                                zembla::kMethodAttrRTSpecialName);
}
ZEMBLA_REGISTER(GUILayoutStack);

void ZemblaDescribe(zembla::ClassBuilder<GUIScrollStack>& c)
{
    using S = GUIScrollStack;
    c.Name("OrvexEngine", "GUIScrollStack").Image("OrvexEngine").Flags(zembla::kTypeAttrNotPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, fullMinWidth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, fullMaxWidth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, fullMinHeight, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, fullMaxHeight, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, clientWidth, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, clientHeight, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, allowHorizontalScroll, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, allowVerticalScroll, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, needsHorizontalBar, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, needsVerticalBar, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, horizontalBarStyle, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIScrollStack, verticalBarStyle, zembla::kFieldAttrPublic);
    // Registered separately from the base stack's constructor, since this one also sets up the
    // scroll state.
    c.Method<static_cast<void (S::*)()>(&S::Ctor)>(".ctor", zembla::kMethodAttrPublic |
                                                                zembla::kMethodAttrSpecialName |
                                                                zembla::kMethodAttrRTSpecialName);
}
ZEMBLA_REGISTER(GUIScrollStack);

void ZemblaDescribe(zembla::ClassBuilder<GUIWrappedTextItem>& c)
{
    c.Name("OrvexEngine", "GUIWrappedTextItem")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrNotPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, GUIWrappedTextItem, content, zembla::kFieldAttrPublic);
    // The forced heights are described along with the content because they are part of the item's
    // state between passes, not temporary values.
    ZEMBLA_FIELD(c, GUIWrappedTextItem, forcedMinHeight, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GUIWrappedTextItem, forcedMaxHeight, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(GUIWrappedTextItem);
} // namespace OrvexEngine
