#include <gtest/gtest.h>

#include "Runtime/IMGUI/Style/GUIStyleLayout.h"

namespace
{
TEST(GUIStyleSelectState, HoverShowsItsBackgroundAndADisabledGUIFallsBackToNormal)
{
    struct Case
    {
        const char* what;
        int counting[3];
        bool enabled, hover, active, on, focus;
        int expected;
    };
    const Case cases[] = {
        {"hover counts", {GUIStyle::kHover, -1, -1}, true, true, false, false, false, GUIStyle::kHover},
        {"disabled", {GUIStyle::kHover, -1, -1}, false, true, false, false, false, GUIStyle::kNormal},
        {"hover without background", {-1, -1, -1}, true, true, false, false, false, GUIStyle::kNormal},
        {"active over hover",
         {GUIStyle::kHover, GUIStyle::kActive, -1},
         true,
         true,
         true,
         false,
         false,
         GUIStyle::kActive},
        {"active needs hover",
         {GUIStyle::kActive, -1, -1},
         true,
         false,
         true,
         false,
         false,
         GUIStyle::kNormal},
        {"focus falls to hover",
         {GUIStyle::kHover, -1, -1},
         true,
         false,
         false,
         false,
         true,
         GUIStyle::kHover},
        {"on without candidate",
         {GUIStyle::kOnNormal, -1, -1},
         true,
         false,
         false,
         true,
         false,
         GUIStyle::kOnNormal},
        {"on-normal missing", {-1, -1, -1}, true, false, false, true, false, GUIStyle::kNormal},
        {"on hover",
         {GUIStyle::kOnHover, GUIStyle::kOnNormal, -1},
         true,
         true,
         false,
         true,
         false,
         GUIStyle::kOnHover},
        {"on disabled",
         {GUIStyle::kOnHover, GUIStyle::kOnNormal, -1},
         false,
         true,
         false,
         true,
         false,
         GUIStyle::kOnNormal},
    };
    for (const Case& c : cases)
    {
        bool counts[GUIStyle::kStateCount] = {};
        for (int index : c.counting)
            if (index >= 0)
                counts[index] = true;
        EXPECT_EQ(c.expected, GUIStyle::SelectStateIndex(counts, c.enabled, c.hover, c.active, c.on, c.focus))
            << c.what;
    }
}

TEST(GUIStyleDrawRect, AFixedWidthWinsAndTheRectSnapsToPixels)
{
    GUIStyle style;
    style.m_FixedWidth = 100.0f;
    EXPECT_EQ(Rectf(10, 5, 100, 20), style.GetDrawRect(Rectf(9.6f, 4.5f, 30.0f, 20.7f)));
}

TEST(GUIStyleDrawRect, ALabelAboveTheVisibleClipIsCulled)
{
    const Rectf visible(0, 50, 100, 100);
    EXPECT_FALSE(GUIStyle::IsVerticallyVisible(Rectf(0, 10, 50, 20), visible));
    EXPECT_FALSE(GUIStyle::IsVerticallyVisible(Rectf(0, 151, 50, 20), visible));
    EXPECT_TRUE(GUIStyle::IsVerticallyVisible(Rectf(0, 40, 50, 20), visible));
}

TEST(GUIStyleLayout, WordWrapBesideAnImageWrapsAtTheRemainingWidth)
{
    GUIStyle style;
    style.m_WordWrap = true;
    style.m_ImagePosition = GUIStyle::kImageLeft;
    EXPECT_FLOAT_EQ(136.0f, style.GetWrapWidth(Rectf(0, 0, 200, 100), Vector2f(64, 64), true));
    EXPECT_FLOAT_EQ(200.0f, style.GetWrapWidth(Rectf(0, 0, 200, 100), Vector2f(64, 64), false));
    style.m_WordWrap = false;
    EXPECT_FLOAT_EQ(0.0f, style.GetWrapWidth(Rectf(0, 0, 200, 100), Vector2f(64, 64), true));
}

TEST(GUIStyleLayout, ContentIsPlacedByAlignment)
{
    GUIStyle style;
    style.m_ImagePosition = GUIStyle::kImageLeft;
    style.m_Alignment = 4; // middle centre
    const GUIStyle::ContentLayout layout =
        style.LayoutContent(Rectf(0, 0, 200, 100), Vector2f(50, 20), Vector2f(32, 40));
    EXPECT_EQ(Rectf(59, 30, 32, 40), layout.imageRect);
    EXPECT_EQ(Rectf(92, 40, 50, 20), layout.textRect);

    style.m_ImagePosition = GUIStyle::kImageAbove;
    style.m_Alignment = 0;
    const GUIStyle::ContentLayout above =
        style.LayoutContent(Rectf(10, 10, 100, 100), Vector2f(50, 20), Vector2f(200, 100));
    // Scaled to the width: 0.5.
    EXPECT_EQ(Rectf(10, 10, 100, 50), above.imageRect);
    EXPECT_EQ(Rectf(35, 60, 50, 20), above.textRect);
}

TEST(GUIStyleMeasure, SizesCombineTextAndImageWithPaddingAndConstraints)
{
    GUIStyle style;
    style.m_Padding = RectOffset{2, 3, 4, 5};
    const Vector2f both =
        style.CalcSizeFromParts(Vector2f(50, 20), Vector2f(32, 40), true, true, Vector2f(0, 0), 16);
    EXPECT_FLOAT_EQ(50.0f + 32.0f + 5.0f, both.x);
    EXPECT_FLOAT_EQ(40.0f + 9.0f, both.y);
    // Neither text nor image: one line high.
    EXPECT_FLOAT_EQ(
        16.0f + 9.0f,
        style.CalcSizeFromParts(Vector2f(0, 0), Vector2f(0, 0), false, false, Vector2f(0, 0), 16).y);
    // A height limit shrinks the image keeping its aspect ratio.
    const Vector2f limited =
        style.CalcSizeFromParts(Vector2f(50, 10), Vector2f(40, 40), true, true, Vector2f(0, 20), 16);
    EXPECT_FLOAT_EQ(50.0f + 20.0f + 5.0f, limited.x);
    EXPECT_FLOAT_EQ(20.0f + 9.0f, limited.y);
    style.m_FixedWidth = 70.0f;
    style.m_FixedHeight = 30.0f;
    EXPECT_FLOAT_EQ(
        70.0f, style.CalcSizeFromParts(Vector2f(500, 20), Vector2f(0, 0), true, false, Vector2f(0, 0), 16).x);
}

TEST(GUIStyleMeasure, TheMinimumWidthOfWrappedTextIs32PlusPadding)
{
    GUIStyle style;
    style.m_WordWrap = true;
    style.m_Padding = RectOffset{4, 6, 0, 0};
    float minWidth = 0.0f, maxWidth = 0.0f;
    style.CalcMinMaxWidthFromParts(900.0f, 0.0f, false, minWidth, maxWidth);
    EXPECT_FLOAT_EQ(42.0f, minWidth);
    EXPECT_FLOAT_EQ(910.0f, maxWidth);
}

TEST(GUIStyleMeasure, LineHeightScalesTheFontsSpacing)
{
    EXPECT_FLOAT_EQ(32.0f, GUIStyle::CalcLineHeight(24, 16.0f, 12));
    EXPECT_FLOAT_EQ(16.0f, GUIStyle::CalcLineHeight(0, 16.0f, 12));
    EXPECT_FLOAT_EQ(500.0f * 16.0f / 12.0f, GUIStyle::CalcLineHeight(900, 16.0f, 12));
}

TEST(GUIStyleSelection, ThreeLinesDrawThreeRectsAndEndingAtALineStartTwo)
{
    const Rectf content(10, 0, 200, 100);
    Rectf rects[3];
    ASSERT_EQ(3, GUIStyle::GetSelectionRects(Vector2f(50, 0), Vector2f(80, 32), content, 16, rects));
    EXPECT_EQ(Rectf(50, 0, 160, 16), rects[0]);
    EXPECT_EQ(Rectf(10, 16, 200, 16), rects[1]);
    EXPECT_EQ(Rectf(10, 32, 71, 16), rects[2]);

    EXPECT_EQ(2, GUIStyle::GetSelectionRects(Vector2f(50, 0), Vector2f(10, 32), content, 16, rects));
    EXPECT_EQ(1, GUIStyle::GetSelectionRects(Vector2f(50, 0), Vector2f(70, 0), content, 16, rects));
    EXPECT_EQ(Rectf(50, 0, 21, 16), rects[0]);
}

TEST(GUIStyleSelection, TheCursorAtTheEndStaysInsideAndTheUnderlineFollowsTheLines)
{
    EXPECT_EQ(Rectf(99, 4, 1, 16), GUIStyle::GetCursorRect(Vector2f(100, 4), true, Rectf(0, 0, 100, 20), 16));
    EXPECT_EQ(Rectf(100, 4, 1, 16),
              GUIStyle::GetCursorRect(Vector2f(100, 4), false, Rectf(0, 0, 100, 20), 16));

    Rectf bars[4];
    ASSERT_EQ(2, GUIStyle::GetCompositionUnderlineRects(Vector2f(50, 0), Vector2f(30, 20),
                                                        Rectf(10, 0, 100, 40), 20, bars, 4));
    EXPECT_FLOAT_EQ(50.0f, bars[0].x);
    EXPECT_FLOAT_EQ(111.0f, bars[0].x + bars[0].width);
    EXPECT_FLOAT_EQ(18.0f, bars[0].y);
    EXPECT_FLOAT_EQ(1.0f, bars[0].height);
    EXPECT_FLOAT_EQ(10.0f, bars[1].x);
    EXPECT_FLOAT_EQ(31.0f, bars[1].x + bars[1].width);
}
} // namespace
