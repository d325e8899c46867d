/*
 * Drives the iOS touch path from the shell's touch entries to what scripts and the GUI read.
 * Begin, Move and End change a fake touch and hand it to the shell entry together with the list of
 * fingers on the screen. Frame then ends the old input frame, publishes the new one and drains the
 * GUI event queue, so nothing a finger did is visible before the next Frame. The touch table,
 * sensors, GUI queue and manager slot are global state, which the fixture resets on both sides of
 * a test. The mouse emulation tests read the same frames through the input manager's keys and the
 * queued events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/iOS/UIKit/Device.h"
#include "Platform/iOS/UIKit/Touch.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/iOS/Input/SensorInput.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Testing/LogCapture.h"

namespace
{
// The object model comes up once for the program (CoreEntriesTests registers it).

using ios::UITouchRef;

// A 320 x 480 point view on a 640 x 960 pixel screen, the input manager in
// its slot, and the store as graphics start leaves it. Frames run through
// the shell's per-frame input entry.
class TouchInputTest : public testing::Test
{
protected:
    // The surface is reported before any touch, because positions are scaled and flipped with the
    // screen size: 640 pixels over 320 points gives 2 pixels a point. Touch handling also needs
    // the manager in its slot and the main view set.
    void SetUp() override
    {
        InitScreenManager();
        OnUpdateSurfaceSize(640, 960, 1);
        m_Input = static_cast<InputManager*>(
            ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kInputManagerSlot, m_Input);
        m_Input->SetSimulateMouseWithTouches(true);
        SetMainTouchView(&m_View);
        ResetInput();
        GetGUIEventManager().Clear();
    }

    // The slot is emptied before the input manager is destroyed, so it never holds a pointer to a
    // dead object. The view is a fixture member and is likewise unset before it goes away.
    void TearDown() override
    {
        ResetInput();
        SetMainTouchView(nullptr);
        GetGUIEventManager().Clear();
        SetGameManagerInSlot(kInputManagerSlot, nullptr);
        DestroyObjectImmediate(m_Input, 0);
        ReleaseScreenManager();
    }

    // Ends the previous frame as the player loop does, then publishes this
    // frame's touches; returns the GUI events it queued.
    std::vector<GUIEvent> Frame()
    {
        m_Input->InputEndFrame();
        EntryUpdateInput();
        std::vector<GUIEvent> events;
        GUIEvent event;
        // Draining the queue means the events returned next time belong to that frame alone.
        while (GetGUIEventManager().PopEvent(event))
            events.push_back(event);
        return events;
    }

    // The finger joins the list before the event is built. A finger that an event does not list is
    // taken as vanished and cancelled, so one list must be passed along for the whole gesture.
    UITouchRef Begin(double x, double y, std::vector<UITouchRef>& all)
    {
        UITouchRef touch = ios::MakeTouch(&m_View, x, y, m_Time);
        all.push_back(touch);
        const ios::UIEvent event{all};
        EntryTouchesBegan(&touch, 1, event);
        return touch;
    }

    void Move(const UITouchRef& touch, double x, double y, const std::vector<UITouchRef>& all)
    {
        // The clock moves 0.01 s with each Move or End, which makes time deltas predictable: two
        // moves in one frame give 0.02 s.
        m_Time += 0.01;
        touch->MoveTo(x, y, m_Time);
        touch->phase = ios::UITouchPhaseMoved;
        EntryTouchesMoved(&touch, 1, ios::UIEvent{all});
    }

    void End(const UITouchRef& touch, std::vector<UITouchRef>& all)
    {
        m_Time += 0.01;
        touch->timestamp = m_Time;
        touch->phase = ios::UITouchPhaseEnded;
        EntryTouchesEnded(&touch, 1, ios::UIEvent{all});
        // The lifted finger is still part of its own ending event and leaves the list only
        // afterwards, so later events no longer mention it.
        std::erase(all, touch);
    }

    // A missing index records a failure but does not stop the test; the caller then gets a zeroed
    // touch.
    static Touch Published(int index)
    {
        Touch touch = {};
        EXPECT_TRUE(CopyTouch(index, &touch)) << index;
        return touch;
    }

    ios::UIView m_View{320.0, 480.0};
    InputManager* m_Input = nullptr;
    double m_Time = 1.0;
};

// Both events arrive before the first Frame, yet neither is lost: Began is published first, Ended
// is held back for the second frame, and the slot is free in the third. The point (100, 120)
// becomes x = 100 * 2 = 200 and y = 960 - 120 * 2 = 720.
TEST_F(TouchInputTest, ATouchBeganAndEndedBetweenFramesIsPublishedAsBeganThenEndedThenFreed)
{
    std::vector<UITouchRef> all;
    const UITouchRef touch = Begin(100.0, 120.0, all);
    End(touch, all);

    Frame();
    ASSERT_EQ(GetTouchCount(), 1);
    Touch published = Published(0);
    EXPECT_EQ(published.phase, kTouchPhaseBegan);
    EXPECT_EQ(published.fingerId, 0);
    EXPECT_FLOAT_EQ(published.position.x, 200.0f);
    EXPECT_FLOAT_EQ(published.position.y, 720.0f) << "origin bottom-left";
    EXPECT_FLOAT_EQ(published.rawPosition.y, 120.0f) << "view points, origin top-left";
    EXPECT_EQ(published.positionDelta.x, 0.0f);
    EXPECT_EQ(published.positionDelta.y, 0.0f);

    Frame();
    ASSERT_EQ(GetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchPhaseEnded);

    Frame();
    EXPECT_EQ(GetTouchCount(), 0);
    Touch none;
    EXPECT_FALSE(CopyTouch(0, &none)) << "the index equal to the count";
}

TEST_F(TouchInputTest, ASecondFingerTakesSlotOneAndALiftedSlotIsReused)
{
    std::vector<UITouchRef> all;
    const UITouchRef first = Begin(10.0, 10.0, all);
    const UITouchRef second = Begin(20.0, 20.0, all);
    Frame();
    ASSERT_EQ(GetTouchCount(), 2);
    EXPECT_EQ(Published(1).fingerId, 1);

    End(first, all);
    // Two frames are needed: the first publishes the lift as Ended, the second frees slot 0. Only
    // then is the second finger alone, and it keeps finger id 1 although it is now published at
    // index 0.
    Frame();
    Frame();
    ASSERT_EQ(GetTouchCount(), 1);
    EXPECT_EQ(Published(0).fingerId, 1);
    EXPECT_EQ(Published(0).phase, kTouchPhaseStationary);

    Begin(30.0, 30.0, all);
    Frame();
    ASSERT_EQ(GetTouchCount(), 2);
    EXPECT_EQ(Published(0).fingerId, 0) << "the lowest free slot";
    EXPECT_EQ(Published(0).phase, kTouchPhaseBegan);
    EXPECT_EQ(Published(1).fingerId, 1);
}

// The stationary frame closes the earlier measurement, so the delta starts at 100 and sums both
// moves: 20 points, or 40 pixels, over 0.02 s.
TEST_F(TouchInputTest, AMoveAfterAStationaryFrameMeasuresItsDeltaFromThatEventOnly)
{
    std::vector<UITouchRef> all;
    const UITouchRef touch = Begin(100.0, 100.0, all);
    Frame();
    Frame();
    EXPECT_EQ(Published(0).phase, kTouchPhaseStationary);
    Move(touch, 110.0, 100.0, all);
    Move(touch, 120.0, 100.0, all);
    Frame();
    const Touch moved = Published(0);
    EXPECT_EQ(moved.phase, kTouchPhaseMoved);
    EXPECT_FLOAT_EQ(moved.positionDelta.x, 40.0f) << "two moves of 10 points, 2 pixels a point";
    EXPECT_NEAR(moved.timeDelta, 0.02f, 1e-4f);
}

TEST_F(TouchInputTest, AFrameWithoutTouchesPublishesNoneAndStillCountsTheFrame)
{
    // Compared with the count before, since the frame counter need not start at zero for this
    // test.
    const uint32_t before = GetInputFrame();
    Frame();
    EXPECT_EQ(GetTouchCount(), 0);
    EXPECT_EQ(GetInputFrame(), before + 1);
}

TEST_F(TouchInputTest, TouchesBeyondTheTableAreLoggedEachTimeTheyAreReported)
{
    // One finger more than the table holds. The last one finds no slot when it begins and again
    // when it moves, which makes the two expected messages; the others are published undisturbed.
    std::vector<UITouchRef> all;
    for (int i = 0; i < kMaxTouchCount + 1; ++i)
        all.push_back(ios::MakeTouch(&m_View, i, i, m_Time));
    LogCapture capture;
    capture.Expect("Out of free touches!", 2);
    EntryTouchesBegan(all.data(), static_cast<int>(all.size()), ios::UIEvent{all});
    all.back()->phase = ios::UITouchPhaseMoved;
    EntryTouchesMoved(&all.back(), 1, ios::UIEvent{all});
    Frame();
    EXPECT_EQ(GetTouchCount(), kMaxTouchCount);
}

TEST_F(TouchInputTest, ATouchTheSystemStoppedReportingIsCancelled)
{
    std::vector<UITouchRef> all;
    const UITouchRef vanished = Begin(10.0, 10.0, all);
    Frame();
    LogCapture capture;
    capture.Expect("Stale touch detected!", 1);
    // The next event lists only the new finger, so the first one is found stale. It is published
    // as Canceled for one frame, beside the new touch, and its slot is free in the frame after.
    all.clear();
    Begin(50.0, 50.0, all);
    Frame();
    ASSERT_EQ(GetTouchCount(), 2);
    EXPECT_EQ(Published(0).phase, kTouchPhaseCanceled);
    EXPECT_EQ(Published(1).phase, kTouchPhaseBegan);
    Frame();
    EXPECT_EQ(GetTouchCount(), 1);
}

TEST_F(TouchInputTest, IgnoredViewsDropTheirTouches)
{
    ios::UIView toolbar(320.0, 44.0);
    // Mode 0 makes the view's touches be ignored. The view is a local variable, so its entry is
    // given up again at the end of the test.
    SetTouchViewMode(&toolbar, 0);
    std::vector<UITouchRef> all{ios::MakeTouch(&toolbar, 5.0, 5.0, m_Time)};
    EntryTouchesBegan(all.data(), 1, ios::UIEvent{all});
    Frame();
    EXPECT_EQ(GetTouchCount(), 0);
    ForgetTouchView(&toolbar);
}

TEST_F(TouchInputTest, ForceAndStylusReadingsOnlyWhereTheDeviceHasThem)
{
    // Runs one press through a frame and returns a copy of what was published. The reset at its
    // end empties the table, so the next press starts without the touch this one left down.
    const auto press = [this](ios::UITouchType type)
    {
        ios::UITouchRef touch = ios::MakeTouch(&m_View, 100.0, 100.0, m_Time);
        touch->type = type;
        touch->force = 3.5;
        touch->maximumPossibleForce = 6.5;
        touch->azimuthAngle = 0.75;
        touch->preciseLocation = ios::CGPoint{100.5, 100.0};
        std::vector<ios::UITouchRef> all{touch};
        EntryTouchesBegan(all.data(), 1, ios::UIEvent{all});
        Frame();
        const Touch published = Published(0);
        ResetInput();
        return published;
    };
    // The touch carries force 3.5 and angle 0.75, but neither may show: pressure and its maximum
    // read 1 and the angle reads 0. The touch type is passed on regardless.
    Touch plain = press(ios::UITouchTypeStylus);
    EXPECT_EQ(plain.pressure, 1.0f) << "no force touch";
    EXPECT_EQ(plain.maximumPossiblePressure, 1.0f);
    EXPECT_EQ(plain.azimuthAngle, 0.0f) << "stylus support is off";
    EXPECT_EQ(plain.type, ios::UITouchTypeStylus);

    // Force follows the view's capability, while stylus readings need the support switch as well
    // as the touch type. With them the precise x is used: 100.5 points * 2 = 201 pixels.
    m_View.SetForceTouchCapability(2);
    ios::SetHardwareModel("iPad6,8");
    SetStylusTouchSupport(true);
    ResetInput();
    const Touch measured = press(ios::UITouchTypeStylus);
    EXPECT_EQ(measured.pressure, 3.5f);
    EXPECT_EQ(measured.maximumPossiblePressure, 6.5f);
    EXPECT_EQ(measured.azimuthAngle, 0.75f);
    EXPECT_FLOAT_EQ(measured.position.x, 201.0f) << "the precise location";
    EXPECT_EQ(press(ios::UITouchTypeDirect).azimuthAngle, 0.0f) << "fingers have no angles";

    // The switch and the hardware model are not part of the fixture, so they are put back for the
    // tests that follow.
    SetStylusTouchSupport(false);
    ios::SetHardwareModel("");
    m_View.SetForceTouchCapability(1);
}

// The shell asks for the device's orientation notifications at launch; the
// player's clean-up ends them, and ends nothing when none are generated.
TEST_F(TouchInputTest, ShutdownEndsTheOrientationNotificationsWhileTheyAreGenerated)
{
    ios::BeginGeneratingDeviceOrientationNotifications();
    ASSERT_TRUE(ios::IsGeneratingDeviceOrientationNotifications());
    ShutdownInput();
    EXPECT_FALSE(ios::IsGeneratingDeviceOrientationNotifications());
    // This second shutdown finds nothing being generated. The begin after it must still take
    // effect, which shows that no surplus end was issued.
    ShutdownInput();
    ios::BeginGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(ios::IsGeneratingDeviceOrientationNotifications());
    StopOrientationNotifications();
    EXPECT_FALSE(ios::IsGeneratingDeviceOrientationNotifications());
}

TEST_F(TouchInputTest, AccelerationEventsBeyondOneHundredTwentyAreDroppedButTheLastValueHolds)
{
    // Starts a new frame, so that the count below holds only the events reported here.
    Frame();
    // Five events too many are sent. The list stops at its limit, but the current value comes from
    // the very last event, whose x is the limit plus 4. Events are 0.01 s apart, which gives the
    // second one its delta.
    for (int i = 0; i < kMaxAccelerationEvents + 5; ++i)
        ReportAcceleration(static_cast<float>(i), 0.0f, -1.0f, 10.0 + 0.01 * i);
    EXPECT_EQ(GetAccelerationEventCount(), kMaxAccelerationEvents);
    AccelerationEvent first{}, second{};
    ASSERT_TRUE(GetAccelerationEvent(0, &first));
    ASSERT_TRUE(GetAccelerationEvent(1, &second));
    EXPECT_EQ(first.deltaTime, 0.0f) << "the first event after start";
    EXPECT_NEAR(second.deltaTime, 0.01f, 1e-5f);
    float last[3];
    GetAcceleration(last);
    EXPECT_EQ(last[0], static_cast<float>(kMaxAccelerationEvents + 4));
    EXPECT_EQ(last[2], -1.0f);

    Frame();
    EXPECT_EQ(GetAccelerationEventCount(), 0) << "the events belong to the frame they arrived in";
}

// ---- Mouse emulation ------------------------------------------------------------

int CountOfType(const std::vector<GUIEvent>& events, int type)
{
    int count = 0;
    for (const GUIEvent& event : events)
        count += event.m_Type == type ? 1 : 0;
    return count;
}

TEST_F(TouchInputTest, OneFingerPressesTheLeftButtonAndLiftingReleasesIt)
{
    std::vector<UITouchRef> all;
    const UITouchRef touch = Begin(100.0, 120.0, all);
    std::vector<GUIEvent> events = Frame();
    EXPECT_TRUE(m_Input->GetKey(323));
    EXPECT_FALSE(m_Input->GetKey(324));
    EXPECT_EQ(m_Input->GetMousePosition().x, 200.0f);
    EXPECT_EQ(m_Input->GetMousePosition().y, 720.0f);
    ASSERT_EQ(CountOfType(events, 0), 1);
    const GUIEvent& down = events.back();
    EXPECT_EQ(down.m_Type, 0);
    EXPECT_EQ(down.m_Button, 0);
    // The mouse position has its origin at the bottom and the GUI at the top, so 720 on a 960
    // pixel screen becomes 240.
    EXPECT_EQ(down.m_MousePosition.y, 960.0f - 720.0f) << "GUI positions start at the top";
    EXPECT_EQ(down.m_Pressure, 1.0f);
    EXPECT_EQ(down.m_ClickCount, 1);

    End(touch, all);
    events = Frame();
    EXPECT_FALSE(m_Input->GetKey(323));
    EXPECT_TRUE(m_Input->GetKeyUp(323));
    // Lifting queues two releases, and their order matters. The first is the real one for button
    // 0; the last carries the largest finite float on both axes, which takes the pointer off every
    // control.
    ASSERT_EQ(CountOfType(events, 1), 2);
    ASSERT_GE(events.size(), 2u);
    const GUIEvent& up = events[events.size() - 2];
    EXPECT_EQ(up.m_Type, 1);
    EXPECT_EQ(up.m_Button, 0);
    const GUIEvent& away = events.back();
    EXPECT_EQ(away.m_Type, 1);
    EXPECT_EQ(away.m_MousePosition.x, 3.4028235e38f);
    EXPECT_EQ(away.m_MousePosition.y, 3.4028235e38f);
}

// After the moves the fingers are at 110 and 210 points, so the midpoint is 160 points or 320
// pixels. It moved by 10 points, hence the drag delta of 20 pixels.
TEST_F(TouchInputTest, TwoFingersDragWithTheSecondButtonAtTheirMidpoint)
{
    std::vector<UITouchRef> all;
    const UITouchRef a = Begin(100.0, 100.0, all);
    const UITouchRef b = Begin(200.0, 100.0, all);
    Frame();
    Move(a, 110.0, 100.0, all);
    Move(b, 210.0, 100.0, all);
    const std::vector<GUIEvent> events = Frame();
    EXPECT_TRUE(m_Input->GetKey(324));
    EXPECT_FLOAT_EQ(m_Input->GetMousePosition().x, 320.0f);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().m_Type, 3);
    EXPECT_EQ(events.front().m_Button, 1);
    EXPECT_FLOAT_EQ(events.front().m_Delta.x, 20.0f);
}

TEST_F(TouchInputTest, AThirdFingerSetsTheThirdButtonWithoutGUIButtonEvents)
{
    std::vector<UITouchRef> all;
    Begin(10.0, 10.0, all);
    Begin(20.0, 10.0, all);
    // This frame uses up the events of the first two fingers, so the counts below cover the third
    // finger's arrival alone. Key 325 goes down, yet no press or release is queued for it.
    Frame();
    Begin(30.0, 10.0, all);
    const std::vector<GUIEvent> events = Frame();
    EXPECT_TRUE(m_Input->GetKeyDown(325));
    EXPECT_EQ(CountOfType(events, 0), 0);
    EXPECT_EQ(CountOfType(events, 1), 0);
}

// The flag governs keys 323 to 325 only. Three fingers landing in one frame still queue presses
// for buttons 0 and 1, and none for the third.
TEST_F(TouchInputTest, WithoutTheSimulationFlagTheKeysStayButEventsAreQueued)
{
    m_Input->SetSimulateMouseWithTouches(false);
    std::vector<UITouchRef> all;
    Begin(10.0, 10.0, all);
    Begin(20.0, 10.0, all);
    Begin(30.0, 10.0, all);
    const std::vector<GUIEvent> events = Frame();
    for (int key = 323; key <= 325; ++key)
        EXPECT_FALSE(m_Input->GetKey(key)) << key;
    EXPECT_EQ(CountOfType(events, 0), 2) << "buttons 0 and 1";
}
} // namespace
