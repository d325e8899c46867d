// The scrolling and text controls: the scrollbar, driven by touches, held
// step buttons on the world's clock and the wheel.

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Time.h"

#include <cmath>
#include <cstdio>
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Mesh.h"
#include "scripts/SpriteUI/UIScrollableArea.h"
#include "scripts/SpriteUI/UIScrollbar.h"
#include "scripts/SpriteUI/tests/UITestWorld.h"

namespace sprite_ui_test
{
namespace
{
using namespace sprite_ui;
using script_world::Finger;
using Log = std::vector<std::string>;

// Logs "<tag>(<value>)" for a scroll control's event and
// "message(<value>)" for its named message.
class ScrollProbe final : public zembla::Object
{
    // The class is known to the script runtime through ZemblaDescribe and ZEMBLA_REGISTER at the
    // end of the file. Delegates find OnBar and OnArea by the names given there.
    ZEMBLA_CLASS(ScrollProbe, zembla::Object)
public:
    void OnBar(Ref<zorpUIScrollbar> bar)
    {
        EventLog().push_back(tag->ToUtf8() + "(" + Format(bar->get_Value()) + ")");
    }
    // The raw stored value, then what Value reads.
    void OnArea(Ref<zorpUIScrollableArea> area)
    {
        // The two numbers differ during overscroll: a stored -0.375 reads as 0.000 through Value.
        EventLog().push_back(tag->ToUtf8() + "(" + Format(area->m_fraction) + "," +
                             Format(area->get_Value()) + ")");
    }
    static std::string Format(float value)
    {
        char text[32];
        // Three decimals hide rounding noise, so logs can be compared as plain text; a third
        // prints as 0.333. snprintf cuts off longer text at the buffer's end.
        std::snprintf(text, sizeof text, "%.3f", value);
        return text;
    }
    Ref<zembla::String> tag;
};

// Receives the scrollbar's named message. It is reached through the method name in
// m_scrollMessage, not through a delegate, so that text and the name registered below must agree.
class ScrollReceiver final : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ScrollReceiver, OrvexEngine::MonoBehaviour)
public:
    void OnScroll(Ref<zorpUIScrollbar> bar)
    {
        EventLog().push_back("message(" + ScrollProbe::Format(bar->get_Value()) + ")");
    }
};

// The caller picks the delegate type and the method name separately, and the compiler does not tie
// them together: OnBar belongs with the scrollbar's handler and OnArea with the area's.
template <class D> Ref<D> Probe(const char* tag, const char* method)
{
    Ref<ScrollProbe> probe = zembla::New<ScrollProbe>();
    probe->tag = zembla::String::FromUtf8(tag);
    return zembla::NewDelegate<D>(probe, zembla::FindMethod(zembla::ClassOf<ScrollProbe>(), method, 1, 1));
}

class UIScrollTest : public UITest
{
protected:
    void SetUp() override
    {
        // The base class builds the world first; the camera and the manager are then created in
        // it.
        UITest::SetUp();
        NewCamera("Camera", 0);
        m_Manager = NewManager();
    }

