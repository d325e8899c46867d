/*
 * Drives a scroll rect with pointer, wheel, velocity and fraction inputs and checks where its
 * content ends up. Most tests build the scroll rect through the fixture, run a frame so that it
 * measures its view and content, feed it events, and then read the content's anchored position.
 * World().Step() advances the clock and runs frames, which is where gliding, springing back and
 * change reports take place. The last test compares the measured scroll fraction with one worked
 * out from the content's world corners after each of several transform changes.
 */
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Controls/ScrollRect.h"
#include "managed/UI/tests/ControlTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using namespace ui_test;
using GameObject = OrvexEngine::GameObject;
using zembla::Ref;

// Notes every normalised position the scroll rect reports.
class ScrollPositionProbe final : public zembla::Object
{
    ZEMBLA_CLASS(ScrollPositionProbe, zembla::Object)
public:
    // Takes the position because the event passes one, but notes just the fact of the call; the
    // tests count reports.
    void Changed(Vector2) { Calls().push_back("position"); }
};

void ZemblaDescribe(zembla::ClassBuilder<ScrollPositionProbe>& c)
{
    c.Name("", "UITestScrollPositionProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // Listen looks the method up by this name, so the two strings must agree.
    c.Method<&ScrollPositionProbe::Changed>("Changed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ScrollPositionProbe);

// A view of 500 x 300 centred on the origin of the world x-y plane (screen
// points are world points here) and a content rect hung from the view's
// left middle (pivot and anchors (0, 0.5)), so that its left edge starts at
// the view's. Bars, when asked for, are children of the scroll rect.
class ScrollRectTest : public ControlTest
{
protected:
    ScrollRect* NewScrollRect(float contentWidth, float contentHeight, bool withContent = true)
    {
        GameObject* object = NewRectObject("Scroll", nullptr, 0, 0, 500, 300);
        // Built while inactive, so the scroll rect already has its content when it is first
        // enabled.
        object->SetActive(false);
        m_Scroll = World().AddScript<ScrollRect>(object);
        if (withContent)
        {
            GameObject* content = NewRectObject("Content", object, 0, 0, contentWidth, contentHeight);
            m_Content = content->GetComponent<RectTransform>();
            m_Content->set_pivot(Vector2(0.0f, 0.5f));
            m_Content->set_anchorMin(Vector2(0.0f, 0.5f));
            m_Content->set_anchorMax(Vector2(0.0f, 0.5f));
            // Set after the pivot and anchors, because its meaning depends on them: with both at
            // the left middle, 0 puts the content's left edge on the view's.
            m_Content->set_anchoredPosition(Vector2(0.0f, 0.0f));
            m_Scroll->set_content(Ref<RectTransform>(m_Content));
        }
        object->SetActive(true);
        return m_Scroll;
    }
    // The bar is parented to m_Scroll, so the scroll rect has to exist first.
    Scrollbar* NewBar(const char* name, ScrollbarDirection direction)
    {
        Scrollbar* bar = NewControl<Scrollbar>(name, m_Scroll->get_gameObject());
        bar->set_direction(direction);
        return bar;
    }
    Ref<PointerEventData> PointerAt(float x, float y)
    {
        Ref<PointerEventData> data = Pointer();
        data->position = Vector2(x, y);
        return data;
    }
    // Begins a drag and moves it once along x. It is left open, so a test that wants the release
    // calls OnEndDrag itself.
    void Drag(float fromX, float toX)
    {
        m_Scroll->OnBeginDrag(PointerAt(fromX, 0));
        m_Scroll->OnDrag(PointerAt(toX, 0));
    }
    // With content 1000 wide in the 500 view, 0 shows the left edge and 500 - 1000 = -500 the
    // right one. It needs content, as m_Content is null without it.
    float ContentX() { return m_Content->get_anchoredPosition().x; }
    // Tests that count reports of movement call this after the first frames, so that reports from
    // settling in are not counted.
    void Listen()
    {
        m_Scroll->get_positionChanged()->AddListener(zembla::NewDelegate<ScriptAction<Vector2>>(
            Ref<zembla::Object>(zembla::New<ScrollPositionProbe>().Get()),
            zembla::FindMethod(zembla::ClassOf<ScrollPositionProbe>(), "Changed", 1, 1)));
    }

    // Plain pointers to objects living in the test's world. A test that builds its own layout
    // assigns them itself, since the helpers above work through them.
    ScrollRect* m_Scroll = nullptr;
    RectTransform* m_Content = nullptr;
};

TEST_F(ScrollRectTest, AnElasticContentPulledPastTheEdgeLagsThePointerAndSpringsBack)
{
    NewScrollRect(1000, 300)->set_vertical(false);
    World().Step();
    Drag(0, 100);
    // The pointer moved 100 but the content follows only as far as the rubber band lets it, to
    // about 49.55 in a view of 500, so it lags by about 50.45.
    const float lag = 100.0f - ContentX();
    EXPECT_NEAR(lag, 100.0f - ScrollRect::RubberBand(100.0f, 500.0f), 0.01f);
    EXPECT_NEAR(lag, 50.45f, 0.1f);
    m_Scroll->OnEndDrag(Pointer());
    float previous = ContentX();
    for (int frame = 0; frame < 20; ++frame)
    {
        World().Step();
        // Each frame may bring the content nearer to 0 or leave it, never push it out again, and
        // the next check keeps it from passing the edge.
        EXPECT_LE(ContentX(), previous) << "it springs back without overshoot, frame " << frame;
        EXPECT_GE(ContentX(), 0.0f) << "frame " << frame;
        previous = ContentX();
    }
    EXPECT_NEAR(ContentX(), 0.0f, 0.5f);
}

TEST_F(ScrollRectTest, ClampedContentNeverLeavesTheView)
{
    ScrollRect* scroll = NewScrollRect(1000, 300);
    scroll->set_vertical(false);
    scroll->set_boundsMode(ContentBoundsMode::Clamped);
    World().Step();
    Drag(0, 100);
    EXPECT_FLOAT_EQ(ContentX(), 0.0f) << "dragging stops at the edge";
    scroll->OnEndDrag(Pointer());
    // Fast enough to carry the content far beyond -500 within ten frames if nothing held it, so
    // each frame is checked for the limit as well as the end.
    scroll->set_velocity(Vector2(-5000.0f, 0.0f));
    for (int frame = 0; frame < 10; ++frame)
    {
        World().Step();
        EXPECT_GE(ContentX(), -500.0f - 0.01f) << "frame " << frame;
    }
    EXPECT_NEAR(ContentX(), -500.0f, 0.01f);
    Ref<PointerEventData> wheel = Pointer();
    // Starts with the content already at its right limit, so the whole wheel movement has to be
    // swallowed.
    wheel->scrollDelta = Vector2(-400.0f, 0.0f);
    scroll->OnScroll(wheel);
    EXPECT_NEAR(ContentX(), -500.0f, 0.01f) << "the wheel is clamped too";
}

TEST_F(ScrollRectTest, AGlideKeepsItsRetentionPerSecondAndStopsBelowOneUnit)
{
    ScrollRect* scroll = NewScrollRect(1000, 300);
    // With no bounds to pull at the content, the velocity is changed by the glide alone.
    scroll->set_boundsMode(ContentBoundsMode::Unrestricted);
    World().Step();
    scroll->set_velocity(Vector2(1000.0f, 0.0f));
    World().Step(20);
    // Twenty steps take 1000 down to 135, a factor of 0.135.
    EXPECT_NEAR(scroll->get_velocity().x, 135.0f, 0.5f);
    World().Step(60);
    // At the same rate the next sixty steps would give about 18.2, 2.46 and 0.33. The last is
    // below one unit, so the velocity is set to exactly 0 and the content rests.
    EXPECT_EQ(scroll->get_velocity().x, 0.0f);
    const float rest = ContentX();
    World().Step();
    EXPECT_EQ(ContentX(), rest);
}

TEST_F(ScrollRectTest, ContentSmallerThanTheViewGivesWholeFractionsAndFullBars)
{
    ScrollRect* scroll = NewScrollRect(200, 100);
    Scrollbar* horizontal = NewBar("H", ScrollbarDirection::LeftToRight);
    Scrollbar* vertical = NewBar("V", ScrollbarDirection::BottomToTop);
    scroll->set_horizontalScrollbar(Ref<Scrollbar>(horizontal));
    scroll->set_verticalScrollbar(Ref<Scrollbar>(vertical));
    World().Step(2);
    // Nothing is hidden, so content size minus view size is negative (200 - 500) and dividing by
    // it would give a meaningless fraction. Either end is accepted, but nothing between or beyond.
    for (float fraction : {scroll->get_horizontalFraction(), scroll->get_verticalFraction()})
        EXPECT_TRUE(fraction == 0.0f || fraction == 1.0f) << fraction;
    EXPECT_FLOAT_EQ(horizontal->get_size(), 1.0f);
    EXPECT_FLOAT_EQ(vertical->get_size(), 1.0f);
}

TEST_F(ScrollRectTest, AVerticalOnlyRectTurnsAMostlyHorizontalWheelVertical)
{
    ScrollRect* scroll = NewScrollRect(500, 1000);
    scroll->set_horizontal(false);
    scroll->set_boundsMode(ContentBoundsMode::Unrestricted);
    World().Step();
    Ref<PointerEventData> wheel = Pointer();
    wheel->scrollDelta = Vector2(30.0f, 5.0f);
    scroll->OnScroll(wheel);
    EXPECT_FLOAT_EQ(m_Content->get_anchoredPosition().x, 0.0f);
    // The wheel moved 30 across and 5 up. With horizontal scrolling off the larger, sideways
    // amount is used for y, and the 5 is dropped, not added.
    EXPECT_FLOAT_EQ(m_Content->get_anchoredPosition().y, 30.0f);
}

TEST_F(ScrollRectTest, ASetPositionFractionWithinAHundredthOfAUnitDoesNothing)
{
    ScrollRect* scroll = NewScrollRect(1000, 300);
    scroll->set_boundsMode(ContentBoundsMode::Unrestricted);
    World().Step();
    const float fraction = scroll->get_horizontalFraction();
    scroll->set_velocity(Vector2(400.0f, 0.0f));
    // The hidden width is 1000 - 500 = 500, so this asks for a move of 500 x 0.00001 = 0.005
    // units. It is ignored, and the velocity survives; a real move, as below, stops the glide.
    scroll->set_horizontalFraction(fraction + 0.00001f);
    EXPECT_FLOAT_EQ(scroll->get_velocity().x, 400.0f);
    scroll->set_horizontalFraction(1.0f);
    EXPECT_FLOAT_EQ(scroll->get_velocity().x, 0.0f);
    EXPECT_NEAR(scroll->get_horizontalFraction(), 1.0f, 1e-4f);
    // The view's left edge is at -250 in the scroll rect's space and the content is shifted by
    // -500, giving -750. Its right edge is then at -750 + 1000 = 250, the view's own.
    EXPECT_NEAR(m_Content->get_localPosition().x, -750.0f, 0.01f) << "the content's right edge at the view's";
}

TEST_F(ScrollRectTest, ThePositionIsReportedOncePerFrameAndOnlyOnAChange)
{
    ScrollRect* scroll = NewScrollRect(1000, 300);
    scroll->set_boundsMode(ContentBoundsMode::Unrestricted);
    World().Step(2);
    Listen();
    World().Step(3);
    EXPECT_TRUE(Calls().empty());
    Drag(0, -50);
    // A second move within the same frame: two drags must still end in a single report.
    m_Scroll->OnDrag(PointerAt(-80, 0));
    m_Scroll->OnEndDrag(Pointer());
    // Without this the drag's velocity would keep the content moving after the release, and each
    // later frame would rightly report a new position.
    scroll->set_glide(false);
    World().Step();
    EXPECT_EQ(Calls().size(), 1u);
    World().Step(2);
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(ScrollRectTest, WithoutContentDragsScrollingAndFramesDoNothing)
{
    ScrollRect* scroll = NewScrollRect(0, 0, false);
    Listen();
    // Having no content makes the scroll rect inactive even though its object is enabled, and the
    // calls below must get by without one.
    EXPECT_FALSE(scroll->IsActive());
    Drag(0, 100);
    Ref<PointerEventData> wheel = Pointer();
    wheel->scrollDelta = Vector2(0.0f, 10.0f);
    scroll->OnScroll(wheel);
    World().Step(3);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ScrollRectTest, HiddenBarsGiveTheirPlaceToTheViewAndOnlyTheNeededBarShows)
{
    // A viewport child stretched over the scroll rect, the content inside it,
    // and both bars beside it: the content needs vertical scrolling only.
    GameObject* object = NewRectObject("Scroll", nullptr, 0, 0, 500, 300);
    object->SetActive(false);
    m_Scroll = World().AddScript<ScrollRect>(object);
    GameObject* viewport = NewRectObject("Viewport", object, 0, 0, 0, 0);
    RectTransform* view = viewport->GetComponent<RectTransform>();
    // Anchors at opposite corners with a size delta of 0 make the viewport fill the scroll rect,
    // so any later size delta is room taken by a bar.
    view->set_anchorMin(Vector2(0.0f, 0.0f));
    view->set_anchorMax(Vector2(1.0f, 1.0f));
    GameObject* content = NewRectObject("Content", viewport, 0, 0, 400, 1000);
    m_Content = content->GetComponent<RectTransform>();
    m_Scroll->set_content(Ref<RectTransform>(m_Content));
    m_Scroll->set_viewport(Ref<RectTransform>(view));
    Scrollbar* horizontal = NewBar("H", ScrollbarDirection::LeftToRight);
    horizontal->GetComponent<RectTransform>()->set_sizeDelta(Vector2(500, 20));
    Scrollbar* vertical = NewBar("V", ScrollbarDirection::BottomToTop);
    vertical->GetComponent<RectTransform>()->set_sizeDelta(Vector2(20, 300));
    m_Scroll->set_horizontalScrollbar(Ref<Scrollbar>(horizontal));
    m_Scroll->set_verticalScrollbar(Ref<Scrollbar>(vertical));
    m_Scroll->set_horizontalBarVisibility(ScrollbarVisibility::AutoHideAndExpandView);
    m_Scroll->set_verticalBarVisibility(ScrollbarVisibility::AutoHideAndExpandView);
    m_Scroll->set_verticalBarSpacing(5.0f);
    object->SetActive(true);
    World().Step(3);
    // Brings layout up to date before the sizes are read.
    OrvexEngine::Canvas::ForceUpdateCanvases();

    // The vertical bar is needed, as 1000 is taller than 300. It leaves the view 500 - 20 - 5 =
    // 475 wide, and content 400 wide still fits, so the horizontal bar stays hidden and the view
    // keeps its full height.
    EXPECT_FALSE(horizontal->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(vertical->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(view->get_sizeDelta().x, -25.0f) << "the view loses the bar's width and the spacing";
    EXPECT_FLOAT_EQ(view->get_sizeDelta().y, 0.0f);
}

TEST_F(ScrollRectTest, AFrameWithoutTimeMeasuresNoDragVelocity)
{
    ScrollRect* scroll = NewScrollRect(1000, 300);
    scroll->set_boundsMode(ContentBoundsMode::Unrestricted);
    World().Step();
    Drag(0, -40);
    // A frame whose clock has not moved.
    PlayerLoop();
    // Dividing the content's movement by an elapsed time of zero would give an infinite or NaN
    // velocity, which would then pass into the content's position.
    EXPECT_TRUE(std::isfinite(scroll->get_velocity().x));
    m_Scroll->OnDrag(PointerAt(-60, 0));
    World().Step();
    m_Scroll->OnEndDrag(Pointer());
    World().Step();
    EXPECT_TRUE(std::isfinite(scroll->get_velocity().x));
    EXPECT_TRUE(std::isfinite(ContentX()));
    // The pointer went left, from 0 to -60, so the velocity is negative, and it must still be
    // there after the release: the empty frame may not wipe the drag's speed.
    EXPECT_LT(scroll->get_velocity().x, 0.0f) << "the drag's velocity carries on";
}
// The fraction the long way: each world corner of the content through the
// view's world-to-local matrix.
float FractionFromCorners(RectTransform* content, RectTransform* view)
{
    // Takes the lowest and highest x over all four corners, because under a rotation any corner
    // may be the outermost. The result is the part hidden on the left divided by all that is
    // hidden: a view starting at -250 and 500 wide, over content from -450 to 550, gives 200 / 500
    // = 0.4. The content must be wider than the view, or the divisor is zero or negative.
    Ref<zembla::Array<Vector3>> corners = zembla::Array<Vector3>::New(4);
    content->GetWorldCorners(corners);
    const Matrix4x4 toView = view->get_worldToLocalMatrix();
    float lo = std::numeric_limits<float>::max();
    float hi = -lo;
    for (int32_t i = 0; i < 4; ++i)
    {
        const float x = toView.MultiplyPoint3x4((*corners)[i]).x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    const Rect r = view->get_rect();
    return (r.x - lo) / ((hi - lo) - r.width);
}

TEST_F(ScrollRectTest, TheMeasuredContentFollowsEveryChangeOfTheContentTheViewAndTheirParents)
{
    // A viewport beside the content's holder, both children of the scroll
    // rect: the view is not an ancestor of the content. The content's left
    // edge starts 200 left of the view's.
    struct Case
    {
        const char* what;
        // Receives all three transforms, though most cases touch one. The lambdas capture nothing,
        // so they convert to this plain function pointer.
        void (*change)(RectTransform* content, RectTransform* holder, RectTransform* window);
    };
    // Between them the cases alter the content, its parent and the view, by size, position, scale,
    // rotation, pivot and parent. Moving the view by 80, for instance, hides 280 on the left
    // instead of 200, for a fraction of 280 / 500 = 0.56.
    const Case cases[] = {
        {"content rect", [](RectTransform* content, RectTransform*, RectTransform*)
         { content->set_sizeDelta(Vector2(1600.0f, 300.0f)); }},
        {"content scale", [](RectTransform* content, RectTransform*, RectTransform*)
         { content->set_localScale(Vector3(1.5f, 1.0f, 1.0f)); }},
        {"content rotation", [](RectTransform* content, RectTransform*, RectTransform*)
         { content->set_localRotation(Quaternion::Euler(Vector3(0.0f, 0.0f, 30.0f))); }},
        {"holder moved", [](RectTransform*, RectTransform* holder, RectTransform*)
         { holder->set_anchoredPosition(Vector2(-120.0f, 0.0f)); }},
        {"holder scaled", [](RectTransform*, RectTransform* holder, RectTransform*)
         { holder->set_localScale(Vector3(2.0f, 1.0f, 1.0f)); }},
        {"view moved", [](RectTransform*, RectTransform*, RectTransform* window)
         { window->set_anchoredPosition(Vector2(80.0f, 0.0f)); }},
        {"view scaled", [](RectTransform*, RectTransform*, RectTransform* window)
         { window->set_localScale(Vector3(0.5f, 1.0f, 1.0f)); }},
        // Around its centred pivot the view keeps its place: only its rect
        // changes.
        {"view resized", [](RectTransform*, RectTransform*, RectTransform* window)
         { window->set_sizeDelta(Vector2(400.0f, 300.0f)); }},
        {"content pivot", [](RectTransform* content, RectTransform*, RectTransform*)
         { content->set_pivot(Vector2(0.25f, 0.5f)); }},
        {"content moved to the view", [](RectTransform* content, RectTransform*, RectTransform* window)
         { content->SetParent(window, false); }},
    };
    for (const Case& c : cases)
    {
        GameObject* object = NewRectObject("Scroll", nullptr, 0, 0, 500, 300);
        object->SetActive(false);
        m_Scroll = World().AddScript<ScrollRect>(object);
        RectTransform* window =
            NewRectObject("Window", object, 0, 0, 500, 300)->GetComponent<RectTransform>();
        RectTransform* holder =
            NewRectObject("Holder", object, 50, 0, 500, 300)->GetComponent<RectTransform>();
        // The holder's left edge is at 50 - 250 = -200 and the content starts 250 left of that, at
        // -450, against the view's -250.
        m_Content = NewRectObject("Content", holder->get_gameObject(), -250, 0, 1000, 300)
                        ->GetComponent<RectTransform>();
        m_Content->set_pivot(Vector2(0.0f, 0.5f));
        m_Content->set_anchorMin(Vector2(0.0f, 0.5f));
        m_Content->set_anchorMax(Vector2(0.0f, 0.5f));
        m_Scroll->set_content(Ref<RectTransform>(m_Content));
        m_Scroll->set_viewport(Ref<RectTransform>(window));
        m_Scroll->set_boundsMode(ContentBoundsMode::Unrestricted);
        object->SetActive(true);
        World().Step();
        // Reading the fraction here also makes the scroll rect measure its content before the
        // change, so a measurement kept from now would show up as stale below.
        EXPECT_NEAR(m_Scroll->get_horizontalFraction(), 0.4f, 1e-5f) << c.what;

        // No frame is run between the change and the next reading, so the new fraction has to come
        // from the transforms as they now stand.
        c.change(m_Content, holder, window);
        const float expected = FractionFromCorners(m_Content, window);
        // Guards the test itself: a change that left the fraction at 0.4 would let a stale
        // measurement pass.
        EXPECT_GT(std::fabs(expected - 0.4f), 1e-3f)
            << c.what << ": the change moves the content in the view";
        EXPECT_NEAR(m_Scroll->get_horizontalFraction(), expected, 1e-5f) << c.what;
        // Removes this case's whole tree, so the next starts again from 0.4 with fresh transforms.
        OrvexEngine::Object::DestroyImmediate(object);
    }
}
} // namespace
