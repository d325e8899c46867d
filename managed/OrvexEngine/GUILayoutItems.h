#pragma once

// The items of the immediate-mode GUI's automatic layout: a plain item per
// control, stacks that hold further items one below the other, and the scroll
// stack behind a scroll area, with the layout params callers give. A tree of
// items becomes rectangles in four passes run from its top: the width pass,
// the horizontal placement, the height pass and the vertical placement.
// Positions and sizes handed down the stacking direction are whole points,
// rounded with ties to even. Main thread only, inside GUI passes.

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/RectOffset.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"

#include <cstdint>

namespace OrvexEngine
{
// A layout option: a kind and its boxed value (a float for kinds 0 to 5, an
// integer for 6, 7 and 13).
class GUILayoutParam : public zembla::Object
{
    ZEMBLA_CLASS(GUILayoutParam, zembla::Object)
public:
    enum Kind : int32_t
    {
        kFixedWidth = 0,
        kFixedHeight = 1,
        kMinWidth = 2,
        kMaxWidth = 3,
        kMinHeight = 4,
        kMaxHeight = 5,
        kStretchWidth = 6,
        kStretchHeight = 7,
        kSpacing = 13,
    };

    void Ctor(int32_t kind, zembla::Ref<zembla::Object> boxedValue)
    {
        this->kind = kind;
        value = boxedValue;
    }
    static zembla::Ref<GUILayoutParam> FromFloat(int32_t kind, float value);
    static zembla::Ref<GUILayoutParam> FromInt(int32_t kind, int32_t value);

    // The value unboxed; another boxed type raises InvalidCastException.
    float GetFloat();
    int32_t GetInt();

    int32_t kind;
    zembla::Ref<zembla::Object> value;
};
using GUILayoutParamArray = zembla::Array<zembla::Ref<GUILayoutParam>>;

class GUILayoutItem : public zembla::Object
{
    ZEMBLA_CLASS(GUILayoutItem, zembla::Object)
public:
    // A null style stands for the empty style.
    void Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, zembla::Ref<GUIStyle> style);
    // The style is kept as given; the params apply after it.
    void Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, zembla::Ref<GUIStyle> style,
              zembla::Ref<GUILayoutParamArray> params);

    // What separates the item from its neighbours: the style's margin.
    virtual zembla::Ref<RectOffset> GetMargin();
    virtual void MeasureWidth() {}
    virtual void MeasureHeight() {}
    virtual void PlaceHorizontally(float x, float width);
    virtual void PlaceVertically(float y, float height);
    // Stretch counts from the style's fixed sizes and stretch flags.
    virtual void ApplyStyle(zembla::Ref<GUIStyle> newStyle);
    // The params in array order; nothing for a null array.
    virtual void ApplyParams(zembla::Ref<GUILayoutParamArray> params);

    // Indentation, style name, class, edges and sizes.
    zembla::Ref<zembla::String> ToString() override;

    // Whether the item is a gap (its style is the layout's gap style).
    bool IsGap();

    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect;
    int32_t stretchWidth;
    int32_t stretchHeight;
    zembla::Ref<GUIStyle> style;

    // Spaces in front of each line of the text dump.
    static int32_t indent;
};

using GUILayoutItemList = zembla::List<zembla::Ref<GUILayoutItem>>;

// Items one below the other; the width is shared by all children.
class GUILayoutStack : public GUILayoutItem
{
    ZEMBLA_CLASS(GUILayoutStack, GUILayoutItem)
public:
    void Ctor();

    void AddItem(zembla::Ref<GUILayoutItem> item) { items->Add(item); }
    // The item at the cursor, which moves on; past the end an ArgumentException
    // names the cursor, the item count and the current event's raw type.
    zembla::Ref<GUILayoutItem> NextItem();
    void ResetCursor() { cursor = 0; }

    zembla::Ref<RectOffset> GetMargin() override { return ownMargin; }
    void MeasureWidth() override;
    void MeasureHeight() override;
    void PlaceHorizontally(float x, float width) override;
    void PlaceVertically(float y, float height) override;
    // The item's, then the style's margin copied into the own margin.
    void ApplyStyle(zembla::Ref<GUIStyle> newStyle) override;
    // The item's, then which size params were given and the spacing.
    void ApplyParams(zembla::Ref<GUILayoutParamArray> params) override;
    zembla::Ref<zembla::String> ToString() override;

    zembla::Ref<GUILayoutItemList> items;
    bool resetOrigin;
    float spacing;
    bool isWindow;
    int32_t windowID;
    int32_t cursor;
    int32_t stretchCountX;
    int32_t stretchCountY;
    bool heightParamGiven;
    bool widthParamGiven;
    float childMinWidth;
    float childMaxWidth;
    float childMinHeight;
    float childMaxHeight;
    zembla::Ref<RectOffset> ownMargin;
    // The record ownMargin reads and writes; stacks allocate nothing native.
    ::RectOffset ownMarginRecord;
};

// The stack behind a scroll area: it asks for little room and scrolls what
// does not fit, with a bar on the side that needs one.
class GUIScrollStack : public GUILayoutStack
{
    ZEMBLA_CLASS(GUIScrollStack, GUILayoutStack)
public:
    void Ctor();

    void MeasureWidth() override;
    void MeasureHeight() override;
    void PlaceHorizontally(float x, float width) override;
    void PlaceVertically(float y, float height) override;

    // The most a scrolling side asks for when no param sets it.
    static constexpr float kScrollingMinimum = 32.0f;

    float fullMinWidth;
    float fullMaxWidth;
    float fullMinHeight;
    float fullMaxHeight;
    float clientWidth;
    float clientHeight;
    bool allowHorizontalScroll;
    bool allowVerticalScroll;
    bool needsHorizontalBar;
    bool needsVerticalBar;
    zembla::Ref<GUIStyle> horizontalBarStyle;
    zembla::Ref<GUIStyle> verticalBarStyle;
};
// An item whose height follows the width it gets (word-wrapped text); the
// height pass runs after the horizontal placement, so the width is known.
class GUIWrappedTextItem : public GUILayoutItem
{
    ZEMBLA_CLASS(GUIWrappedTextItem, GUILayoutItem)
public:
    // Keeps its own copy of the content; heights the params fix stay forced.
    void Ctor(zembla::Ref<GUIStyle> style, zembla::Ref<GUIContent> content,
              zembla::Ref<GUILayoutParamArray> params);

    void MeasureWidth() override;
    void MeasureHeight() override;

    zembla::Ref<GUIContent> content;
    float forcedMinHeight;
    float forcedMaxHeight;
};
} // namespace OrvexEngine