    // A bar at (0, 0, 5) along the axis: a track of 4 (its item a unit box
    // at 1.5 along the axis), a thumb of 1 in front of it at the bar's
    // origin, and two step buttons with hover items off the track.
    zorpUIScrollbar* NewBar(zorpUIScrollAxis axis, float trackSpan = 4.0f, float thumbSpan = 1.0f)
    {
        GameObject* root = World().NewObject("Bar");
        root->get_transform()->set_position(Vector3(0.0f, 0.0f, 5.0f));
        const bool horizontal = axis == zorpUIScrollAxis::Horizontal;
        // The track is 4 long and centred 1.5 from the bar's origin, so it runs from -0.5 to 3.5.
        // The thumb, 1 long and centred on the origin, starts flush with its near end and can
        // travel 4 - 1 = 3.
        m_Track = NewItem("Track", horizontal ? 1.5f : 0.0f, horizontal ? 0.0f : -1.5f, 5.0f, root);
        // The thumb is half a unit nearer than the track, so a touch where they overlap goes to
        // the thumb.
        m_Thumb = NewItem("Thumb", 0.0f, 0.0f, 4.5f, root);
        m_Back = NewItem("Back", -4.0f, 3.0f, 5.0f, root);
        m_Forward = NewItem("Forward", 4.0f, 3.0f, 5.0f, root);
        for (zorpUIItem* button : {m_Back, m_Forward})
            World().AddScript<zorpUIHoverItem>(button->get_gameObject())->m_item = button;
        zorpUIScrollbar* bar = World().AddScript<zorpUIScrollbar>(root);
        // The bar is kept disabled while its items are assigned. Awake is then called by hand with
        // the fields filled, and enabling it hooks the items' events.
        bar->set_enabled(false);
        bar->m_scrollAxis = axis;
        bar->m_trackItem = m_Track;
        bar->m_trackSpan = trackSpan;
        bar->m_thumbItem = m_Thumb;
        bar->m_thumbNode = m_Thumb->get_transform();
        bar->m_thumbSpan = thumbSpan;
        bar->m_stepBackButton = m_Back;
        bar->m_stepForwardButton = m_Forward;
        bar->Awake();
        bar->set_enabled(true);
        bar->add_Scrolled(Probe<zorpUIScrollbarHandler>("Scrolled", "OnBar"));
        GameObject* target = World().NewObject("Target");
        World().AddScript<ScrollReceiver>(target);
        bar->set_MessageTarget(target);
        bar->m_scrollMessage = zembla::String::FromUtf8("OnScroll");
        World().Step();
        // Entries made while the bar starts up are dropped, so tests compare the log from empty.
        EventLog().clear();
        return bar;
    }
    void Down(float worldX) { World().TouchesBegan({Finger{1, ScreenX(worldX), kCentreY}}); }
    void Move(float worldX) { World().TouchesMoved({Finger{1, ScreenX(worldX), kCentreY}}); }
    void Up() { World().TouchesEnded({1}); }
    static bool Over(zorpUIItem* button)
    {
        return button->get_gameObject()->GetComponent<zorpUIHoverItem>()->get_IsOver();
    }

    // NewBar overwrites these pointers, so they belong to the bar made last.
    zorpUIManager* m_Manager = nullptr;
    zorpUIItem* m_Track = nullptr;
    zorpUIItem* m_Thumb = nullptr;
    zorpUIItem* m_Back = nullptr;
    zorpUIItem* m_Forward = nullptr;
};

// ---- scrollbar ----

TEST_F(UIScrollTest, SettingTheSameValueStillReportsItAndASilentSetReportsNothing)
{
    zorpUIScrollbar* bar = NewBar(zorpUIScrollAxis::Vertical);
    bar->set_Value(0.5f);
    bar->set_Value(0.5f);
    bar->set_Value(7.0f);
    // Each set reports twice, the event before the message, even if the value is unchanged. The 7
    // is clamped to 1 before it is reported.
    EXPECT_EQ(EventLog(), (Log{"Scrolled(0.500)", "message(0.500)", "Scrolled(0.500)", "message(0.500)",
                               "Scrolled(1.000)", "message(1.000)"}));
    // A value of 1 moves the thumb by the full travel of 3, downward on a vertical bar.
    EXPECT_NEAR(m_Thumb->get_transform()->get_localPosition().y, -3.0f, 1e-5f) << "down as the value grows";
    EventLog().clear();
    // The silent set clamps too, here -2 to 0, and moves the thumb, but tells nobody.
    bar->SetFractionSilently(-2.0f);
    EXPECT_TRUE(EventLog().empty());
    EXPECT_EQ(bar->get_Value(), 0.0f);
    EXPECT_NEAR(m_Thumb->get_transform()->get_localPosition().y, 0.0f, 1e-5f);
}

