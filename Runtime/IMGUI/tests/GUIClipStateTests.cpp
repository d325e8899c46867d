/*
 * Drives the GUI clip stack with hand-made events and checks what it does to the mouse position,
 * the clip rectangles and the matrices. A pass runs from BeginOnGUI, which leaves a root clip on
 * the stack, through Push and Pop to EndOnGUI, and the event's mouse position is rewritten along
 * the way. The fixture swaps the global device hooks for counters, so no graphics device is
 * needed. The later tests call the free matrix functions directly and compare mapped points with
 * numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIClip/GUIClipState.h"
#include "Runtime/Objects/GUI/GUIEvent.h"
#include "Testing/LogCapture.h"

namespace
{
// Counts of hook calls. They live at namespace scope because the lambdas installed as hooks
// capture nothing.
int s_DeviceSetups = 0;
int s_TextureMatrices = 0;

class GUIClipStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are shared by the whole process, so they are copied here and put back in
        // TearDown. Otherwise later tests would run into these counters.
        m_SavedHooks = GetGUIClipDeviceHooks();
        s_DeviceSetups = s_TextureMatrices = 0;
        GetGUIClipDeviceHooks().SetupDeviceForClip = [](const GUIClip&, const Matrix4x4f&, float)
        { ++s_DeviceSetups; };
        GetGUIClipDeviceHooks().SetClipTextureMatrix = [](const Matrix4x4f&) { ++s_TextureMatrices; };
        m_Event.m_Type = kEventMouseDown;
    }
    void TearDown() override { GetGUIClipDeviceHooks() = m_SavedHooks; }

    GUIClipDeviceHooks m_SavedHooks;
    GUIClipState m_Clip;
    GUIEvent m_Event;
};

TEST_F(GUIClipStateTest, ScrolledClipMapsTheMouseAndShowsTheScrolledPart)
{
    m_Event.m_MousePosition = Vector2f(10.0f, 10.0f);
    m_Clip.BeginOnGUI(m_Event);
    // A scroll offset of -50 moves the content up by 50, so the mouse at y 10 points at local y 10
    // + 50 = 60, and the visible part starts at local y 50.
    m_Clip.Push(m_Event, Rectf(0, 0, 100, 100), Vector2f(0, -50), Vector2f(0, 0), false);

    EXPECT_EQ(Rectf(0, 0, 100, 100), m_Clip.GetTopClip()->physicalRect);
    EXPECT_FLOAT_EQ(10.0f, m_Event.m_MousePosition.x);
    EXPECT_FLOAT_EQ(60.0f, m_Event.m_MousePosition.y);
    EXPECT_EQ(Rectf(0, 50, 100, 100), m_Clip.GetVisibleRect());
    EXPECT_TRUE(m_Clip.GetEnabled());

    m_Clip.Pop(m_Event);
    m_Clip.EndOnGUI(m_Event);
    // Closing the clip and the pass must give the event back its original position, since the same
    // event goes on to other users.
    EXPECT_FLOAT_EQ(10.0f, m_Event.m_MousePosition.y);
}

TEST_F(GUIClipStateTest, ChildLeftOfItsParentStartsAtTheParentsEdge)
{
    m_Event.m_MousePosition = Vector2f(500.0f, 500.0f);
    m_Clip.BeginOnGUI(m_Event);
    m_Clip.Push(m_Event, Rectf(0, 0, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    // The child spans x -20 to 30 in its parent. The parent cuts it to 0 to 30, which leaves a
    // width of 30. The 20 lost pixels go into scrollOffset, so local x still counts from the
    // child's own left edge.
    m_Clip.Push(m_Event, Rectf(-20, 10, 50, 20), Vector2f(0, 0), Vector2f(0, 0), false);

    const GUIClip& child = *m_Clip.GetTopClip();
    EXPECT_EQ(Rectf(0, 10, 30, 20), child.physicalRect);
    EXPECT_FLOAT_EQ(-20.0f, child.scrollOffset.x);
    // The mouse at 500, 500 lies outside the clip.
    EXPECT_FALSE(m_Clip.GetEnabled());
}

TEST_F(GUIClipStateTest, UnbalancedStacksAreReportedAndTheRootSurvives)
{
    LogCapture log;
    log.Expect("Invalid GUIClip stack popping");
    log.Expect("GUIClip pushing empty stack not allowed.");
    log.Expect("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    log.Expect("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");

    m_Clip.BeginOnGUI(m_Event);
    // The root is the sole clip here, so this Pop is refused and the count stays 1.
    m_Clip.Pop(m_Event);
    EXPECT_EQ(1, m_Clip.GetCount());

    m_Clip.Push(m_Event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    // One Push is still open, which makes two clips. EndOnGUI reports it and cuts the stack back
    // to the root.
    m_Clip.EndOnGUI(m_Event);
    EXPECT_EQ(1, m_Clip.GetCount());

    // Clear removes the root too. The Push that follows finds no parent and is refused, so
    // EndOnGUI sees an empty stack.
    m_Clip.Clear();
    m_Clip.Push(m_Event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    m_Clip.EndOnGUI(m_Event);
    EXPECT_EQ(0, m_Clip.GetCount());
}

TEST_F(GUIClipStateTest, UsedAndIgnoredEventsNeverReportUnbalancedClips)
{
    for (int32_t type : {kEventUsed, kEventIgnore})
    {
        m_Event.m_Type = kEventMouseDown;
        m_Clip.BeginOnGUI(m_Event);
        m_Clip.Push(m_Event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        // The type changes in the middle of the pass, as when a control uses the event. The open
        // clip is then dropped without a report and the root remains.
        m_Event.m_Type = type;
        m_Clip.EndOnGUI(m_Event);
        EXPECT_EQ(1, m_Clip.GetCount());
    }
}

TEST_F(GUIClipStateTest, SingularMatrixIsRefusedAndTheOldOneKept)
{
    m_Clip.BeginOnGUI(m_Event);
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    ASSERT_TRUE(m_Clip.SetMatrix(m_Event, scaled));

    LogCapture log;
    log.Expect("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
               "scale by 0 "
               "on Z-axis?");
    Matrix4x4f flat;
    // A z scale of 0 makes the determinant 1 * 1 * 0 = 0, although x and y alone could be
    // inverted.
    flat.SetScale(Vector3f(1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(m_Clip.SetMatrix(m_Event, flat));
    // Matrix and inverse are checked as a pair: both must still belong to the scale of 2, whose
    // inverse is 0.5.
    EXPECT_FLOAT_EQ(2.0f, m_Clip.GetMatrix().Get(0, 0));
    EXPECT_FLOAT_EQ(0.5f, m_Clip.GetInverseMatrix().Get(0, 0));
}

TEST_F(GUIClipStateTest, TheMatrixScalesTheMousePosition)
{
    m_Event.m_MousePosition = Vector2f(40.0f, 20.0f);
    m_Clip.BeginOnGUI(m_Event);
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    m_Clip.SetMatrix(m_Event, scaled);
    EXPECT_FLOAT_EQ(20.0f, m_Event.m_MousePosition.x);
    EXPECT_FLOAT_EQ(10.0f, m_Event.m_MousePosition.y);
    // Unclip goes through the inverse matrix as well: 40 * 0.5 = 20.
    EXPECT_FLOAT_EQ(20.0f, m_Clip.Unclip(Vector2f(40.0f, 20.0f)).x);
}

TEST_F(GUIClipStateTest, OnlyRepaintTouchesTheDevice)
{
    m_Event.m_Type = kEventLayout;
    m_Event.m_MousePosition = Vector2f(10.0f, 10.0f);
    m_Clip.BeginOnGUI(m_Event);
    m_Clip.Push(m_Event, Rectf(5, 5, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    // The mouse is mapped in a layout pass too, 10 - 5 = 5, while both hook counts stay 0.
    EXPECT_FLOAT_EQ(5.0f, m_Event.m_MousePosition.x);
    m_Clip.Pop(m_Event);
    EXPECT_EQ(0, s_DeviceSetups);
    EXPECT_EQ(0, s_TextureMatrices);

    m_Event.m_Type = kEventRepaint;
    m_Clip.Push(m_Event, Rectf(5, 5, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(1, s_DeviceSetups);
    EXPECT_EQ(1, s_TextureMatrices);
    // The rectangle is in the clip's local space, so it starts at 0, 0 and not at 5, 5.
    EXPECT_EQ(Rectf(0, 0, 50, 50), GetGUIClipRect());
}

TEST(GUIClipTextureMatrix, MapsTheRectangleOntoTheInnerTexels)
{
    // The rectangle runs from 8, 8 to 40, 24. Its corners must land one texel inside a texture of
    // 16 texels: 1/16 = 0.0625 and 15/16 = 0.9375.
    const Matrix4x4f m = CalculateGUIClipTextureMatrix(Rectf(8, 8, 32, 16));
    const Vector3f topLeft = m.MultiplyPoint3(Vector3f(8, 8, 0));
    const Vector3f bottomRight = m.MultiplyPoint3(Vector3f(40, 24, 0));
    EXPECT_FLOAT_EQ(0.0625f, topLeft.x);
    EXPECT_FLOAT_EQ(0.0625f, topLeft.y);
    EXPECT_FLOAT_EQ(0.9375f, bottomRight.x);
    EXPECT_FLOAT_EQ(0.9375f, bottomRight.y);
}

TEST(GUIClipTextureMatrix, AnEmptyRectangleMapsEveryPointOntoTheTransparentBorderWithoutNaN)
{
    // Zero width, zero height and negative width. Dividing by such a size could give infinity or
    // NaN, and one bad axis must push both coordinates into the border.
    for (const Rectf& rect : {Rectf(0, 0, 0, 10), Rectf(12, 3, 10, 0), Rectf(5, 5, -4, 8)})
    {
        const Matrix4x4f m = CalculateGUIClipTextureMatrix(rect);
        for (float x : {0.0f, 7.0f, -300.0f})
        {
            const Vector3f uv = m.MultiplyPoint3(Vector3f(x, x, 0));
            EXPECT_FALSE(std::isnan(uv.x) || std::isnan(uv.y));
            // Texels of the outer ring cover [0, 1/16).
            EXPECT_LT(uv.x, 0.0625f);
            EXPECT_LT(uv.y, 0.0625f);
            EXPECT_GE(uv.x, 0.0f);
        }
    }
}
} // namespace

namespace
{
// Where a local point of the clip lands on a 64 x 64 target, in pixels from the top left.
Vector2f ToPixels(const Matrix4x4f& projection, float x, float y)
{
    // Divides by w, then maps x from -1..1 to 0..64. The y axis is flipped because clip space
    // points up: p.y / p.w = 1 gives pixel row 0.
    const Vector4f p = projection.MultiplyVector4(Vector4f(x, y, 0, 1));
    return Vector2f((p.x / p.w + 1.0f) * 0.5f * 64.0f, (1.0f - p.y / p.w) * 0.5f * 64.0f);
}

TEST(GUIClipProjection, ClipLocalCoordinatesLandWhereTheClipLies)
{
    GUIClipState clip;
    GUIEvent event;
    // A layout event keeps Push away from the device hooks, which this test does not replace.
    event.m_Type = kEventLayout;
    clip.BeginOnGUI(event);
    Matrix4x4f identity;
    const Matrix4x4f root = CalculateGUIClipProjection(*clip.GetTopClip(), identity, 1.0f, 64, 64);
    EXPECT_NEAR(0.0f, ToPixels(root, 0, 0).x, 1e-3f);
    EXPECT_NEAR(64.0f, ToPixels(root, 64, 64).y, 1e-2f);

    // Local 0, 0 must land on pixel 8, 8, and local 32, 16 on 8 + 32 = 40, 8 + 16 = 24.
    clip.Push(event, Rectf(8, 8, 32, 16), Vector2f(0, 0), Vector2f(0, 0), false);
    const Matrix4x4f inner = CalculateGUIClipProjection(*clip.GetTopClip(), identity, 1.0f, 64, 64);
    const Vector2f topLeft = ToPixels(inner, 0, 0);
    const Vector2f bottomRight = ToPixels(inner, 32, 16);
    EXPECT_NEAR(8.0f, topLeft.x, 1e-3f);
    EXPECT_NEAR(8.0f, topLeft.y, 1e-3f);
    EXPECT_NEAR(40.0f, bottomRight.x, 1e-3f);
    EXPECT_NEAR(24.0f, bottomRight.y, 1e-3f);

    // A scrolled clip shows its content moved up.
    clip.Pop(event);
    // With an offset of -4, local y 4 sits on the clip's top edge: 8 + 4 - 4 = 8.
    clip.Push(event, Rectf(8, 8, 32, 16), Vector2f(0, -4), Vector2f(0, 0), false);
    const Matrix4x4f scrolled = CalculateGUIClipProjection(*clip.GetTopClip(), identity, 1.0f, 64, 64);
    EXPECT_NEAR(8.0f, ToPixels(scrolled, 0, 4).y, 1e-3f);
}
} // namespace
