// The immediate-mode GUI's layout items: params, the width and height passes
// of stacks, their placements with margins, gaps, stretching and rounding,
// the scroll stack and the text dump.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/GUILayoutItems.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/tests/GUILayoutTestSupport.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace
{
using OrvexEngine::GUILayoutItem;
using OrvexEngine::GUILayoutParam;
using OrvexEngine::GUILayoutParamArray;
using OrvexEngine::GUILayoutStack;
using OrvexEngine::GUIScrollStack;
using OrvexEngine::GUIStyle;
using zembla::Ref;

::GUIStyle& Record(const Ref<GUIStyle>& style)
{
    // The reference points straight into the record that nativeStyle holds, so writes through it
    // change the style at once. It must not be used after the style's Cleanup.
    return *static_cast<::GUIStyle*>(style->nativeStyle);
}

// The styles a test made; their native records are freed
// when it ends (finalizers run on demand only).
std::vector<GUIStyle*>& MadeStyles()
{
    // NewStyle fills this list and TearDown empties it, so it holds the styles of one test at a
    // time.
    static std::vector<GUIStyle*> s_Styles;
    return s_Styles;
}

// Tests take their styles from here or from FixedStyle, which calls it; a style made directly with
// New would be missed by the Cleanup loop in TearDown.
Ref<GUIStyle> NewStyle()
{
    Ref<GUIStyle> style = zembla::New<GUIStyle>();
    MadeStyles().push_back(style.Get());
    return style;
}

template <class S> Ref<S> NewStack()
{
    Ref<S> stack = zembla::New<S>();
    return stack;
}

using OrvexEngine::testing::SharedStylesGuard;

class GUILayoutItemTest : public ::testing::Test
{
protected:
    // Held in an optional so that TearDown can end the guard at a chosen moment. A plain member
    // would live until the fixture is destroyed, after the styles have been cleaned up.
    std::optional<SharedStylesGuard> m_SharedStyles{std::in_place};

    void TearDown() override
    {
        // The guard goes first, while the native records of the test's styles still exist.
        m_SharedStyles.reset();
        for (GUIStyle* style : MadeStyles())
            style->Cleanup();
        // Without this the next test's TearDown would call Cleanup again on the same styles.
        MadeStyles().clear();
    }
};

// A style that neither stretches nor has margins or padding, with the margins given.
Ref<GUIStyle> FixedStyle(int32_t left = 0, int32_t right = 0, int32_t top = 0, int32_t bottom = 0)
{
    Ref<GUIStyle> style = NewStyle();
    ::GUIStyle& record = Record(style);
    // A style straight from NewStyle stretches in width, as the params test below shows with its
    // stretchWidth of 1, so sizes would depend on the space offered if this stayed on.
    record.m_StretchWidth = false;
    record.m_StretchHeight = false;
    // The order is left, right, top, bottom, the same as the parameters, and paddings in the tests
    // below are written the same way.
    record.m_Margin = {left, right, top, bottom};
    return style;
}

// The one width serves as both minimum and maximum, so only the height has room to vary between
// its two limits.
Ref<GUILayoutItem> Item(float width, float minHeight, float maxHeight, Ref<GUIStyle> style)
{
    return zembla::New<GUILayoutItem>(width, width, minHeight, maxHeight, style);
}

// Keeps the order of the list, which matters because the item applies its params one after
// another.
Ref<GUILayoutParamArray> Params(std::initializer_list<Ref<GUILayoutParam>> params)
{
    Ref<GUILayoutParamArray> array = GUILayoutParamArray::New(static_cast<int64_t>(params.size()));
    int32_t i = 0;
    for (const Ref<GUILayoutParam>& param : params)
        array->Data()[i++] = param;
    return array;
}

// The stack has no style set, so it behaves as one with the empty style until a test calls
// ApplyStyle.
Ref<GUILayoutStack> Stack(std::initializer_list<Ref<GUILayoutItem>> children)
{
    Ref<GUILayoutStack> stack = NewStack<GUILayoutStack>();
    for (const Ref<GUILayoutItem>& child : children)
        stack->AddItem(child);
    return stack;
}

// Runs the four passes in the order they depend on each other: measuring comes before placing on
// each axis, and widths are placed before heights are measured because wrapped text derives its
// height from its placed width.
void Layout(GUILayoutStack* stack, float width, float height)
{
    stack->MeasureWidth();
    stack->PlaceHorizontally(0.0f, width);
    stack->MeasureHeight();
    stack->PlaceVertically(0.0f, height);
}

// Each case starts from an item 10 wide and 5 high. A minimum above the maximum lifts it (30 gives
// 30 to 30), and a maximum below the minimum lowers that (4 gives 4 to 4). A fixed or maximum
// width also turns width stretching off, while the height params leave it at 1.
TEST_F(GUILayoutItemTest, ParamsApplyInOrderAndKeepMaximumsAboveMinimums)
{
    struct Case
    {
        std::vector<std::pair<int32_t, float>> params;
        float minWidth, maxWidth, minHeight, maxHeight;
        int32_t stretchWidth, stretchHeight;
    };
    const Case cases[] = {
        {{{GUILayoutParam::kFixedWidth, 40.0f}}, 40, 40, 5, 5, 0, 0},
        {{{GUILayoutParam::kFixedHeight, 12.0f}}, 10, 10, 12, 12, 1, 0},
        {{{GUILayoutParam::kMinWidth, 30.0f}}, 30, 30, 5, 5, 1, 0},
        {{{GUILayoutParam::kMaxWidth, 4.0f}}, 4, 4, 5, 5, 0, 0},
        {{{GUILayoutParam::kMinHeight, 9.0f}}, 10, 10, 9, 9, 1, 0},
        {{{GUILayoutParam::kMaxHeight, 2.0f}}, 10, 10, 2, 2, 1, 0},
        // A later minimum beyond the maximum raises it.
        {{{GUILayoutParam::kMaxWidth, 20.0f}, {GUILayoutParam::kMinWidth, 25.0f}}, 25, 25, 5, 5, 0, 0},
    };
    // NewStyle rather than FixedStyle, so that stretchWidth starts at 1 and a param that clears it
    // can be told from one that does not.
    Ref<GUIStyle> style = NewStyle();
    for (const Case& c : cases)
    {
        Ref<GUILayoutParamArray> params = GUILayoutParamArray::New(static_cast<int64_t>(c.params.size()));
        for (size_t i = 0; i < c.params.size(); ++i)
            params->Data()[i] = GUILayoutParam::FromFloat(c.params[i].first, c.params[i].second);
        Ref<GUILayoutItem> item = zembla::New<GUILayoutItem>(10.0f, 10.0f, 5.0f, 5.0f, style, params);
        EXPECT_EQ(c.minWidth, item->minWidth);
        EXPECT_EQ(c.maxWidth, item->maxWidth);
        EXPECT_EQ(c.minHeight, item->minHeight);
        EXPECT_EQ(c.maxHeight, item->maxHeight);
        EXPECT_EQ(c.stretchWidth, item->stretchWidth);
        EXPECT_EQ(c.stretchHeight, item->stretchHeight);
    }
    // Stretch params carry an int that is stored as given: 0 overrides the style's stretching
    // width, and 3 stays 3 instead of becoming 1.
    Ref<GUILayoutItem> stretching =
        zembla::New<GUILayoutItem>(0.0f, 0.0f, 0.0f, 0.0f, style,
                                   Params({GUILayoutParam::FromInt(GUILayoutParam::kStretchWidth, 0),
                                           GUILayoutParam::FromInt(GUILayoutParam::kStretchHeight, 3)}));
    EXPECT_EQ(0, stretching->stretchWidth);
    EXPECT_EQ(3, stretching->stretchHeight);

    // A value of another boxed type does not convert.
    auto [name, message] = OrvexEngine::testing::RaisedException(
        [&]
        {
            // The size params are unboxed as floats, so a boxed int raises even though 10 has an
            // exact float value.
            zembla::New<GUILayoutItem>(0.0f, 0.0f, 0.0f, 0.0f, style,
                                       Params({GUILayoutParam::FromInt(GUILayoutParam::kFixedWidth, 10)}));
        });
    EXPECT_EQ("System.InvalidCastException", name);
}

TEST_F(GUILayoutItemTest, ANullStyleIsTheEmptyStyleAndStretchFollowsTheStyle)
{
    Ref<GUILayoutItem> item = zembla::New<GUILayoutItem>(1.0f, 2.0f, 3.0f, 4.0f, Ref<GUIStyle>());
    // Compares object identity: the item takes the shared empty style itself, not an equal one.
    EXPECT_EQ(GUIStyle::get_none().Get(), item->style.Get());
    Ref<GUIStyle> style = NewStyle();
    Record(style).m_StretchHeight = true;
    // The style's own width stretching is still on here, so the 0 expected below comes from the
    // fixed width alone. The height has no fixed size and follows the style's flag.
    Record(style).m_FixedWidth = 10.0f;
    item->ApplyStyle(style);
    EXPECT_EQ(0, item->stretchWidth);
    EXPECT_EQ(1, item->stretchHeight);
}

// Between two children only the larger of the facing margins counts. With 4 below the first and 6
// above the second, the second starts at 20 + 6 = 26 and the total is 20 + 6 + 20 = 46.
TEST_F(GUILayoutItemTest, FacingMarginsGiveTheLargerAndGapsTakeNone)
{
    Ref<GUILayoutItem> first = Item(10, 20, 20, FixedStyle(0, 0, 0, 4));
    Ref<GUILayoutItem> second = Item(10, 20, 20, FixedStyle(0, 0, 6, 0));
    Ref<GUILayoutStack> stack = Stack({first, second});
    Layout(stack.Get(), 100, 200);
    EXPECT_EQ(0.0f, first->rect.y);
    EXPECT_EQ(26.0f, second->rect.y);
    EXPECT_EQ(46.0f, stack->childMinHeight);

    Ref<GUILayoutItem> gap = Item(0, 10, 10, OrvexEngine::GUILayoutUtility::get_gapStyle());
    // The gap sits right at the end of the first child, at 20, despite that child's bottom margin
    // of 4. The 6 between the real children comes after it: 20 + 10 + 6 = 36, and 56 in total.
    Ref<GUILayoutStack> withGap = Stack({first, gap, second});
    Layout(withGap.Get(), 100, 200);
    EXPECT_EQ(20.0f, gap->rect.y);
    EXPECT_EQ(10.0f, gap->rect.height);
    EXPECT_EQ(36.0f, second->rect.y);
    EXPECT_EQ(56.0f, withGap->childMinHeight);
}

TEST_F(GUILayoutItemTest, ExtraHeightGoesByTheInterpolationThenToStretchingChildren)
{
    Ref<GUIStyle> style = FixedStyle();
    Ref<GUILayoutItem> a = Item(10, 50, 100, style);
    Ref<GUILayoutItem> b = Item(10, 50, 100, style);
    Ref<GUILayoutStack> stack = Stack({a, b});
    // The children need 100 at least and 200 at most. With 300 on offer the interpolation stops at
    // the maximums, so both get 100 and the last 100 stays unused because no child stretches.
    Layout(stack.Get(), 100, 300);
    EXPECT_EQ(100.0f, a->rect.height);
    EXPECT_EQ(100.0f, b->rect.height);
    EXPECT_EQ(100.0f, b->rect.y);

    // Now the 100 left over beyond the maximums goes to the only stretching child: a grows to 200
    // and pushes b down, while b keeps its 100.
    a->stretchHeight = 1;
    Layout(stack.Get(), 100, 300);
    EXPECT_EQ(1, stack->stretchCountY);
    EXPECT_EQ(200.0f, a->rect.height);
    EXPECT_EQ(200.0f, b->rect.y);
    EXPECT_EQ(100.0f, b->rect.height);

    // Equal sums: t is 0, no division by their difference.
    Ref<GUILayoutItem> c = Item(10, 50, 50, style);
    Ref<GUILayoutItem> d = Item(10, 50, 50, style);
    Ref<GUILayoutStack> fixed = Stack({c, d});
    // None of the children stretch, so the 200 left over is not handed out.
    Layout(fixed.Get(), 100, 300);
    EXPECT_EQ(50.0f, c->rect.height);
    EXPECT_EQ(50.0f, d->rect.y);
    EXPECT_EQ(50.0f, d->rect.height);
}

TEST_F(GUILayoutItemTest, PositionsAndHeightsRoundWithTiesToEven)
{
    Ref<GUIStyle> style = FixedStyle();
    Ref<GUILayoutItem> a = Item(10, 10.5f, 10.5f, style);
    Ref<GUILayoutItem> b = Item(10, 1, 1, style);
    Ref<GUILayoutItem> c = Item(10, 1, 1, style);
    Ref<GUILayoutStack> stack = Stack({a, b, c});
    // 12.5 is the exact sum of the heights, so no extra space blurs the rounding.
    Layout(stack.Get(), 100, 12.5f);
    EXPECT_EQ(10.0f, a->rect.height);
    EXPECT_EQ(10.0f, b->rect.y);
    EXPECT_EQ(12.0f, c->rect.y);
}

// The param acts as a floor for the stack: a child of 50 leaves it at 100, a child of 150 widens
// it to 150. Minimum and maximum stay equal in both cases.
TEST_F(GUILayoutItemTest, AFixedWidthParamYieldsToWiderChildrenAndNeverStretches)
{
    for (float need : {50.0f, 150.0f})
    {
        Ref<GUILayoutStack> stack = Stack({Item(need, 10, 10, FixedStyle())});
        stack->ApplyParams(Params({GUILayoutParam::FromFloat(GUILayoutParam::kFixedWidth, 100.0f)}));
        EXPECT_TRUE(stack->widthParamGiven);
        stack->MeasureWidth();
        const float expected = need > 100.0f ? need : 100.0f;
        EXPECT_EQ(expected, stack->minWidth) << need;
        EXPECT_EQ(expected, stack->maxWidth) << need;
        EXPECT_EQ(0, stack->stretchWidth) << need;
    }
}

// Without params the child's margins become the stack's own and its size is the bare 10 by 20. A
// height param keeps the horizontal margins inside, so the width is 3 + 10 + 5 = 18 and the left
// margin 0. A width param does the same for the vertical ones: 2 + 20 + 7 = 29.
TEST_F(GUILayoutItemTest, TheEmptyStyleMovesChildMarginsOutUnlessTheOtherSideHasAParam)
{
    struct Case
    {
        int32_t kind; // -1: no param
        int32_t ownLeft, ownTop;
        float minWidth, minHeight;
    };
    // Child 10 by 20 with margins left 3, right 5, top 2, bottom 7.
    const Case cases[] = {
        {-1, 3, 2, 10, 20},
        {GUILayoutParam::kFixedHeight, 0, 2, 18, 40},
        {GUILayoutParam::kFixedWidth, 3, 0, 40, 29},
    };
    for (const Case& c : cases)
    {
        Ref<GUILayoutStack> stack = Stack({Item(10, 20, 20, FixedStyle(3, 5, 2, 7))});
        // Tested with >= 0, so a kind numbered 0 would still be applied.
        if (c.kind >= 0)
            stack->ApplyParams(Params({GUILayoutParam::FromFloat(c.kind, 40.0f)}));
        stack->MeasureWidth();
        stack->MeasureHeight();
        EXPECT_EQ(c.ownLeft, stack->ownMargin->get_left()) << c.kind;
        EXPECT_EQ(c.ownTop, stack->ownMargin->get_top()) << c.kind;
        EXPECT_EQ(c.minWidth, stack->minWidth) << c.kind;
        EXPECT_EQ(c.minHeight, stack->minHeight) << c.kind;
    }
}

// On each side the larger of the box's padding and the child's margin counts: 6 left, 4 right, 5
// top, 3 bottom. That makes the minimum 6 + 10 + 4 = 20 wide and 5 + 20 + 3 = 28 high.
TEST_F(GUILayoutItemTest, StyledStacksPlaceChildrenInsideTheLargerOfPaddingAndMargin)
{
    Ref<GUIStyle> boxStyle = FixedStyle();
    Record(boxStyle).m_Padding = {4, 4, 5, 1};
    Ref<GUILayoutItem> child = Item(10, 20, 20, FixedStyle(6, 2, 3, 3));
    // Lets the child fill the inside of the box: 50 - 6 - 4 = 40, starting at 100 + 6 = 106.
    child->stretchWidth = 1;
    Ref<GUILayoutStack> stack = Stack({child});
    stack->ApplyStyle(boxStyle);
    stack->MeasureWidth();
    EXPECT_EQ(20.0f, stack->minWidth);
    stack->PlaceHorizontally(100.0f, 50.0f);
    EXPECT_EQ(106.0f, child->rect.x);
    EXPECT_EQ(40.0f, child->rect.width);
    stack->MeasureHeight();
    EXPECT_EQ(28.0f, stack->minHeight);
    stack->PlaceVertically(10.0f, 28.0f);
    EXPECT_EQ(15.0f, child->rect.y);
    // With the origin reset the children live in the stack's own coordinates.
    stack->resetOrigin = true;
    stack->PlaceHorizontally(100.0f, 50.0f);
    EXPECT_EQ(6.0f, child->rect.x);
}

// With no children the size is the padding alone, 2 + 3 = 5 wide and 4 + 5 = 9 high; the fixed 40
// by 40 plays no part.
TEST_F(GUILayoutItemTest, AnEmptyStackMeasuresItsPaddingAndIgnoresTheFixedSize)
{
    Ref<GUIStyle> style = FixedStyle();
    Record(style).m_Padding = {2, 3, 4, 5};
    Record(style).m_FixedWidth = 40.0f;
    Record(style).m_FixedHeight = 40.0f;
    Ref<GUILayoutStack> stack = Stack({});
    stack->ApplyStyle(style);
    stack->MeasureWidth();
    stack->MeasureHeight();
    EXPECT_EQ(5.0f, stack->minWidth);
    EXPECT_EQ(5.0f, stack->maxWidth);
    EXPECT_EQ(9.0f, stack->minHeight);
    EXPECT_EQ(9.0f, stack->maxHeight);
    // A stack that was never measured starts with a count of 100.
    EXPECT_EQ(100, NewStack<GUILayoutStack>()->stretchCountX);
}

// A scroll stack reports a minimum of 32 on both axes whatever it holds, and keeps the real need
// of its content in the fullMin fields. Placed at 100, content of 80 fits and the client width
// grows to 100, while content of 300 sets the horizontal bar and keeps its 300.
TEST_F(GUILayoutItemTest, ScrollStacksAskForLittleAndSetABarForWiderContent)
{
    Ref<GUIStyle> bar = FixedStyle();
    Record(bar).m_FixedWidth = 15.0f;
    Record(bar).m_FixedHeight = 15.0f;
    for (float contentWidth : {80.0f, 300.0f})
    {
        // A new stack for each width, so bar flags and measured sizes do not carry over.
        Ref<GUIScrollStack> scroll = NewStack<GUIScrollStack>();
        scroll->horizontalBarStyle = bar;
        scroll->verticalBarStyle = bar;
        scroll->AddItem(Item(contentWidth, 200, 200, FixedStyle()));
        scroll->MeasureWidth();
        EXPECT_EQ(32.0f, scroll->minWidth);
        EXPECT_EQ(contentWidth, scroll->fullMinWidth);
        scroll->PlaceHorizontally(0.0f, 100.0f);
        EXPECT_EQ(100.0f, scroll->rect.width);
        scroll->MeasureHeight();
        EXPECT_EQ(32.0f, scroll->minHeight);
        if (contentWidth < 100.0f)
        {
            EXPECT_FALSE(scroll->needsHorizontalBar);
            EXPECT_EQ(100.0f, scroll->clientWidth);
            EXPECT_EQ(200.0f, scroll->fullMinHeight);
        }
        else
        {
            EXPECT_TRUE(scroll->needsHorizontalBar);
            EXPECT_EQ(300.0f, scroll->clientWidth);
        }
        scroll->PlaceVertically(0.0f, 100.0f);
        EXPECT_EQ(100.0f, scroll->rect.height);
        // The content's height of 200 exceeds the 100 given, so the client area keeps the 200
        // while rect is held to 100.
        EXPECT_EQ(200.0f, scroll->clientHeight);
    }
    // Given sizes come back after the measure.
    Ref<GUIScrollStack> sized = NewStack<GUIScrollStack>();
    sized->AddItem(Item(300, 10, 10, FixedStyle()));
    sized->ApplyParams(Params({GUILayoutParam::FromFloat(GUILayoutParam::kMaxWidth, 120.0f)}));
    // Measuring sees the 300 of the content but leaves the stack's own limit at the given 120; the
    // content's figure ends up in fullMaxWidth.
    sized->MeasureWidth();
    EXPECT_EQ(120.0f, sized->maxWidth);
    EXPECT_EQ(0, sized->stretchWidth);
    EXPECT_EQ(300.0f, sized->fullMaxWidth);
}

// The native measuring of wrapped text, stood in for: 40 to 120 wide, and
// 1200 / width high.
void FakeMinMaxWidth(void*, OrvexEngine::GUIContent*, float* minWidth, float* maxWidth)
{
    *minWidth = 40.0f;
    *maxWidth = 120.0f;
}
// Stands in for an internal call reached through an untyped pointer, so its parameters must match
// the signature string it is registered under. The check keeps a width of 0 from dividing by zero.
float FakeHeight(void*, OrvexEngine::GUIContent*, float width)
{
    return width > 0.0f ? 1200.0f / width : 0.0f;
}

TEST_F(GUILayoutItemTest, WrappedTextMeasuresItsHeightAtThePlacedWidth)
{
    const char* const kMinMax =
        "OrvexEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,OrvexEngine.GUIContent,System.Single&,System.Single&)";
    const char* const kHeight =
        "OrvexEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,OrvexEngine.GUIContent,System.Single)";
    // The registrations outlive this test, so the current functions are looked up before they are
    // replaced and put back at the end.
    const void* realMinMax = zembla_resolve_internal_call(kMinMax);
    const void* realHeight = zembla_resolve_internal_call(kHeight);
    zembla_add_internal_call(kMinMax, reinterpret_cast<const void*>(&FakeMinMaxWidth));
    zembla_add_internal_call(kHeight, reinterpret_cast<const void*>(&FakeHeight));

    Ref<GUIStyle> style = FixedStyle();
    Record(style).m_WordWrap = true;
    Ref<OrvexEngine::GUIContent> content =
        zembla::New<OrvexEngine::GUIContent>(zembla::String::FromUtf8("Betelgeuse"));
    Ref<OrvexEngine::GUIWrappedTextItem> text =
        zembla::New<OrvexEngine::GUIWrappedTextItem>(style, content, nullptr);
    // The item holds a GUIContent of its own, not the object passed in.
    EXPECT_NE(content.Get(), text->content.Get());
    Ref<OrvexEngine::GUIWrappedTextItem> tall = zembla::New<OrvexEngine::GUIWrappedTextItem>(
        style, content, Params({GUILayoutParam::FromFloat(GUILayoutParam::kFixedHeight, 25.0f)}));
    Ref<GUILayoutStack> stack = Stack({text, tall});
    // 60 lies between the text's 40 and 120, so the text is placed at 60 and measures 1200 / 60 =
    // 20 high. The second item has a fixed height of 25, which overrides that measure, and starts
    // where the first ends, at 20.
    Layout(stack.Get(), 60.0f, 200.0f);
    EXPECT_EQ(40.0f, text->minWidth);
    EXPECT_EQ(120.0f, text->maxWidth);
    EXPECT_EQ(60.0f, text->rect.width);
    EXPECT_EQ(20.0f, text->minHeight);
    EXPECT_EQ(20.0f, text->rect.height);
    EXPECT_EQ(25.0f, tall->rect.height);
    EXPECT_EQ(20.0f, tall->rect.y);

    // A failed EXPECT does not leave the test, so these lines still run after one.
    zembla_add_internal_call(kMinMax, realMinMax);
    zembla_add_internal_call(kHeight, realHeight);
}

TEST_F(GUILayoutItemTest, NextItemPastTheEndNamesTheRawEventType)
{
    // Only what this test starts is torn down at the end; states that were already set up stay as
    // they are.
    const bool started = !AreGUIStatesInitialized();
    if (started)
        InitGUIStates();
    OrvexEngine::Event::Internal_MakeMasterEventCurrent(0);
    // The type is written into the native event directly, since the exception text below must name
    // it as Repaint.
    static_cast<GUIEvent*>(OrvexEngine::Event::get_current()->m_NativeEvent)->m_Type =
        OrvexEngine::kEventRepaint;
    Ref<GUILayoutItem> only = Item(1, 1, 1, FixedStyle());
    Ref<GUILayoutStack> stack = Stack({only});
    // NextItem hands out the children in order and moves a cursor, so a second call on a stack of
    // one child runs past the end. The index in the message counts from 0, hence control 1 of a
    // group of 1.
    EXPECT_EQ(only.Get(), stack->NextItem().Get());
    auto [name, message] = OrvexEngine::testing::RaisedException([&] { stack->NextItem(); });
    EXPECT_EQ("System.ArgumentException", name);
    EXPECT_EQ("Getting control 1's position in a group with only 1 controls when doing Repaint", message);
    // The cursor goes back to the first child, even after a call that raised.
    stack->ResetCursor();
    EXPECT_EQ(only.Get(), stack->NextItem().Get());
    if (started)
    {
        CleanupGUIStates();
        // The statics are cleared after the Cleanup so that nothing later picks up the cleaned
        // event through them.
        OrvexEngine::Event::s_MasterEvent->Cleanup();
        OrvexEngine::Event::s_MasterEvent = nullptr;
        OrvexEngine::Event::s_Current = nullptr;
    }
}

// A line opens with the style's name, which is empty for the stack and "label" for the child. The
// plus marks a stretching width; the child has none because FixedStyle turns stretching off.
TEST_F(GUILayoutItemTest, TheTextDumpIndentsChildren)
{
    Ref<GUIStyle> style = FixedStyle();
    style->set_name(zembla::String::FromUtf8("label"));
    Ref<GUILayoutStack> stack = Stack({Item(10, 20, 20, style)});
    Layout(stack.Get(), 10, 20);
    EXPECT_EQ("-OrvexEngine.GUILayoutStack: x:0-10, y:0-20   w:10-10+, h:20-20 childMinHeight:20 {\n"
              "    label-OrvexEngine.GUILayoutItem: x:0-10, y:0-20   w:10-10, h:20-20\n"
              "}",
              stack->ToString()->ToUtf8());
    // The indent is static and shared by all items, so a dump must bring it back to 0 or the next
    // one would start shifted.
    EXPECT_EQ(0, GUILayoutItem::indent);
}
} // namespace