TEST_F(UIScrollTest, AStepIsATenthOfTheDistanceAndItsSignFollowsTheAxis)
{
    struct Case
    {
        zorpUIScrollAxis axis;
        float distance;
        int32_t direction;
        float expected;
    };
    // A step changes the value by a tenth of the distance: 0.5 + 0.1 = 0.6 for distance 1, and 0.5
    // + 0.25 = 0.75 for 2.5. On a horizontal bar the same direction has the opposite sign, so 1
    // gives 0.4.
    const Case cases[] = {
        {zorpUIScrollAxis::Vertical, 1.0f, 1, 0.6f},    {zorpUIScrollAxis::Vertical, 1.0f, -1, 0.4f},
        {zorpUIScrollAxis::Horizontal, 1.0f, -1, 0.6f}, {zorpUIScrollAxis::Horizontal, 1.0f, 1, 0.4f},
        {zorpUIScrollAxis::Vertical, 2.5f, 1, 0.75f},
    };
    zorpUIScrollbar* bar = NewBar(zorpUIScrollAxis::Vertical);
    for (const Case& c : cases)
    {
        bar->m_scrollAxis = c.axis;
        bar->m_stepDistance = c.distance;
        bar->SetFractionSilently(0.5f);
        bar->StepBy(c.direction);
        EXPECT_NEAR(bar->get_Value(), c.expected, 1e-6f) << static_cast<int>(c.axis) << " " << c.direction;
    }
    // The wheel: a positive notch steps back, a negative one forward, 0 nothing.
    bar->m_scrollAxis = zorpUIScrollAxis::Vertical;
    bar->m_stepDistance = 1.0f;
    bar->SetFractionSilently(0.5f);
    bar->OnTrackWheel(1.0f);
    EXPECT_NEAR(bar->get_Value(), 0.4f, 1e-6f);
    // Only the sign of the wheel counts: -3 makes one step, from 0.4 to 0.5, not three.
    bar->OnTrackWheel(-3.0f);
    EXPECT_NEAR(bar->get_Value(), 0.5f, 1e-6f);
    EventLog().clear();
    bar->OnTrackWheel(0.0f);
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(UIScrollTest, AHeldStepButtonStepsAtThePressAfterTheDelayAndThenEveryPass)
{
    zorpUIScrollbar* bar = NewBar(zorpUIScrollAxis::Vertical);
    // A step is now 0.001, so the value stays far from the end of the range, where clamping would
    // hide the number of steps.
    bar->m_stepDistance = 0.01f;
    const double pressed = OrvexEngine::Time::get_realtimeSinceStartup();
    // The button is pressed directly, without a touch. Every step logs two entries, the event and
    // the message, which is why the counts below go up in twos.
    m_Forward->Press(zorpUITouchRecord{});
    ASSERT_EQ(EventLog().size(), 2u) << "one step at the press";
    int frames = 0;
    // The limit of 60 frames ends the loop if no repeat comes; the delay check below then fails.
    while (EventLog().size() == 2u && frames < 60)
    {
        World().Step();
        ++frames;
    }
    const double firstRepeat = OrvexEngine::Time::get_realtimeSinceStartup() - pressed;
    EXPECT_GT(firstRepeat, zorpUIScrollbar::kFirstRepeatDelay);
    // The repeat can fall only on a pass, so it may come somewhat later than the delay; two frames
    // are allowed for that.
    EXPECT_LT(firstRepeat, zorpUIScrollbar::kFirstRepeatDelay + 2.0 * World().FrameSeconds());
    for (int i = 1; i <= 3; ++i)
    {
        World().Step();
        EXPECT_EQ(EventLog().size(), 4u + 2u * i) << "every pass after the first repeat";
    }
    // One step at the press, the first repeat and three more make five steps of 0.001.
    EXPECT_NEAR(bar->get_Value(), 0.005f, 1e-5f);
    m_Forward->CancelPress();
    EXPECT_EQ(bar->m_stepDirection, 0);
    // The repeat is driven by the manager's InputUpdated event, so the empty event shows that the
    // bar has unhooked itself and the 40 further passes can change nothing.
    EXPECT_TRUE(m_Manager->inputUpdated.IsNull());
    World().Step(40);
    EXPECT_NEAR(bar->get_Value(), 0.005f, 1e-5f);
}

TEST_F(UIScrollTest, ATrackPressPutsTheThumbsOriginAtThePoint)
{
    // A track no longer than the thumb has no travel: a press sets 0.
    const float thumbSpans[] = {1.0f, 4.0f};
    for (float thumbSpan : thumbSpans)
    {
        zorpUIScrollbar* bar = NewBar(zorpUIScrollAxis::Horizontal, 4.0f, thumbSpan);
        // Starting at 0.9 means the expected 0 cannot be a leftover, and it moves the normal thumb
        // to 2.7, away from the touch at 1.75.
        bar->SetFractionSilently(0.9f);
        Down(1.75f);
        World().Step();
        Up();
        World().Step();
        // The thumb's origin goes to 1.75 on a travel of 3, which gives about 0.583. With a thumb
        // of 4 the travel is 0 and must not be divided by, hence the check for a finite position.
        const float expected = thumbSpan == 4.0f ? 0.0f : 1.75f / 3.0f;
        EXPECT_NEAR(bar->get_Value(), expected, 1e-4f) << thumbSpan;
        EXPECT_TRUE(std::isfinite(m_Thumb->get_transform()->get_localPosition().x));
        if (thumbSpan == 1.0f)
        {
            EXPECT_NEAR(m_Thumb->get_transform()->get_position().x, 1.75f, 1e-4f);
        }
        // The bar is removed at once, because the next one stands in the same place and the old
        // items would still take its touches.
        OrvexEngine::Object::DestroyImmediate(bar->get_gameObject());
    }
}

TEST_F(UIScrollTest, DraggingTheThumbFollowsTheFingerAndLightsBothStepButtons)
{
    zorpUIScrollbar* bar = NewBar(zorpUIScrollAxis::Horizontal);
    // The finger takes the thumb 0.25 off its origin and that offset is kept: a finger at 1.25
    // puts the thumb at 1.0, a third of the travel of 3.
    Down(0.25f);
    World().Step();
    ASSERT_TRUE(bar->m_isThumbHeld);
    EXPECT_TRUE(Over(m_Back));
    EXPECT_TRUE(Over(m_Forward));
    EXPECT_NEAR(bar->get_Value(), 0.0f, 1e-5f) << "grabbing does not jump";
    Move(1.25f);
    World().Step();
    EXPECT_NEAR(bar->get_Value(), 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(m_Thumb->get_transform()->get_localPosition().x, 1.0f, 1e-4f);
    Up();
    World().Step();
    EXPECT_FALSE(bar->m_isThumbHeld);
    EXPECT_FALSE(Over(m_Back));
    EXPECT_FALSE(Over(m_Forward));
    // The drag also runs on InputUpdated, and its handler has to go with the release.
    EXPECT_TRUE(m_Manager->inputUpdated.IsNull());
}

TEST_F(UIScrollTest, TheWheelListensOnlyWhileTheTrackIsHoveredAndDisableLetsGoOfEverything)
{
    zorpUIScrollbar* bar = NewBar(zorpUIScrollAxis::Vertical);
    m_Track->HoverEnter(nullptr);
    EXPECT_TRUE(bar->m_isTrackHovered);
    EXPECT_FALSE(m_Manager->scrollWheelMoved.IsNull());
    // A held step button and a held thumb are set up together, so that disabling has to let go of
    // both as well as of the wheel and the items' own events.
    m_Back->Press(zorpUITouchRecord{});
    m_Thumb->Press(zorpUITouchRecord{});
    bar->set_enabled(false);
    EXPECT_TRUE(m_Manager->scrollWheelMoved.IsNull());
    EXPECT_TRUE(m_Manager->inputUpdated.IsNull());
    EXPECT_TRUE(m_Track->pressBegan.IsNull());
    EXPECT_TRUE(m_Thumb->pressBegan.IsNull());
    EXPECT_EQ(bar->m_stepDirection, 0);
    EXPECT_FALSE(bar->m_isThumbHeld);
}

// ---- scrollable area ----

class UIScrollAreaTest : public UIScrollTest
{
protected:
    // The meshes made by MeshObject belong to no game object, so the test class destroys them
    // itself, before the world goes.
    void TearDown() override
    {
        for (::Mesh* mesh : m_Meshes)
            DestroyObjectImmediate(mesh, 0);
        UIScrollTest::TearDown();
    }

    // An area at (0, 0, 5) along the axis, a content object at its origin
    // and a 6 x 6 background item over it.
    zorpUIScrollableArea* NewArea(zorpUIScrollAxis axis, float content, float viewport,
                                  zorpUIScrollbar* bar = nullptr)
    {
        GameObject* root = World().NewObject("Area");
        root->get_transform()->set_position(Vector3(0.0f, 0.0f, 5.0f));
        m_Content = World().NewObject("Content", root);
        m_Surface = NewItem("Surface", 0.0f, 0.0f, 5.0f, root);
        // The surface reaches 3 units to each side of the origin, so the touches of these tests
        // all begin on it.
        m_Surface->get_transform()->set_localScale(Vector3(6.0f, 6.0f, 1.0f));
        zorpUIScrollableArea* area = World().AddScript<zorpUIScrollableArea>(root);
        area->set_enabled(false);
        area->m_scrollAxis = axis;
        // The difference between the two spans is the travel; a value of 1 shifts the content by
        // that much.
        area->m_contentSpan = content;
        area->m_viewportSpan = viewport;
        area->m_scrolledContent = m_Content;
        area->m_dragSurfaceItem = m_Surface;
        area->m_linkedScrollbar = bar;
        area->set_enabled(true);
        area->add_Scrolled(Probe<zorpUIScrollableAreaHandler>("Scrolled", "OnArea"));
        World().Step();
        EventLog().clear();
        return area;
    }
    // The content moves to the left as the value grows, so a normal horizontal offset is negative
    // here and a positive one means overscroll at the start.
    float ContentX() const { return m_Content->get_transform()->get_localPosition().x; }
    // The area hooks InputUpdated while a swipe or its after-motion runs. A scrollbar with a held
    // thumb or button uses the same event, so this is meaningful only when no bar is held.
    bool Swiping() const { return !m_Manager->inputUpdated.IsNull(); }
    // A mesh spanning the box from low to high, on a new child of the parent.
    GameObject* MeshObject(GameObject* parent, Vector3 position, Vector3 low, Vector3 high)
    {
        GameObject* object = World().NewObject("Mesh", parent);
        object->get_transform()->set_localPosition(position);
        Ref<OrvexEngine::Mesh> mesh = zembla::New<OrvexEngine::Mesh>();
        ::Mesh* native = static_cast<::Mesh*>(mesh->GetCachedPtr());
        m_Meshes.push_back(native);
        // Two opposite corners are enough, as the measuring needs the extent of the mesh and not
        // its triangles.
        const Vector3f corners[2] = {Vector3f(low.x, low.y, low.z), Vector3f(high.x, high.y, high.z)};
        native->SetVertices(corners, 2);
        object->AddComponent<OrvexEngine::MeshFilter>()->set_sharedMesh(mesh);
        return object;
    }

    GameObject* m_Content = nullptr;
    zorpUIItem* m_Surface = nullptr;
    std::vector<::Mesh*> m_Meshes;
};

TEST_F(UIScrollAreaTest, ContentNoLongerThanTheWindowIgnoresPressesAndHidesTheBar)
{
    zorpUIScrollbar* bar = NewBar(zorpUIScrollAxis::Horizontal);
    zorpUIScrollableArea* area = NewArea(zorpUIScrollAxis::Horizontal, 2.0f, 2.0f, bar);
    EXPECT_FALSE(bar->get_gameObject()->get_activeSelf()) << "hidden at start";
    Down(0.0f);
    World().Step();
    EXPECT_FALSE(area->m_surfacePressed);
    EXPECT_FALSE(Swiping());
    Up();
    World().Step();

    area->set_ContentSpan(6.0f);
    EXPECT_TRUE(bar->get_gameObject()->get_activeSelf());
    // Half of the travel 6 - 2 = 4 is an offset of 2. When the content shrinks, the offset is kept
    // and the value is worked out anew.
    area->set_Value(0.5f);
    area->set_ContentSpan(4.0f); // the same offset of 2 is the whole travel now
    EXPECT_NEAR(area->get_Value(), 1.0f, 1e-6f);
    area->set_ViewportSpan(4.0f);
    EXPECT_EQ(area->get_Value(), 0.0f) << "no travel left sets 0";
    EXPECT_FALSE(bar->get_gameObject()->get_activeSelf());
    EXPECT_EQ(ContentX(), 0.0f);
}

TEST_F(UIScrollAreaTest, OverscrollFollowsTheRubberBandReportsRawValuesAndSpringsExactlyToZero)
{
    zorpUIScrollableArea* area = NewArea(zorpUIScrollAxis::Horizontal, 4.0f, 2.0f);
    Down(0.0f);
    World().Step();
    ASSERT_TRUE(Swiping());
    Move(0.01f); // under the swipe threshold
    World().Step();
    EXPECT_FALSE(area->m_isDragging);
    Move(1.0f); // the finger right: toward the start, 1 beyond it
    World().Step();
    ASSERT_TRUE(area->m_isDragging);
    // -1 + (-1 / 2) x -0.5 = -0.75
    EXPECT_NEAR(ContentX(), 0.75f, 1e-4f);
    // One entry means the small move before it reported nothing. The raw value is the damped
    // offset over the travel, -0.75 / 2 = -0.375, while Value stays clamped at 0.
    EXPECT_EQ(EventLog(), (Log{"Scrolled(-0.375,0.000)"}));
    Up();
    int frames = 0;
    // The spring runs over several passes after the release; the frame limit keeps a spring that
    // never settles from hanging the test.
    while (Swiping() && frames < 300)
    {
        World().Step();
        ++frames;
        ASSERT_TRUE(std::isfinite(ContentX()));
    }
    EXPECT_LT(frames, 300) << "the handler goes once the spring has landed";
    EXPECT_EQ(area->m_fraction, 0.0f) << "exactly 0, not near it";
    EXPECT_EQ(ContentX(), 0.0f);
    EXPECT_EQ(area->m_springVelocity, 0.0f);
    EXPECT_FALSE(area->m_isDragging);
}

TEST_F(UIScrollAreaTest, AFlickDecaysByTheFrameStepAndStopsWithinATenthOfAPercent)
{
    zorpUIScrollableArea* area = NewArea(zorpUIScrollAxis::Horizontal, 10.0f, 2.0f);
    const float step = 3.0f / kPixelsPerUnit; // 3 pixels a frame, to the left
    Down(0.0f);
    World().Step();
    for (int i = 1; i <= 3; ++i)
    {
        Move(-step * static_cast<float>(i));
        World().Step();
    }
    // The fling velocity is a distance per frame: three equal moves of one step leave it at one
    // step.
    ASSERT_NEAR(area->m_flingVelocity, step, 1e-4f);
    Up();
    World().Step();
    const float dt = zorpUIClock::get_deltaTime();
    EXPECT_NEAR(area->m_flingVelocity, step * (1.0f - dt * 2.5f), 1e-6f);
    // The three dragged steps are followed by one momentum move, which uses the velocity as it was
    // before this frame's decay.
    EXPECT_NEAR(-ContentX(), 3.0f * step + step * dt * 20.0f, 1e-4f);
    const float threshold = 2.0f * 0.001f;
    float previous = area->m_flingVelocity;
    int frames = 0;
    while (Swiping() && frames < 600)
    {
        World().Step();
        ++frames;
        const float now = area->m_flingVelocity;
        // The velocity may drop to 0 only from a value already within the threshold of 0.002, a
        // thousandth of the window's length. As long as it keeps running, the value before must
        // have been above it.
        if (now == 0.0f && previous != 0.0f)
        {
            EXPECT_LE(std::fabs(previous), threshold) << "stops only once within the threshold";
        }
        else if (now != 0.0f)
        {
            EXPECT_GT(std::fabs(previous), threshold);
        }
        previous = now;
    }
    EXPECT_LT(frames, 600);
    EXPECT_EQ(area->m_flingVelocity, 0.0f);
    // The value ends strictly inside the range, so the decay stopped the motion and not an end of
    // the content.
    EXPECT_GT(area->get_Value(), 0.0f);
    EXPECT_LT(area->get_Value(), 1.0f);
}

TEST_F(UIScrollAreaTest, AViewportOrRangeOfZeroMidSwipeEndsItAndKeepsTheLastValue)
{
    enum class Change
    {
        LayoutToZero,
        ViewportZero,
        NoRange
    };
    for (Change change : {Change::LayoutToZero, Change::ViewportZero, Change::NoRange})
    {
        zorpUIScrollableArea* area = NewArea(zorpUIScrollAxis::Horizontal, 4.0f, 2.0f);
        area->SetFractionSilently(0.5f);
        Down(0.0f);
        World().Step();
        Move(-0.5f);
        World().Step();
        ASSERT_TRUE(area->m_isDragging);
        // The drag of 0.5 on a travel of 2 adds 0.25 to the starting 0.5, so the value is about
        // 0.75 when the window or the range collapses.
        const float before = area->get_Value();
        // Moving the upper edge by -2 shrinks the window of 2 to 0. The other two cases write the
        // fields directly, past the setters, so the running swipe has to find the missing range in
        // its own pass.
        if (change == Change::LayoutToZero)
            area->OnLayoutReshaped(Vector3(0.0f, 0.0f, 0.0f), Vector3(-2.0f, 0.0f, 0.0f));
        else if (change == Change::ViewportZero)
            area->m_viewportSpan = 0.0f;
        else
            area->m_contentSpan = area->m_viewportSpan;
        Move(-1.5f);
        World().Step();
        Up();
        World().Step(3);
        EXPECT_FALSE(area->m_isDragging) << static_cast<int>(change);
        EXPECT_FALSE(Swiping()) << static_cast<int>(change);
        EXPECT_TRUE(std::isfinite(ContentX()));
        EXPECT_TRUE(std::isfinite(area->m_fraction));
        // The layout case is left out because the reshape goes through the area's own handling,
        // which may change the value.
        if (change != Change::LayoutToZero)
        {
            EXPECT_EQ(area->get_Value(), before) << "the last valid value stays";
        }
        OrvexEngine::Object::DestroyImmediate(area->get_gameObject());
    }
}

TEST_F(UIScrollAreaTest, TheLinkedBarFollowsTheSwipeAndItsMoveEndsAMomentumEvenAtTheSameValue)
{
    zorpUIScrollbar* bar = NewBar(zorpUIScrollAxis::Horizontal);
    bar->get_transform()->set_position(Vector3(0.0f, 20.0f, 5.0f)); // off the area's surface
    zorpUIScrollableArea* area = NewArea(zorpUIScrollAxis::Horizontal, 10.0f, 2.0f, bar);
    Down(0.0f);
    World().Step();
    Move(-1.0f);
    World().Step();
    // Content of 10 in a window of 2 has a travel of 8, and the finger has moved it by 1.
    EXPECT_NEAR(bar->get_Value(), 1.0f / 8.0f, 1e-4f) << "the bar shows the content's offset";
    Move(-1.5f);
    World().Step();
    Up();
    World().Step();
    ASSERT_TRUE(area->m_isDragging) << "a momentum runs";
    // The bar is first brought to the area's value silently and its handler is then called by
    // hand, so nothing but the notification itself can end the momentum.
    bar->SetFractionSilently(area->m_fraction);
    area->OnScrollbarMoved(bar);
    EXPECT_FALSE(area->m_isDragging);
    EXPECT_FALSE(Swiping()) << "no handler is left behind";
    bar->set_Value(0.75f);
    EXPECT_NEAR(area->get_Value(), 0.75f, 1e-6f);
    EXPECT_NEAR(ContentX(), -6.0f, 1e-4f);
}

TEST_F(UIScrollAreaTest, LayoutsSetTheVisibleAndTheContentLengthsWhileTheyAreLinked)
{
    zorpUIScrollableArea* area = NewArea(zorpUIScrollAxis::Horizontal, 4.0f, 2.0f);
    auto* window = World().AddScript<zorpUILayout>(World().NewObject("Window"));
    auto* list = World().AddScript<zorpUILayoutContainerSizer>(World().NewObject("List"));
    area->set_ViewportLayout(window);
    area->set_ContentLayout(list);
    // The right edge moves by 1 and the left stays, so the span goes from 2 to 3. The change of 5
    // in y is across the axis and must not count.
    window->Reshape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 5.0f, 0.0f), true);
    EXPECT_EQ(area->get_ViewportSpan(), 3.0f) << "the change along the axis";
    list->Refresh();
    // The container's size has to differ from the initial 4, or the next check would pass even
    // without a link.
    EXPECT_NE(list->get_ContentSize().x, 4.0f);
    EXPECT_EQ(area->get_ContentSpan(), list->get_ContentSize().x) << "the container's size along the axis";
    // Setting null has to remove the area's handlers from both layouts; the empty events show it.
    area->set_ViewportLayout(nullptr);
    area->set_ContentLayout(nullptr);
    EXPECT_TRUE(window->reshaped.IsNull());
    EXPECT_TRUE(list->contentChanged.IsNull());
}

TEST_F(UIScrollAreaTest, AWheelNotchMovesATenthOrTheBarsStep)
{
    struct Case
    {
        zorpUIScrollAxis axis;
        bool withBar;
        float delta;
        float expected;
    };
    // Without a bar a positive notch goes back by 0.1 on either axis. With a bar the bar's own
    // step decides, and its sign turns round on the horizontal axis, so the same notch gives 0.6.
    const Case cases[] = {
        {zorpUIScrollAxis::Vertical, false, 1.0f, 0.4f},   {zorpUIScrollAxis::Vertical, false, -1.0f, 0.6f},
        {zorpUIScrollAxis::Horizontal, false, 1.0f, 0.4f}, {zorpUIScrollAxis::Vertical, true, 1.0f, 0.4f},
        {zorpUIScrollAxis::Horizontal, true, 1.0f, 0.6f},  {zorpUIScrollAxis::Horizontal, true, -1.0f, 0.4f},
        {zorpUIScrollAxis::Vertical, false, 0.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        zorpUIScrollbar* bar = c.withBar ? NewBar(c.axis) : nullptr;
        if (bar != nullptr)
            bar->m_stepDistance = 1.0f;
        zorpUIScrollableArea* area = NewArea(c.axis, 4.0f, 2.0f, bar);
        area->set_Value(0.5f);
        m_Surface->HoverEnter(nullptr);
        ASSERT_TRUE(area->m_surfaceHovered);
        // The event is raised straight from the manager, which works because hovering the surface
        // has just hooked the area's handler.
        m_Manager->scrollWheelMoved->Invoke(c.delta);
        EXPECT_NEAR(area->get_Value(), c.expected, 1e-6f) << static_cast<int>(c.axis) << c.withBar << c.delta;
        if (bar != nullptr)
        {
            // The area and its bar have to end at the same value, whichever of them worked out the
            // step.
            EXPECT_NEAR(bar->get_Value(), c.expected, 1e-6f);
        }
        m_Surface->HoverExit(nullptr);
        EXPECT_TRUE(m_Manager->scrollWheelMoved.IsNull());
        OrvexEngine::Object::DestroyImmediate(area->get_gameObject());
        if (bar != nullptr)
            OrvexEngine::Object::DestroyImmediate(bar->get_gameObject());
    }
}

TEST_F(UIScrollAreaTest, MeasuringCountsTheOriginAndWithoutMeshesLogsAndTakesNineTenths)
{
    zorpUIScrollableArea* area = NewArea(zorpUIScrollAxis::Vertical, 4.0f, 2.0f);
    {
        // The capture lives in its own block, so the missing-mesh message is tied to the first
        // measurement alone.
        LogCapture capture;
        capture.Expect("no mesh under the content");
        // With nothing to measure, the result is nine tenths of the window: 0.9 x 2 = 1.8.
        EXPECT_NEAR(area->MeasureContentSpan(), 1.8f, 1e-6f);
    }
    GameObject* first = MeshObject(m_Content, Vector3(0.0f, 2.0f, 0.0f), Vector3(-1, 1, 0), Vector3(1, 3, 0));
    EXPECT_NEAR(area->MeasureContentSpan(), 5.0f, 1e-4f) << "from the origin to 2 + 3";
    // If it counted, this child would stretch the content to 2 + 10 + 1 = 13.
    GameObject* hidden = MeshObject(first, Vector3(0.0f, 10.0f, 0.0f), Vector3(0, 0, 0), Vector3(1, 1, 0));
    hidden->SetActive(false);
    EXPECT_NEAR(area->MeasureContentSpan(), 5.0f, 1e-4f) << "inactive children are skipped";
    area->m_scrollAxis = zorpUIScrollAxis::Horizontal;
    // Along x the first mesh runs from -1 to 1 and already contains the origin, so the length is
    // 2.
    EXPECT_NEAR(area->MeasureContentSpan(), 2.0f, 1e-4f);
}

void ZemblaDescribe(zembla::ClassBuilder<ScrollProbe>& c)
{
    c.Name("SpriteUITests", "ScrollProbe").Image("AppScripts");
    ZEMBLA_FIELD(c, ScrollProbe, tag, zembla::kFieldAttrPublic);
    // The text is the name that Probe looks up, so it has to change together with the tests'
    // calls.
    c.Method<&ScrollProbe::OnBar>("OnBar", zembla::kMethodAttrPublic);
    c.Method<&ScrollProbe::OnArea>("OnArea", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ScrollProbe);

void ZemblaDescribe(zembla::ClassBuilder<ScrollReceiver>& c)
{
    c.Name("SpriteUITests", "ScrollReceiver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The scrollbar's message finds the method under this name, which NewBar writes into
    // m_scrollMessage.
    c.Method<&ScrollReceiver::OnScroll>("OnScroll", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ScrollReceiver);
} // namespace
} // namespace sprite_ui_test
